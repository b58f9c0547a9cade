#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <libical/ical.h>
#include <memory>

namespace tirsanel {

struct ComponentLoeschen
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentLoeschen>;

// What the reader, the two directions of the mapping and the writer share of libical's
// components: Tirsanel's own property names and the small conversions all of them need.
class ICalendarComponent
{
public:
    // Tirsanel's own properties: what other calendars have no word for but a copy of
    // Tirsanel needs to get the entry back as it was.
    static constexpr const char* kArt = "X-TIRSANEL-ART";
    static constexpr const char* kKategorie = "X-TIRSANEL-K";
    static constexpr const char* kFarbe = "X-TIRSANEL-FARBE";
    static constexpr const char* kLinks = "X-TIRSANEL-LINKS";
    static constexpr const char* kAbhaken = "X-TIRSANEL-CHECK";

    // Once per process, before libical reads or writes anything.
    static void libicalVorbereiten();

    static QString text(const char* s);
    // The component as iCalendar text, folded and escaped by libical.
    static QByteArray alsText(icalcomponent* c);
    static QByteArray datumText(const QDate& d);
    // The value of the first X- property of that name (names without regard to case).
    static QString xWert(icalcomponent* c, const char* name);
    // An event or a task: the components that become entries.
    static bool istEintrag(icalcomponent* c);

    // Whether a time read by libical names a day of the calendar: its parser takes digits
    // such as "20261345" or year 0 into fields as they are.
    static bool echterTag(const icaltimetype& t);
    // A day the calendar can compute with (01.01.0100 to 31.12.9999).
    static bool darstellbarerTag(const icaltimetype& t);
};

} // namespace tirsanel
