/*
 * Translates between iCalendar recurrence rules and the series encoding of TTermin, in which
 * STconfi holds art*1000 + detail and STconfiNumber holds n. rrule builds RRULE text from an
 * entry. serie maps an icalrecurrencetype onto an entry and returns false for any rule that the
 * encoding cannot express; it then derives the end day from UNTIL or COUNT, turns EXDATE/RDATE
 * into "-"/"+" exceptions through ausnahmen, and adds DTSTART as a "+" exception when the rule
 * misses it. ersterRegelTag and ausnahmeTage read back a series' first rule day and its exception
 * days.
 */
#include "ICalendarRecurrence.h"

#include "ICalendarComponent.h"
#include "ICalendarTimeZones.h"
#include "calendar/SerienRegel.h"
#include "model/DateValue.h"

#include <QDateTime>
#include <QRegularExpression>
#include <array>
#include <cstdlib>

namespace tirsanel {

namespace {

// Indexed with Monday as 0, the same order that tagIndex returns.
const std::array<const char*, 7> kTagKuerzel{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

int anzahl(const short* liste, int groesse)
{
    // libical ends an unfilled BY list with ICAL_RECURRENCE_ARRAY_MAX; the count stops there or at
    // the size of the array.
    int n = 0;
    while (n < groesse && liste[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// Monday = 0 ... Sunday = 6
int tagIndex(icalrecurrencetype_weekday w)
{
    // libical numbers the weekdays from Sunday = 1, so Monday 2 gives 0, Saturday 7 gives 5, and
    // Sunday is mapped to 6 on its own.
    return w == ICAL_SUNDAY_WEEKDAY ? 6 : static_cast<int>(w) - 2;
}

} // namespace

std::optional<QByteArray> ICalendarRecurrence::rrule(const TTermin& t, const QTimeZone& zone)
{
    const int art = t.STconfi / 1000;
    const int detail = t.STconfi % 1000;
    const int n = t.STconfiNumber;
    QByteArray r;
    switch (art) {
    case SerienArt::AlleN: {
        // detail 0, 1 and 2 choose daily, weekly and monthly; for example, detail 1 with n 2 gives
        // "FREQ=WEEKLY;INTERVAL=2".
        static const std::array<const char*, 3> kFreq{"DAILY", "WEEKLY", "MONTHLY"};
        if (n <= 0 || detail < 0 || detail > 2)
            return std::nullopt;
        r = QByteArray("FREQ=") + kFreq[detail];
        if (n > 1)
            r += ";INTERVAL=" + QByteArray::number(n);
        break;
    }
    case SerienArt::AmNten:
    case SerienArt::AmNtenLetzten: {
        // detail holds weekday*100 + month. A weekday of 0 means a day of the month, a month of 0
        // means every month, and weekday w uses kTagKuerzel[w-1], so 1 is Monday.
        const int w = detail / 100;
        const int monat = detail % 100;
        if (w < 0 || w > 7 || monat > 12 || n < 1 || (w > 0 && n > 5) || (w == 0 && n > 31))
            return std::nullopt;
        // The "last" form negates the position: n 1 with weekday 5 and month 0 gives
        // "FREQ=MONTHLY;BYDAY=-1FR".
        const QByteArray pos = QByteArray::number(art == SerienArt::AmNtenLetzten ? -n : n);
        r = monat > 0 ? "FREQ=YEARLY;BYMONTH=" + QByteArray::number(monat) : QByteArray("FREQ=MONTHLY");
        r += w == 0 ? QByteArray(";BYMONTHDAY=" + pos) : QByteArray(";BYDAY=" + pos + kTagKuerzel[w - 1]);
        break;
    }
    case SerienArt::JedenWochentag:
        if (detail >= 0 && detail <= 6)
            r = QByteArray("FREQ=WEEKLY;BYDAY=") + kTagKuerzel[detail];
        else if (detail == 7)
            r = "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR";
        else if (detail == 8)
            r = "FREQ=WEEKLY;BYDAY=SA,SU";
        else
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    // For a timed series, UNTIL is the last second of the end day in the given zone, written in
    // UTC; for an all-day series, it is the end day as a DATE value.
    if (t.checkable) {
        const QDate ende = dateOf(t.DatumZeitEnde);
        if (hasTimeOfDay(t.DatumZeit))
            r += ";UNTIL=" + QDateTime(ende, QTime(23, 59, 59), zone)
                                 .toUTC()
                                 .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                                 .toLatin1();
        else
            r += ";UNTIL=" + ICalendarComponent::datumText(ende);
    }
    return r;
}

std::optional<qint64> ICalendarRecurrence::ersterRegelTag(const TTermin& t)
{
    // Exceptions are cleared so that neither a "+" day nor a removed "-" day hides where the rule
    // itself first falls.
    TTermin ohneAusnahmen = t;
    ohneAusnahmen.STException.clear();
    const SerienRegel regel(ohneAusnahmen);
    const qint64 erster = dayNumber(t.DatumZeit);
    // Eight years cover every rule, 29 February included.
    for (qint64 tag = erster; tag < erster + 366 * 8; ++tag) {
        // The search stops at the first day that cannot be represented and then reports no day.
        if (!istDarstellbarerTag(tag))
            break;
        if (regel.trifft(Tagesangaben(tag)))
            return tag;
    }
    return std::nullopt;
}

QList<std::pair<QDate, bool>> ICalendarRecurrence::ausnahmeTage(const QString& liste)
{
    // Each exception is a sign followed by a four-digit year, a two-digit month and a two-digit
    // day, separated by dots. Invalid days such as month 13 are skipped, and the bool is true for
    // an added "+" day.
    static const QRegularExpression kAusnahme(QStringLiteral("([+-])(\\d{4})\\.(\\d{2})\\.(\\d{2})"));
    QList<std::pair<QDate, bool>> tage;
    for (const QRegularExpressionMatch& m : kAusnahme.globalMatch(liste)) {
        const QDate tag(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
        if (tag.isValid())
            tage.append({tag, m.captured(1) == u'+'});
    }
    return tage;
}

void ICalendarRecurrence::ausnahmen(icalcomponent* c, TTermin& t, ICalendarTimeZones& zeiten,
                                    QStringList& hinweise)
{
    QStringList tokens;
    // A date that is no day of the calendar cannot fall on the series; it is left out.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype zeit = icalproperty_get_datetime_with_component(p, c);
        if (ICalendarComponent::darstellbarerTag(zeit))
            tokens.append(u'-' + SerienDatumText(dateOf(zeiten.lokal(p, c))));
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
        // An RDATE given as a PERIOD has no single time, so it is reported and skipped.
        if (icaltime_is_null_time(rd.time)) {
            hinweise.append(QStringLiteral("„%1“: Ein zusätzlicher Termin als Zeitraum (RDATE mit PERIOD) "
                                           "wurde nicht übernommen.")
                                .arg(t.Text));
            continue;
        }
        const icaltimetype zeit = icalproperty_get_datetime_with_component(p, c);
        if (ICalendarComponent::darstellbarerTag(zeit))
            tokens.append(u'+' + SerienDatumText(dateOf(zeiten.lokal(p, c))));
    }
    // The new exceptions are appended to those t already has, with no separator between them.
    t.STException += tokens.join(QString());
}

bool ICalendarRecurrence::serie(icalcomponent* c, TTermin& t, const icalrecurrencetype& r,
                                ICalendarTimeZones& zeiten, QStringList& hinweise)
{
    // Any BYSECOND, BYMINUTE, BYHOUR, BYYEARDAY, BYWEEKNO or BYSETPOS entry, or an interval below
    // 1, cannot be expressed and rejects the rule.
    if (anzahl(r.by_second, ICAL_BY_SECOND_SIZE) || anzahl(r.by_minute, ICAL_BY_MINUTE_SIZE) ||
        anzahl(r.by_hour, ICAL_BY_HOUR_SIZE) || anzahl(r.by_year_day, ICAL_BY_YEARDAY_SIZE) ||
        anzahl(r.by_week_no, ICAL_BY_WEEKNO_SIZE) || anzahl(r.by_set_pos, ICAL_BY_SETPOS_SIZE) ||
        r.interval < 1)
        return false;
    const int nTage = anzahl(r.by_day, ICAL_BY_DAY_SIZE);
    const int nMonatstage = anzahl(r.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int nMonate = anzahl(r.by_month, ICAL_BY_MONTH_SIZE);
    const QDate start = dateOf(t.DatumZeit);
    const int startWochentag = start.dayOfWeek() - 1;
    auto tagVon = [&](int i) { return tagIndex(icalrecurrencetype_day_day_of_week(r.by_day[i])); };
    auto posVon = [&](int i) { return icalrecurrencetype_day_position(r.by_day[i]); };

    int art = -1;
    int detail = 0;
    int n = r.interval;
    switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
        if (nTage || nMonatstage || nMonate)
            return false;
        art = SerienArt::AlleN;
        detail = 0;
        break;
    case ICAL_WEEKLY_RECURRENCE: {
        if (nMonatstage || nMonate)
            return false;
        // A weekly rule with no BYDAY, or whose only BYDAY is the start's own weekday, becomes
        // "every n weeks" and keeps the interval.
        if (nTage == 0 || (nTage == 1 && posVon(0) == 0 && tagVon(0) == startWochentag)) {
            art = SerienArt::AlleN;
            detail = 1;
            break;
        }
        // The weekday form stores n 0, so it has no interval; only INTERVAL=1 fits it.
        if (r.interval != 1)
            return false;
        int maske = 0;
        for (int i = 0; i < nTage; ++i) {
            if (posVon(i) != 0)
                return false;
            maske |= 1 << tagVon(i);
        }
        art = SerienArt::JedenWochentag;
        n = 0;
        // The bits follow tagIndex: 0x1F is bits 0 to 4, Monday to Friday, which gives detail 7;
        // 0x60 is bits 5 and 6, Saturday and Sunday, which gives detail 8. Any other set of two or
        // more days is rejected.
        if (maske == 0x1F)
            detail = 7;
        else if (maske == 0x60)
            detail = 8;
        else if (nTage == 1)
            detail = tagVon(0);
        else
            return false;
        break;
    }
    case ICAL_MONTHLY_RECURRENCE:
    case ICAL_YEARLY_RECURRENCE: {
        const bool jaehrlich = r.freq == ICAL_YEARLY_RECURRENCE;
        int monat = 0;
        if (jaehrlich) {
            // A yearly rule allows at most one BYMONTH, and no leap month; without one, the
            // start's month is used.
            if (nMonate > 1 || (nMonate == 1 && icalrecurrencetype_month_is_leap(r.by_month[0])))
                return false;
            monat = nMonate == 1 ? icalrecurrencetype_month_month(r.by_month[0]) : start.month();
        } else if (nMonate) {
            return false;
        }
        // Only the start's own day and month qualify here; for example, FREQ=YEARLY;INTERVAL=2
        // gives AlleN with detail 2 and n 24.
        if (nTage == 0 && (nMonatstage == 0 || (nMonatstage == 1 && r.by_month_day[0] == start.day())) &&
            monat == (jaehrlich ? start.month() : 0)) {
            // The start's day every n months (or n years).
            art = SerienArt::AlleN;
            detail = 2;
            n = jaehrlich ? r.interval * 12 : r.interval;
            break;
        }
        if (r.interval != 1)
            return false;
        // Example: FREQ=YEARLY;BYMONTH=11;BYDAY=4TH gives AmNten with detail (3+1)*100 + 11 = 411
        // and n 4.
        if (nTage == 1 && nMonatstage == 0 && posVon(0) != 0 && std::abs(posVon(0)) <= 5) {
            art = posVon(0) > 0 ? SerienArt::AmNten : SerienArt::AmNtenLetzten;
            detail = (tagVon(0) + 1) * 100 + (jaehrlich ? monat : 0);
            n = std::abs(posVon(0));
            break;
        }
        if (nTage == 0 && nMonatstage == 1) {
            const int tag = r.by_month_day[0];
            // A negative month day counts from the end: BYMONTHDAY=-1 gives AmNtenLetzten with n
            // 1.
            art = tag > 0 ? SerienArt::AmNten : SerienArt::AmNtenLetzten;
            detail = jaehrlich ? monat : 0;
            n = std::abs(tag);
            break;
        }
        return false;
    }
    default:
        return false;
    }
    t.Typ = TerminTyp::Serie;
    t.STconfi = art * 1000 + detail;
    t.STconfiNumber = n;
    if (ICalendarComponent::echterTag(r.until)) {
        t.checkable = true;
        const DateValue bis = zeiten.lokal(r.until);
        t.DatumZeitEnde = std::trunc(bis);
        // An UNTIL before the time of day of the occurrences ends the series the day before.
        if (!icaltime_is_date(r.until) && hasTimeOfDay(t.DatumZeit) && timeOf(bis) < timeOf(t.DatumZeit))
            t.DatumZeitEnde = toDateValue(dateOf(bis).addDays(-1));
    } else if (r.count > 0) {
        // Tirsanel ends a series on a day: the day of the last counted occurrence.
        icaltimetype dtstart = icalcomponent_get_dtstart(c);
        icalrecur_iterator* it = icalrecur_iterator_new(r, dtstart);
        icaltimetype letzte = dtstart;
        // letzte keeps the last non-null time the iterator gave within COUNT steps; when no
        // iterator could be made, it stays at DTSTART.
        for (int i = 0; it && i < r.count; ++i) {
            const icaltimetype next = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(next))
                break;
            letzte = next;
        }
        if (it)
            icalrecur_iterator_free(it);
        // The zone of DTSTART is put back on letzte, so that the end day is converted in the
        // event's own zone.
        letzte.zone = dtstart.zone;
        t.checkable = true;
        t.DatumZeitEnde = std::trunc(zeiten.lokal(letzte));
    }
    ausnahmen(c, t, zeiten, hinweise);
    // iCalendar counts DTSTART as an occurrence even where the rule does not fall on it.
    TTermin nurRegel = t;
    nurRegel.STException.clear();
    // When DTSTART does not lie on the rule, a "+" exception for the start day keeps that first
    // occurrence.
    if (!IstSerienTag(nurRegel, t.DatumZeit))
        t.STException += u'+' + SerienDatumText(start);
    return true;
}

} // namespace tirsanel
