/*
 * Row arithmetic of the day list: row i holds firstDay() + i, and the middle row Halbbreite holds
 * Startdatum plus Verschiebung.
 */
#include "ShownRange.h"

#include <algorithm>

namespace tirsanel {

int ShownRange::halbbreiteFuer(int anzeigeMonate)
{
    return std::clamp(anzeigeMonate, kMinMonate, kMaxMonate) * 15;
}

int ShownRange::rowOfDay(qint64 tag) const
{
    const qint64 row = tag - firstDay();
    return (row >= 0 && row < rowCount()) ? static_cast<int>(row) : -1;
}

int ShownRange::topRowForToday(int heuteYOffset, int tagImMonat) const
{
    constexpr int kFixerMonat = 99;
    // Setting 3 puts the top at Halbbreite - 2, making the middle row the third visible one; 99
    // with day 10 starts 9 rows above the middle, at the 1st.
    const int top = heuteYOffset == kFixerMonat ? Halbbreite - tagImMonat + 1 : Halbbreite - heuteYOffset + 1;
    return std::clamp(top, 0, rowCount() - 1);
}

} // namespace tirsanel
