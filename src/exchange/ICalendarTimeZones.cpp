/*
 * Converts iCalendar times to DateValues in the user's zone m_zone. Dates stay dates, times
 * libical tied to a zone go through UTC seconds, and a TZID libical did not resolve is looked up
 * by Qt as an IANA, then a Windows id. Each such lookup is cached by name in m_fremdeZonen, and
 * each failed name is listed once in m_unbekannteZonen. Anything else keeps its wall-clock fields.
 */
#include "ICalendarTimeZones.h"

#include <QDateTime>

namespace tirsanel {

DateValue ICalendarTimeZones::lokal(const icaltimetype& t, const char* tzid)
{
    if (icaltime_is_date(t))
        return toDateValue(QDate(t.year, t.month, t.day));
    // libical set a zone, from the file's VTIMEZONE or its own set, so the instant is fixed and
    // only shown in m_zone.
    if (t.zone) {
        const time_t utc = icaltime_as_timet_with_zone(t, t.zone);
        return toDateValue(QDateTime::fromSecsSinceEpoch(utc, m_zone));
    }
    const QDate tag(t.year, t.month, t.day);
    const QTime zeit(t.hour, t.minute, t.second);
    if (tzid && *tzid) {
        const QByteArray name(tzid);
        // Invalid zones are cached too, so a failing name is looked up and reported only once.
        auto it = m_fremdeZonen.constFind(name);
        if (it == m_fremdeZonen.cend()) {
            QTimeZone z(name);
            // An empty id would give a valid zone of its own.
            if (const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
                !z.isValid() && !iana.isEmpty())
                z = QTimeZone(iana);
            if (!z.isValid() && !m_unbekannteZonen.contains(QString::fromUtf8(name)))
                m_unbekannteZonen.append(QString::fromUtf8(name));
            it = m_fremdeZonen.insert(name, z);
        }
        if (it->isValid())
            return toDateValue(QDateTime(tag, zeit, *it).toTimeZone(m_zone));
    }
    // Floating times, an empty TZID and unresolvable zones keep their fields unchanged.
    return toDateValue(tag, zeit);
}

DateValue ICalendarTimeZones::lokal(icalproperty* p, icalcomponent* c)
{
    const icaltimetype t = icalproperty_get_datetime_with_component(p, c);
    icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    return lokal(t, tzid ? icalparameter_get_tzid(tzid) : nullptr);
}

const char* ICalendarTimeZones::tzidVon(icalcomponent* c, icalproperty_kind art)
{
    icalproperty* p = icalcomponent_get_first_property(c, art);
    icalparameter* tzid = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    return tzid ? icalparameter_get_tzid(tzid) : nullptr;
}

} // namespace tirsanel
