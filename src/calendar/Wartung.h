#pragma once

#include "platform/Result.h"

#include <QString>
#include <functional>

namespace tirsanel {

class Kalender;

// Maintenance commands of the settings window that act on the whole entry list. Both
// ask first (through the question the caller passes) and hand back the outcome for
// the user.
namespace Wartung {

// The settings section where the sync keeps the revision it last received per account;
// it goes with the sync information of the entries.
inline const QString KontoRevisionenAbschnitt = QStringLiteral("SyncRevision");

// Asks the user the question; true for "Ja". Without one (a script that said so on
// its command line) the command goes ahead.
using Bestaetigung = std::function<bool(const QString& frage)>;

// Makes every entry look newly entered for the sync: Rev := 0 for all (Timestamp stays),
// so the current revision falls back to 0 too, also the one kept per account; then the
// store is written. Succeeds when that reached the disk, with the message that says so.
Result SyncInformationZuruecksetzen(Kalender& kalender, const Bestaetigung& bestaetigen = {});

// Removes every entry for good (no tombstones) and writes the empty store. Succeeds
// when the store on disk is empty now: the program must then end at once. When the
// write fails, the entries stay in memory and nothing has been lost (the calendar's
// store has told why).
Result AlleTermineLoeschen(Kalender& kalender, const Bestaetigung& bestaetigen = {});

} // namespace Wartung

} // namespace tirsanel
