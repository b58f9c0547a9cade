#pragma once

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace tirsanel {

// Date values are days since 30.12.1899 as a double, the fraction being the time
// of day. This is the form of every date in the store, the exchange file and the sync.
using DateValue = double;

inline constexpr qint64 kDateValueEpochJulianDay = 2415019; // 30.12.1899

// The whole day of a value. Values that no qint64 can hold (NaN, infinities, damaged
// stores) give a day far outside every date, so QDate calls on it yield an invalid
// date instead of undefined behaviour.
inline qint64 dayNumber(DateValue value)
{
    constexpr qint64 kWeitDraussen = qint64(1) << 60;
    if (std::isnan(value))
        return -kWeitDraussen;
    if (value >= 1e18)
        return kWeitDraussen;
    if (value <= -1e18)
        return -kWeitDraussen;
    return static_cast<qint64>(std::trunc(value));
}

inline DateValue toDateValue(const QDate& date)
{
    return static_cast<DateValue>(date.toJulianDay() - kDateValueEpochJulianDay);
}

// The days the calendar computes with: 01.01.0100 to 31.12.9999. A date outside them,
// NaN or infinite, can only come from a damaged store, an exchange file or a sync answer;
// such an entry is kept as it is but falls on no day, since day arithmetic, QDate and
// the series rules are only sound within this range.
inline constexpr qint64 kErsterDarstellbarerTag = -657434;  // 01.01.0100
inline constexpr qint64 kLetzterDarstellbarerTag = 2958465; // 31.12.9999

inline bool istDarstellbarerTag(qint64 day)
{
    return day >= kErsterDarstellbarerTag && day <= kLetzterDarstellbarerTag;
}

// Whether the whole day of the value is such a day; false for NaN and infinities.
// Compared as a double: turning a huge value into qint64 is undefined.
inline bool istDarstellbar(DateValue value)
{
    const double day = std::trunc(value);
    return day >= static_cast<double>(kErsterDarstellbarerTag) &&
           day <= static_cast<double>(kLetzterDarstellbarerTag);
}

inline QDate dateOf(DateValue value)
{
    return QDate::fromJulianDay(dayNumber(value) + kDateValueEpochJulianDay);
}

inline QDate dateOfDay(qint64 day)
{
    return QDate::fromJulianDay(day + kDateValueEpochJulianDay);
}

// Time of day of a value. Negative values (before 1899) keep their fraction's magnitude.
inline QTime timeOf(DateValue value)
{
    const double fraction = std::fabs(value - std::trunc(value));
    const qint64 ms = std::llround(fraction * 86400000.0);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::min<qint64>(ms, 86399999)));
}

inline bool hasTimeOfDay(DateValue value)
{
    return value != std::trunc(value);
}

// Before 30.12.1899 the day counts down while the time of day still counts from
// midnight: 05.01.1885 09:15 is -5472.385, as dayNumber and timeOf read it.
inline DateValue toDateValue(const QDate& date, const QTime& time)
{
    const DateValue tag = toDateValue(date);
    const double anteil = time.msecsSinceStartOfDay() / 86400000.0;
    return tag < 0 ? tag - anteil : tag + anteil;
}

// Takes the wall-clock date and time as they are, whatever the time zone.
inline DateValue toDateValue(const QDateTime& dt)
{
    return toDateValue(dt.date(), dt.time());
}

inline QDateTime dateTimeOf(DateValue value)
{
    return QDateTime(dateOf(value), timeOf(value));
}

} // namespace tirsanel
