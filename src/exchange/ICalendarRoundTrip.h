#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace tirsanel {

// A calendar server's objects (one VCALENDAR per entry) on their way back and forth:
// what the calendar does not map stays as the server had it, and the questions a
// two-way sync asks of an object without mapping it.
class ICalendarRoundTrip
{
public:
    // The object as it goes back to the server it came from: what the calendar maps is
    // taken from `neu`, everything else of `original` (UID, description, location,
    // alarms, attendees, unknown properties and components) stays as it was. A timed
    // event keeps its length. Without a readable original `neu` is returned.
    static QByteArray zusammenfuehren(const QByteArray& neu, const QByteArray& original);
    // Equal for two objects that differ only in DTSTAMP: tells a changed entry from one
    // written again.
    static QByteArray fingerabdruck(const QByteArray& objekt);
    // The UID of the object's first event or task; empty when it has none.
    static QString uidVon(const QByteArray& objekt);
    // UTC time of the object's last change (LAST-MODIFIED, else DTSTAMP); invalid without.
    static QDateTime geaendertAm(const QByteArray& objekt);
};

} // namespace tirsanel
