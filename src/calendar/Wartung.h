#pragma once

#include <QString>

namespace tirsanel {

class Kalender;

// Maintenance commands of the settings window that act on the whole entry list. Both
// ask first (through UserDialogs) and tell the outcome.
namespace Wartung {

// The settings section where the sync keeps the revision it last received per account;
// it goes with the sync information of the entries.
inline const QString KontoRevisionenAbschnitt = QStringLiteral("SyncRevision");

// Makes every entry look newly entered for the sync: Rev := 0 for all (Timestamp stays),
// so the current revision falls back to 0 too, also the one kept per account; then the store is written. True
// when that reached the disk.
bool SyncInformationZuruecksetzen(Kalender& kalender);

// Removes every entry for good (no tombstones) and writes the empty store. True when
// the store on disk is empty now: the program must then end at once. When the write
// fails, the entries stay in memory and nothing has been lost.
bool AlleTermineLoeschen(Kalender& kalender);

} // namespace Wartung

} // namespace tirsanel
