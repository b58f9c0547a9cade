#pragma once

#include "model/DateValue.h"

#include <QString>

namespace tirsanel {

// Moon phase codes of a day record (TTag::mondphase).
namespace Mondphase {
inline constexpr int Keine = -1;
inline constexpr int Vollmond = 0;
inline constexpr int LetztesViertel = 1;
inline constexpr int Neumond = 2;
inline constexpr int ErstesViertel = 3;
} // namespace Mondphase

// "Vollmond", "Letztes Viertel", "Neumond", "Erstes Viertel"; empty for -1 and unknown codes.
QString MondphasenName(int code);

// Gregorian rule.
bool IstSchaltjahr(int jahr);

// 28 to 31; 0 for a month outside 1 to 12.
int TageImMonat(int monat, int jahr);

// Monday = 1 ... Sunday = 7 of a whole day number (days since 30.12.1899).
int Wochentag(qint64 tag);

// ISO 8601 week number (1 to 53) of a whole day number; 0 outside 01.01.0100 to 31.12.9999.
int Kalenderwoche(qint64 tag);
inline int Kalenderwoche(const QDate& date)
{
    return date.isValid() ? Kalenderwoche(date.toJulianDay() - kDateValueEpochJulianDay) : 0;
}

// Day of the year (1 to 366) of a whole day number; 0 outside 01.01.0100 to 31.12.9999.
int Jahrestag(qint64 tag);

// The day whose noon lies closest to a full moon, last quarter, new moon or first
// quarter gets that phase's code; all other days get Mondphase::Keine.
int BerechneMondphase(DateValue datum);

// Sign of the zodiac of a day and month written "dd.mm" (29.02 included);
// empty when the text is no such day.
QString Sternzeichen(const QString& tagMonat);

// Replaces every year mark "[yyyy]" in the text of a yearly entry by the age in the
// given year: "Geburtstag Anna [1980]" in 2024 reads "Geburtstag Anna (44)".
QString CalcAge(const QString& text, int jahr);

// As CalcAge but keeps the year: "Geburtstag Anna (44|1980)". Used by printed lists.
QString CalcAge2(const QString& text, int jahr);

} // namespace tirsanel
