#pragma once

#include "model/TTermin.h"

#include <QStringList>

namespace tirsanel {

// What makes an entry unusable for the calendar: a kind it does not know, an end before
// the start, or a date outside 01.01.0100 to 31.12.9999. One German finding per fault,
// e.g. "unbekannte Art 7"; empty for a sound entry. `tirsanel-cli check` reports these
// for the store, and the import of an exchange file leaves such entries out.
QStringList terminBefunde(const TTermin& termin);

} // namespace tirsanel
