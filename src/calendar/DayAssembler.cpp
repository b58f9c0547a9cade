/*
 * Builds and caches the day records of the calendar. GetTag checks the date range and the cache,
 * and TagFuellen fills the record: holiday text from the holiday source, day of year, week number,
 * moon phase, the note-file flag and the day's entries sorted by key. The entries come from
 * kandidatenSammeln, either through an EntryDayIndex that is rebuilt lazily once the caller's list
 * stops sharing its snapshot, or through a full walk with faelltAufTag. Subscribed entries come
 * from a second index that is never rebuilt here. Every setter clears the cache and the own index,
 * so a record that was handed out earlier keeps its old content.
 */
#include "DayAssembler.h"

#include "calendar/CalendarMath.h"
#include "model/TerminPruefung.h"

#include <algorithm>
#include <limits>

namespace tirsanel {

DayAssembler::DayAssembler(const QList<TerminPtr>& termine) : m_termine(&termine) {}

void DayAssembler::setTermine(const QList<TerminPtr>& termine)
{
    m_termine = &termine;
    TagCacheLeeren();
}

void DayAssembler::setAbonnierte(const QList<TerminPtr>& termine)
{
    if (termine.isEmpty())
        m_aboIndex.clear();
    else
        m_aboIndex.rebuild(termine);
    TagCacheLeeren();
}

void DayAssembler::setFeiertagsQuelle(FeiertagsQuelle quelle)
{
    m_feiertage = std::move(quelle);
    TagCacheLeeren();
}

void DayAssembler::setNotizdateien(const QSet<QString>& namen)
{
    m_notizdateien = namen;
    TagCacheLeeren();
}

void DayAssembler::setUseIndex(bool an)
{
    m_useIndex = an;
    TagCacheLeeren();
}

// The cache is keyed by dayNumber(datum), so every datum with the same day number shares one
// record, and that record's date is the whole day number, not the time that was asked for.
TagPtr DayAssembler::GetTag(DateValue datum)
{
    // Out-of-range dates get a new, uncached record on each call, so two calls never return the
    // same pointer.
    if (!istDarstellbar(datum)) {
        auto leer = std::make_shared<TTag>();
        leer->date = datum;
        return leer;
    }
    const qint64 d = dayNumber(datum);
    if (const auto it = m_cache.constFind(d); it != m_cache.cend())
        return it.value();
    auto tag = std::make_shared<TTag>();
    // The whole day value is passed on, so the moon phase is computed for the day itself and not
    // for the time of day in datum.
    TagFuellen(*tag, static_cast<DateValue>(d));
    tag->date = static_cast<DateValue>(d);
    m_cache.insert(d, tag);
    return tag;
}

TagPtr DayAssembler::GetTag(const QDate& datum)
{
    // An invalid QDate has no Julian day that could be turned into a date value.
    return GetTag(datum.isValid() ? toDateValue(datum) : std::numeric_limits<DateValue>::quiet_NaN());
}

void DayAssembler::TagFuellen(TTag& tag, DateValue datum)
{
    if (!istDarstellbar(datum)) {
        tag = TTag();
        tag.date = datum;
        return;
    }
    // Tagesangaben supplies tag, monat and tagImMonat, which both faelltAufTag and the index use
    // for matching.
    const Tagesangaben angaben(dayNumber(datum));
    const QDate datumQ = dateOfDay(angaben.tag);
    tag.date = datum;
    tag.feiertagstext = m_feiertage ? m_feiertage(datumQ) : QString();
    // Reset to false here, and nothing in this method sets it, even when a holiday text was found.
    tag.feiertag = false;
    tag.jahrestag = Jahrestag(angaben.tag);
    tag.kalenderwoche = Kalenderwoche(angaben.tag);
    tag.termine.clear();
    tag.mondphase = BerechneMondphase(datum);
    // The note file is looked up by name: for 5 March 2024 the name is "2024-03-05.txt".
    tag.notizfileavailable =
        !m_notizdateien.isEmpty() &&
        m_notizdateien.contains(datumQ.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));

    // This call must come before aktuelleListe: it may rebuild m_index, and with the index on, the
    // positions refer to the index's snapshot.
    kandidatenSammeln(angaben, m_kandidaten);
    const QList<TerminPtr>& liste = aktuelleListe();
    // Inserting one by one in list order keeps equal keys in list order; sorting by
    // (key, position) gives the same order without the quadratic walk on crowded days.
    m_sortiert.clear();
    for (const qsizetype pos : m_kandidaten)
        m_sortiert.emplace_back(m_useIndex ? m_index.schluessel(pos) : SortSchluessel(*liste.at(pos)), pos);
    // Subscribed entries count behind the whole list, so equal keys put own entries first.
    const QList<TerminPtr>& abos = m_aboIndex.termine();
    if (!abos.isEmpty()) {
        m_aboIndex.collect(angaben, m_aboKandidaten);
        for (const qsizetype pos : m_aboKandidaten)
            m_sortiert.emplace_back(m_aboIndex.schluessel(pos), liste.size() + pos);
    }
    // The pairs compare by key, then by position; positions are unique, so the order is fully
    // determined.
    std::sort(m_sortiert.begin(), m_sortiert.end());
    tag.termine.reserve(static_cast<qsizetype>(m_sortiert.size()));
    for (const auto& [schluessel, pos] : m_sortiert)
        tag.termine.append(pos < liste.size() ? liste.at(pos) : abos.at(pos - liste.size()));
}

std::vector<qsizetype> DayAssembler::termineAmTag(qint64 tag)
{
    std::vector<qsizetype> out;
    if (istDarstellbarerTag(tag))
        kandidatenSammeln(Tagesangaben(tag), out);
    return out;
}

const QList<TerminPtr>& DayAssembler::aktuelleListe() const
{
    return m_useIndex ? m_index.termine() : *m_termine;
}

void DayAssembler::kandidatenSammeln(const Tagesangaben& tag, std::vector<qsizetype>& out)
{
    if (m_useIndex) {
        // A rebuild happens only when the list's size or buffer differs from the snapshot.
        if (!m_index.isBuiltFrom(*m_termine))
            m_index.rebuild(*m_termine);
        m_index.collect(tag, out);
        return;
    }
    out.clear();
    const QList<TerminPtr>& liste = *m_termine;
    for (qsizetype pos = 0; pos < liste.size(); ++pos) {
        if (faelltAufTag(*liste[pos], tag))
            out.push_back(pos);
    }
}

bool DayAssembler::faelltAufTag(const TTermin& t, const Tagesangaben& tag)
{
    // Deleted entries (del == 1) and entries with impossible dates never fall on any day.
    if (t.del == 1 || !hatDarstellbareDaten(t))
        return false;
    const qint64 s = dayNumber(t.DatumZeit);
    switch (t.Typ) {
    case TerminTyp::Termin:
    case TerminTyp::Feiertag:
        return s == tag.tag;
    case TerminTyp::Aufgabe:
        // A task appears only when it is checkable.
        return t.checkable && s == tag.tag;
    case TerminTyp::Jaehrlich: {
        const QDate d = dateOfDay(s);
        // Matches the same month and day in every year, including years before the start year. A
        // 29 February entry shows only on days whose Tagesangaben contain 29.02.
        return d.month() == tag.monat && d.day() == tag.tagImMonat;
    }
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        // Both ends are inclusive; an end day before the start day matches nothing.
        return s <= tag.tag && tag.tag <= dayNumber(t.DatumZeitEnde);
    case TerminTyp::Serie:
        return SerienRegel(t).trifft(tag);
    default:
        return false;
    }
}

bool DayAssembler::kannInZeitraumFallen(const TTermin& t, const QDate& von, int tage)
{
    if (t.del == 1 || !hatDarstellbareDaten(t) || !von.isValid())
        return false;
    // The range is erster to erster + tage - 1. With tage 0 it is empty for single days and spans.
    const qint64 erster = dayNumber(toDateValue(von));
    const qint64 letzter = erster + tage - 1;
    const qint64 s = dayNumber(t.DatumZeit);
    switch (t.Typ) {
    case TerminTyp::Termin:
    case TerminTyp::Feiertag:
    case TerminTyp::Aufgabe:
        return erster <= s && s <= letzter;
    case TerminTyp::Jaehrlich: {
        if (tage >= 366)
            return true;
        // The same day of the year within the days; the year of the days decides
        // whether 29 February is among them.
        const QDate d = dateOfDay(s);
        const QDate bis = von.addDays(tage - 1);
        // Example: from 28.12.2023 with tage 7, bis is 03.01.2024; the years 2023 and 2024 are
        // checked, so a yearly 1 January entry is found in 2024.
        for (int jahr = von.year(); jahr <= bis.year(); ++jahr) {
            const QDate imJahr(jahr, d.month(), d.day());
            if (imJahr.isValid() && von <= imJahr && imJahr <= bis)
                return true;
        }
        return false;
    }
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        // Overlap test of the span [s, end] with [erster, letzter].
        return s <= letzter && erster <= dayNumber(t.DatumZeitEnde);
    case TerminTyp::Serie:
        // Series are kept for every range, because only their rule can tell day by day.
        return true;
    default:
        return false;
    }
}

void DayAssembler::TagCacheLeeren()
{
    m_cache.clear();
    // Entries may have moved between days without the list changing; rebuild on the next ask.
    m_index.clear();
}

void DayAssembler::EbenenZuruecksetzen()
{
    // Walks both the own list and the subscribed list. The lists are const, but the entries they
    // point to can still be changed.
    for (const QList<TerminPtr>* liste : {m_termine, &m_aboIndex.termine()}) {
        for (const TerminPtr& t : *liste) {
            t->MTTiefe = -1;
            t->TFtiefe = -1;
        }
    }
}

void DayAssembler::neuFuellen()
{
    // The levels are reset before the cache is cleared, so the next fill starts from unassigned
    // levels.
    EbenenZuruecksetzen();
    TagCacheLeeren();
}

} // namespace tirsanel
