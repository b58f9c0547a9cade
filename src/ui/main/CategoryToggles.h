#pragma once

#include <QObject>

namespace tirsanel {

class CategoryFilterBar;
class MainWindow;
class Sichtbarkeit;

// The category filters switched from the keyboard, wherever the focus is in the main
// window: Ctrl+1 ... Ctrl+4 toggle the colour categories, Ctrl+5 ... Ctrl+0 the further
// ones, "^" all filters at once and Ctrl+^ the entries without category.
class CategoryToggles : public QObject
{
    Q_OBJECT
public:
    CategoryToggles(Sichtbarkeit& sicht, CategoryFilterBar& leiste, QObject* parent = nullptr);

    void tastenEinrichten(MainWindow& window);
    // "^" is a dead key and no key sequence: it is caught before any widget of the window.
    void zirkumflexEinrichten();

    void kategorieUmschalten(int k); // 0: no category, 1 ... 4 colours, 5 ... further
    void alleFilterUmschalten();

Q_SIGNALS:
    void umgeschaltet(); // the filter bar shows the new state; the lists must follow

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void anwenden();

    Sichtbarkeit& m_sicht;
    CategoryFilterBar& m_leiste;
    MainWindow* m_window = nullptr;
};

} // namespace tirsanel
