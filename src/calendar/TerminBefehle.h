#pragma once

#include "calendar/EntryMenuTables.h"
#include "calendar/Kalender.h"
#include "calendar/TerminEditor.h"
#include "model/TTag.h"
#include "model/TTermin.h"
#include "storage/WindowSections.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace tirsanel {

// The distinct non-empty task list names of all live tasks, in entry-list order.
QStringList aufgabenListen(const TerminListe& termine);

// The commands that create, change, delete, duplicate and move entries. They work on
// the calendar's entry list and end with the steps that put every change on disk at
// once; what the windows must redo afterwards is announced through the signals.
class TerminBefehle : public QObject
{
    Q_OBJECT
public:
    static inline const QString DuplizierHinweis = QStringLiteral(" Zieltage doppelklicken. Danach ESC!");
    static inline const QString EinstellungenFenster = WindowSections::Settings;
    static inline const QString LoeschAlterSchluessel = QStringLiteral("DelTermineAlter.Value");

    TerminBefehle(Kalender& kalender, TerminEditor& editor, QObject* parent = nullptr);

    Kalender& kalender() { return m_kalender; }

    // --- state the main window keeps up to date -------------------------------------

    // Category of new entries (0 none).
    void setStandardKategorie(int k) { m_standardKategorie = k; }
    int standardKategorie() const { return m_standardKategorie; }

    // The day record of the row last focused (CClick); its selectedTermin is the
    // selected entry. Without one the commands work on today.
    void setAktuellerTag(const TagPtr& tag);
    const TagPtr& aktuellerTag() const { return m_aktuellerTag; }
    QDate aktuellesDatum() const;
    // The entry selected on the current day, or null.
    TerminPtr markierterTermin() const;

    // The days of the selected rows, in any order.
    void setMarkierteTage(const QList<QDate>& tage) { m_markierteTage = tage; }
    const QList<QDate>& markierteTage() const { return m_markierteTage; }

    // Target of the entry popup: -1 = the selected entry of the current day, 0 and up
    // = an index into the entry list (the task panel opens the popup so).
    void setPopupZiel(int index) { m_popupZiel = index; }
    int popupZiel() const { return m_popupZiel; }

    bool duplizierModus() const { return m_duplizierModus; }

    // --- the central routines -------------------------------------------------------

    // Puts the entry into the editor on the page of its kind, writes the result back
    // on OK and stores it. False when the user cancelled.
    bool TerminAendern(const TerminPtr& termin, const QString& titel);

    // Deletes the entry (it stays as a tombstone for the sync). For a series chosen on
    // a day (tag valid) the user may delete that one occurrence only. False when
    // nothing was deleted.
    bool TerminLoeschen(const TerminPtr& termin, const QDate& tag);

    // --- day context menu -------------------------------------------------------------

    // Each returns the new entry, or null when nothing was created.
    TerminPtr NeuenTermin1Click();
    TerminPtr NeuenmehrtgigenTermin1Click();
    TerminPtr DayColorClick();
    // ausTagesmenue: preset the date with the current day instead of today.
    TerminPtr dxButton9Click(bool ausTagesmenue);
    TerminPtr NeuenjhrlichenTermin1Click() { return dxButton9Click(true); }
    TerminPtr NeuerSerientermin1Click();
    TerminPtr NeuerFeiertag1Click();

    // --- entry popup menu ---------------------------------------------------------------

    bool TPMeditClick();
    bool TPMdeleteClick();
    bool Erledigt1Click();
    // Starts (or stops) duplicate mode with the selected appointment as source.
    void Duplizieren1Click();
    void Exportieren1Click();

    // Runs the command of a menu item. False for the items that belong to other
    // windows (printing, exporting, clipboard); the caller handles those.
    bool ausfuehren(Befehl befehl);

    // --- mouse and keys of the calendar ---------------------------------------------

    // Delete key and the day list's delete request: deletes, then selects the entry
    // now at the same place of that day.
    bool TerminAmTagLoeschen(const TerminPtr& termin, const QDate& tag);
    // A double-click on a row in duplicate mode: a copy of the source on that day.
    TerminPtr DuplikatAnlegen(const QDate& tag);
    // Esc: ends duplicate mode. False when it was not on.
    bool DuplizierenBeenden();
    // Moves an entry taken from day von to day nach; a series moves only that one
    // occurrence. False when nothing changed.
    bool TerminVerschieben(const TerminPtr& termin, const QDate& von, const QDate& nach);

    // --- maintenance -------------------------------------------------------------------

    // Removes (for good) the entries that ended more than `monate` × 30 days ago, after
    // asking. Returns the number removed; after a removal that reached the disk the
    // program must end (programmBeenden).
    int deleteOldTermins(int monate);
    // The same with the months of the settings window (default 48).
    int deleteOldTermins();

    // The text of the today label outside duplicate mode: "   Montag, 03.03.2025".
    static QString heuteText(const QDate& heute);

Q_SIGNALS:
    void termineGeaendert();    // any entry was added, changed or deleted
    void aufgabenGeaendert();   // refresh the task panel
    void weckerNeuStellen();    // re-arm the alarm
    void kalenderNeuZeichnen(); // repaint the rows
    void kalenderFokus();       // give the calendar list the focus
    void verschiebenBeenden();  // end a running move, reset the mouse cursor
    void jaehrlicheGeaendert(); // refill the yearly tab when it shows
    // The current day's record was fetched anew; its selectedTermin is the selection.
    void aktuellerTagNeu(const tirsanel::TagPtr& tag);
    void heuteLabelSetzen(const QString& text, bool gelb);
    void duplizierModusGeaendert(bool an);
    // Show the export page, with the entry of this index added (none for -1).
    void exportAngefordert(int index);
    void tagesNotizAngefordert(const QDate& tag); // open the day note
    void programmBeenden();                       // end at once, no close handling

private:
    // nurLesen: shows the entry without taking anything back; true when the user asked
    // for an own copy.
    bool editorAusfuehren(TTermin& termin, const QString& titel, bool nurLesen = false);
    bool abonniertenZeigen(const TerminPtr& termin, const QString& titel);
    // Refuses a change of a subscribed entry with a message; true when it is one.
    bool abonniertAblehnen(const TTermin& termin, const QString& was);
    bool TerminAendernOhneSeite(TTermin& termin);
    TerminPtr neuUeberBereich(quint8 typ, const QString& titel, bool mindestensZwei);
    bool hinzufuegen(const TerminPtr& termin);
    bool speichern() { return m_kalender.DataHasChanged(); }
    void cacheLeeren();
    void neuFuellen();
    // Fetches the current day anew after the cache was cleared; `auswahl` is the
    // selected position, or -2 to keep the selected entry when it is still there.
    void aktuellenTagNeuHolen(int auswahl);
    TerminPtr popupZielTermin() const;
    TerminPtr duplizierQuelle() const;
    QDate heute() const;

    Kalender& m_kalender;
    TerminEditor& m_editor;
    int m_standardKategorie = 0;
    TagPtr m_aktuellerTag;
    QList<QDate> m_markierteTage;
    int m_popupZiel = -1;
    bool m_duplizierModus = false;
    int m_duplizierQuelle = -1;
    QString m_duplizierUID;
};

} // namespace tirsanel
