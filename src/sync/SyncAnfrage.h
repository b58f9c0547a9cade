#pragma once

#include "model/TerminListe.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tirsanel {

struct SyncKonto;

// The two requests of the sync exactly as the service reads them: path, query order,
// password hash, credentials and the escaped commit body.
namespace SyncAnfrage {

inline constexpr int MaxCommitTermine = 1000;
// The service cuts an update answer after this many entries; the rest follows on a
// request from the last revision received.
inline constexpr int MaxAntwortTermine = 30000;
// "z" is drawn from 0 to below this, so that no cache answers in place of the service.
inline constexpr quint32 ZGrenze = 2147483000u;

// Entries not yet synchronised: Rev 0 or below. The count and the selection use the
// same rule.
inline bool unsynchronisiert(const TTermin& t)
{
    return t.Rev <= 0;
}
qsizetype anzahlUnsynchronisiert(const TerminListe& termine);
// The first `max` of them in list order.
TerminListe zuSenden(const TerminListe& termine, int max = MaxCommitTermine);

// "data=" + the escaped JSON array of the entries in protected form; empty when they
// could not be encrypted (SecureRandom::Fehlertext): nothing is sent then.
QByteArray commitKoerper(const TerminListe& termine, const QString& datenpasswort);

// getspecialHashofPassword(data password + access key).
QString pwh(const SyncKonto& konto);
// The request's random number; nothing when the system's generator gives none.
std::optional<quint32> neuesZ();

// Invalid when the base address is unusable.
// With `vorherigesPasswort` the commit names the hash of that data password as the one it
// replaces ("oldpwh"): the service then takes the new one in its place.
QUrl commitUrl(const SyncKonto& konto, qint32 currentRev, quint32 z, const QString& vorherigesPasswort = {});
QUrl updateUrl(const SyncKonto& konto, qint32 currentRev, quint32 z);

// Value of the Authorization header: "Basic " + base64(user ":" password) in UTF-8.
QByteArray basicZugangsdaten(const SyncKonto& konto);

// The address for logs and messages: the password hash replaced by "***".
QString ohnePwh(const QUrl& url);

// Whether credentials may go along to `ziel` after a redirect from `von`: only to the
// same host and never from HTTPS to HTTP.
bool zugangsdatenErlaubt(const QUrl& von, const QUrl& ziel);
// HTTPS to HTTP: the redirect is not followed at all.
bool unsichereWeiterleitung(const QUrl& von, const QUrl& ziel);

} // namespace SyncAnfrage

} // namespace tirsanel
