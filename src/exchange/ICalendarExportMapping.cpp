/*
 * Turns entries into libical components and hands each one to the writer. vorbereiten must run
 * over the whole list first. It finds single entries whose TUID is the derived TUID of a removed
 * day of a series. schreiben then skips those entries on their own and writes them after their
 * series, as events with the series' UID and a RECURRENCE-ID. ereignis and aufgabe build the
 * component. gemeinsames adds the UID, DTSTAMP, summary and Tirsanel's X- properties, and serie
 * adds the start, the rule, RDATE and EXDATE. Notes on what could not be exported go into the
 * caller's list.
 */
#include "ICalendarExportMapping.h"

#include "ICalendarComponent.h"
#include "ICalendarRecurrence.h"
#include "ICalendarUid.h"
#include "ICalendarWriter.h"
#include "calendar/SerienRegel.h"
#include "model/DateValue.h"
#include "model/HexString.h"

#include <QDateTime>
#include <optional>

namespace tirsanel {

namespace {

// Names the entry in notes by its text and its start day, for example „Arzt“ (03.05.2025).
QString kurz(const TTermin& t)
{
    return QStringLiteral("„%1“ (%2)")
        .arg(t.Text, dateOf(t.DatumZeit).toString(QStringLiteral("dd.MM.yyyy")));
}

QByteArray datumText(const QDate& d)
{
    return ICalendarComponent::datumText(d);
}

void eigenschaft(icalcomponent* c, const QByteArray& zeile)
{
    ICalendarWriter::eigenschaft(c, zeile);
}

void xEigenschaft(icalcomponent* c, const char* name, const QString& wert)
{
    ICalendarWriter::xEigenschaft(c, name, wert);
}

} // namespace

void ICalendarExportMapping::vorbereiten(const TerminListe& termine)
{
    // Only entries that are not deleted can be found as moved occurrences.
    QHash<QString, const TTermin*> nachTuid;
    for (const TerminPtr& t : termine) {
        if (t->del != 1)
            nachTuid.insert(t->TUID, t.get());
    }
    for (const TerminPtr& s : termine) {
        // A deleted series, or one whose rule has no RRULE in this zone, claims no moved
        // occurrences. Such a series is exported by its first day only, so its single entries stay
        // separate.
        if (s->del == 1 || s->Typ != TerminTyp::Serie || !ICalendarRecurrence::rrule(*s, m_writer.zone()))
            continue;
        for (const auto& [tag, plus] : ICalendarRecurrence::ausnahmeTage(s->STException)) {
            // An added day has no occurrence moved away, so only removed days are looked up. The
            // lookup uses the TUID that a change of that day would have.
            const TTermin* e = plus ? nullptr : nachTuid.value(ICalendarUid::tuidDerAenderung(s->TUID, tag));
            // Only appointments and multi-day entries become RECURRENCE-ID components. An entry
            // that one series has already claimed is not claimed again.
            if (!e || (e->Typ != TerminTyp::Termin && e->Typ != TerminTyp::Mehrtaegig) ||
                m_alsAenderung.contains(e->TUID))
                continue;
            // A RECURRENCE-ID names an occurrence of the rule; anything else stays a single entry.
            TTermin ohne = *s;
            // The copy lacks only this day's removal, so IstSerienTag tells whether the rule,
            // together with the remaining exceptions, falls on the day.
            ohne.STException.remove(u'-' + SerienDatumText(tag), Qt::CaseInsensitive);
            if (!IstSerienTag(ohne, toDateValue(tag)))
                continue;
            // The pair is stored per series for aenderungen and tuidsMit. The TUID makes schreiben
            // skip the entry.
            m_aenderungen[s->TUID].append({tag, e});
            m_alsAenderung.insert(e->TUID);
        }
    }
}

void ICalendarExportMapping::gemeinsames(icalcomponent* c, const TTermin& t)
{
    icalcomponent_add_property(c, icalproperty_new_uid(ICalendarUid::uid(t.TUID).toUtf8().constData()));
    // Timestamp is read as UTC. When there is no timestamp (zero or less), the current UTC time is
    // used, so DTSTAMP, which RFC 5545 requires, is always written.
    const QDateTime stamp = t.Timestamp > 0
                                ? QDateTime(dateOf(t.Timestamp), timeOf(t.Timestamp), QTimeZone::utc())
                                : QDateTime::currentDateTimeUtc();
    eigenschaft(c, "DTSTAMP:" + stamp.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1());
    icalcomponent_add_property(c, icalproperty_new_summary(t.Text.toUtf8().constData()));
    // A category of zero or less is not written.
    if (t.k > 0)
        xEigenschaft(c, ICalendarComponent::kKategorie, QString::number(t.k));
    if (!t.Links.isEmpty())
        xEigenschaft(c, ICalendarComponent::kLinks, StrToHexString(t.Links));
}

// The moved occurrences of a series: the series' UID, the old day as RECURRENCE-ID.
void ICalendarExportMapping::aenderungen(const TTermin& serie)
{
    // Each moved occurrence is built as an ordinary event, and its UID is then replaced by the
    // series' UID. RECURRENCE-ID gives the original day at the series' time of day, as a date or a
    // date-time like the series' DTSTART, so that other calendars can match it.
    const bool mitZeit = hasTimeOfDay(serie.DatumZeit);
    const QTime zeit = timeOf(serie.DatumZeit);
    const QByteArray uid = ICalendarUid::uid(serie.TUID).toUtf8();
    for (const Aenderung& a : m_aenderungen.value(serie.TUID)) {
        icalcomponent* c = ereignis(*a.termin);
        // gemeinsames has already added the entry's own UID, so it is overwritten, not added a
        // second time.
        icalproperty_set_uid(icalcomponent_get_first_property(c, ICAL_UID_PROPERTY), uid.constData());
        m_writer.datumOderZeit(c, "RECURRENCE-ID", toDateValue(a.tag, zeit), mitZeit);
        m_writer.hinzufuegen(c);
        ++m_geschrieben;
    }
}

void ICalendarExportMapping::serie(icalcomponent* c, const TTermin& t)
{
    const bool mitZeit = hasTimeOfDay(t.DatumZeit);
    const QTime zeit = timeOf(t.DatumZeit);
    const std::optional<QByteArray> r = ICalendarRecurrence::rrule(t, m_writer.zone());
    // DTSTART is the first day that ICalendarRecurrence finds for the rule, at the entry's time of
    // day. Without a rule, or without such a day, the entry's own date-time is used.
    const std::optional<qint64> erster = r ? ICalendarRecurrence::ersterRegelTag(t) : std::nullopt;
    const DateValue start = erster ? toDateValue(dateOf(*erster), zeit) : t.DatumZeit;
    m_writer.datumOderZeit(c, "DTSTART", start, mitZeit);
    // DTEND is exclusive, so an all-day series lasts exactly its day. For example, a start of
    // 20250305 gives DTEND 20250306.
    if (!mitZeit)
        eigenschaft(c, "DTEND;VALUE=DATE:" + datumText(dateOf(start).addDays(1)));
    if (!r) {
        m_hinweise.append(kurz(t) + QStringLiteral(": Die Serienregel „%1“ lässt sich in iCalendar nicht "
                                                   "ausdrücken; nur der erste Tag wurde exportiert.")
                                        .arg(STregeltext(t)));
        return;
    }
    // Without a first day and without any added day the series produces nothing. This is noted,
    // but the series is still written with its rule.
    if (!erster && !t.STException.contains(u'+'))
        m_hinweise.append(kurz(t) + QStringLiteral(": Die Serie fällt auf keinen Tag."));
    eigenschaft(c, "RRULE:" + *r);
    const QList<std::pair<QDate, bool>> ausnahmen = ICalendarRecurrence::ausnahmeTage(t.STException);
    // Added days and the days of moved occurrences are collected first, so that the loop below can
    // skip a removal of a day that is also added.
    QSet<QDate> hinzu;
    for (const auto& [tag, plus] : ausnahmen) {
        if (plus)
            hinzu.insert(tag);
    }
    for (const Aenderung& a : m_aenderungen.value(t.TUID))
        hinzu.insert(a.tag); // the RECURRENCE-ID stands for it
    for (const auto& [tag, plus] : ausnahmen) {
        // A day both added and removed is an occurrence; an EXDATE would take it away.
        if (!plus && hinzu.contains(tag))
            continue;
        // Added days become RDATE and the remaining removed days become EXDATE. Each has the
        // series' time of day and the same date or date-time form as DTSTART.
        m_writer.datumOderZeit(c, plus ? "RDATE" : "EXDATE", toDateValue(tag, zeit), mitZeit);
    }
}

icalcomponent* ICalendarExportMapping::ereignis(const TTermin& t)
{
    icalcomponent* c = icalcomponent_new_vevent();
    gemeinsames(c, t);
    const QDate tag = dateOf(t.DatumZeit);
    switch (t.Typ) {
    case TerminTyp::Termin:
        // A timed appointment gets a DTSTART and no end. An untimed one becomes an all-day event
        // on its single day.
        if (hasTimeOfDay(t.DatumZeit))
            m_writer.datumOderZeit(c, "DTSTART", t.DatumZeit, true);
        else
            ICalendarWriter::ganztaegig(c, tag, tag);
        // Only checkable appointments carry their check state, 1 for checked and 0 otherwise.
        if (t.checkable)
            xEigenschaft(c, ICalendarComponent::kAbhaken,
                         t.checked ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case TerminTyp::Jaehrlich:
        // A yearly entry is an all-day event on its stored day, repeated by a bare yearly rule.
        ICalendarWriter::ganztaegig(c, tag, tag);
        eigenschaft(c, "RRULE:FREQ=YEARLY");
        break;
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        // Multi-day entries and day colours run from the day of DatumZeit to the day of
        // DatumZeitEnde. Day colours and holidays are marked TRANSPARENT so they do not count as
        // busy time, and the ART property tells a Tirsanel import what kind of entry they are.
        ICalendarWriter::ganztaegig(c, tag, dateOf(t.DatumZeitEnde));
        if (t.TFcolor != 0)
            xEigenschaft(c, ICalendarComponent::kFarbe, QString::number(t.TFcolor));
        if (t.Typ == TerminTyp::Tagesfarbe) {
            xEigenschaft(c, ICalendarComponent::kArt, QStringLiteral("TAGESFARBE"));
            eigenschaft(c, "TRANSP:TRANSPARENT");
        }
        break;
    case TerminTyp::Feiertag:
        ICalendarWriter::ganztaegig(c, tag, tag);
        xEigenschaft(c, ICalendarComponent::kArt, QStringLiteral("FEIERTAG"));
        eigenschaft(c, "TRANSP:TRANSPARENT");
        break;
    case TerminTyp::Serie:
        serie(c, t);
        break;
    }
    return c;
}

icalcomponent* ICalendarExportMapping::aufgabe(const TTermin& t)
{
    icalcomponent* c = icalcomponent_new_vtodo();
    gemeinsames(c, t);
    // A task gets a due date only when it is checkable. Its list name becomes CATEGORIES, and its
    // checked state becomes COMPLETED or NEEDS-ACTION.
    if (t.checkable)
        eigenschaft(c, "DUE;VALUE=DATE:" + datumText(dateOf(t.DatumZeit)));
    if (!t.Liste.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_categories(t.Liste.toUtf8().constData()));
    icalcomponent_add_property(
        c, icalproperty_new_status(t.checked ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
    return c;
}

void ICalendarExportMapping::schreiben(const TTermin& t)
{
    // These entries return before anything is counted. ICalendar::objekte relies on this to tell
    // whether an entry produced an object.
    if (t.del == 1 || m_alsAenderung.contains(t.TUID))
        return;
    icalcomponent* c = nullptr;
    switch (t.Typ) {
    case TerminTyp::Aufgabe:
        c = aufgabe(t);
        break;
    case TerminTyp::Termin:
    case TerminTyp::Jaehrlich:
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Feiertag:
    case TerminTyp::Serie:
    case TerminTyp::Tagesfarbe:
        c = ereignis(t);
        break;
    // Any other kind is reported with its number and adds no component.
    default:
        m_hinweise.append(kurz(t) + QStringLiteral(": Einträge der Art %1 kennt iCalendar nicht; er wurde "
                                                   "nicht exportiert.")
                                        .arg(t.Typ));
        return;
    }
    m_writer.hinzufuegen(c);
    ++m_geschrieben;
    // Moved occurrences follow their series' component, so they land in the same writer text, and
    // each counts as one more component.
    if (t.Typ == TerminTyp::Serie)
        aenderungen(t);
}

QStringList ICalendarExportMapping::tuidsMit(const TTermin& t) const
{
    // The entry's own TUID comes first, followed by those of its moved occurrences in the order
    // vorbereiten found them.
    QStringList tuids{t.TUID};
    for (const Aenderung& a : m_aenderungen.value(t.TUID))
        tuids.append(a.termin->TUID);
    return tuids;
}

} // namespace tirsanel
