/*
 * Holds the stateless decisions behind the calendar's mouse and keyboard handling: hit tests on
 * the drawn entry rectangles and the day-note symbol, the keyboard walk through a day's entries,
 * the selection after a deletion, the right drag that opens the year overview, and the screen-edge
 * check for a hidden window. Callers pass in the geometry, times and flags they hold.
 */
#include "InteraktionLogik.h"

#include "calendar/Sichtbarkeit.h"

#include <algorithm>
#include <cstdlib>

namespace tirsanel {

bool striktInnen(const QRect& r, const QPoint& p)
{
    // QRect's right() and bottom() are the last pixels inside the rectangle, so the strict tests
    // also leave out those two edge lines.
    return r.left() < p.x() && p.x() < r.right() && r.top() < p.y() && p.y() < r.bottom();
}

Treffer trefferTest(const std::vector<EintragsFlaeche>& flaechen, const QPoint& p)
{
    for (const EintragsFlaeche& f : flaechen) {
        if (!striktInnen(f.rect, p))
            continue;
        Treffer t{f.index, TrefferZone::Eintrag};
        // The link zone is tested first, so the link wins where both zones overlap on a narrow
        // rectangle. Example: with left 10 and right 110, x 100 is past 98 and hits Link, while x
        // 21 is below 22 and hits Haken.
        if (f.hatLink && f.rect.right() - kLinkZone < p.x())
            t.zone = TrefferZone::Link;
        else if (f.checkable && p.x() < f.rect.left() + kHakenZone)
            t.zone = TrefferZone::Haken;
        return t;
    }
    return {};
}

bool notizsymbolGetroffen(const QPoint& p, int zeilenOben, int notizX, int notizY)
{
    return notizX <= p.x() && p.x() <= notizX + kNotizsymbolBreite && zeilenOben + notizY < p.y() &&
           p.y() < zeilenOben + notizY + kNotizsymbolHoehe;
}

int naechsterSichtbarerTermin(const TTag& tag, int ab, const Sichtbarkeit& sicht)
{
    // std::max makes any negative ab, not only −1, start at the first entry.
    for (int i = std::max(ab + 1, 0); i < tag.termine.size(); ++i) {
        if (sicht.showThisT(*tag.termine.at(i)))
            return i;
    }
    return -1;
}

int vorherigerSichtbarerTermin(const TTag& tag, int vor, const Sichtbarkeit& sicht)
{
    // A vor past the end is cut down to the entry count, so the walk then starts at the last
    // entry.
    for (int i = std::min<int>(vor, static_cast<int>(tag.termine.size())) - 1; i >= 0; --i) {
        if (sicht.showThisT(*tag.termine.at(i)))
            return i;
    }
    return -1;
}

int einzigerAbhakbarerTermin(const TTag& tag)
{
    int gefunden = -1;
    for (int i = 0; i < tag.termine.size(); ++i) {
        if (!tag.termine.at(i)->checkable)
            continue;
        if (gefunden >= 0)
            return -1;
        gefunden = i;
    }
    return gefunden;
}

int auswahlNachLoeschen(int alterIndex, int anzahl)
{
    if (anzahl <= 0)
        return -1;
    // Example: index 5 on a day now holding 3 entries selects 2, and a negative index selects 0.
    return std::clamp(alterIndex, 0, anzahl - 1);
}

bool rechtsZugOeffnetJahresuebersicht(qint64 msSeitDruck, const QPoint& druck, const QPoint& los)
{
    const int dx = los.x() - druck.x();
    const int dy = los.y() - druck.y();
    // Example: a press at (200, 300) and a release at (350, 340) after 800 ms give dx 150 and dy
    // 40, which opens the overview.
    return msSeitDruck >= 0 && msSeitDruck <= kRechtsZugMs && dx > 100 && dx < 500 && std::abs(dy) < 70;
}

bool mausAmRand(const QPoint& maus, const QRect& bildschirm, Bildschirmrand rand)
{
    const QPoint p = maus - bildschirm.topLeft();
    switch (rand) {
    case Bildschirmrand::Links:
        return p.x() < 2;
    case Bildschirmrand::Rechts:
        // The edges are two pixels wide: on a screen 1920 wide, x 1918 and 1919 count as the right
        // edge.
        return p.x() > bildschirm.width() - 3;
    case Bildschirmrand::Oben:
        return p.y() < 2;
    case Bildschirmrand::Unten:
        return p.y() > bildschirm.height() - 3;
    }
    return false;
}

MausRandAktion mouseRestoreSchritt(bool amRand, bool inTray, bool eieruhrLaeuftVersteckt)
{
    MausRandAktion a;
    // Away from the edge nothing happens. From the tray, the timer keeps running only while
    // eieruhrLaeuftVersteckt is set.
    if (!amRand)
        return a;
    if (inTray) {
        a.hauptfensterZeigen = true;
        a.timerStoppen = !eieruhrLaeuftVersteckt;
    } else if (eieruhrLaeuftVersteckt) {
        a.eieruhrZeigen = true;
        a.timerStoppen = true;
    }
    return a;
}

} // namespace tirsanel
