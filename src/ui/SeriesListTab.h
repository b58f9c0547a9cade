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

// The page "Serientermine" (`TabSheet2`): every series appointment with its rule as a
// sentence, sorted by text (`SerienTermineList`), with buttons to create, change and
// delete them. The table is rebuilt whenever the page is shown and after each command.
class SeriesListTab : public QWidget
{
    Q_OBJECT
public:
    static inline const QString TitelAendern = QStringLiteral("Serientermin ändern...");

    using TerminAendernFn = std::function<bool(const TerminPtr& termin, const QString& titel)>;
    // Deletes after asking; the date is invalid, so a series goes as a whole.
    using TerminLoeschenFn = std::function<bool(const TerminPtr& termin, const QDate& tag)>;

    explicit SeriesListTab(Kalender& kalender, QWidget* parent = nullptr);

    void setTerminAendern(TerminAendernFn fn) { m_terminAendern = std::move(fn); }
    void setTerminLoeschen(TerminLoeschenFn fn) { m_terminLoeschen = std::move(fn); }

    // Rebuilds the table, gives it the focus and selects the last row.
    void TabSheet2Show();
    void aendern();
    void loeschen();

    const QList<SerienZeile>& zeilen() const { return m_zeilen; }
    int ausgewaehlteZeile() const;
    void zeileWaehlen(int zeile);

    QTableWidget* tabelle() const { return m_liste; }
    QPushButton* neuButton() const { return m_neu; }
    QPushButton* loeschenButton() const { return m_loeschen; }
    QPushButton* aendernButton() const { return m_aendern; }

Q_SIGNALS:
    // "Neu", Insert and + on the number pad: a new series appointment (the table is
    // rebuilt right after the signal returns).
    void neuAngefordert();
    // After every change here, also a cancelled one: re-arm the alarm.
    void weckerNeuStellen();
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
    QList<SerienZeile> m_zeilen;
    QTableWidget* m_liste;
    QPushButton* m_neu;
    QPushButton* m_loeschen;
    QPushButton* m_aendern;
};

} // namespace tirsanel
