/*
 * Merges an object the calendar wrote (`neu`) with the one the server held (`original`), hashes
 * objects while skipping their DTSTAMP lines, and reads the UID and last-change time of an
 * object's first event or task. zusammenfuehren parses both, takes the UID of the original's first
 * entry, pairs each new entry with the original's entry of the same recurrence day through
 * gegenstueck, and lets ergaenzen copy back what abgebildet does not claim. It then clones in the
 * original's zones the new object lacks, its non-entry components and its calendar-level
 * properties. Everything taken from the original goes in as a clone.
 */
#include "ICalendarRoundTrip.h"

#include "ICalendarComponent.h"
#include "ICalendarReader.h"

#include <QCryptographicHash>
#include <QList>
#include <QSet>
#include <QTimeZone>

namespace tirsanel {

namespace {

bool istEintrag(icalcomponent* c)
{
    return ICalendarComponent::istEintrag(c);
}

// Empty for a component without RECURRENCE-ID, so a series master pairs with the original's
// master. The key has no zero padding, with month 3 giving "3"; both sides are built here, so they
// still compare equal.
QByteArray wiederholung(icalcomponent* c)
{
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return {};
    const icaltimetype t = icalproperty_get_recurrenceid(p);
    // Only the day: our own writer and the server may disagree on time zone or form.
    return QByteArray::number(t.year) + '-' + QByteArray::number(t.month) + '-' + QByteArray::number(t.day);
}

// Searches only components of c's own kind, so a task never pairs with an event; the first one
// whose recurrence key equals c's wins, and null means the original has no counterpart.
icalcomponent* gegenstueck(icalcomponent* original, icalcomponent* c)
{
    const QByteArray rid = wiederholung(c);
    for (icalcomponent* o = icalcomponent_get_first_component(original, icalcomponent_isa(c)); o;
         o = icalcomponent_get_next_component(original, icalcomponent_isa(c))) {
        if (wiederholung(o) == rid)
            return o;
    }
    return nullptr;
}

// The properties the calendar writes itself, or drops on purpose when it has no value
// for them; everything else of a server's object is kept.
bool abgebildet(icalproperty* p, icalcomponent_kind art)
{
    // True means the new object's value rules and the original's copy of that property is never
    // carried over.
    switch (icalproperty_isa(p)) {
    case ICAL_UID_PROPERTY:
    case ICAL_DTSTAMP_PROPERTY:
    case ICAL_SUMMARY_PROPERTY:
    case ICAL_DTSTART_PROPERTY:
    case ICAL_DTEND_PROPERTY:
    case ICAL_DURATION_PROPERTY:
    case ICAL_RRULE_PROPERTY:
    case ICAL_RDATE_PROPERTY:
    case ICAL_EXDATE_PROPERTY:
    case ICAL_RECURRENCEID_PROPERTY:
    case ICAL_DUE_PROPERTY:
    case ICAL_LASTMODIFIED_PROPERTY:
    case ICAL_SEQUENCE_PROPERTY:
        return true;
    case ICAL_STATUS_PROPERTY:
    case ICAL_COMPLETED_PROPERTY:
    case ICAL_PERCENTCOMPLETE_PROPERTY:
    case ICAL_CATEGORIES_PROPERTY:
        // Status, completion and categories are written only for tasks; on an event they are the
        // server's and are kept.
        return art == ICAL_VTODO_COMPONENT;
    case ICAL_X_PROPERTY:
        // 11 is the length of "X-TIRSANEL-"; the prefix is compared case-insensitively, and X-
        // properties of any other name stay the server's.
        return qstrnicmp(icalproperty_get_x_name(p), "X-TIRSANEL-", 11) == 0;
    default:
        return false;
    }
}

// `c` is the new component and `o` its counterpart in the original; a null `uid` leaves c's own
// UID in place.
void ergaenzen(icalcomponent* c, icalcomponent* o, const char* uid)
{
    const icalcomponent_kind art = icalcomponent_isa(c);
    if (uid)
        icalcomponent_set_uid(c, uid);
    // Kinds already in c: an unmapped standard property is copied only when c lacks that kind,
    // while X- properties all share one kind and so are each copied whenever abgebildet returns
    // false for them.
    QSet<int> vorhanden;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY))
        vorhanden.insert(icalproperty_isa(p));
    QList<icalproperty*> dazu;
    for (icalproperty* p = icalcomponent_get_first_property(o, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(o, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind k = icalproperty_isa(p);
        if (!abgebildet(p, art) && (k == ICAL_X_PROPERTY || !vorhanden.contains(k)))
            dazu.append(p);
    }
    for (icalproperty* p : std::as_const(dazu))
        icalcomponent_add_property(c, icalproperty_new_clone(p));
    // The original's SEQUENCE plus one replaces c's, e.g. 4 becomes 5; without one in the
    // original, c's own value stays.
    if (icalproperty* seq = icalcomponent_get_first_property(o, ICAL_SEQUENCE_PROPERTY))
        icalcomponent_set_sequence(c, icalproperty_get_sequence(seq) + 1);
    // The calendar keeps only the start of a timed event; the length stays the server's.
    const icaltimetype start = icalcomponent_get_dtstart(c);
    const bool ohneEnde = !icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY) &&
                          !icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY);
    // Needs a timed event start on both sides and an end (DTEND or DURATION) in the original; its
    // length, e.g. 09:00 to 10:30, is added as DURATION PT1H30M after the new start.
    if (art == ICAL_VEVENT_COMPONENT && ohneEnde && !icaltime_is_null_time(start) &&
        !icaltime_is_date(start) && !icaltime_is_date(icalcomponent_get_dtstart(o)) &&
        (icalcomponent_get_first_property(o, ICAL_DTEND_PROPERTY) ||
         icalcomponent_get_first_property(o, ICAL_DURATION_PROPERTY))) {
        const icaldurationtype dauer = icalcomponent_get_duration(o);
        if (!icaldurationtype_is_null_duration(dauer) && !icaldurationtype_is_bad_duration(dauer))
            icalcomponent_add_property(c, icalproperty_new_duration(dauer));
    }
    // Subcomponents of the original, such as alarms, are cloned in beside any that c already has.
    QList<icalcomponent*> teile;
    for (icalcomponent* t = icalcomponent_get_first_component(o, ICAL_ANY_COMPONENT); t;
         t = icalcomponent_get_next_component(o, ICAL_ANY_COMPONENT))
        teile.append(t);
    for (icalcomponent* t : std::as_const(teile))
        icalcomponent_add_component(c, icalcomponent_new_clone(t));
}

QByteArray zonenName(icalcomponent* vtz)
{
    icalproperty* p = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY);
    // Empty when the zone has no TZID property or its value is null.
    return p && icalproperty_get_tzid(p) ? QByteArray(icalproperty_get_tzid(p)) : QByteArray();
}

// The object's first event or task; null without.
icalcomponent* ersterEintrag(icalcomponent* kalender)
{
    for (icalcomponent* c = icalcomponent_get_first_component(kalender, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(kalender, ICAL_ANY_COMPONENT)) {
        if (istEintrag(c))
            return c;
    }
    return nullptr;
}

} // namespace

QByteArray ICalendarRoundTrip::zusammenfuehren(const QByteArray& neu, const QByteArray& original)
{
    // If either text cannot be read as an object, the new text goes out unchanged.
    ComponentPtr n = ICalendarReader::objekt(neu);
    ComponentPtr o = ICalendarReader::objekt(original);
    if (!n || !o)
        return neu;
    // The original's UID is stamped on every new entry, so the server sees the same object again;
    // when it is empty the new UIDs stay.
    icalcomponent* erstes = ersterEintrag(o.get());
    const QByteArray uid =
        erstes && icalcomponent_get_uid(erstes) ? QByteArray(icalcomponent_get_uid(erstes)) : QByteArray();
    QList<icalcomponent*> eintraege;
    QSet<QByteArray> zonen;
    // Collects the new entries and the TZIDs of the zones the new object already defines.
    for (icalcomponent* c = icalcomponent_get_first_component(n.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(n.get(), ICAL_ANY_COMPONENT)) {
        if (istEintrag(c))
            eintraege.append(c);
        else if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT)
            zonen.insert(zonenName(c));
    }
    for (icalcomponent* c : std::as_const(eintraege)) {
        icalcomponent* gegen = gegenstueck(o.get(), c);
        // An entry without a counterpart keeps only its own content and receives the UID.
        if (gegen)
            ergaenzen(c, gegen, uid.isEmpty() ? nullptr : uid.constData());
        else if (!uid.isEmpty())
            icalcomponent_set_uid(c, uid.constData());
    }
    // Zones that kept properties may name, and components of kinds the calendar leaves alone.
    QList<icalcomponent*> dazu;
    for (icalcomponent* c = icalcomponent_get_first_component(o.get(), ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(o.get(), ICAL_ANY_COMPONENT)) {
        // A zone is added only when the new object has none of the same TZID, so no TZID is ever
        // defined twice.
        if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) {
            const QByteArray tzid = zonenName(c);
            if (!zonen.contains(tzid))
                dazu.append(c);
        } else if (!istEintrag(c)) {
            dazu.append(c);
        }
    }
    for (icalcomponent* c : std::as_const(dazu))
        icalcomponent_add_component(n.get(), icalcomponent_new_clone(c));
    // The calendar's own properties (its name, colour, ...) beside ours.
    QSet<int> kalenderEigen;
    // Calendar-level properties follow the same rule as entries: X- properties are always copied,
    // others only when the new object lacks that kind, so its VERSION and PRODID win.
    for (icalproperty* p = icalcomponent_get_first_property(n.get(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(n.get(), ICAL_ANY_PROPERTY))
        kalenderEigen.insert(icalproperty_isa(p));
    QList<icalproperty*> eigenschaften;
    for (icalproperty* p = icalcomponent_get_first_property(o.get(), ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(o.get(), ICAL_ANY_PROPERTY)) {
        if (icalproperty_isa(p) == ICAL_X_PROPERTY || !kalenderEigen.contains(icalproperty_isa(p)))
            eigenschaften.append(p);
    }
    for (icalproperty* p : std::as_const(eigenschaften))
        icalcomponent_add_property(n.get(), icalproperty_new_clone(p));
    return ICalendarComponent::alsText(n.get());
}

QByteArray ICalendarRoundTrip::fingerabdruck(const QByteArray& objekt)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Each line without its '\n' is hashed unless it starts with "DTSTAMP"; a '\r' stays part of
    // its line. For "DTSTAMP:…\r\nSUMMARY:A" only "SUMMARY:A" is hashed, and the result is a
    // 40-character hex string.
    for (qsizetype p = 0; p < objekt.size();) {
        qsizetype ende = objekt.indexOf('\n', p);
        // The last line may lack a newline; it then runs to the end and p moves past the size,
        // ending the loop.
        if (ende < 0)
            ende = objekt.size();
        const QByteArrayView zeile(objekt.constData() + p, ende - p);
        if (!zeile.startsWith("DTSTAMP"))
            hash.addData(zeile);
        p = ende + 1;
    }
    return hash.result().toHex();
}

QString ICalendarRoundTrip::uidVon(const QByteArray& objekt)
{
    ComponentPtr o = ICalendarReader::objekt(objekt);
    // An unreadable object or one without an event or task gives an empty string.
    icalcomponent* c = o ? ersterEintrag(o.get()) : nullptr;
    return c ? ICalendarComponent::text(icalcomponent_get_uid(c)) : QString();
}

QDateTime ICalendarRoundTrip::geaendertAm(const QByteArray& objekt)
{
    ComponentPtr o = ICalendarReader::objekt(objekt);
    icalcomponent* c = o ? ersterEintrag(o.get()) : nullptr;
    if (!c)
        return {};
    // LAST-MODIFIED is preferred; DTSTAMP is the fallback.
    icalproperty* p = icalcomponent_get_first_property(c, ICAL_LASTMODIFIED_PROPERTY);
    if (!p)
        p = icalcomponent_get_first_property(c, ICAL_DTSTAMP_PROPERTY);
    if (!p)
        return {};
    const icaltimetype t = icalproperty_get_datetime_with_component(p, c);
    if (!ICalendarComponent::echterTag(t))
        return {};
    // The fields are taken as UTC, the form RFC 5545 gives both properties.
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), QTimeZone::utc());
}

} // namespace tirsanel
