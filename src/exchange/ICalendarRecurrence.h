#pragma once

#include "model/TTermin.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <libical/ical.h>
#include <optional>
#include <utility>

namespace tirsanel {

class ICalendarTimeZones;

// A series' rule both ways: Tirsanel's kinds of series (every n days, weeks or months;
// the n-th or n-th last weekday or day of a month or year; weekdays) as RRULE, and an
// RRULE with its EXDATE and RDATE back onto a series where Tirsanel can say it.
class ICalendarRecurrence
{
public:
    // The RRULE value of a series; none when iCalendar cannot express it. An end day
    // becomes UNTIL, at the end of that day in `zone` for timed series.
    static std::optional<QByteArray> rrule(const TTermin& t, const QTimeZone& zone);
    // The first day the rule itself gives: iCalendar counts DTSTART as an occurrence even
    // where the rule does not fall, Tirsanel does not.
    static std::optional<qint64> ersterRegelTag(const TTermin& t);
    // The valid days of an exception list, in order, with whether each is added.
    static QList<std::pair<QDate, bool>> ausnahmeTage(const QString& liste);

    // Maps an RRULE of the event onto a Tirsanel series, with its end and exceptions;
    // false when Tirsanel cannot say it (`t` then is to stay a single entry).
    static bool serie(icalcomponent* c, TTermin& t, const icalrecurrencetype& r, ICalendarTimeZones& zeiten,
                      QStringList& hinweise);

private:
    static void ausnahmen(icalcomponent* c, TTermin& t, ICalendarTimeZones& zeiten, QStringList& hinweise);
};

} // namespace tirsanel
