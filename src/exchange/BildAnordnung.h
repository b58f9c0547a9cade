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
// Size of the picture in the preview at `zoom` percent of the sheet less a tenth; like
// the printed picture it never grows beyond that in the other direction either.
QSize vorschau(const QSize& bild, const QSize& blatt, int zoom);
// Size of the printed picture within the available area at `zoom` percent.
QSize druckGroesse(const QSize& bild, const QSize& verfuegbar, int zoom);
// A rectangle of the preview, mapped to the page in proportion.
QRect aufSeite(const QRect& vorschau, const QSize& blatt, const QSize& seite);
// The places of the picture, the notes and the to-do panel on a sheet of the old
// layout, and the size every text panel starts with.
QRect bildNachZuruecksetzen(const QSize& blatt, const QSize& bildVorschau);
QRect notizenNachZuruecksetzen();
QRect todoNachZuruecksetzen();
QRect aufgabenNachZuruecksetzen();

// The page margin of the printed page on the sheet: a twentieth of the longer side.
int seitenRand(const QSize& blatt);

// The layout a fresh dialog and "Zurücksetzen" give: the picture where the old layout has
// it, but below the title and subtitle, which end at `kopfUnten` on the sheet; the shown
// text panels beside or below the picture, none over the picture, the header or another
// panel, all within the page margin. The zoom is the largest (in steps of 5, at most 100)
// that leaves them room. The old places are kept for every panel that is hidden, and for
// all when they overlap nothing.
struct Anordnung
{
    int zoom = 100;
    QRect bild;
    QRect todo;
    QRect notizen;
    QRect aufgaben;
};
struct Sichtbar
{
    bool todo = false;
    bool notizen = false;
    bool aufgaben = false;
};
Anordnung standard(const QSize& blatt, const QSize& bild, int kopfUnten, Sichtbar sichtbar);

} // namespace DruckBlatt

} // namespace tirsanel
