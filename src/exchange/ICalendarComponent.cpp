/*
 * Small helpers over libical that reading and writing share. They cover the one-time error setup,
 * turning libical strings and components into Qt types, finding X- properties, and checking
 * whether a parsed date is a real day that can be represented.
 */
#include "ICalendarComponent.h"

#include "model/DateValue.h"

#include <cstdlib>

namespace tirsanel {

void ICalendarComponent::libicalVorbereiten()
{
    // The static local's initializer runs once per process, and thread-safely since C++11, so
    // later calls do nothing.
    static const bool einmal = [] {
        // A damaged file must give a message, never end the program.
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    Q_UNUSED(einmal);
}

QString ICalendarComponent::text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

QByteArray ICalendarComponent::alsText(icalcomponent* c)
{
    // icalcomponent_as_ical_string_r returns a heap string that the caller owns. It is copied into
    // the QByteArray and then freed.
    char* s = icalcomponent_as_ical_string_r(c);
    QByteArray out(s);
    free(s);
    return out;
}

QByteArray ICalendarComponent::datumText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

QString ICalendarComponent::xWert(icalcomponent* c, const char* name)
{
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        // The comparison ignores case, so "x-tirsanel-k" matches kKategorie.
        if (qstricmp(icalproperty_get_x_name(p), name) == 0)
            return text(icalproperty_get_x(p));
    }
    return {};
}

bool ICalendarComponent::istEintrag(icalcomponent* c)
{
    const icalcomponent_kind art = icalcomponent_isa(c);
    return art == ICAL_VEVENT_COMPONENT || art == ICAL_VTODO_COMPONENT;
}

bool ICalendarComponent::echterTag(const icaltimetype& t)
{
    // The null time is ruled out first. QDate then rejects field values such as month 13 from
    // "20261345", or year 0.
    return !icaltime_is_null_time(t) && QDate(t.year, t.month, t.day).isValid();
}

bool ICalendarComponent::darstellbarerTag(const icaltimetype& t)
{
    return echterTag(t) && istDarstellbar(toDateValue(QDate(t.year, t.month, t.day)));
}

} // namespace tirsanel
