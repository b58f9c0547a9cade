#pragma once

#include <QDate>
#include <QList>
#include <QRect>
#include <QSize>

namespace tirsanel {

// Where the rows of the marked days go in their picture: one long column, or a column
// per month side by side like a wall calendar.
struct BildAnordnung
{
    struct Zeile
    {
        QDate tag;
        int hoehe = 0;
    };

    QSize groesse;
    QList<QRect> plaetze; // one per row, in the rows' order

    // `breite` is the day list's width; rows in list order.
    static BildAnordnung berechnen(const QList<Zeile>& zeilen, int breite, bool nebeneinander);
};

// The arithmetic of the print sheet: the A4 preview (one pixel per millimetre), the zoom
// and the mapping of the preview's panels onto the printer page.
namespace DruckBlatt {

QSize blatt(bool querformat); // 210 x 297 or 297 x 210
// Size of the picture in the preview at `zoom` percent of the sheet less a tenth.
QSize vorschau(const QSize& bild, const QSize& blatt, int zoom);
// Size of the printed picture within the available area at `zoom` percent.
QSize druckGroesse(const QSize& bild, const QSize& verfuegbar, int zoom);
// A rectangle of the preview, mapped to the page in proportion.
QRect aufSeite(const QRect& vorschau, const QSize& blatt, const QSize& seite);
// The places "Zurücksetzen" gives the picture, the notes and the to-do panel.
QRect bildNachZuruecksetzen(const QSize& blatt, const QSize& bildVorschau);
QRect notizenNachZuruecksetzen();
QRect todoNachZuruecksetzen();

} // namespace DruckBlatt

} // namespace tirsanel
