/*
 * Does the arithmetic of the year overview. It maps dates to month numbers and back, keeps the
 * start month within bounds, and lays out twelve month columns and 31 day rows on the client area.
 * It also maps a mouse point back to a day. The functions keep no state, so painting and mouse
 * code must pass the same start month and Raster to get matching cells.
 */
#include "JahresuebersichtLogik.h"

#include <QtGlobal>
#include <algorithm>

namespace tirsanel::jahresuebersicht {

namespace {
const char* const kMonate[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                 "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Floor division: months before year 0 must still land in the right year.
int divUnten(int a, int b)
{
    // Example: −1 gives −((1 + 11) / 12) = −1, so month number −1 is December of year −1; plain
    // division would give year 0.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The months of the calendar's days, 01.0100 to 12.9999. QDate knows no year 0, and a
// walk from day to day that starts on an invalid date never ends; a start month from a
// damaged settings file must not get there.
constexpr int kErsterMonat = 100 * 12;
constexpr int kLetzterMonat = 9999 * 12 + 11;

QDate ersterTagImBereich(qint64 nummer)
{
    // Taking qint64 lets callers add to an int month number without overflowing before the clamp.
    return ersterTag(static_cast<int>(std::clamp<qint64>(nummer, kErsterMonat, kLetzterMonat)));
}
} // namespace

int monatsNummer(const QDate& tag)
{
    return tag.year() * 12 + tag.month() - 1;
}

QDate ersterTag(int nummer)
{
    const int jahr = divUnten(nummer, 12);
    return QDate(jahr, nummer - jahr * 12 + 1, 1);
}

int startMonatBegrenzt(int startMonat)
{
    // Stopping at kLetzterMonat − 11 keeps the twelfth column at December 9999 at most.
    return std::clamp(startMonat, kErsterMonat, kLetzterMonat - 11);
}

int startMonatFuer(const QDate& heute)
{
    // Example: 15.03.2025 gives 2025 × 12 + 0 = 24300, which is January 2025.
    return startMonatBegrenzt(heute.year() * 12 + heute.month() - 3);
}

Raster raster(const QSize& client)
{
    // Example: a client area of 1200 × 685 gives W 100 and H (685 − 35) / 31 = 20. The minimum of
    // 1 keeps the later divisions by W and H from dividing by zero.
    return Raster{std::max(1, client.width() / 12), std::max(1, (client.height() - kKopfHoehe) / 31)};
}

QDate ersterGezeigterTag(int startMonat)
{
    return ersterTagImBereich(startMonat);
}

QDate letzterGezeigterTag(int startMonat)
{
    const QDate letzterMonat = ersterTagImBereich(qint64(startMonat) + 11);
    return letzterMonat.addDays(letzterMonat.daysInMonth() - 1);
}

int spalte(const QDate& tag, int startMonat)
{
    return monatsNummer(tag) - startMonat;
}

QRect zelle(const QDate& tag, int startMonat, const Raster& r)
{
    const int s = spalte(tag, startMonat);
    const int oben = (tag.day() - 1) * r.H + kKopfHoehe;
    // With H 20, the 3rd of a month spans y 75 to 95, so its bottom row is also the top row of the
    // 4th.
    return QRect(QPoint(s * r.W, oben), QPoint((s + 1) * r.W - 1, tag.day() * r.H + kKopfHoehe));
}

QString jahrKurz(int jahr)
{
    if (jahr >= 1000 && jahr <= 9999)
        return QStringLiteral("'") + QStringLiteral("%1").arg(jahr % 100, 2, 10, QLatin1Char('0'));
    return QString::number(jahr);
}

QString monatsname(int monat)
{
    return QString::fromUtf8(kMonate[std::clamp(monat, 1, 12) - 1]);
}

int monatsSchritt(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Right:
        return 1;
    case Qt::Key_PageUp:
        return -12;
    case Qt::Key_PageDown:
        return 12;
    default:
        return 0;
    }
}

Zeiger zeigerAuf(const QPoint& p, int startMonat, const Raster& r)
{
    Zeiger z;
    if (p.y() < kKopfHoehe)
        return z;
    z.imRaster = true;
    z.zeile = (p.y() - kKopfHoehe) / r.H;
    // Example: y 80 with H 20 gives row 2 and anteil 5 / 20 = 0.25. A point left of the area
    // counts as column 0.
    z.anteil = static_cast<double>((p.y() - kKopfHoehe) % r.H) / r.H;
    z.spalte = std::max(0, p.x()) / r.W;
    const QDate erster = ersterTag(startMonat + z.spalte);
    if (z.zeile < erster.daysInMonth())
        z.tag = erster.addDays(z.zeile);
    return z;
}

int lupeLinks(int spalte, const Raster& r)
{
    // Example: with W 100, column 6 gives 600 − 50 − 500 = 50, and column 2 gives 200 + 100 + 50 =
    // 350.
    if (spalte >= 6)
        return spalte * r.W - r.W / 2 - 500;
    return spalte * r.W + r.W + r.W / 2;
}

} // namespace tirsanel::jahresuebersicht
