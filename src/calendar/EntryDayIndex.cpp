/*
 * Answers which entries of a list fall on a day. rebuild takes a snapshot of the list and its sort
 * keys and sorts each entry into one table by its kind. collect merges the single-day bucket, the
 * yearly slot, the interval-tree hits and every matching series rule, then sorts the positions.
 * collect returns nothing until rebuild has run. isBuiltFrom compares the snapshot's buffer with
 * the caller's list, so a caller can tell when a rebuild is due.
 */
#include "EntryDayIndex.h"

#include "model/TerminPruefung.h"

#include <algorithm>

namespace tirsanel {

void EntryDayIndex::clear()
{
    m_termine.clear();
    m_gebaut = false;
    m_eintaegig.clear();
    m_anfang.clear();
    m_eintaegigPos.clear();
    for (auto& liste : m_jaehrlich)
        liste.clear();
    m_knoten.clear();
    m_wurzel = -1;
    m_serien.clear();
    m_schluessel.clear();
}

bool EntryDayIndex::isBuiltFrom(const QList<TerminPtr>& termine) const
{
    // The snapshot shares the caller's buffer; any change on the caller's side detaches it.
    return m_gebaut && termine.size() == m_termine.size() && termine.constData() == m_termine.constData();
}

void EntryDayIndex::rebuild(const QList<TerminPtr>& termine)
{
    clear();
    m_termine = termine;
    std::vector<Spanne> spannen;
    // Skipped entries keep key 0; their positions are never returned.
    m_schluessel.assign(static_cast<size_t>(m_termine.size()), 0);
    for (qsizetype pos = 0; pos < m_termine.size(); ++pos) {
        const TTermin& t = *m_termine.at(pos); // at(): a detach would end the sharing with the caller
        // Entries with an impossible date fall on no day; left out, they also keep the
        // day arithmetic below within the calendar's range.
        if (t.del == 1 || !hatDarstellbareDaten(t))
            continue;
        m_schluessel[static_cast<size_t>(pos)] = SortSchluessel(t);
        const qint64 s = dayNumber(t.DatumZeit);
        switch (t.Typ) {
        case TerminTyp::Termin:
        case TerminTyp::Feiertag:
            m_eintaegig.emplace_back(s, pos);
            break;
        case TerminTyp::Aufgabe:
            if (t.checkable)
                m_eintaegig.emplace_back(s, pos);
            break;
        case TerminTyp::Jaehrlich: {
            int jahr = 0;
            int monat = 0;
            int tag = 0;
            dateOfDay(s).getDate(&jahr, &monat, &tag);
            // Slot monat * 32 + tag: 31 December gives 12 * 32 + 31 = 415, the last of the 416
            // slots.
            if (monat >= 1)
                m_jaehrlich[monat * 32 + tag].push_back(pos);
            break;
        }
        case TerminTyp::Mehrtaegig:
        case TerminTyp::Tagesfarbe: {
            const qint64 e = dayNumber(t.DatumZeitEnde);
            // A span that ends before it starts is dropped and falls on no day.
            if (e >= s)
                spannen.push_back({s, e, pos});
            break;
        }
        case TerminTyp::Serie:
            m_serien.emplace_back(pos, SerienRegel(t));
            break;
        default:
            break;
        }
    }
    eintaegigOrdnen();
    // Stable, so spans with equal starts stay in list order in the nodes' nachBeginn lists.
    std::stable_sort(spannen.begin(), spannen.end(),
                     [](const Spanne& a, const Spanne& b) { return a.von < b.von; });
    m_wurzel = baueKnoten(std::move(spannen));
    m_gebaut = true;
}

void EntryDayIndex::eintaegigOrdnen()
{
    if (m_eintaegig.empty())
        return;
    const auto [minIt, maxIt] = std::minmax_element(m_eintaegig.begin(), m_eintaegig.end());
    const qint64 breite = maxIt->first - minIt->first + 1;
    // Buckets are used only when the covered days are not much wider than the entries. Example:
    // 1000 entries over 70000 days exceed 4000 + 65536 = 69536, so plain sorting is used instead.
    if (breite > qint64(m_eintaegig.size()) * 4 + 65536) {
        std::sort(m_eintaegig.begin(), m_eintaegig.end());
        return;
    }
    // Counting sort: stable, so each day keeps its entries in list order.
    m_ersterTag = minIt->first;
    // After the prefix sums, m_anfang[i] is where day m_ersterTag + i begins in m_eintaegigPos,
    // and m_anfang[i + 1] is where it ends.
    m_anfang.assign(static_cast<size_t>(breite) + 1, 0);
    for (const auto& [tag, pos] : m_eintaegig)
        ++m_anfang[static_cast<size_t>(tag - m_ersterTag) + 1];
    for (size_t i = 1; i < m_anfang.size(); ++i)
        m_anfang[i] += m_anfang[i - 1];
    m_eintaegigPos.resize(m_eintaegig.size());
    // One write cursor per day, starting at that day's start.
    std::vector<quint32> naechster(m_anfang.begin(), m_anfang.end() - 1);
    for (const auto& [tag, pos] : m_eintaegig)
        m_eintaegigPos[naechster[static_cast<size_t>(tag - m_ersterTag)]++] = pos;
    // Emptying m_eintaegig and filling m_anfang tells collect to use the buckets. In the sort
    // branch, m_anfang stays empty from clear().
    m_eintaegig.clear();
}

// Centred interval tree: a node keeps the spans that hold its middle day; the spans wholly
// before and after it go left and right. Input is sorted by start.
int EntryDayIndex::baueKnoten(std::vector<Spanne> spannen)
{
    if (spannen.empty())
        return -1;
    Knoten k;
    // The start of the median span by start. That span holds mitte and lands in nachBeginn, so
    // every node takes at least one span and the recursion ends.
    k.mitte = spannen[spannen.size() / 2].von;
    std::vector<Spanne> links;
    std::vector<Spanne> rechts;
    for (const Spanne& sp : spannen) {
        if (sp.bis < k.mitte)
            links.push_back(sp);
        else if (sp.von > k.mitte)
            rechts.push_back(sp);
        else
            k.nachBeginn.push_back(sp);
    }
    // Frees the input before the recursion.
    spannen = {};
    k.nachEnde = k.nachBeginn;
    std::sort(k.nachEnde.begin(), k.nachEnde.end(),
              [](const Spanne& a, const Spanne& b) { return a.bis > b.bis; });
    // The node is addressed by number: the recursive calls push to m_knoten and may reallocate it,
    // so a reference would dangle.
    const int nr = static_cast<int>(m_knoten.size());
    m_knoten.push_back(std::move(k));
    const int l = baueKnoten(std::move(links));
    const int r = baueKnoten(std::move(rechts));
    m_knoten[nr].links = l;
    m_knoten[nr].rechts = r;
    return nr;
}

void EntryDayIndex::spannenSammeln(qint64 tag, std::vector<qsizetype>& out) const
{
    int nr = m_wurzel;
    while (nr >= 0) {
        const Knoten& k = m_knoten[nr];
        // Every span of this node ends at or after mitte, which is later than tag, so only the
        // start decides. The spans are sorted by start, so the scan stops at the first one that
        // starts after tag.
        if (tag < k.mitte) {
            for (const Spanne& sp : k.nachBeginn) {
                if (sp.von > tag)
                    break;
                out.push_back(sp.pos);
            }
            nr = k.links;
        } else if (tag > k.mitte) {
            for (const Spanne& sp : k.nachEnde) {
                if (sp.bis < tag)
                    break;
                out.push_back(sp.pos);
            }
            nr = k.rechts;
        } else {
            for (const Spanne& sp : k.nachBeginn)
                out.push_back(sp.pos);
            break;
        }
    }
}

void EntryDayIndex::collect(const Tagesangaben& tag, std::vector<qsizetype>& out) const
{
    out.clear();
    if (!m_gebaut)
        return;
    if (!m_anfang.empty()) {
        const qint64 i = tag.tag - m_ersterTag;
        // Days outside the bucketed range have no single-day entries.
        if (i >= 0 && i + 1 < qint64(m_anfang.size()))
            out.insert(out.end(), m_eintaegigPos.begin() + m_anfang[size_t(i)],
                       m_eintaegigPos.begin() + m_anfang[size_t(i) + 1]);
    } else {
        // Position -1 puts the search at the first pair of the day.
        auto it = std::lower_bound(m_eintaegig.begin(), m_eintaegig.end(),
                                   std::pair<qint64, qsizetype>(tag.tag, -1));
        for (; it != m_eintaegig.end() && it->first == tag.tag; ++it)
            out.push_back(it->second);
    }
    const auto& jaehrlich = m_jaehrlich[tag.monat * 32 + tag.tagImMonat];
    out.insert(out.end(), jaehrlich.begin(), jaehrlich.end());
    spannenSammeln(tag.tag, out);
    for (const auto& [pos, regel] : m_serien) {
        if (regel.trifft(tag))
            out.push_back(pos);
    }
    // The day shows equal sort keys in list order, so candidates go in by list position.
    std::sort(out.begin(), out.end());
}

} // namespace tirsanel
