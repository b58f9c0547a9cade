#pragma once

#include "calendar/SerienRegel.h"
#include "platform/Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

namespace tirsanel {

// Pages of the editor dialog; the caller picks one, the user cannot switch.
namespace EditorSeite {
inline constexpr int Jaehrlich = 0;  // "jährlicher Termin"
inline constexpr int Serie = 1;      // "Serientermin"
inline constexpr int Aufgabe = 2;    // "Aufgabe"
inline constexpr int Termin = 3;     // "Termin"
inline constexpr int Mehrtaegig = 4; // "Mehrtägiger Termin" and "Tagesfarbe"
} // namespace EditorSeite

// Everything the editor dialog shows, free of widgets. The commands read the
// dialog's current values, change what they fill and hand them back, so whatever a
// command leaves alone keeps the state of the previous use.
struct TerminFormWerte
{
    QString titel;                   // window caption
    int seite = EditorSeite::Termin; // the page shown
    int kategorie = 0;               // CBKat: item index = category number k
    QString link;                    // DocumentLinkEdit
    // An entry of a subscribed calendar: shown, not changed. The dialog's OK then reads
    // "Kopie bearbeiten" and means: make an own entry of it. `herkunft` names the calendar.
    bool nurLesen = false;
    QString herkunft;

    // yearly appointment
    QDate dateinput;
    QString textinput;

    // series appointment
    SerienSeite serie;

    // task
    bool a_due = false;
    QDate a_date;
    QString a_text;
    bool a_checked = false;
    QStringList listen; // items of CBListe
    QString liste;      // text of CBListe

    // appointment
    QDate T_date;
    QTime t_time{0, 0}; // hours and minutes only
    QString t_text;
    bool t_checkable = false;
    bool t_checked = false;

    // multi-day appointment and day colour
    QString label19; // title label: "Mehrtägiger Termin" or "Tagesfarbe"
    QDate mt_startdate;
    QDate mt_enddate;
    QString mt_text;
};

// The editor dialog as the entry commands see it, and the user behind it: the
// commands ask and tell through it too, so they run without a window. The real one is
// EntryEditor; tests put in a scripted one.
class TerminEditor
{
public:
    enum class Antwort
    {
        Ja,
        Nein,
        Abbrechen,
        Alle
    };

    virtual ~TerminEditor() = default;

    virtual TerminFormWerte werte() const = 0;
    virtual void setWerte(const TerminFormWerte& werte) = 0;

    // Shows the dialog modally on the page of werte().seite. True when it was closed
    // with OK; closing it any other way counts as cancel.
    virtual bool ausfuehren() = 0;

    // Number of items of the category selector, "Keine Kategorie" included.
    virtual int kategorieAnzahl() const = 0;

    // The "mit Checkbox" state at the last close of the dialog, kept across runs;
    // new appointments start with it.
    virtual bool mitCheckboxGespeichert() const = 0;

    // The full colour chooser, preset to farbe (0x00BBGGRR). True and the new colour
    // in farbe when the user confirms.
    virtual bool farbeWaehlen(qint32& farbe) = 0;

    // One-line text query, used for the entries without an editor page; false when the
    // user cancels.
    virtual bool textAbfragen(const QString& caption, const QString& prompt, QString& text) = 0;

    // A yes/no question; true for "Ja".
    virtual bool fragen(const QString& frage) = 0;
    // A question with a title of its own and these buttons in this order (the first is
    // the default); closing it otherwise answers Abbrechen.
    virtual Antwort bestaetigen(const QString& titel, const QString& frage,
                                const QList<Antwort>& knoepfe) = 0;
    // What a command has to tell the user.
    virtual void melden(const Result& meldung) = 0;
};

} // namespace tirsanel
