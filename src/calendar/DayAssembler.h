#pragma once

#include "calendar/EntryDayIndex.h"
#include "calendar/ShownRange.h"
#include "model/TTag.h"
#include "model/TTermin.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace tirsanel {

// Builds the day records of the calendar and keeps them in the day cache. It reads the
// program's entry list (owned elsewhere) and never changes which entries exist.
class DayAssembler
{
public:
    using FeiertagsQuelle = std::function<QString(const QDate&)>;

    // The list must outlive the assembler (or be replaced with setTermine first).
    explicit DayAssembler(const QList<TerminPtr>& termine);

    // Points at another entry list (the list object itself was replaced); clears the cache.
    void setTermine(const QList<TerminPtr>& termine);

    // Entries of subscribed calendars, shown beside the own ones (after them on equal
    // sort keys) but never part of the entry list. Clears the cache.
    void setAbonnierte(const QList<TerminPtr>& termine);
    const QList<TerminPtr>& abonnierte() const { return m_aboIndex.termine(); }

    // Holiday names of a date; without a source no day has a holiday text. Clears the cache.
    void setFeiertagsQuelle(FeiertagsQuelle quelle);

    // File names (name and extension) of the day notes in the data folder. Clears the cache.
    void setNotizdateien(const QSet<QString>& namen);
    const QSet<QString>& Notizdateien() const { return m_notizdateien; }

    // The shown range of the main day list.
    ShownRange& bereich() { return m_bereich; }
    const ShownRange& bereich() const { return m_bereich; }

    // The filled day record of the whole day of datum, from the cache or freshly built.
    // A date outside 01.01.0100 to 31.12.9999 (NaN, infinite, an invalid QDate) gets an
    // empty record of creation values with that date, which is not cached.
    TagPtr GetTag(DateValue datum);
    TagPtr GetTag(const QDate& datum);

    // Fills a fresh record for the day of datum; outside the range above only the date is set.
    void TagFuellen(TTag& tag, DateValue datum);

    // Drops every cached day; holders of a record keep it, but it no longer follows the entries.
    void TagCacheLeeren();

    // Sets the bar levels MTTiefe and TFtiefe of every entry to "not assigned".
    void EbenenZuruecksetzen();

    // The data side of a full refill of the day list: levels reset, then the cache cleared.
    void neuFuellen();

    qsizetype cachedDays() const { return m_cache.size(); }

    // Whether an entry may fall on one of the `tage` days from `von` (true for every
    // series: their rule decides day by day). Reads only the entry's numbers and
    // flags, so it can sort out entries before their texts are read.
    static bool kannInZeitraumFallen(const TTermin& t, const QDate& von, int tage);

    // The lookup structure is on by default; off, every fill walks the whole list.
    void setUseIndex(bool an);

    // Positions in the entry list of the entries on the day, in list order (no sorting by key);
    // none for a day outside 01.01.0100 to 31.12.9999.
    std::vector<qsizetype> termineAmTag(qint64 tag);

private:
    static bool faelltAufTag(const TTermin& t, const Tagesangaben& tag);
    void kandidatenSammeln(const Tagesangaben& tag, std::vector<qsizetype>& out);
    const QList<TerminPtr>& aktuelleListe() const;

    const QList<TerminPtr>* m_termine;
    FeiertagsQuelle m_feiertage;
    QSet<QString> m_notizdateien;
    ShownRange m_bereich;
    QHash<qint64, TagPtr> m_cache; // TagCache, keyed by whole day number
    EntryDayIndex m_index;
    EntryDayIndex m_aboIndex; // built once per subscription load: those entries never move
    std::vector<qsizetype> m_aboKandidaten;
    bool m_useIndex = true;
    std::vector<qsizetype> m_kandidaten;
    std::vector<std::pair<int, qsizetype>> m_sortiert; // (sort key, list position)
};

} // namespace tirsanel
