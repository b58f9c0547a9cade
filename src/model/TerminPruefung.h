#pragma once

#include "model/DateValue.h"
#include "model/TTermin.h"

namespace tirsanel {

// Whether the entry's end day places it on days: multi-day entries and day colours
// always, a series only when it is limited in time.
inline bool endeZaehlt(const TTermin& termin)
{
    return termin.Typ == TerminTyp::Mehrtaegig || termin.Typ == TerminTyp::Tagesfarbe ||
           (termin.Typ == TerminTyp::Serie && termin.checkable);
}

// Whether every date that places the entry on days lies within 01.01.0100 to
// 31.12.9999. An entry failing this stays in the entry list and the store, but falls
// on no day, is found by no search and sorts behind everything in the task panel.
inline bool hatDarstellbareDaten(const TTermin& termin)
{
    return istDarstellbar(termin.DatumZeit) && (!endeZaehlt(termin) || istDarstellbar(termin.DatumZeitEnde));
}

} // namespace tirsanel
