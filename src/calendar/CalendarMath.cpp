/*
 * Calendar arithmetic on day numbers, with 30.12.1899 as day 0. It covers leap years, month
 * lengths, weekdays (Monday 1 to Sunday 7), week numbers and day of year; the last two return 0
 * for days outside the displayable range. BerechneMondphase marks the day closest to each of four
 * moon events derived from one reference full moon. Sternzeichen maps "day.month" text to a zodiac
 * name. CalcAge and CalcAge2 replace year marks in text, "[" followed by four year characters and
 * one more, with an age computed against a given year.
 */
#include "CalendarMath.h"

#include <array>
#include <cmath>
#include <optional>

namespace tirsanel {

QString MondphasenName(int code)
{
    switch (code) {
    case Mondphase::Vollmond:
        return QStringLiteral("Vollmond");
    case Mondphase::LetztesViertel:
        return QStringLiteral("Letztes Viertel");
    case Mondphase::Neumond:
        return QStringLiteral("Neumond");
    case Mondphase::ErstesViertel:
        return QStringLiteral("Erstes Viertel");
    default:
        return {};
    }
}

bool IstSchaltjahr(int jahr)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
}

int TageImMonat(int monat, int jahr)
{
    static constexpr std::array<int, 12> kLaengen{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An impossible month gives 0 days.
    if (monat < 1 || monat > 12)
        return 0;
    if (monat == 2 && IstSchaltjahr(jahr))
        return 29;
    return kLaengen[monat - 1];
}

int Wochentag(qint64 tag)
{
    // Day 0 (30.12.1899) was a Saturday. Reduced first, so no day number can overflow.
    const qint64 seitMontag = (tag % 7 + 12) % 7;
    return static_cast<int>(seitMontag) + 1;
}

int Kalenderwoche(qint64 tag)
{
    if (!istDarstellbarerTag(tag))
        return 0;
    // The week belongs to the year that holds its Thursday.
    const qint64 donnerstag = tag - Wochentag(tag) + 4;
    const QDate d = dateOfDay(donnerstag);
    const qint64 neujahr = dayNumber(toDateValue(QDate(d.year(), 1, 1)));
    return static_cast<int>((donnerstag - neujahr) / 7 + 1);
}

int Jahrestag(qint64 tag)
{
    if (!istDarstellbarerTag(tag))
        return 0;
    const QDate d = dateOfDay(tag);
    // 1 January gives 1.
    return static_cast<int>(tag - dayNumber(toDateValue(QDate(d.year(), 1, 1))) + 1);
}

namespace {

constexpr double kSynodischerMonat = 29.530588;
// kViertel and kHalb are a quarter and a half of the synodic month.
constexpr double kViertel = 7.382647;
constexpr double kHalb = 14.765294;

// Distance of moment x to the nearest recurrence of an event at e, in synodic months (0 to 0.5).
double phasenAbstand(double x, double e)
{
    // Example: a difference of 44.3 days is 1.5001 months; the fraction 0.5001 folds to 0.4999.
    const double q = std::fabs(x - e) / kSynodischerMonat;
    const double f = q - std::trunc(q);
    return f > 0.5 ? 1.0 - f : f;
}

} // namespace

int BerechneMondphase(DateValue datum)
{
    // A full moon, 19.01.2011 22:21:29 local time.
    static const double referenz = toDateValue(QDate(2011, 1, 19), QTime(22, 21, 29));
    const std::array<double, 4> ereignis{referenz, referenz + kViertel, referenz + kHalb,
                                         referenz - kViertel};
    // A day is marked for event k when the distance at its noon is strictly smaller than at the
    // previous and the next noon, so only the one closest day of each recurrence matches. The
    // index k is returned as the phase code.
    const double mittag = std::trunc(datum) + 0.5;
    for (int k = 0; k < 4; ++k) {
        const double heute = phasenAbstand(mittag, ereignis[k]);
        if (phasenAbstand(mittag - 1, ereignis[k]) > heute && heute < phasenAbstand(mittag + 1, ereignis[k]))
            return k;
    }
    return Mondphase::Keine;
}

QString Sternzeichen(const QString& tagMonat)
{
    const QStringList teile = tagMonat.split(u'.');
    if (teile.size() != 2)
        return {};
    bool okTag = false;
    bool okMonat = false;
    const int tag = teile[0].toInt(&okTag);
    const int monat = teile[1].toInt(&okMonat);
    // 2004 is a leap year, so "29.2" is accepted.
    if (!okTag || !okMonat || !QDate(2004, monat, tag).isValid())
        return {};

    struct Bereich
    {
        int bis; // month * 100 + day, inclusive
        const char16_t* name;
    };
    static constexpr std::array<Bereich, 13> kBereiche{{
        {120, u"Steinbock"},
        {219, u"Wassermann"},
        {320, u"Fische"},
        {420, u"Widder"},
        {520, u"Stier"},
        {621, u"Zwillinge"},
        {722, u"Krebs"},
        {823, u"Löwe"},
        {923, u"Jungfrau"},
        {1023, u"Waage"},
        {1122, u"Skorpion"},
        {1221, u"Schütze"},
        {1231, u"Steinbock"},
    }};
    // Example: 21.3 gives 321, which is above 320 and at most 420, so Widder. The last range
    // carries late December back to Steinbock.
    const int md = monat * 100 + tag;
    for (const Bereich& b : kBereiche) {
        if (md <= b.bis)
            return QString::fromUtf16(b.name);
    }
    return {};
}

namespace {

// The four characters of a year mark as a whole number: digits with an optional sign.
std::optional<int> markenJahr(QStringView vier)
{
    // An optional sign, then digits only: "1980" gives 1980, "-123" gives -123, and "+" alone or
    // "19a0" give none.
    qsizetype i = 0;
    if (vier.front() == u'+' || vier.front() == u'-')
        i = 1;
    if (i == vier.size())
        return std::nullopt;
    for (qsizetype j = i; j < vier.size(); ++j) {
        if (vier[j] < u'0' || vier[j] > u'9')
            return std::nullopt;
    }
    return vier.toInt();
}

// One pass over the text; returns whether a mark was replaced.
template <typename Ersetzen> bool markenDurchgang(QString& text, Ersetzen ersetzen)
{
    bool geaendert = false;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        // At least five characters must follow "[": four for the year and the one that closes the
        // mark, which is not checked.
        if (text[i] != u'[' || text.size() - i - 1 < 5)
            continue;
        if (const std::optional<int> y = markenJahr(QStringView(text).mid(i + 1, 4))) {
            ersetzen(text, i, *y);
            geaendert = true;
        }
    }
    return geaendert;
}

template <typename Ersetzen> QString markenErsetzen(const QString& text, Ersetzen ersetzen)
{
    // Texts too short to hold a mark, or without "[", come back unchanged.
    if (text.size() <= 5 || !text.contains(u'['))
        return text;
    QString out = text;
    // Passes repeat until one replaces nothing.
    while (markenDurchgang(out, ersetzen)) {
    }
    return out;
}

} // namespace

QString CalcAge(const QString& text, int jahr)
{
    return markenErsetzen(text, [jahr](QString& s, qsizetype i, int y) {
        s.remove(i, 6);
        // Example: "Anna [1980]" with jahr 2024 drops the six characters "[1980]" and inserts
        // "(44)". qint64 keeps the difference from overflowing.
        s.insert(i, u'(' + QString::number(qint64(jahr) - y) + u')');
    });
}

QString CalcAge2(const QString& text, int jahr)
{
    return markenErsetzen(text, [jahr](QString& s, qsizetype i, int y) {
        s[i] = u'(';
        s[i + 5] = u')';
        // Example: "[1980]" with jahr 2024 becomes "(1980)" and then "(44|1980)".
        s.insert(i + 1, QString::number(qint64(jahr) - y) + u'|');
    });
}

} // namespace tirsanel
