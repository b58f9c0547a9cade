#pragma once

#include <QDate>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace tirsanel {

// The year overview counts months as year × 12 + (month − 1).
namespace jahresuebersicht {

inline constexpr int kKopfHoehe = 35;
inline constexpr int kLupenBreite = 504;

int monatsNummer(const QDate& tag);
QDate ersterTag(int monatsNummer);
// A start month (from the settings, or moved by keys) such that all twelve columns lie
// within 01.0100 to 12.9999.
int startMonatBegrenzt(int startMonat);
// Two months before the month of `heute`: the overview's first column when it starts or on F5.
int startMonatFuer(const QDate& heute);

// Cell width and height of a client area: width div 12, (height − 35) div 31.
struct Raster
{
    int W = 1;
    int H = 1;
};
Raster raster(const QSize& client);

// First and last day shown from start month M: the 1st of M up to the last day of M + 11.
// Both stay within 01.01.0100 to 31.12.9999, so walking from one to the other ends.
QDate ersterGezeigterTag(int startMonat);
QDate letzterGezeigterTag(int startMonat);

// Column 0 ... 11 of a day (may be outside for days not shown).
int spalte(const QDate& tag, int startMonat);
// The cell of a day: left, top, right, bottom as QRect(QPoint(l, t), QPoint(r, b)).
QRect zelle(const QDate& tag, int startMonat, const Raster& r);

// Year in the header: a four-digit year as an apostrophe and its last two digits ("'25").
QString jahrKurz(int jahr);
// German month name, 1 ... 12.
QString monatsname(int monat);

// Change of the start month for a key; 0 for keys that do not move (F5 is handled apart).
int monatsSchritt(int qtKey);

// The day under a point of the client area, with the fraction of the cell height above it.
struct Zeiger
{
    bool imRaster = false; // below the header
    int spalte = -1;
    int zeile = -1;
    double anteil = 0; // where inside the cell, 0 ... <1
    QDate tag;         // invalid on rows behind the end of the month
};
Zeiger zeigerAuf(const QPoint& p, int startMonat, const Raster& r);

// Left edge of the magnified strip: left of the column from column 6 on, else right of it.
int lupeLinks(int spalte, const Raster& r);

} // namespace jahresuebersicht
} // namespace tirsanel
