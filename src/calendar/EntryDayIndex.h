#pragma once

#include "calendar/SerienRegel.h"
#include "model/TTermin.h"

#include <QList>
#include <array>
#include <vector>

namespace tirsanel {

// Which entries of the entry list fall on a day, answered without walking the whole list:
// single-day kinds by day, spans (multi-day entries, day colours) in an interval tree,
// yearly entries by day and month, series by their rule. It reads a snapshot of the list,
// so the list may change afterwards without disturbing a lookup; rebuild after changes.
class EntryDayIndex
{
public:
    void rebuild(const QList<TerminPtr>& termine);
    void clear();

    // True while the index was built from exactly this list (no change since).
    bool isBuiltFrom(const QList<TerminPtr>& termine) const;

    // Positions in the indexed list of the entries on the day, ascending.
    void collect(const Tagesangaben& tag, std::vector<qsizetype>& out) const;

    const QList<TerminPtr>& termine() const { return m_termine; }

    // SortSchluessel of the indexed entry at a position, taken when the index was built.
    int schluessel(qsizetype pos) const { return m_schluessel[static_cast<size_t>(pos)]; }

private:
    struct Spanne
    {
        qint64 von;
        qint64 bis;
        qsizetype pos;
    };
    struct Knoten
    {
        qint64 mitte;
        int links = -1;
        int rechts = -1;
        std::vector<Spanne> nachBeginn; // spans holding mitte, by start ascending
        std::vector<Spanne> nachEnde;   // the same spans, by end descending
    };

    int baueKnoten(std::vector<Spanne> spannen);
    void spannenSammeln(qint64 tag, std::vector<qsizetype>& out) const;

    QList<TerminPtr> m_termine; // shares the caller's list until the caller changes it
    bool m_gebaut = false;
    void eintaegigOrdnen();

    // Single-day entries: usually bucketed by day over the span they cover (m_anfang[d - m_ersterTag]
    // to m_anfang[d - m_ersterTag + 1] in m_eintaegigPos); for wildly scattered days sorted by (day,
    // position).
    std::vector<std::pair<qint64, qsizetype>> m_eintaegig;
    qint64 m_ersterTag = 0;
    std::vector<quint32> m_anfang;
    std::vector<qsizetype> m_eintaegigPos;
    std::array<std::vector<qsizetype>, 13 * 32> m_jaehrlich{};
    std::vector<Knoten> m_knoten;
    int m_wurzel = -1;
    std::vector<std::pair<qsizetype, SerienRegel>> m_serien;
    std::vector<int> m_schluessel; // by list position; only indexed entries have one
};

} // namespace tirsanel
