#pragma once

#include "ICalendarComponent.h"
#include "model/DateValue.h"

#include <QByteArray>
#include <QStringList>
#include <QTimeZone>

namespace tirsanel {

// The VCALENDAR that entries are written into, and its text. Times are the user's
// wall-clock times with the zone's TZID and a matching VTIMEZONE; a UTC zone writes
// UTC times, a zone libical does not know floating times (named in `hinweise`).
// libical folds the long lines and escapes the texts.
class ICalendarWriter
{
public:
    ICalendarWriter(const QTimeZone& zone, QStringList& hinweise);

    const QTimeZone& zone() const { return m_zone; }

    // Takes ownership of the component.
    void hinzufuegen(icalcomponent* c) { icalcomponent_add_component(m_cal.get(), c); }
    QByteArray text() const { return ICalendarComponent::alsText(m_cal.get()); }
    // Takes everything but the zones out again, so that the next object starts empty.
    void eintraegeEntfernen();

    // A property from its text line, e.g. "TRANSP:TRANSPARENT"; dropped when libical
    // cannot read the line.
    static void eigenschaft(icalcomponent* c, const QByteArray& zeile);
    static void xEigenschaft(icalcomponent* c, const char* name, const QString& wert);
    // "NAME;TZID=...:time" or "NAME;VALUE=DATE:date".
    void datumOderZeit(icalcomponent* c, const char* name, DateValue v, bool mitZeit) const;
    // DTSTART and the exclusive DTEND of whole days.
    static void ganztaegig(icalcomponent* c, const QDate& von, const QDate& bis);

private:
    void zoneVorbereiten(QStringList& hinweise);
    QByteArray zeitWert(DateValue v) const;
    QByteArray zeitParameter() const;

    QTimeZone m_zone;
    ComponentPtr m_cal;
    QByteArray m_tzid; // empty: times as UTC (zone UTC) or floating (zone unknown to libical)
    bool m_utc = false;
};

} // namespace tirsanel
