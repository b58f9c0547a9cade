#pragma once

#include "platform/Result.h"
#include "storage/KeyringBackend.h"
#include "storage/WindowSections.h"

#include <QString>
#include <memory>

namespace tirsanel {

class SettingsStore;

enum class PasswortArt
{
    Benutzerpasswort, // password of the sync account
    Datenpasswort,    // password that encrypts the entry texts for the sync
    Proxypasswort,    // password of the HTTP proxy
    CalDavPasswort,   // password of the CalDAV account
};

// Keeps the three passwords out of the settings file in plain text.
//
// Preferred place is the system keyring (service "Tirsanel6"); the setting of the
// password (e.g. "Benutzerpasswort.Hint" of the settings window) then holds only the
// marker "keyring:" followed by a random id that names the keyring entry, so copies of
// the data folder for other installations do not share an entry by accident.
// Without a keyring the setting holds StrToHexString(KEncrypt(password, key)), where
// the key is read from the default section ("Schluessel.Benutzerpasswort" etc.) and
// defaults to the key every installation uses, so the form stays readable everywhere.
//
// An empty password is a set password (its button reads "ändern"); only a missing or
// empty setting means "not set".
class PasswordStore
{
public:
    enum class Status
    {
        NichtGesetzt, // no password was ever set
        Ok,
        NichtLesbar, // the keyring does not answer or lost it, or the setting is damaged
    };
    enum class Form
    {
        Keine,
        Schluesselbund,
        Geschuetzt
    };

    static inline const QString KeyringMarker = QStringLiteral("keyring:");
    static inline const QString DefaultSection = WindowSections::Settings;

    PasswordStore(SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                  const QString& section = DefaultSection);

    // Sets the password: keyring when it answers, otherwise the protected form. False
    // when nothing was stored (the settings cannot be written, or there are no random
    // bytes for the protected form: SecureRandom::Fehlertext).
    bool store(PasswortArt art, const QString& password);
    // Reads it back. On NichtLesbar `told` gets the warning that asks the user to set
    // it again.
    Status load(PasswortArt art, QString& password, Result* told = nullptr) const;
    bool isSet(PasswortArt art) const;
    Form form(PasswortArt art) const;
    // Forgets the password in the keyring and in the settings.
    bool clear(PasswortArt art);

    // Property path of the stored form, e.g. "Benutzerpasswort.Hint".
    static QString propertyPath(PasswortArt art);
    // Setting (default section) that holds the key of the protected form.
    static QString keySetting(PasswortArt art);
    static QString defaultKey(PasswortArt art);
    QString protectionKey(PasswortArt art) const;

private:
    static QString accountName(PasswortArt art, const QString& id);
    QString storedForm(PasswortArt art) const;

    SettingsStore& m_settings;
    std::shared_ptr<KeyringBackend> m_keyring;
    QString m_section;
};

} // namespace tirsanel
