/*
 * Builds a VCALENDAR holding VERSION, PRODID and CALSCALE. Unless the zone is UTC or unknown to
 * libical, it also holds libical's VTIMEZONE renamed to the Qt zone id. Callers add entries built
 * with the property helpers; eintraegeEntfernen takes them out again but keeps the zones, so one
 * writer serves object after object. Properties are parsed from text lines, so TZID and VALUE
 * parameters come from libical's own reader. zeitWert writes times in one of three forms chosen by
 * m_utc and m_tzid: UTC with Z, local with TZID, or floating.
 */
#include "ICalendarWriter.h"

#include <QDateTime>
#include <QList>

namespace tirsanel {

ICalendarWriter::ICalendarWriter(const QTimeZone& zone, QStringList& hinweise) : m_zone(zone)
{
    ICalendarComponent::libicalVorbereiten();
    m_cal.reset(icalcomponent_new_vcalendar());
    icalcomponent_add_property(m_cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(m_cal.get(), icalproperty_new_prodid("-//Tirsanel//Tirsanel 6//DE"));
    icalcomponent_add_property(m_cal.get(), icalproperty_new_calscale("GREGORIAN"));
    zoneVorbereiten(hinweise);
}

void ICalendarWriter::zoneVorbereiten(QStringList& hinweise)
{
    const QByteArray id = m_zone.id();
    // "Etc/UTC" and any id starting with "UTC", such as an offset id "UTC+01:00", write times
    // converted to UTC with no VTIMEZONE.
    if (id == "Etc/UTC" || id.startsWith("UTC")) {
        m_utc = true;
        return;
    }
    icaltimezone* tz = icaltimezone_get_builtin_timezone(id.constData());
    // m_tzid stays empty and m_utc false, so zeitWert writes floating local times.
    if (!tz) {
        hinweise.append(QStringLiteral("Die Zeitzone „%1“ ist unbekannt; die Uhrzeiten wurden ohne "
                                       "Zeitzone (als Ortszeit) geschrieben.")
                            .arg(QString::fromLatin1(id)));
        return;
    }
    // libical names its zones with a prefix of its own; other readers know the plain name.
    icalcomponent* vtz = icalcomponent_new_clone(icaltimezone_get_component(tz));
    if (icalproperty* p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
        icalproperty_set_tzid(p, id.constData());
    icalcomponent_add_component(m_cal.get(), vtz);
    m_tzid = id;
}

void ICalendarWriter::eintraegeEntfernen()
{
    // Gathered first, then removed, so removal does not disturb the walk over the children.
    QList<icalcomponent*> weg;
    for (icalcomponent* c = icalcomponent_get_first_component(m_cal.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(m_cal.get(), ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT)
            weg.append(c);
    }
    for (icalcomponent* c : std::as_const(weg)) {
        icalcomponent_remove_component(m_cal.get(), c);
        // After removal the calendar no longer owns the child, so it is freed here.
        icalcomponent_free(c);
    }
}

void ICalendarWriter::eigenschaft(icalcomponent* c, const QByteArray& zeile)
{
    if (icalproperty* p = icalproperty_new_from_string(zeile.constData()))
        icalcomponent_add_property(c, p);
}

void ICalendarWriter::xEigenschaft(icalcomponent* c, const char* name, const QString& wert)
{
    icalproperty* p = icalproperty_new_x(wert.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

QByteArray ICalendarWriter::zeitWert(DateValue v) const
{
    const QDateTime lokal(dateOf(v), timeOf(v), m_zone);
    if (m_utc)
        return lokal.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    // With a TZID or floating, the wall-clock fields are written unchanged and without Z.
    return QDateTime(dateOf(v), timeOf(v)).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

QByteArray ICalendarWriter::zeitParameter() const
{
    // E.g. ";TZID=Europe/Berlin", or empty for UTC and floating times.
    return m_tzid.isEmpty() ? QByteArray() : ";TZID=" + m_tzid;
}

void ICalendarWriter::datumOderZeit(icalcomponent* c, const char* name, DateValue v, bool mitZeit) const
{
    if (mitZeit)
        eigenschaft(c, name + zeitParameter() + ':' + zeitWert(v));
    else
        eigenschaft(c, QByteArray(name) + ";VALUE=DATE:" + ICalendarComponent::datumText(dateOf(v)));
}

void ICalendarWriter::ganztaegig(icalcomponent* c, const QDate& von, const QDate& bis)
{
    eigenschaft(c, "DTSTART;VALUE=DATE:" + ICalendarComponent::datumText(von));
    // DTEND is exclusive: a single day (von == bis) ends the next day, and a `bis` before `von`
    // still yields one day.
    eigenschaft(c, "DTEND;VALUE=DATE:" + ICalendarComponent::datumText(std::max(von, bis).addDays(1)));
}

} // namespace tirsanel
