#pragma once

#include "calendar/Wartung.h"

#include <QString>
#include <optional>

namespace tirsanel {

class SettingsStore;
struct SyncKonto;

// The account revision this data folder last received from the sync service, kept in
// the settings per account. The entries alone cannot tell it: the entry that came with
// the highest revision loses its Rev with the next local change, and a commit that then
// claims to know less than it does makes the service reject that very change.
namespace KontoRevision {

// The settings section with one key per account (service and access key).
inline const QString& Abschnitt = Wartung::KontoRevisionenAbschnitt;

QString kennung(const SyncKonto& konto);
std::optional<qint32> gelesen(const SettingsStore& settings, const SyncKonto& konto);
// Written only after the received entries reached the store on disk.
bool speichern(SettingsStore& settings, const SyncKonto& konto, qint32 rev);

} // namespace KontoRevision

} // namespace tirsanel
