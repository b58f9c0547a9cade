#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tirsanel {

enum class Jahreszeit
{
    Fruehling = 0,
    Sommer = 1,
    Herbst = 2,
    Winter = 3
};

// The moments the astronomical seasons begin (equinoxes and solstices), computed from
// the sun's mean motion and the periodic terms of Meeus, "Astronomical Algorithms",
// chapter 27: within about a minute for the years 1000 to 3000.
class Jahreszeiten
{
public:
    // The moment in UTC.
    static QDateTime beginnUtc(int jahr, Jahreszeit jahreszeit);
    // The day on which that moment falls in the local time zone.
    static QDate beginnTag(int jahr, Jahreszeit jahreszeit);
    // "Frühlingsanfang", "Sommeranfang", "Herbstanfang", "Winteranfang".
    static QString name(Jahreszeit jahreszeit);

    // Terrestrial minus universal time in seconds for a year (a smooth approximation).
    static double deltaTSekunden(double jahr);
};

} // namespace tirsanel
