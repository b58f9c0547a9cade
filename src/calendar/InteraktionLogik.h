#pragma once

#include "model/TTag.h"

#include <QPoint>
#include <QRect>
#include <vector>

namespace tirsanel {

class Sichtbarkeit;

// Width of the check box and of the link symbol at the ends of an entry's rectangle.
inline constexpr int kHakenZone = 12;
inline constexpr int kLinkZone = 12;
// Size of the day-note symbol's hit area.
inline constexpr int kNotizsymbolBreite = 12;
inline constexpr int kNotizsymbolHoehe = 15;

// Where an entry was drawn in its row: DisplayRect as left, top, right, bottom.
struct EintragsFlaeche
{
    int index = -1; // position in the day's entry list
    QRect rect;     // QRect(QPoint(left, top), QPoint(right, bottom))
    bool checkable = false;
    bool hatLink = false;
};

enum class TrefferZone
{
    Keine,
    Eintrag, // inside the rectangle, outside the two zones
    Haken,   // the check box of a checkable entry
    Link     // the link symbol of an entry with a link
};

struct Treffer
{
    int index = -1;
    TrefferZone zone = TrefferZone::Keine;
};

// A point lies on a rectangle only strictly inside all four edges.
bool striktInnen(const QRect& r, const QPoint& p);

// The first entry (in day order) whose rectangle holds the point, with the zone hit.
Treffer trefferTest(const std::vector<EintragsFlaeche>& flaechen, const QPoint& p);

// The day-note symbol at (notizX, zeilenOben + notizY): x within its 12 pixels (edges included),
// y strictly within its 15.
bool notizsymbolGetroffen(const QPoint& p, int zeilenOben, int notizX, int notizY);

// The keyboard walk through the visible entries of a day: the next one after `ab`
// (from the start for -1), the previous one before `vor`; -1 when there is none.
int naechsterSichtbarerTermin(const TTag& tag, int ab, const Sichtbarkeit& sicht);
int vorherigerSichtbarerTermin(const TTag& tag, int vor, const Sichtbarkeit& sicht);

// Space without a selected entry acts on the day's only checkable entry, visible or not;
// -1 when the day has none or several.
int einzigerAbhakbarerTermin(const TTag& tag);

// After a deletion the entry at the same place is selected: the last one when the place
// is past the end, none on an empty day.
int auswahlNachLoeschen(int alterIndex, int anzahl);

// The right-button drag that opens the year overview: released within 1000 ms of the press,
// 100 < dx < 500 to the right and |dy| < 70.
bool rechtsZugOeffnetJahresuebersicht(qint64 msSeitDruck, const QPoint& druck, const QPoint& los);
// The drag distance is counted only during this time after a right press.
inline constexpr qint64 kRechtsZugMs = 1000;
// A right drag longer than this suppresses the day context menu.
inline constexpr int kKontextMenueSperrDistanz = 100;
// A double click counts for the entry under the press only this soon after it.
inline constexpr qint64 kDoppelklickMs = 400;

// The screen edge at which the mouse calls the hidden window back.
enum class Bildschirmrand
{
    Links = 0,
    Rechts = 1,
    Oben = 2,
    Unten = 3
};
bool mausAmRand(const QPoint& maus, const QRect& bildschirm, Bildschirmrand rand);

// What the edge check of the hidden window does.
struct MausRandAktion
{
    bool hauptfensterZeigen = false;
    bool eieruhrZeigen = false;
    bool timerStoppen = false;
};
MausRandAktion mouseRestoreSchritt(bool amRand, bool inTray, bool eieruhrLaeuftVersteckt);

} // namespace tirsanel
