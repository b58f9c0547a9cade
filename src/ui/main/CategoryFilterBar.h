#pragma once

#include <QWidget>

class QMenu;
class QToolButton;

namespace tirsanel {

class Kategorien;
class SettingsStore;
class Sichtbarkeit;

// The filter buttons of the tool bar: entries without category, the four colour
// categories, the menu of further categories and the series, yearly and multi-day
// switches. The switches themselves live in Sichtbarkeit; this bar shows and
// toggles them.
class CategoryFilterBar : public QWidget
{
    Q_OBJECT
public:
    CategoryFilterBar(Sichtbarkeit& sichtbarkeit, Kategorien& kategorien, QWidget* parent = nullptr);

    // Colours of the category buttons and the menu of further categories, after the
    // category list was loaded or edited.
    void kategorienAnwenden();
    // Button states and check marks as stored in section "Form1".
    void einstellungenLesen(const SettingsStore& settings);
    void einstellungenSchreiben(SettingsStore& settings) const;
    // After a keyboard shortcut changed a switch: the buttons follow, the captions
    // keep their text until the next click.
    void zustandUebernehmen();

    QToolButton* knopf(const QString& name) const;
    QMenu* weitereMenue() const { return m_weitere; }
    QMenu* verwaltungsMenue() const { return m_verwaltung; }

Q_SIGNALS:
    // A switch changed: refill the calendar, refresh the tasks, repaint.
    void filterGeaendert();
    void kategorienBearbeiten();

private:
    QToolButton* schalter(const QString& name, const QString& text, const QString& hinweis, bool* ziel);
    void farbknopfBeschriften(QToolButton* knopf);
    void weitereMenueAufbauen();

    Sichtbarkeit& m_sichtbarkeit;
    Kategorien& m_kategorien;
    QList<QToolButton*> m_farbKnoepfe;
    QList<QToolButton*> m_alle;
    QToolButton* m_mehrKat = nullptr;
    QMenu* m_weitere = nullptr;
    QMenu* m_verwaltung = nullptr;
};

} // namespace tirsanel
