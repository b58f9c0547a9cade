#pragma once

#include "calendar/Kategorien.h"

#include <QWidget>
#include <functional>
#include <optional>

class QListWidget;

namespace tirsanel {

class Kalender;

// The page "Kategorien" of the settings window. It edits the calendar's live category
// list, so the day list shows each change at once; only "Änderungen übernehmen" writes
// the files.
class CategorySettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CategorySettingsPage(Kalender& kalender, QWidget* parent = nullptr);

    // Reads the list from the calendar again (it may have been loaded or changed).
    void ausKalender();
    // The default category for new entries (1-based, 0 = none).
    int standard() const { return m_kat.standard; }

    // The colour dialog: the current colour in, the chosen one out (nothing when
    // cancelled). Tests replace it.
    using FarbWaehler = std::function<std::optional<qint32>(qint32 farbe)>;
    void setFarbWaehler(FarbWaehler waehler) { m_farbWaehler = std::move(waehler); }

Q_SIGNALS:
    void bearbeitet();  // the live category list changed: repaint
    void uebernommen(); // the files were written: rebuild category selector, menu and buttons

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void anzeigen();
    void aendern(const KategorienBearbeitung& neu);
    void farbeWaehlen();
    void titelAendern();
    void uebernehmen();

    Kalender& m_kalender;
    QListWidget* m_lbKat = nullptr;
    KategorienBearbeitung m_kat;
    FarbWaehler m_farbWaehler;
};

} // namespace tirsanel
