/*
 * Keeps each password kind as one setting in m_section under "<art>.Hint", and the setting's
 * prefix decides where the password is. store() tries the keyring first and writes only
 * "keyring:<id>" to the setting; otherwise it stores the KEncrypt result as hex, using the key
 * from the default section or the built-in key. load() reads whichever form is present, and
 * clear() removes the keyring entry and then the setting. Keyring account names join the kind's
 * name and the id, so each kind has its own entry.
 */
#include "PasswordStore.h"

#include "model/HexString.h"
#include "model/KCrypt.h"
#include "model/SecureRandom.h"
#include "storage/SettingsStore.h"

#include <QRandomGenerator>

namespace tirsanel {

namespace {

// These strings name the stored settings and the keyring accounts, so changing one makes passwords
// stored under the old name unreachable. Note the capital P in "ProxyPasswort".
QString artName(PasswortArt art)
{
    switch (art) {
    case PasswortArt::Benutzerpasswort:
        return QStringLiteral("Benutzerpasswort");
    case PasswortArt::Datenpasswort:
        return QStringLiteral("Datenpasswort");
    case PasswortArt::Proxypasswort:
        return QStringLiteral("ProxyPasswort");
    case PasswortArt::CalDavPasswort:
        return QStringLiteral("CalDavPasswort");
    }
    return {};
}

// Used only in the warning text of load().
QString displayName(PasswortArt art)
{
    switch (art) {
    case PasswortArt::Benutzerpasswort:
        return QStringLiteral("Benutzerpasswort");
    case PasswortArt::Datenpasswort:
        return QStringLiteral("Datenverschlüsselungspasswort");
    case PasswortArt::Proxypasswort:
        return QStringLiteral("Proxy-Passwort");
    case PasswortArt::CalDavPasswort:
        return QStringLiteral("CalDAV-Passwort");
    }
    return {};
}

// Decoded forms shorter than this are treated as damaged.
constexpr qsizetype ProtectedHeaderLength = 24; // salt and counter block

QString newKeyringId()
{
    static const QString alphabet =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The name of a keyring entry has to be unique, not secret: without the system's
    // generator Qt's own serves.
    const auto n = quint32(alphabet.size());
    QString id;
    for (int i = 0; i < 8; ++i)
        id += alphabet[int(SecureRandom::below(n).value_or(QRandomGenerator::global()->bounded(n)))];
    return id;
}

} // namespace

PasswordStore::PasswordStore(SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                             const QString& section)
    : m_settings(settings), m_keyring(keyring ? std::move(keyring) : std::make_shared<NoKeyring>()),
      m_section(section)
{
}

QString PasswordStore::propertyPath(PasswortArt art)
{
    return artName(art) + QStringLiteral(".Hint");
}

QString PasswordStore::keySetting(PasswortArt art)
{
    return QStringLiteral("Schluessel.") + artName(art);
}

QString PasswordStore::defaultKey(PasswortArt art)
{
    switch (art) {
    case PasswortArt::Benutzerpasswort:
        return QStringLiteral("5172093846");
    case PasswortArt::Datenpasswort:
        return QStringLiteral("6041728395");
    case PasswortArt::Proxypasswort:
        return QStringLiteral("2958361047");
    case PasswortArt::CalDavPasswort:
        return QStringLiteral("7381925064");
    }
    return {};
}

QString PasswordStore::protectionKey(PasswortArt art) const
{
    const QString key = m_settings.value(SettingsStore::StdSection, keySetting(art));
    // A missing or empty key setting falls back to defaultKey().
    return key.isEmpty() ? defaultKey(art) : key;
}

QString PasswordStore::accountName(PasswortArt art, const QString& id)
{
    return artName(art) + QLatin1Char('-') + id;
}

QString PasswordStore::storedForm(PasswortArt art) const
{
    // Trimming makes a setting of only spaces count as not set.
    return m_settings.value(m_section, propertyPath(art)).trimmed();
}

PasswordStore::Form PasswordStore::form(PasswortArt art) const
{
    const QString stored = storedForm(art);
    if (stored.isEmpty())
        return Form::Keine;
    // Anything without the marker counts as the protected form, even a damaged one; load() checks
    // the length.
    return stored.startsWith(KeyringMarker) ? Form::Schluesselbund : Form::Geschuetzt;
}

bool PasswordStore::isSet(PasswortArt art) const
{
    return form(art) != Form::Keine;
}

bool PasswordStore::store(PasswortArt art, const QString& password)
{
    const QString previous = storedForm(art);
    // Reusing the id makes a new store overwrite the same keyring entry. For example,
    // "keyring:Ab12Cd34" gives id "Ab12Cd34" and account "Benutzerpasswort-Ab12Cd34".
    QString id = previous.startsWith(KeyringMarker) ? previous.mid(KeyringMarker.size()) : QString();
    if (id.isEmpty())
        id = newKeyringId();
    bool ok;
    // The setting gets the marker only after the keyring has accepted the secret.
    if (m_keyring->write(accountName(art, id), password) == KeyringBackend::Result::Ok) {
        ok = m_settings.setValue(m_section, propertyPath(art), KeyringMarker + id);
    } else if (const std::optional<QString> geschuetzt = KEncrypt(password, protectionKey(art))) {
        ok = m_settings.setValue(m_section, propertyPath(art), StrToHexString(*geschuetzt));
        // The old keyring entry is dropped only after the setting points elsewhere, and the result
        // of the removal is ignored.
        if (previous.startsWith(KeyringMarker))
            m_keyring->remove(accountName(art, id));
    } else {
        // Without random bytes there is no protected form; the stored one stays as it was.
        return false;
    }
    // An older file may hold the proxy password in the clear; it must not stay there.
    if (art == PasswortArt::Proxypasswort)
        m_settings.remove(m_section, QStringLiteral("ProxyPasswort.Text"));
    return ok;
}

PasswordStore::Status PasswordStore::load(PasswortArt art, QString& password, Result* told) const
{
    // Cleared first, so every failing path leaves the password empty.
    password.clear();
    const QString stored = storedForm(art);
    if (stored.isEmpty())
        return Status::NichtGesetzt;
    if (!stored.startsWith(KeyringMarker)) {
        const QString geschuetzt = HexStringToStr(stored);
        // Too short to hold salt and counter: a damaged setting, not a password.
        if (geschuetzt.size() >= ProtectedHeaderLength) {
            // Whatever KDecrypt gives is returned as Ok.
            password = KDecrypt(geschuetzt, protectionKey(art));
            return Status::Ok;
        }
    } else {
        QString secret;
        // Both NotFound and Unavailable from the keyring end in NichtLesbar.
        if (m_keyring->read(accountName(art, stored.mid(KeyringMarker.size())), secret) ==
            KeyringBackend::Result::Ok) {
            password = secret;
            return Status::Ok;
        }
    }
    if (told)
        told->add(Result::failure(
            QStringLiteral("Das gespeicherte ") + displayName(art) +
                QStringLiteral(" konnte nicht gelesen werden. Bitte das Passwort neu setzen."),
            {}, Result::Level::Warning));
    return Status::NichtLesbar;
}

bool PasswordStore::clear(PasswortArt art)
{
    const QString stored = storedForm(art);
    // The return value reports only whether the setting was removed; the keyring result is
    // ignored.
    if (stored.startsWith(KeyringMarker))
        m_keyring->remove(accountName(art, stored.mid(KeyringMarker.size())));
    return m_settings.remove(m_section, propertyPath(art));
}

} // namespace tirsanel
