/*
 * Builds the pieces of the sync requests from a SyncKonto: the commit and update addresses, the
 * commit body, the Authorization header and the random z. mitAbfrage fixes one query order for
 * both addresses, and commitUrl appends the old hash last when the data password changes. ohnePwh,
 * zugangsdatenErlaubt and unsichereWeiterleitung serve the caller when it logs a request or
 * follows a redirect.
 */
#include "SyncAnfrage.h"

#include "SyncKonto.h"
#include "model/KCrypt.h"
#include "model/SecureRandom.h"
#include "model/TerminJson.h"
#include "syncprotocol/FormEscape.h"
#include "syncprotocol/SyncProtocol.h"

#include <QUrlQuery>

namespace tirsanel::SyncAnfrage {

namespace {

QUrl mitAbfrage(const SyncKonto& konto, const QString& skript, const QString& erster, qint32 rev, quint32 z)
{
    QUrl url = konto.skriptAdresse(skript);
    // An unusable base address yields an empty URL, which commitUrl and updateUrl pass on as
    // invalid.
    if (!url.isValid())
        return {};
    // Digits only, in exactly this order: no encoding can change them.
    url.setQuery(erster + u'=' + QString::number(rev) + u'&' + QLatin1String(SyncProtocol::kNonce) + u'=' +
                     QString::number(z) + u'&' + QLatin1String(SyncProtocol::kPasswordHash) + u'=' +
                     pwh(konto),
                 QUrl::StrictMode);
    return url;
}

bool istHttps(const QUrl& url)
{
    return url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

qsizetype anzahlUnsynchronisiert(const TerminListe& termine)
{
    return std::count_if(termine.cbegin(), termine.cend(),
                         [](const TerminPtr& t) { return unsynchronisiert(*t); });
}

TerminListe zuSenden(const TerminListe& termine, int max)
{
    TerminListe auswahl;
    // The limit is checked before each entry, so a max of 0 or below returns an empty list.
    for (const TerminPtr& t : termine) {
        if (auswahl.size() >= max)
            break;
        if (unsynchronisiert(*t))
            auswahl.append(t);
    }
    return auswahl;
}

QByteArray commitKoerper(const TerminListe& termine, const QString& datenpasswort)
{
    const QByteArray json = TermineToJSONArray(termine, true, datenpasswort);
    if (json.isEmpty())
        return {};
    return SyncProtocol::kCommitBodyPrefix + escapeFormText(json);
}

QString pwh(const SyncKonto& konto)
{
    // The access key is trimmed and the data password is not, so a stray space around the key does
    // not change the hash.
    return getspecialHashofPassword(konto.datenpasswort + konto.zugriffsschluessel.trimmed());
}

std::optional<quint32> neuesZ()
{
    const std::optional<QByteArray> zufall = SecureRandom::bytes(4);
    if (!zufall)
        return std::nullopt;
    const QByteArray& b = *zufall;
    // The four bytes are read big-endian, so 00 00 01 00 gives 256. The remainder keeps z below
    // ZGrenze.
    const quint32 wert = (quint32(quint8(b[0])) << 24) | (quint32(quint8(b[1])) << 16) |
                         (quint32(quint8(b[2])) << 8) | quint32(quint8(b[3]));
    return wert % ZGrenze;
}

QUrl commitUrl(const SyncKonto& konto, qint32 currentRev, quint32 z, const QString& vorherigesPasswort)
{
    QUrl url = mitAbfrage(konto, QLatin1String(SyncProtocol::kCommitScript),
                          QLatin1String(SyncProtocol::kCommitRevision), currentRev, z);
    if (url.isValid() && !vorherigesPasswort.isEmpty()) {
        // The old hash uses a copy with only the data password swapped, so both hashes use the
        // same access key.
        SyncKonto vorher = konto;
        vorher.datenpasswort = vorherigesPasswort;
        // Appended to the already encoded query, so oldpwh follows rev, z and pwh, and the earlier
        // items stay unchanged.
        url.setQuery(url.query(QUrl::FullyEncoded) + u'&' + QLatin1String(SyncProtocol::kOldPasswordHash) + u'=' +
                         pwh(vorher),
                     QUrl::StrictMode);
    }
    return url;
}

QUrl updateUrl(const SyncKonto& konto, qint32 currentRev, quint32 z)
{
    return mitAbfrage(konto, QLatin1String(SyncProtocol::kUpdateScript),
                      QLatin1String(SyncProtocol::kUpdateRevision), currentRev, z);
}

QByteArray basicZugangsdaten(const SyncKonto& konto)
{
    // The text is UTF-8 before base64: user "a" with password "b" gives "Basic YTpi".
    return QByteArrayLiteral("Basic ") +
           (konto.benutzername + u':' + konto.benutzerpasswort).toUtf8().toBase64();
}

QString ohnePwh(const QUrl& url)
{
    QUrl kopie = url;
    QUrlQuery abfrage(kopie);
    const QString pwhName = QLatin1String(SyncProtocol::kPasswordHash);
    // The old hash is masked as well; an address without pwh keeps its query as it was.
    if (abfrage.hasQueryItem(pwhName)) {
        // Rebuilt by hand: QUrlQuery would keep the order but encode "*".
        QStringList teile;
        for (const auto& [name, wert] : abfrage.queryItems())
            teile.append(name + u'=' +
                         (name == pwhName || name == QLatin1String(SyncProtocol::kOldPasswordHash)
                              ? QStringLiteral("***")
                              : wert));
        kopie.setQuery(teile.join(u'&'));
    }
    kopie.setUserInfo({});
    return kopie.toString(QUrl::PrettyDecoded);
}

bool unsichereWeiterleitung(const QUrl& von, const QUrl& ziel)
{
    // Only a step down from HTTPS counts; a redirect from HTTP to HTTP is not unsafe here.
    return istHttps(von) && !istHttps(ziel);
}

bool zugangsdatenErlaubt(const QUrl& von, const QUrl& ziel)
{
    // Hosts are compared ignoring case, and a target without a host never gets credentials.
    return !unsichereWeiterleitung(von, ziel) && !ziel.host().isEmpty() &&
           von.host().compare(ziel.host(), Qt::CaseInsensitive) == 0;
}

} // namespace tirsanel::SyncAnfrage
