#pragma once

#include "calendar/Wartung.h"
#include "model/TerminListe.h"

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

// The revision together with the entry that came with it: the store holds that entry
// (changed here since, or not) as long as it is the store the revision was received
// into. One taken over from a backup or another folder may lack what came since, and
// its entries then tell the revision to ask from.
struct Stand
{
    qint32 rev = 0;
    QString tuid;
    bool operator==(const Stand&) const = default;
};

QString kennung(const SyncKonto& konto);
std::optional<Stand> gelesen(const SettingsStore& settings, const SyncKonto& konto);
// Written only after the received entries reached the store on disk.
bool speichern(SettingsStore& settings, const SyncKonto& konto, const Stand& stand);
// The kept revision when `termine` is the store it was received into, else nothing.
std::optional<qint32> fuer(const Stand& stand, const TerminListe& termine);

} // namespace KontoRevision

} // namespace tirsanel
