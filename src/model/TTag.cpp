/*
 * Keeps a day's entries ordered by SortSchluessel, placing each new entry behind existing equal
 * keys.
 */
#include "TTag.h"

namespace tirsanel {

void TTag::sortiertEinfuegen(const TerminPtr& termin)
{
    const int key = SortSchluessel(*termin);
    qsizetype pos = 0;
    for (qsizetype i = 0; i < termine.size(); ++i) {
        if (key >= SortSchluessel(*termine[i]))
            pos = i + 1;
    }
    termine.insert(pos, termin);
}

} // namespace tirsanel
