#pragma once

#include "model/TTermin.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QTableWidget;

namespace tirsanel {

class Kalender;

// A page that lists one kind of appointment in a read-only table with a button row
// below it ("Neu", "Löschen", "Ändern"). The table is rebuilt whenever the page is
// shown and after each command on it; Delete, Insert, + on the number pad, Enter and
// a double-click drive the same commands as the buttons. Subclasses supply the rows
// and decide what happens after a change or a delete.
class EntryListTab : public QWidget
{
    Q_OBJECT
public:
    using TerminAendernFn = std::function<bool(const TerminPtr& termin, const QString& titel)>;
    // Deletes after asking; the date is invalid (the entry was not chosen on a day),
    // so a series goes as a whole.
    using TerminLoeschenFn = std::function<bool(const TerminPtr& termin, const QDate& tag)>;

    void setTerminAendern(TerminAendernFn fn) { m_terminAendern = std::move(fn); }
    void setTerminLoeschen(TerminLoeschenFn fn) { m_terminLoeschen = std::move(fn); }

    // Rebuilds the table, gives it the focus and selects the last row.
    void anzeigen();
    // "Ändern", Enter and double-click: the editor for the selected row.
    void aendern();
    // "Löschen" and Delete: deletes the selected row after asking.
    void loeschen();

    // Selected row, -1 for none.
    int ausgewaehlteZeile() const;
    void zeileWaehlen(int zeile);

    QTableWidget* tabelle() const { return m_tabelle; }
    QPushButton* neuButton() const { return m_neu; }
    QPushButton* loeschenButton() const { return m_loeschen; }
    QPushButton* aendernButton() const { return m_aendern; }

Q_SIGNALS:
    // "Neu", Insert and + on the number pad (the table is rebuilt right after the
    // signal returns, so an entry added by a receiver shows at once).
    void neuAngefordert();
    // An entry was changed or deleted here; the calendar refills.
    void termineGeaendert();

protected:
    struct Knopf
    {
        QString name;
        QString text;
        QString hinweis;
    };

    struct Aufbau
    {
        QString seite;
        QString tabelle;
        QStringList koepfe;
        QList<int> breiten;
        QColor hintergrund;
        // Keeps the selected row highlighted while the table has no focus.
        bool auswahlOhneFokus = false;
        Knopf neu;
        Knopf loeschen;
        Knopf aendern;
        QString titelAendern;
    };

    // One table row: the cell texts and the entry's index in the entry list.
    struct Zeile
    {
        QStringList zellen;
        int index = -1;
    };

    EntryListTab(Kalender& kalender, const Aufbau& aufbau, QWidget* parent);

    Kalender& kalender() const { return m_kalender; }
    // Adds a button after the standard ones.
    QPushButton* knopfAnhaengen(const Knopf& knopf);
    void fuellen();

    // Reads the rows afresh from the entry list, in display order.
    virtual QList<Zeile> zeilenLesen() = 0;
    // After the editor closed on the entry that stood at `zeile`.
    virtual void nachAendern(int zeile, bool geaendert) = 0;
    // After the delete command ran and the day cache was cleared, before the rebuild.
    virtual void nachLoeschen(bool geloescht) { Q_UNUSED(geloescht); }

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void neu();
    TerminPtr termin(int zeile) const;

    Kalender& m_kalender;
    QString m_titelAendern;
    TerminAendernFn m_terminAendern;
    TerminLoeschenFn m_terminLoeschen;
    QList<int> m_indizes;
    QTableWidget* m_tabelle;
    QHBoxLayout* m_knoepfe;
    QPushButton* m_neu;
    QPushButton* m_loeschen;
    QPushButton* m_aendern;
};

} // namespace tirsanel
