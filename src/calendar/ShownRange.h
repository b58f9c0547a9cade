#pragma once

#include "model/DateValue.h"

namespace tirsanel {

// The days of the main day list: row i shows day trunc(Startdatum) - Halbbreite + Verschiebung + i.
struct ShownRange
{
    DateValue Startdatum = 0; // only the whole day matters
    int Halbbreite = 150;     // days on each side of the middle row
    qint64 Verschiebung = 0;  // whole days moved away from Startdatum by jumps and scrolling

    static constexpr int kMinMonate = 1;
    static constexpr int kMaxMonate = 240;

    // Halbbreite for the "Anzeigebereich" slider (months, kept within 1 to 240).
    static int halbbreiteFuer(int anzeigeMonate);

    int rowCount() const { return 2 * Halbbreite + 1; }
    qint64 firstDay() const { return dayNumber(Startdatum) - Halbbreite + Verschiebung; }
    qint64 dayOfRow(int row) const { return firstDay() + row; }
    // -1 when the day is not in the list.
    int rowOfDay(qint64 tag) const;

    // The top row that shows today as the heuteYOffset-th visible row; 99 puts the first day
    // of the current month at the top instead. Kept inside the list.
    int topRowForToday(int heuteYOffset, int tagImMonat) const;
};

} // namespace tirsanel
