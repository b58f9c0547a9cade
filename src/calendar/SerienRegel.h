#pragma once

#include "model/TTermin.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace tirsanel {

// Rule kinds of a series entry: STconfi = kind * 1000 + detail.
namespace SerienArt {
inline constexpr int AlleN = 0;          // detail 0 days, 1 weeks, 2 months
inline constexpr int AmNten = 1;         // detail = weekday * 100 + month
inline constexpr int AmNtenLetzten = 2;  // detail = weekday * 100 + month
inline constexpr int JedenWochentag = 3; // detail 0..6 Monday..Sunday, 7 Mon-Fri, 8 Sat+Sun
} // namespace SerienArt

// What a rule needs to know about one day, decoded once per day.
struct Tagesangaben
{
    explicit Tagesangaben(qint64 tag);

    qint64 tag; // days since 30.12.1899
    int jahr;
    int monat;
    int tagImMonat;
    int wochentag; // Monday = 1 ... Sunday = 7
    int monatsLaenge;
};

// A series rule read out of an entry once, so that testing many days costs no parsing.
class SerienRegel
{
public:
    explicit SerienRegel(const TTermin& termin);

    bool trifft(const Tagesangaben& tag) const;

private:
    bool regelTrifft(const Tagesangaben& tag) const;

    qint64 m_erster;
    qint64 m_letzter;
    bool m_begrenzt;
    int m_art;
    int m_detail;
    qint64 m_n;
    int m_ersterJahr;
    int m_ersterMonat;
    int m_ersterTagImMonat;
    std::vector<qint64> m_plus;  // sorted day numbers added by the exception list
    std::vector<qint64> m_minus; // sorted day numbers removed by it
    quint64 m_ausnahmeBits = 0;  // bit (day mod 64) of every exception day, a cheap first test
    qint64 m_frueheste;          // no occurrence before this day, added ones included
    qint64 m_spaeteste;          // nor after this one
};

// Whether the series entry has an occurrence on the day of datum.
bool IstSerienTag(const TTermin& termin, DateValue datum);

// The German sentence of the rule, e.g. "alle 2 Wochen"; empty for a rule outside the tables.
QString STregeltext(const TTermin& termin);

// A day as the exception list writes it: "yyyy.mm.dd".
QString SerienDatumText(const QDate& tag);

// Removes the occurrence of one day ("-" token); marks the entry changed.
void SerienTagEntfernen(TTermin& termin, const QDate& tag);

// Moves the occurrence of day von to day nach. An occurrence that had been moved onto von
// before is moved on (its "+" tokens are rewritten) instead of piling up tokens.
// Marks the entry changed.
void SerienTagVerschieben(TTermin& termin, const QDate& von, const QDate& nach);

// The values of the editor's series page, free of widgets, so that the editor only moves
// them to and from its controls. A number field left empty reads 0.
struct SerienSeite
{
    int art = SerienArt::AlleN; // st_RadioGroup1
    int alleTageZahl = 2;       // st_alleTageZahl
    int tageWochen = 1;         // st_TageWochen: Tage, Wochen, Monate
    int jederAnz = 5;           // st_JederAnz
    int jederWochentag = 0;     // st_jederWochentag: Tag, Montag ... Sonntag
    int imMonate = 0;           // st_imMonate: im Monat, im Januar ... im Dezember
    int amLetztenZahl = 1;      // st_AmLetztenZahl
    int amLetztenTag = 0;       // st_AmLetztenTag
    int amLetztenIm = 0;        // st_AmLetztenIm
    int everyWochentag = 0;     // st_EveryWochentag: Montag ... Sonntag, Werktag, Wochenende
    QDate startdatum;           // st_startdate
    QTime zeit{0, 0};           // st_Zeit, minutes only
    QDate enddatum;             // st_enddate
    bool mitEnde = false;       // st_mitEnde
    QString text;               // st_STermin
    QString ausnahmen;          // st_STException

    // Resets the page for a new series starting on start (an invalid date: heute), without
    // a time. The fields of the last-weekday row and the weekly row are kept.
    void leeren(const QDate& start, const QDate& heute);

    // Takes the rule of the entry; only the controls of its kind are set.
    void ausTermin(const TTermin& termin);

    // Writes the rule back; only the controls of the chosen kind are read.
    void inTermin(TTermin& termin) const;
};

} // namespace tirsanel
