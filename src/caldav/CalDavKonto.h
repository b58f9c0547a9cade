#pragma once

#include "platform/Result.h"

#include <QString>
#include <QUrl>

namespace tirsanel {

class PasswordStore;
class SettingsStore;

// The CalDAV account as the settings file keeps it; the password lies in the keyring or
// in protected form like the passwords of the sync account.
struct CalDavKonto
{
    static inline const QString Abschnitt = QStringLiteral("CalDAV");

    QString adresse;      // as the user entered it: server root or the calendar itself
    QString kalender;     // the calendar collection found there
    QString kalenderName; // its display name
    QString benutzer;
    QString passwort;
    bool ssl = true; // false: plain http is allowed

    bool eingerichtet() const { return !kalender.isEmpty(); }
    // The address to talk to, with "https://" added when no scheme was given; invalid
    // (with a German reason) when it is not a web address or uses http without leave.
    QUrl url(QString* fehler = nullptr) const;

    // `told` gets the warning when the password could not be read.
    static CalDavKonto laden(const SettingsStore& settings, const PasswordStore& passwoerter,
                             Result* told = nullptr);
    bool speichern(SettingsStore& settings, PasswordStore& passwoerter) const;
    static void entfernen(SettingsStore& settings, PasswordStore& passwoerter);
};

} // namespace tirsanel
