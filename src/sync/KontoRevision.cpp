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

std::optional<Stand> gelesen(const SettingsStore& settings, const SyncKonto& konto)
{
    const QStringList teile = settings.value(Abschnitt, kennung(konto)).split(u' ');
    if (teile.size() != 2)
        return std::nullopt;
    bool ok = false;
    const qint32 rev = teile.first().toInt(&ok);
    if (!ok || rev < 0)
        return std::nullopt;
    return Stand{rev, teile.last()};
}

bool speichern(SettingsStore& settings, const SyncKonto& konto, const Stand& stand)
{
    if (gelesen(settings, konto) == stand)
        return true;
    return settings.setValue(Abschnitt, kennung(konto), QString::number(stand.rev) + u' ' + stand.tuid);
}

std::optional<qint32> fuer(const Stand& stand, const TerminListe& termine)
{
    for (const TerminPtr& t : termine) {
        // Changed or deleted here since (Rev 0), or still as received.
        if (t->TUID == stand.tuid && (t->Rev <= 0 || t->Rev >= stand.rev))
            return stand.rev;
    }
    return std::nullopt;
}

} // namespace tirsanel::KontoRevision
