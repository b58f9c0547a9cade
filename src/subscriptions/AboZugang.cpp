/*
 * Keeps subscription passwords and turns references back into them. ablegen writes to the keyring
 * under an account derived from a random id and returns the keyring marker plus that id. When the
 * keyring refuses, the password is encrypted with KEncrypt and its hex text becomes the reference.
 * lesen tells the two forms apart by the marker prefix, and vergessen clears keyring entries only.
 */
#include "AboZugang.h"

#include <QRandomGenerator>

#include "model/HexString.h"
#include "model/KCrypt.h"
#include "model/SecureRandom.h"
#include "storage/KeyringBackend.h"
#include "storage/PasswordStore.h"

namespace tirsanel {

namespace {

// Every installation reads the protected form of another's copy of the data folder.
const QString kSchutzSchluessel = QStringLiteral("4915062873");
constexpr qsizetype kGeschuetztKopf = 24; // salt and counter block

QString konto(const QString& id)
{
    return QStringLiteral("AboPasswort-") + id;
}

// Twelve characters from 62 give about 71 bits of randomness. Each draw asks SecureRandom first
// and falls back to Qt's global generator when SecureRandom yields nothing.
QString neueId()
{
    static const QString zeichen =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QString id;
    for (int i = 0; i < 12; ++i)
    {
        const quint32 n = quint32(zeichen.size());
        // The reference only has to be unique; Qt's generator also draws from the system.
        id += zeichen[int(SecureRandom::below(n).value_or(QRandomGenerator::global()->bounded(n)))];
    }
    return id;
}

} // namespace

// A missing keyring is replaced by NoKeyring, so m_keyring is never null and no method checks it.
AboZugang::AboZugang(std::shared_ptr<KeyringBackend> keyring)
    : m_keyring(keyring ? std::move(keyring) : std::make_shared<NoKeyring>())
{
}

bool AboZugang::imSchluesselbund(const QString& verweis)
{
    return verweis.startsWith(PasswordStore::KeyringMarker);
}

QString AboZugang::ablegen(const QString& passwort, const QString& bisher)
{
    // A reference already in the keyring keeps its id, so a new password overwrites the same entry
    // rather than leaving an orphan.
    QString id = imSchluesselbund(bisher) ? bisher.mid(PasswordStore::KeyringMarker.size()) : QString();
    if (id.isEmpty())
        id = neueId();
    if (m_keyring->write(konto(id), passwort) == KeyringBackend::Result::Ok)
        return PasswordStore::KeyringMarker + id;
    if (imSchluesselbund(bisher))
        m_keyring->remove(konto(id));
    // A password that cannot be protected is not kept; the previous one stays.
    const std::optional<QString> geschuetzt = KEncrypt(passwort, kSchutzSchluessel);
    return geschuetzt ? StrToHexString(*geschuetzt) : bisher;
}

AboZugang::Status AboZugang::lesen(const QString& verweis, QString& passwort) const
{
    passwort.clear();
    if (verweis.isEmpty())
        return Status::Keins;
    if (imSchluesselbund(verweis)) {
        QString geheim;
        if (m_keyring->read(konto(verweis.mid(PasswordStore::KeyringMarker.size())), geheim) !=
            KeyringBackend::Result::Ok)
            return Status::NichtLesbar;
        passwort = geheim;
        return Status::Ok;
    }
    const QString geschuetzt = HexStringToStr(verweis);
    // A decoded text shorter than the salt and counter block cannot be a protected form and is
    // reported as unreadable.
    if (geschuetzt.size() < kGeschuetztKopf)
        return Status::NichtLesbar;
    passwort = KDecrypt(geschuetzt, kSchutzSchluessel);
    return Status::Ok;
}

void AboZugang::vergessen(const QString& verweis)
{
    // A hex reference carries the encrypted password itself, so only keyring references have
    // anything to remove.
    if (imSchluesselbund(verweis))
        m_keyring->remove(konto(verweis.mid(PasswordStore::KeyringMarker.size())));
}

} // namespace tirsanel
