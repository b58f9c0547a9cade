/*
 * Pure arithmetic behind the day list's navigation: where a jump to a day lands, how far the range
 * moves when scrolling reaches an end, and where a row ends up after such a move. It also covers
 * the date panel's steps and caption, the month strip's mapping between height and month, and the
 * month menu. Every function takes a ShownRange or plain numbers and returns a value, so the
 * caller applies each result to the list itself.
 */
#include "NavigationLogik.h"

#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace {

const char* const kMonatsnamen[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                      "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

QString monatsname(int monat)
{
    // Month 1 gives index 0, and the modulo wraps values above 12, so 13 gives January.
    return QString::fromUtf8(kMonatsnamen[(monat - 1) % 12]);
}

// The rows left above the day for Monatsleiste, GeheZu and Datumsfeld jumps.
constexpr int kReiheUeberTag = 5;

} // namespace

int FixerMonatHack(int heuteYOffset, int tagImMonat)
{
    // Setting 99 with day 10 of the month gives 89; any other setting gives 0.
    return heuteYOffset == kFixerMonatOffset ? kFixerMonatOffset - tagImMonat : 0;
}

SprungZiel sprungZiel(const ShownRange& bereich, qint64 tag, Sprungart art, int heuteYOffset)
{
    SprungZiel z;
    // Year overview, search and month menu place the day where today would sit; the other kinds
    // put it five rows below the top.
    const bool wieHeute = art == Sprungart::JumpToDate || art == Sprungart::Monatsmenue;
    const int zeile = bereich.rowOfDay(tag);
    const int letzte = bereich.rowCount() - 1;
    if (zeile >= 0) {
        z.verschiebung = bereich.Verschiebung;
        z.fokusZeile = zeile;
        // A day in row 120 with setting 3 gives top row 118, so the day is the third visible row;
        // the other kinds give 115.
        z.obersteZeile = wieHeute ? zeile - heuteYOffset + 1 : zeile - kReiheUeberTag;
    } else {
        z.bereichVerschoben = true;
        // The day's distance from Startdatum: after the rebuild firstDay is tag - Halbbreite, so
        // row Halbbreite holds the day.
        z.verschiebung = tag - dayNumber(bereich.Startdatum);
        z.fokusZeile = bereich.Halbbreite;
        z.obersteZeile = wieHeute ? -1 : z.fokusZeile - kReiheUeberTag;
    }
    // Skipping the clamp here lets the -1 survive for today-place jumps into a rebuilt list; every
    // other top row stays between 0 and the last row.
    if (!(z.bereichVerschoben && wieHeute))
        z.obersteZeile = std::clamp(z.obersteZeile, 0, letzte);
    return z;
}

qint64 scrollVerschiebung(int richtung, int zeilen, int oben, int letzteSichtbare)
{
    if (richtung > 0) {
        // The top row must stay a row, and row 0 must not come on screen.
        return std::clamp<qint64>(oben - 1, 0, kScrollVorTage);
    }
    if (richtung < 0) {
        // Rows below the last visible one, less one so the last row stays off screen: 301 rows
        // with 280 last visible gives 19 and a move of -19 days.
        const int platzUnten = (zeilen - 1) - letzteSichtbare - 1;
        return -std::clamp<qint64>(platzUnten, 0, kScrollZurueckTage);
    }
    return 0;
}

int zeileNachVerschiebung(int zeile, qint64 tage, int zeilen)
{
    if (zeile < 0)
        return -1;
    // A move by tage days shifts every day up by tage rows: after 37 days row 40 becomes row 3,
    // and row 10 leaves the list.
    const qint64 neu = zeile - tage;
    return neu >= 0 && neu < zeilen ? static_cast<int>(neu) : -1;
}

QDate datumsPanelZiel(const QDate& von, int x, bool linkeTaste, int schritt)
{
    // Both an invalid start and the gap at x 65 return an invalid date.
    if (!von.isValid() || x == 65)
        return {};
    const int richtung = linkeTaste ? schritt : -schritt;
    int jahr = von.year();
    int monat = von.month();
    if (x >= 66) {
        jahr += richtung;
    } else {
        monat += richtung;
        // Steps larger than a year are possible through the stored step value.
        while (monat < 1) {
            // Carries the month into the year until it lies in 1 to 12; month -13 becomes 11 two
            // years earlier.
            monat += 12;
            --jahr;
        }
        while (monat > 12) {
            monat -= 12;
            ++jahr;
        }
    }
    static constexpr int kLaengen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 31 January plus one month gives 28 February, in leap years too, since the table has no 29.
    const int tag = std::min(von.day(), kLaengen[monat - 1]);
    return QDate(jahr, monat, tag);
}

QString datumsPanelText(const QDate& tag)
{
    // The year is padded to four digits, so 987 reads 0987.
    return tag.toString(QStringLiteral("dd.MM")) + QStringLiteral("±") +
           QStringLiteral("%1").arg(tag.year(), 4, 10, QLatin1Char('0')) + QStringLiteral("±");
}

int monatsleisteMonat(int y, int hoehe)
{
    if (hoehe <= 0)
        return 1;
    // Each twelfth of the height is one month: y 100 on a strip of 600 gives trunc(2.0) + 1 = 3,
    // March. A y outside the strip is clamped to January or December.
    const int m = static_cast<int>(std::trunc(static_cast<double>(y) / hoehe * 12)) + 1;
    return std::clamp(m, 1, 12);
}

int monatsleistePosition(const QDate& tag, int hoehe)
{
    const int seitNeujahr = static_cast<int>(QDate(tag.year(), 1, 1).daysTo(tag));
    // On a strip 365 high, 1 February (31 days after 1 January) lands at 32.
    return static_cast<int>((seitNeujahr + 1) / 365.0 * hoehe);
}

QList<MonatsMenuePunkt> monatsMenue(DateValue startdatum, int halbbreite)
{
    QList<MonatsMenuePunkt> punkte;
    const qint64 start = dayNumber(startdatum);
    const QDate heute = dateOfDay(start);
    // Halbbreite 150 gives n 5, so there are eleven items, from 150 days before Startdatum to 150
    // days after it.
    const int n = halbbreite / 30;
    for (int k = -n; k <= n; ++k) {
        const QDate d = dateOfDay(start + 30LL * k);
        MonatsMenuePunkt p;
        p.text = monatsname(d.month());
        if (d.month() == 1)
            p.text += QStringLiteral("  ") + QString::number(d.year());
        // Choosing an item jumps to the 1st of its month, not to the sampled day.
        p.tag = static_cast<qint64>(toDateValue(QDate(d.year(), d.month(), 1)));
        // Sampled days 30 apart can fall in one 31-day month, so more than one item may be marked
        // current.
        p.aktuell = d.year() == heute.year() && d.month() == heute.month();
        punkte.append(p);
    }
    return punkte;
}

} // namespace tirsanel
