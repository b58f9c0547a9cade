#pragma once

#include "model/TTag.h"
#include "view/GesamtDesign.h"

#include <functional>

namespace tirsanel {

class Sichtbarkeit;

// The filled day record of a day number (the calendar's day cache).
using TagQuelle = std::function<TagPtr(qint64 tag)>;

// Row-height modes of a design (I_HoehenBerechnung).
namespace Hoehenmodus {
inline constexpr int Fest = 0;              // standard height (+ month header)
inline constexpr int NormaleTermine = 1;    // grows with the normal entries
inline constexpr int JaehrlicheTermine = 2; // grows with yearly entries and holidays
inline constexpr int Alles = 3;             // grows with whichever needs more
} // namespace Hoehenmodus

inline constexpr int kMaxZeilenhoehe = 255;

// Height of the month header bar above `tag` (the 1st of a month), else 0.
int monatsKopfHoehe(const TTag& tag, const GesamtDesign& design);

// Computed height of a day row from its visible entries, at most 255.
int GetTagHoehe(const TTag& tag, const GesamtDesign& design, const Sichtbarkeit& sicht);
int GetTagHoehe(qint64 tag, const TagQuelle& getTag, const GesamtDesign& design, const Sichtbarkeit& sicht);

// Height of the main list's row for day `tag`: by the main design's mode, with
// `standardZeilenhoehe` (from setDarstellung) for modes 1, 2 and unknown ones.
int CMeasureItem(qint64 tag, const TagQuelle& getTag, const GesamtDesign& design, const Sichtbarkeit& sicht,
                 int standardZeilenhoehe);

// Running mean of row heights, for scroll estimates.
class ZeilenHoehenMittel
{
public:
    explicit ZeilenHoehenMittel(double start = 40) : m_mittel(start) {}
    void hinzufuegen(int hoehe) { m_mittel = m_mittel * 0.9 + hoehe * 0.1; }
    double mittel() const { return m_mittel; }

private:
    double m_mittel;
};

} // namespace tirsanel
