#pragma once

#include "model/DateValue.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTimeZone>
#include <libical/ical.h>

namespace tirsanel {

// The times of a file read into the user's wall-clock time. Zones the file defines
// (VTIMEZONE) or libical knows are resolved by libical; a TZID that neither knows is
// looked up as an IANA or Windows zone name, and kept for a message when that fails too.
class ICalendarTimeZones
{
public:
    explicit ICalendarTimeZones(const QTimeZone& zone) : m_zone(zone) {}

    // Dates stay dates; floating times and times in an unknown zone are taken as they are.
    DateValue lokal(const icaltimetype& t, const char* tzid = nullptr);
    DateValue lokal(icalproperty* p, icalcomponent* c);
    // The TZID parameter of the component's first property of that kind; null without.
    static const char* tzidVon(icalcomponent* c, icalproperty_kind art);
    // The zone names that could not be resolved, in the order met.
    const QStringList& unbekannte() const { return m_unbekannteZonen; }

private:
    QTimeZone m_zone;
    QHash<QByteArray, QTimeZone> m_fremdeZonen;
    QStringList m_unbekannteZonen;
};

} // namespace tirsanel
