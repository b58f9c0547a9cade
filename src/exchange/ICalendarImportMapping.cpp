/*
 * Turns the libical components a reader hands over into TTermin entries appended to the caller's
 * TerminListe, with every loss written as a German note into the caller's QStringList. Each
 * component is read while it sits inside m_huelle, the current VCALENDAR wrapper that holds the
 * zones, and it is taken out again afterwards. Events pass through zeitraum and then alsSerie or
 * alsEinzelnes, and tasks pass through aufgabe. Overrides (RECURRENCE-ID), yearly candidates and
 * counters are only collected while reading. abschliessen must run after the last component: it
 * applies the overrides through m_nachUid, then decides which series become yearly entries, and
 * only then writes the summary notes.
 */
#include "ICalendarImportMapping.h"

#include "ICalendarComponent.h"
#include "ICalendarRecurrence.h"
#include "ICalendarUid.h"
#include "calendar/SerienRegel.h"
#include "model/DateValue.h"
#include "model/HexString.h"

#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace tirsanel {

namespace {

QString text(const char* s)
{
    return ICalendarComponent::text(s);
}

QString xWert(icalcomponent* c, const char* name)
{
    return ICalendarComponent::xWert(c, name);
}

} // namespace

// Calling kalenderBeginnen here means m_huelle already holds a wrapper, so komponente also works
// for a reader that never announces a calendar.
ICalendarImportMapping::ICalendarImportMapping(const QTimeZone& zone, TerminListe& termine,
                                               QStringList& hinweise)
    : m_zeiten(zone), m_termine(termine), m_hinweise(hinweise)
{
    ICalendarComponent::libicalVorbereiten();
    kalenderBeginnen();
}

void ICalendarImportMapping::kalenderBeginnen()
{
    // Each VCALENDAR gets a new wrapper, so the zones of an earlier calendar in the same file are
    // no longer found by later components.
    m_huelle.reset(icalcomponent_new_vcalendar());
}
void ICalendarImportMapping::zoneAufnehmen(icalcomponent* vtz)
{
    // The wrapper keeps the VTIMEZONE, which matches the reader's rule that zoneAufnehmen takes
    // ownership of it.
    icalcomponent_add_component(m_huelle.get(), vtz);
}

void ICalendarImportMapping::fehlerSammeln(icalcomponent* c, const QString& wer)
{
    // libical records a property it could not parse as an X-LIC-ERROR property; each such property
    // becomes one note, prefixed with wer.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY))
        m_hinweise.append(wer + QStringLiteral(": Eine Angabe ist fehlerhaft und wurde übergangen (%1).")
                                    .arg(text(icalproperty_get_xlicerror(p))));
}

void ICalendarImportMapping::gemeinsames(icalcomponent* c, TTermin& t)
{
    const QString uid = text(icalcomponent_get_uid(c));
    // An empty UID gets a fresh NeueUID(); any other UID is converted by ICalendarUid::tuidAusUid.
    t.TUID = uid.isEmpty() ? NeueUID() : ICalendarUid::tuidAusUid(uid);
    t.Text = text(icalcomponent_get_summary(c));
    bool ok = false;
    const int k = xWert(c, ICalendarComponent::kKategorie).toInt(&ok);
    // Only a positive integer is taken, so "0", "-3" or "abc" leave t.k at its default.
    if (ok && k > 0)
        t.k = k;
    const QString links = xWert(c, ICalendarComponent::kLinks);
    if (!links.isEmpty())
        t.Links = HexStringToStr(links);
    // Only the presence of alarms, a description or a location is counted, once per entry and not
    // once per alarm; abschliessen reports the totals.
    if (icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT))
        ++m_ohneErinnerung;
    if (icalcomponent_get_first_property(c, ICAL_DESCRIPTION_PROPERTY) ||
        icalcomponent_get_first_property(c, ICAL_LOCATION_PROPERTY))
        ++m_ohneBeschreibung;
}

// The component is read inside the current VCALENDAR, so that its TZIDs find their zones.
void ICalendarImportMapping::komponente(icalcomponent* c)
{
    // The remove at the end must run on every path, because the component goes back to the reader
    // when the call returns; no case of the switch returns early.
    icalcomponent_add_component(m_huelle.get(), c);
    switch (icalcomponent_isa(c)) {
    case ICAL_VEVENT_COMPONENT:
        ereignis(c);
        break;
    case ICAL_VTODO_COMPONENT:
        aufgabe(c);
        break;
    // Zones arrive through zoneAufnehmen, so a VTIMEZONE here is neither mapped nor counted as an
    // unknown kind.
    case ICAL_VTIMEZONE_COMPONENT:
        break;
    default:
        // Unknown kinds are counted by name; for example, three VJOURNAL components give a single
        // note with the count 3.
        ++m_fremdeArten[text(icalcomponent_kind_to_string(icalcomponent_isa(c)))];
        break;
    }
    icalcomponent_remove_component(m_huelle.get(), c);
}

void ICalendarImportMapping::aufgabe(icalcomponent* c)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = TerminTyp::Aufgabe;
    gemeinsames(c, *t);
    fehlerSammeln(c, QStringLiteral("„%1“").arg(t->Text));
    // Only DUE is a due date: a start alone (DTSTART) is when the work may begin, and a
    // task without a due date stays one.
    if (icalproperty* p = icalcomponent_get_first_property(c, ICAL_DUE_PROPERTY)) {
        const icaltimetype zeit = icalproperty_get_datetime_with_component(p, c);
        if (ICalendarComponent::darstellbarerTag(zeit)) {
            t->checkable = true;
            // A task keeps only its day, because trunc drops the time of day; checkable marks that
            // the task has a due date at all.
            t->DatumZeit = std::trunc(m_zeiten.lokal(p, c));
        } else {
            m_hinweise.append(QStringLiteral("„%1“: Das Fälligkeitsdatum ist kein gültiger Tag; "
                                             "die Aufgabe wurde ohne Datum übernommen.")
                                  .arg(t->Text));
        }
    }
    const icalproperty_status status = icalcomponent_get_status(c);
    // The task counts as done when either STATUS is COMPLETED or a COMPLETED timestamp is present.
    t->checked =
        status == ICAL_STATUS_COMPLETED || icalcomponent_get_first_property(c, ICAL_COMPLETED_PROPERTY);
    int listen = 0;
    // Only the first CATEGORIES property names the list; the others are only counted, so that a
    // note can be written when there is more than one.
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
        if (listen++ == 0)
            t->Liste = text(icalproperty_get_categories(p));
    }
    if (listen > 1)
        m_hinweise.append(QStringLiteral("„%1“: Die Aufgabe steht in mehreren Kategorien; sie kommt in "
                                         "die Aufgabenliste „%2“.")
                              .arg(t->Text, t->Liste));
    m_termine.append(t);
}

std::optional<ICalendarImportMapping::Aenderung>
ICalendarImportMapping::aenderungLesen(icalcomponent* c, icalproperty* rid, const QString& wer)
{
    // When the original day cannot be represented, the whole component is dropped and nothing is
    // queued for the series.
    if (!ICalendarComponent::darstellbarerTag(icalproperty_get_datetime_with_component(rid, c))) {
        m_hinweise.append(wer + QStringLiteral(": Die geänderte Wiederholung nennt keinen "
                                               "gültigen Tag (RECURRENCE-ID); sie wurde "
                                               "nicht übernommen."));
        return std::nullopt;
    }
    // tag is the local day the occurrence had inside its series; termin stays empty until ereignis
    // fills it in for a moved occurrence.
    Aenderung aenderung{text(icalcomponent_get_uid(c)), dateOf(m_zeiten.lokal(rid, c)), {}};
    if (icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER))
        m_hinweise.append(wer +
                          QStringLiteral(": Eine Änderung „auch für alle folgenden“ (RANGE) wurde nur für "
                                         "den %1 übernommen.")
                              .arg(aenderung.tag.toString(QStringLiteral("dd.MM.yyyy"))));
    return aenderung;
}

std::optional<ICalendarImportMapping::Zeitraum> ICalendarImportMapping::zeitraum(icalcomponent* c, TTermin& t,
                                                                                 const QString& wer)
{
    const icaltimetype dtstart = icalcomponent_get_dtstart(c);
    // Without a DTSTART the event is dropped, with one note and without an entry.
    if (icaltime_is_null_time(dtstart)) {
        m_hinweise.append(wer + QStringLiteral(": Der Termin hat kein Datum (DTSTART) und wurde nicht "
                                               "übernommen."));
        return std::nullopt;
    }
    if (!ICalendarComponent::echterTag(dtstart)) {
        m_hinweise.append(wer + QStringLiteral(": Das Datum (DTSTART) ist kein gültiger Tag; der "
                                               "Termin wurde nicht übernommen."));
        return std::nullopt;
    }
    Zeitraum z;
    z.ganztaegig = icaltime_is_date(dtstart);
    // The start is converted with the TZID of the DTSTART property, which is looked up among the
    // zones held in m_huelle.
    t.DatumZeit = m_zeiten.lokal(dtstart, ICalendarTimeZones::tzidVon(c, ICAL_DTSTART_PROPERTY));
    // Per its note, istDarstellbar keeps only the years 100 to 9999.
    if (!istDarstellbar(t.DatumZeit)) {
        m_hinweise.append(wer + QStringLiteral(": Das Datum %1 liegt außerhalb der Jahre 100 bis "
                                               "9999; der Termin wurde nicht übernommen.")
                                    .arg(QString::fromLatin1(icaltime_as_ical_string(dtstart))));
        return std::nullopt;
    }
    const icaltimetype dtend = icalcomponent_get_dtend(c);
    const char* endZone = ICalendarTimeZones::tzidVon(c, ICAL_DTEND_PROPERTY);
    // An end from DURATION has the start's zone.
    if (!endZone && !icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY))
        endZone = ICalendarTimeZones::tzidVon(c, ICAL_DTSTART_PROPERTY);
    // The last day starts at the start day, so a missing end, or an end before the start, never
    // moves it before the start.
    z.letzterTag = dateOf(t.DatumZeit);
    // An end that is no real day is no end.
    if (ICalendarComponent::darstellbarerTag(dtend)) {
        if (z.ganztaegig) {
            // An all-day DTEND is exclusive: a start on the 1st with DTEND on the 4th gives the
            // 3rd as last day. An end on the same day as the start still keeps the start day,
            // because of max.
            z.letzterTag = std::max(z.letzterTag, dateOf(m_zeiten.lokal(dtend, endZone)).addDays(-1));
        } else {
            const DateValue ende = m_zeiten.lokal(dtend, endZone);
            z.letzterTag = std::max(z.letzterTag, dateOf(ende));
            // An end at midnight belongs to the day before.
            if (z.letzterTag > dateOf(t.DatumZeit) && !hasTimeOfDay(ende))
                z.letzterTag = z.letzterTag.addDays(-1);
            z.mitEndzeit = ende > t.DatumZeit;
        }
    }
    z.eintaegig = z.letzterTag == dateOf(t.DatumZeit);
    return z;
}

bool ICalendarImportMapping::alsSerie(icalcomponent* c, const TerminPtr& t, const QString& wer,
                                      icalproperty* rrule, const Zeitraum& z)
{
    // The rule is copied into r so that its address can be passed to
    // icalrecurrencetype_as_string_r.
    icalrecurrencetype r = icalproperty_get_rrule(rrule);
    if (!ICalendarRecurrence::serie(c, *t, r, m_zeiten, m_hinweise)) {
        // The string returned by libical is released with free after the note has been built.
        char* s = icalrecurrencetype_as_string_r(&r);
        m_hinweise.append(wer + QStringLiteral(": Die Wiederholung „%1“ kann Tirsanel nicht darstellen; "
                                               "nur der erste Termin wurde übernommen.")
                                    .arg(text(s)));
        free(s);
        // A rule that cannot be mapped leaves a plain appointment at DTSTART. Returning true keeps
        // it in the import.
        t->Typ = TerminTyp::Termin;
        return true;
    }
    // After serie, checkable means that UNTIL or COUNT set an end day. A series that ends before
    // it starts is dropped entirely, with false.
    if (t->checkable && dayNumber(t->DatumZeitEnde) < dayNumber(t->DatumZeit)) {
        m_hinweise.append(wer +
                          QStringLiteral(": Die Serie endet (UNTIL, %1) vor ihrem Anfang (%2); sie wurde "
                                         "nicht übernommen.")
                              .arg(dateOf(t->DatumZeitEnde).toString(QStringLiteral("dd.MM.yyyy")),
                                   dateOf(t->DatumZeit).toString(QStringLiteral("dd.MM.yyyy"))));
        return false;
    }
    // The condition matches an all-day, one-day series every 12 months (FREQ=YEARLY, or MONTHLY
    // with INTERVAL=12) with no end and no EXDATE/RDATE yet. The final choice waits for
    // jaehrlicheFestlegen, because overrides may still add exceptions.
    if (z.ganztaegig && z.eintaegig && t->STconfi == SerienArt::AlleN * 1000 + 2 && t->STconfiNumber == 12 &&
        !t->checkable && t->STException.isEmpty()) {
        // Birthdays and anniversaries, once the overrides of the file are known. Apple's
        // year 1604 and its omit-year mark say that the year is unknown.
        const QString uid = text(icalcomponent_get_uid(c));
        const bool geburtsjahr = !uid.endsWith(ICalendarUid::kSuffix) &&
                                 dateOf(t->DatumZeit).year() != 1604 &&
                                 xWert(c, "X-APPLE-OMIT-YEAR").isEmpty();
        // The flag says whether the start year counts as a real birth year; this is false for UIDs
        // ending in ICalendarUid::kSuffix.
        m_jaehrliche.append({t, geburtsjahr});
    }
    if (!z.eintaegig)
        m_hinweise.append(wer + QStringLiteral(": Eine Serie über mehrere Tage kennt Tirsanel nicht; "
                                               "sie steht nur an ihrem ersten Tag."));
    // Ends are counted only for series that actually had an end time; abschliessen reports the
    // total.
    if (z.mitEndzeit)
        ++m_ohneEndzeit;
    return true;
}

void ICalendarImportMapping::alsEinzelnes(icalcomponent* c, TTermin& t, const QString& wer, const Zeitraum& z)
{
    const QString art = xWert(c, ICalendarComponent::kArt);
    // The kArt value decides the type. FEIERTAG keeps only the day. TAGESFARBE, or any event
    // spanning several days, becomes a range from the start day to letzterTag. Everything else
    // becomes an appointment.
    if (art == QLatin1String("FEIERTAG")) {
        t.Typ = TerminTyp::Feiertag;
        t.DatumZeit = std::trunc(t.DatumZeit);
    } else if (art == QLatin1String("TAGESFARBE") || !z.eintaegig) {
        t.Typ = art == QLatin1String("TAGESFARBE") ? TerminTyp::Tagesfarbe : TerminTyp::Mehrtaegig;
        // The note is written only for timed events without a kArt value; entries marked with a
        // kind lose their times without a note.
        if (!z.ganztaegig && art.isEmpty())
            m_hinweise.append(wer + QStringLiteral(": Der Termin geht über mehrere Tage; Tirsanel zeigt ihn "
                                                   "ohne Uhrzeiten."));
        t.DatumZeit = std::trunc(t.DatumZeit);
        t.DatumZeitEnde = toDateValue(z.letzterTag);
        bool farbeOk = false;
        const int farbe = xWert(c, ICalendarComponent::kFarbe).toInt(&farbeOk);
        // A colour is set only when the kFarbe value parses as an integer; otherwise TFcolor keeps
        // its default.
        if (farbeOk)
            t.TFcolor = farbe;
    } else {
        t.Typ = TerminTyp::Termin;
        if (z.mitEndzeit)
            ++m_ohneEndzeit;
        const QString abhaken = xWert(c, ICalendarComponent::kAbhaken);
        // Any non-empty kAbhaken value makes the appointment checkable; only the exact value "1"
        // marks it as checked.
        if (!abhaken.isEmpty()) {
            t.checkable = true;
            t.checked = abhaken == u'1';
        }
    }
}

void ICalendarImportMapping::ereignis(icalcomponent* c)
{
    auto t = std::make_shared<TTermin>();
    gemeinsames(c, *t);
    const QString wer = QStringLiteral("„%1“").arg(t->Text);
    fehlerSammeln(c, wer);
    // A cancelled override is queued without an entry, so that its day leaves the series. A
    // cancelled event without RECURRENCE-ID is only counted.
    const bool abgesagt = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
    std::optional<Aenderung> aenderung;
    if (icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
        aenderung = aenderungLesen(c, rid, wer);
        // aenderungLesen has already written the note, so nothing more is recorded here.
        if (!aenderung)
            return;
        if (abgesagt) {
            m_aenderungen.append(*aenderung);
            return;
        }
    } else if (abgesagt) {
        ++m_abgesagt;
        return;
    }
    const std::optional<Zeitraum> z = zeitraum(c, *t, wer);
    // zeitraum has already written the note and has set t->DatumZeit for the entries that are
    // kept.
    if (!z)
        return;
    // A moved occurrence is one day of its series, whatever rule it repeats.
    icalproperty* rrule = aenderung ? nullptr : icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY);
    if (rrule && icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY))
        m_hinweise.append(wer + QStringLiteral(": Von mehreren Wiederholungsregeln wurde nur die erste "
                                               "übernommen."));
    if (rrule) {
        if (!alsSerie(c, t, wer, rrule, *z))
            return;
    } else {
        alsEinzelnes(c, *t, wer, *z);
    }
    // An override is not listed right away: aenderungenAnwenden later decides whether it becomes
    // its own entry or replaces its base event.
    if (aenderung) {
        aenderung->termin = t;
        m_aenderungen.append(*aenderung);
        return;
    }
    const QString uid = text(icalcomponent_get_uid(c));
    // The first event with a UID is the one overrides attach to. Later events with the same UID
    // are still listed, but they are never found by an override.
    if (!uid.isEmpty() && !m_nachUid.contains(uid))
        m_nachUid.insert(uid, t);
    m_termine.append(t);
}

// A moved occurrence leaves its series by an exception and comes back as a single entry
// on its new day; a cancelled one only leaves. The single entry's TUID follows from the
// series and the day, so the same file imported again updates it, and our export can
// write it back as the series' RECURRENCE-ID.
void ICalendarImportMapping::aenderungenAnwenden()
{
    // Cancelled single events are collected here and removed from m_termine in one pass after the
    // loop.
    QSet<TTermin*> weg;
    for (const Aenderung& a : std::as_const(m_aenderungen)) {
        // For a UID without a base event, value gives a null pointer, which leads into the last
        // two branches.
        const TerminPtr serie = m_nachUid.value(a.uid);
        if (serie && serie->Typ == TerminTyp::Serie) {
            const QString tag = SerienDatumText(a.tag);
            // A "+" exception for the same day is removed first, so that the day does not come
            // back; the "-" exception is added only once, even when several overrides name the
            // same day.
            serie->STException.remove(u'+' + tag, Qt::CaseInsensitive);
            if (!serie->STException.contains(u'-' + tag))
                serie->STException += u'-' + tag;
            // A cancelled occurrence is finished here; a moved one falls through and becomes its
            // own entry.
            if (!a.termin)
                continue;
        } else if (serie && dateOf(serie->DatumZeit) == a.tag) {
            // The only occurrence the calendar shows of the event is the one changed.
            if (a.termin) {
                const QString tuid = serie->TUID;
                *serie = *a.termin;
                serie->TUID = tuid;
            } else {
                weg.insert(serie.get());
            }
            continue;
        } else if (!a.termin) {
            ++m_abgesagt;
            continue;
        }
        // Without a base event, the TUID is built from the override's own UID, so re-importing
        // still gives the same TUID.
        a.termin->TUID =
            ICalendarUid::tuidDerAenderung(serie ? serie->TUID : ICalendarUid::tuidAusUid(a.uid), a.tag);
        m_termine.append(a.termin);
    }
    if (!weg.isEmpty()) {
        m_abgesagt += weg.size();
        // removeIf compares raw pointers, so only the entry objects collected in weg are removed,
        // even when two entries carry equal data.
        m_termine.removeIf([&](const TerminPtr& t) { return weg.contains(t.get()); });
    }
}

void ICalendarImportMapping::jaehrlicheFestlegen()
{
    static const QRegularExpression kJahresmarke(QStringLiteral("\\[\\d{4}"));
    for (const auto& [t, geburtsjahr] : std::as_const(m_jaehrliche)) {
        // A series that was demoted to an appointment, or that got exceptions from EXDATE, RDATE
        // or overrides, stays as it is.
        if (t->Typ != TerminTyp::Serie || !t->STException.isEmpty())
            continue;
        t->Typ = TerminTyp::Jaehrlich;
        // A yearly entry carries no series configuration, so STconfi and STconfiNumber are reset
        // to 0.
        t->STconfi = 0;
        t->STconfiNumber = 0;
        // The mark lets the calendar show the age.
        if (geburtsjahr && !t->Text.contains(kJahresmarke))
            t->Text += QStringLiteral(" [%1]").arg(dateOf(t->DatumZeit).year(), 4, 10, QLatin1Char('0'));
    }
}

void ICalendarImportMapping::abschliessen()
{
    // The order matters: overrides must add their exceptions before jaehrlicheFestlegen checks
    // whether a series has any.
    aenderungenAnwenden();
    jaehrlicheFestlegen();
    // Each zone that m_zeiten could not resolve gives one note.
    for (const QString& zone : m_zeiten.unbekannte())
        m_hinweise.append(QStringLiteral("Die Zeitzone „%1“ ist unbekannt; Uhrzeiten in ihr wurden "
                                         "als Ortszeit übernommen.")
                              .arg(zone));
    if (m_abgesagt > 0)
        m_hinweise.append(QStringLiteral("%1 abgesagte Termine (STATUS:CANCELLED) wurden nicht "
                                         "übernommen.")
                              .arg(m_abgesagt));
    if (m_ohneEndzeit > 0)
        m_hinweise.append(QStringLiteral("Bei %1 Terminen wurde die Endzeit nicht übernommen; Tirsanel "
                                         "kennt nur die Anfangszeit.")
                              .arg(m_ohneEndzeit));
    if (m_ohneErinnerung > 0)
        m_hinweise.append(QStringLiteral("Die Erinnerungen (VALARM) von %1 Einträgen wurden nicht "
                                         "übernommen.")
                              .arg(m_ohneErinnerung));
    if (m_ohneBeschreibung > 0)
        m_hinweise.append(QStringLiteral("Beschreibung und Ort von %1 Einträgen wurden nicht übernommen; "
                                         "Tirsanel übernimmt nur den Titel.")
                              .arg(m_ohneBeschreibung));
    // One note is written for each unknown component kind, with the count first and the kind's
    // name second.
    for (auto it = m_fremdeArten.cbegin(); it != m_fremdeArten.cend(); ++it)
        m_hinweise.append(QStringLiteral("%1 Einträge der Art %2 kennt Tirsanel nicht; sie wurden nicht "
                                         "übernommen.")
                              .arg(it.value())
                              .arg(it.key()));
}

} // namespace tirsanel
