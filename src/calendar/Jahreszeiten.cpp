/*
 * Computes when each astronomical season begins. A polynomial in the year gives a mean instant as
 * a Julian ephemeris day, and a sum of 24 cosine terms corrects it. deltaTSekunden then moves that
 * instant to universal time, and the result becomes a UTC QDateTime and from that a local date.
 * beginnTag calls beginnUtc, which calls the other steps in that order.
 */
#include "calendar/Jahreszeiten.h"

#include <array>
#include <cmath>
#include <numbers>

namespace tirsanel {

namespace {

constexpr double kJulianDayUnixEpoch = 2440587.5;

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

double polynom(const std::array<double, 5>& k, double y)
{
    // This is the Horner form of k[0] + k[1]·y + k[2]·y² + k[3]·y³ + k[4]·y⁴.
    return k[0] + y * (k[1] + y * (k[2] + y * (k[3] + y * k[4])));
}

// Mean instant (Julian ephemeris day) of the event, two sets of coefficients for the
// millennia either side of the year 1000.
double mittlererZeitpunkt(int jahr, Jahreszeit j)
{
    static constexpr std::array<std::array<double, 5>, 4> bis1000{{
        {1721139.29189, 365242.13740, 0.06134, 0.00111, -0.00071},
        {1721233.25401, 365241.72562, -0.05323, 0.00907, 0.00025},
        {1721325.70455, 365242.49558, -0.11677, -0.00297, 0.00074},
        {1721414.39987, 365242.88257, -0.00769, -0.00933, -0.00006},
    }};
    static constexpr std::array<std::array<double, 5>, 4> ab1000{{
        {2451623.80984, 365242.37404, 0.05169, -0.00411, -0.00057},
        {2451716.56767, 365241.62603, 0.00325, 0.00888, -0.00030},
        {2451810.21715, 365242.01767, -0.11575, 0.00337, 0.00078},
        {2451900.05952, 365242.74049, -0.06223, -0.00823, 0.00032},
    }};
    // The enum values 0 to 3 index the coefficient rows, so the rows must stay in enum order.
    const auto i = static_cast<std::size_t>(j);
    if (jahr < 1000)
        return polynom(bis1000[i], jahr / 1000.0);
    // Example: for the year 2000, y is 0 and the result is the row's first coefficient.
    return polynom(ab1000[i], (jahr - 2000) / 1000.0);
}

struct PeriodischerTerm
{
    double a;
    double b;
    double c;
};

constexpr std::array<PeriodischerTerm, 24> kTerme{{
    {485, 324.96, 1934.136}, {203, 337.23, 32964.467}, {199, 342.08, 20.186},   {182, 27.85, 445267.112},
    {156, 73.14, 45036.886}, {136, 171.52, 22518.443}, {77, 222.54, 65928.934}, {74, 296.72, 3034.906},
    {70, 243.58, 9037.513},  {58, 119.81, 33718.147},  {52, 297.17, 150.678},   {50, 21.02, 2281.226},
    {45, 247.54, 29929.562}, {44, 325.15, 31555.956},  {29, 60.93, 4443.417},   {18, 155.12, 67555.328},
    {17, 288.79, 4562.452},  {16, 198.04, 62894.029},  {14, 199.76, 31436.921}, {12, 95.39, 14577.848},
    {12, 287.11, 31931.756}, {12, 320.81, 34777.259},  {9, 227.73, 1222.114},   {8, 15.45, 16859.074},
}};

// Julian ephemeris day of the event, corrected by the periodic terms.
double ephemeridenZeitpunkt(int jahr, Jahreszeit j)
{
    const double jde0 = mittlererZeitpunkt(jahr, j);
    const double t = (jde0 - 2451545.0) / 36525.0;
    const double w = radians(35999.373 * t - 2.47);
    const double dl = 1.0 + 0.0334 * std::cos(w) + 0.0007 * std::cos(2.0 * w);
    double s = 0.0;
    for (const PeriodischerTerm& term : kTerme)
        s += term.a * std::cos(radians(term.b + term.c * t));
    // The sum is scaled by 0.00001 day and divided by dl, which stays between about 0.966 and
    // 1.034.
    return jde0 + 0.00001 * s / dl;
}

} // namespace

double Jahreszeiten::deltaTSekunden(double y)
{
    // Polynomial fits of the observed values (Espenak and Meeus) around today, the
    // long-term parabola elsewhere.
    if (y >= 1900 && y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * t * t * t - 0.000197 * t * t * t * t;
    }
    if (y >= 1920 && y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * t * t * t;
    }
    if (y >= 1941 && y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233.0 + t * t * t / 2547.0;
    }
    if (y >= 1961 && y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260.0 - t * t * t / 718.0;
    }
    if (y >= 1986 && y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * t * t * t + 0.000651814 * t * t * t * t +
               0.00002373599 * t * t * t * t * t;
    }
    if (y >= 2005 && y < 2050) {
        // Example: 2020 gives t 20 and 62.92 + 6.44 + 2.24 ≈ 71.60 s.
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    // Years before 1900 and from 2150 on fall through to the parabola, which gives −20 s at 1820,
    // where u is 0.
    const double u = (y - 1820) / 100.0;
    if (y >= 2050 && y < 2150)
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    return -20 + 32 * u * u;
}

QDateTime Jahreszeiten::beginnUtc(int jahr, Jahreszeit j)
{
    const double jde = ephemeridenZeitpunkt(jahr, j);
    // Delta T is taken at a fractional year, the season index in quarters plus 0.2, so spring 2025
    // uses 2025.2 and winter 2025.95. Dividing by 86400 turns its seconds into days.
    const double jd = jde - deltaTSekunden(jahr + 0.25 * static_cast<int>(j) + 0.2) / 86400.0;
    // Days since the Unix epoch, times 86400000 and rounded, give whole milliseconds.
    const auto ms = static_cast<qint64>(std::llround((jd - kJulianDayUnixEpoch) * 86400000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QDate Jahreszeiten::beginnTag(int jahr, Jahreszeit j)
{
    // An event close to midnight UTC can fall on a different day locally, so the date is taken
    // after the conversion.
    return beginnUtc(jahr, j).toLocalTime().date();
}

QString Jahreszeiten::name(Jahreszeit j)
{
    switch (j) {
    case Jahreszeit::Fruehling:
        return QStringLiteral("Frühlingsanfang");
    case Jahreszeit::Sommer:
        return QStringLiteral("Sommeranfang");
    case Jahreszeit::Herbst:
        return QStringLiteral("Herbstanfang");
    case Jahreszeit::Winter:
        return QStringLiteral("Winteranfang");
    }
    // This line is reached only for a value outside the four enumerators.
    return {};
}

} // namespace tirsanel
