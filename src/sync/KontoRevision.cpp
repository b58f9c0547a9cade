#include "KontoRevision.h"

#include "storage/SettingsStore.h"
#include "sync/SyncKonto.h"

#include <QCryptographicHash>

namespace tirsanel::KontoRevision {

QString kennung(const SyncKonto& konto)
{
    // The access key names the account only together with its service; neither shows
    // in plain text in the settings file.
    const QByteArray text = (konto.basisAdresse().toString() + u'\n' + konto.zugriffsschluessel).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().left(20));
}

std::optional<qint32> gelesen(const SettingsStore& settings, const SyncKonto& konto)
{
    bool ok = false;
    const qint32 rev = settings.value(Abschnitt, kennung(konto)).toInt(&ok);
    if (!ok || rev < 0)
        return std::nullopt;
    return rev;
}

bool speichern(SettingsStore& settings, const SyncKonto& konto, qint32 rev)
{
    if (gelesen(settings, konto) == rev)
        return true;
    return settings.setInt(Abschnitt, kennung(konto), rev);
}

} // namespace tirsanel::KontoRevision
