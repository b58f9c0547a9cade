#pragma once

#include "model/TerminListe.h"

namespace tirsanel {

// Brings the entry list of this process together with a newer state of the store that
// another process wrote. `basis` is the store as this process last read or wrote it;
// what differs from it was changed since, here (`lokal`) or there (`platte`):
// - an entry changed here wins over the disk; one changed only there is taken from
//   the disk (copied into our object, so references to it stay valid);
// - entries new on either side are kept;
// - deletions stay deletions: a tombstone from the disk wins over an edit here, an
//   entry removed for good on one side (clean-up, deleting all) stays removed.
// Entries are matched by TUID and, where a TUID occurs more than once, by the order
// of its occurrences. The result keeps the order of `lokal`; new entries from the
// disk follow in their order there.
struct AbgleichErgebnis
{
    int vonPlatte = 0;     // entries taken over or added from the disk
    int entfernt = 0;      // entries removed because the disk no longer had them
    int lokalBehalten = 0; // entries changed here that stay as they are

    bool listeGeaendert() const { return vonPlatte > 0 || entfernt > 0; }
};

AbgleichErgebnis TermineAbgleichen(TerminListe& lokal, const TerminListe& basis, const TerminListe& platte);

} // namespace tirsanel
