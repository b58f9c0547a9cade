/*
 * Keeps one mark flag per list row in a vector whose length is set only by umbauen, so until the
 * first rebuild every setter does nothing and every query sees no marks. The anchor is stored
 * apart from the flags: allein and umschalten move it, bisAnker reads it, and umbauen leaves it as
 * it was.
 */
#include "RowSelection.h"

#include <algorithm>

namespace tirsanel {

bool RowSelection::markiert(int row) const
{
    return row >= 0 && row < int(m_markiert.size()) && m_markiert[static_cast<size_t>(row)];
}

QList<int> RowSelection::zeilen() const
{
    QList<int> rows;
    for (int i = 0; i < int(m_markiert.size()); ++i) {
        if (m_markiert[static_cast<size_t>(i)])
            rows.append(i);
    }
    return rows;
}

int RowSelection::anzahl() const
{
    // Counts the flags equal to 1; every writer here stores only 0 or 1.
    return static_cast<int>(std::count(m_markiert.cbegin(), m_markiert.cend(), 1));
}

void RowSelection::alle()
{
    std::fill(m_markiert.begin(), m_markiert.end(), 1);
}

void RowSelection::keine()
{
    std::fill(m_markiert.begin(), m_markiert.end(), 0);
}

void RowSelection::setzen(int row)
{
    if (row >= 0 && row < int(m_markiert.size()))
        m_markiert[static_cast<size_t>(row)] = 1;
}

void RowSelection::allein(int row)
{
    keine();
    setzen(row);
    m_anker = row;
}

void RowSelection::umschalten(int row)
{
    if (row < 0 || row >= int(m_markiert.size()))
        return;
    m_markiert[static_cast<size_t>(row)] = !m_markiert[static_cast<size_t>(row)];
    m_anker = row;
}

void RowSelection::bisAnker(int row, bool dazu)
{
    if (!dazu)
        keine();
    // Walks from the lower to the higher of anchor and row: anchor 5 and row 2 mark rows 2 to 5.
    // With no anchor (-1) the run starts at -1, which setzen skips.
    for (int r = std::min(m_anker, row); r <= std::max(m_anker, row); ++r)
        setzen(r);
}

void RowSelection::umbauen(int zeilen, const std::function<int(int alteZeile)>& neueZeile)
{
    // A negative count gives an empty list. Marks mapped to -1 or past the new end are dropped:
    // with 5 rows, an old row mapped to 7 vanishes.
    std::vector<char> neu(static_cast<size_t>(std::max(zeilen, 0)), 0);
    for (int i = 0; i < int(m_markiert.size()); ++i) {
        if (!m_markiert[static_cast<size_t>(i)])
            continue;
        const int r = neueZeile(i);
        if (r >= 0 && r < zeilen)
            neu[static_cast<size_t>(r)] = 1;
    }
    m_markiert.swap(neu);
}

} // namespace tirsanel
