#pragma once

#include "platform/Result.h"

#include <QString>
#include <QUrl>

namespace tirsanel {

class PasswordStore;
class SettingsStore;
struct Einstellungen;

// The sync account as the settings page "Synchronisation" keeps it, with the two
// passwords in plain text (memory only).
struct SyncKonto
{
    // Extra CA certificate (PEM file) for a service whose certificate no system CA
    // signed; configuration in the default section, beside "WebHost".
    static inline const QString ZertifikatSchluessel = QStringLiteral("SyncZertifikat");

    QString server;             // base address: host[:port][/path]; the scheme follows useSSL
    QString zugriffsschluessel; // "ServerURL": the account's access key
    QString benutzername;
    QString benutzerpasswort;
    QString datenpasswort;
    bool useSSL = true;
    bool logServer = false;
    bool proxyAktiv = false;
    QString proxyServer;
    QString proxyPort;
    QString proxyBenutzer;
    QString proxyPasswort;
    QString neuesKontoAdresse;     // empty: derived from the base address
    QString kontoVerwaltenAdresse; // empty: derived from the base address
    QString zertifikatDatei;
    QString webHost; // host of the maker's pages, for the web addresses without a service

    // The values of the settings; the passwords are left empty.
    static SyncKonto aus(const Einstellungen& einstellungen, const SettingsStore* settings = nullptr);
    // The values and the passwords (keyring or protected form) of a settings file. A
    // password that cannot be read stays empty; the user has been told.
    // `told` gets the warnings about passwords that could not be read.
    static SyncKonto laden(const SettingsStore& settings, const PasswordStore& passwoerter,
                           Result* told = nullptr);
    // Stores the values and the passwords as the settings page does.
    bool speichern(SettingsStore& settings, PasswordStore& passwoerter) const;

    // A user name beginning with "R_" may only read.
    bool nurLesend() const { return benutzername.startsWith(QStringLiteral("R_")); }

    // Scheme, host, port and path prefix (ending in "/") of the service; invalid when
    // the base address is empty or not a plain address.
    QUrl basisAdresse() const;
    // "TirOnline/" + key + "/commit.php" and so on, below the base address.
    QUrl skriptAdresse(const QString& skript) const;
    // The web pages "Neues Konto anlegen" and "Konto verwalten". A page's own setting
    // wins; it must be an http or https address with a host and without user name or
    // password, otherwise the result is invalid and nothing may be opened. Without one
    // the page lies below the service's address (scheme as useSSL says), and without
    // that on the maker's web host.
    QUrl neuesKontoUrl() const;
    QUrl kontoVerwaltenUrl() const;
};

} // namespace tirsanel
