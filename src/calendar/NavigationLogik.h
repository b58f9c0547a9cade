#pragma once

#include "calendar/ShownRange.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tirsanel {

// The ways of getting to a day; they differ only in how far the day ends up from the top.
enum class Sprungart
{
    JumpToDate,   // year overview, search: today's place from the top
    Monatsleiste, // month strip click: five rows above the day
    GeheZu,       // go-to window
    Datumsfeld,   // date panel click
    Monatsmenue   // month menu: like JumpToDate
};

// Where a jump leaves the list.
struct SprungZiel
{
    qint64 verschiebung = 0;        // the new Verschiebung
    bool bereichVerschoben = false; // the list has to be rebuilt around the day
    int fokusZeile = -1;            // focused (and selected) row
    int obersteZeile = -1;          // new top row; -1 keeps it
};

// Rows the list moves its range by when the user scrolls onto its first or last row. Going
// forward moves less, so the day under the mouse does not fall off at once.
inline constexpr int kScrollZurueckTage = 50;
inline constexpr int kScrollVorTage = 37;

// Endless scrolling: the days the range of `zeilen` rows moves by when the user reached its
// first row (richtung -1, result negative) or its last one (+1), with rows `oben` to
// `letzteSichtbare` on screen. Every row on screen must keep its day, and afterwards neither
// end may be on screen, or the list would go on moving by itself; so a short range moves
// less than 50 (37) days, and one that barely exceeds the screen not at all (0).
qint64 scrollVerschiebung(int richtung, int zeilen, int oben, int letzteSichtbare);

// The row of the same day after the range moved by `tage` days (its first day is `tage` later);
// -1 when that day left the range. Row 0 is found like any other.
int zeileNachVerschiebung(int zeile, qint64 tage, int zeilen);

// Value of the "today's place" setting that puts the 1st of the month at the top.
inline constexpr int kFixerMonatOffset = 99;

// Extra rows above today so that the 1st of the month is the top row (setting 99), else 0.
int FixerMonatHack(int heuteYOffset, int tagImMonat);

// Where jumping to `tag` from the list state leaves the list. `tag` is a day number.
SprungZiel sprungZiel(const ShownRange& bereich, qint64 tag, Sprungart art, int heuteYOffset);

// The date the date panel steps to: left click adds `schritt` to the month (x <= 64) or the year
// (x >= 66), right click subtracts it; the day is kept within the month (February has 28 days
// here). Invalid for x = 65, the gap between both parts.
QDate datumsPanelZiel(const QDate& von, int x, bool linkeTaste, int schritt);
// Caption of the date panel: "14.12±2025±".
QString datumsPanelText(const QDate& tag);

// Month 1 ... 12 under y on a strip of the given height.
int monatsleisteMonat(int y, int hoehe);
// Vertical place of a date on the strip: (days since 1 January + 1) / 365 of the height.
int monatsleistePosition(const QDate& tag, int hoehe);

// One item of the month menu.
struct MonatsMenuePunkt
{
    QString text;         // month name, January with two blanks and the year
    qint64 tag = 0;       // day number of the 1st of that month
    bool aktuell = false; // the month of Startdatum
};
// The month menu in steps of 30 days around Startdatum, so a month may appear twice or not at all.
QList<MonatsMenuePunkt> monatsMenue(DateValue startdatum, int halbbreite);

} // namespace tirsanel
