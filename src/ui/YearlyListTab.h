#pragma once

#include "calendar/ListenTabs.h"
#include "model/TTermin.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QPushButton;
class QTableWidget;

namespace tirsanel {

class Kalender;
class SettingsStore;

// The page "jährliche Termine" (`TabSheet3`): every yearly appointment in a table
// (`LB`) in calendar order, with buttons to create, change, delete and print them.
// The table is rebuilt whenever the page is shown and after each command on it.
class YearlyListTab : public QWidget
{
    Q_OBJECT
public:
    static inline const QString TitelAendern = QStringLiteral("Jährlichen Termin ändern...");
    static constexpr int kSternzeichenBreite = 80;

    using TerminAendernFn = std::function<bool(const TerminPtr& termin, const QString& titel)>;
    // Deletes after asking; the date is invalid (the entry was not chosen on a day).
    using TerminLoeschenFn = std::function<bool(const TerminPtr& termin, const QDate& tag)>;

    explicit YearlyListTab(Kalender& kalender, QWidget* parent = nullptr);

    void setTerminAendern(TerminAendernFn fn) { m_terminAendern = std::move(fn); }
    void setTerminLoeschen(TerminLoeschenFn fn) { m_terminLoeschen = std::move(fn); }

    // Rebuilds the table, gives it the focus and selects the last row.
    void TabSheet3Show();
    // "Ändern", Enter and double-click: the editor for the selected row.
    void aendern();
    // "Löschen" and Delete: deletes the selected row after asking.
    void loeschen();

    const QList<JaehrlicheZeile>& zeilen() const { return m_zeilen; }
    // Selected row, -1 for none.
    int ausgewaehlteZeile() const;
    void zeileWaehlen(int zeile);

    // "Panel2.Tag": the width of the column "Sternzeichen".
    void einstellungenLaden(const SettingsStore& settings, const QString& fenster);
    void einstellungenSpeichern(SettingsStore& settings, const QString& fenster) const;

    QTableWidget* tabelle() const { return m_lb; }
    QPushButton* neuButton() const { return m_neu; }
    QPushButton* loeschenButton() const { return m_loeschen; }
    QPushButton* aendernButton() const { return m_aendern; }
    QPushButton* druckenButton() const { return m_drucken; }

Q_SIGNALS:
    // "Neu", Insert and + on the number pad: a new yearly appointment preset to today
    // (the table is rebuilt right after the signal returns).
    void neuAngefordert();
    // "Drucken": print the list and write "jTermine.txt".
    void druckenAngefordert();
    // An entry was changed or deleted here; the calendar refills.
    void termineGeaendert();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void neu();
    void fuellen();
    TerminPtr termin(int zeile) const;

    Kalender& m_kalender;
    TerminAendernFn m_terminAendern;
    TerminLoeschenFn m_terminLoeschen;
    QList<JaehrlicheZeile> m_zeilen;
    QTableWidget* m_lb;
    QPushButton* m_neu;
    QPushButton* m_loeschen;
    QPushButton* m_aendern;
    QPushButton* m_drucken;
};

} // namespace tirsanel
