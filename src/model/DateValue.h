#pragma once

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace tirsanel {

// Date values are days since 30.12.1899 as a double, the fraction being the time
// of day. This is the form of every date in the store, the exchange file and the sync.
using DateValue = double;

inline constexpr qint64 kDateValueEpochJulianDay = 2415019; // 30.12.1899

inline qint64 dayNumber(DateValue value)
{
    return static_cast<qint64>(std::trunc(value));
}

inline DateValue toDateValue(const QDate& date)
{
    return static_cast<DateValue>(date.toJulianDay() - kDateValueEpochJulianDay);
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

inline DateValue toDateValue(const QDate& date, const QTime& time)
{
    return toDateValue(date) + time.msecsSinceStartOfDay() / 86400000.0;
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
