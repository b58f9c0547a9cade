/*
 * Runs the two CalDAV commands: `run` sends `caldav-setup` to `einrichten` and every other name to
 * `synchronisieren`. Setup reads options and one password line, looks up the account's calendars
 * through `CalDavClient` and `CalDavAbgleich`, then stores the account through `SettingsStore` and
 * `PasswordStore`. Sync loads that stored account and the appointment file, then loads the sync
 * state kept in the calendar's data folder. It compares a copy of the appointments with the server
 * and writes the result back into `kalender`. Every failure goes through `fehler`, whose status is
 * 1, or 2 when the appointment file could not be read fully.
 */
#include "CliCalDav.h"

#include "caldav/CalDavAbgleich.h"
#include "caldav/CalDavClient.h"
#include "caldav/CalDavKonto.h"
#include "caldav/CalDavZustand.h"
#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace tirsanel {

// Only `EinrichtenBefehl` gets the setup text; any other name, unknown ones included, gets the
// sync text.
QString CliCalDav::hilfe(const QString& befehl)
{
    if (befehl == EinrichtenBefehl)
        return QStringLiteral(
            "Aufruf: tirsanel-cli caldav-setup --url ADRESSE --user NAME [--calendar NAME-ODER-PFAD] "
            "[--no-ssl]\n\n"
            "Trägt ein CalDAV-Konto ein. ADRESSE ist die Adresse des Servers (die Kalender werden\n"
            "über /.well-known/caldav gesucht) oder die des Kalenders selbst. Hat das Konto mehrere\n"
            "Kalender, wählt --calendar einen nach Namen oder Pfad. Das Passwort wird als eine\n"
            "Zeile von der Standardeingabe gelesen und kommt in den Schlüsselbund oder, ohne ihn,\n"
            "geschützt in die Einstellungsdatei. --no-ssl erlaubt eine Adresse mit http://\n"
            "(Benutzername und Passwort dann lesbar).\n");
    return QStringLiteral(
        "Aufruf: tirsanel-cli caldav-sync\n\n"
        "Gleicht die Termine und Aufgaben mit dem eingetragenen CalDAV-Kalender ab: neue,\n"
        "geänderte und gelöschte Einträge gehen zum Server, seine Änderungen kommen herein.\n"
        "Wurde ein Eintrag auf beiden Seiten geändert, gilt die Fassung des Servers und die\n"
        "eigene bleibt als neuer Eintrag daneben. Rückgabewert 0, wenn alles abgeglichen wurde.\n");
}

CliCalDav::CliCalDav(QTextStream& out, QTextStream& err, std::shared_ptr<KeyringBackend> keyring)
    : m_out(out), m_err(err), m_keyring(std::move(keyring))
{
}

// Flushes at once so the message is out before the caller returns `status` as the exit code.
int CliCalDav::fehler(const QString& text, int status)
{
    m_err << QStringLiteral("Fehler: ") << text << '\n';
    m_err.flush();
    return status;
}

int CliCalDav::run(const QString& befehl, Kalender& kalender, const QString& settingsDatei,
                   QTextStream& eingabe, const QStringList& args)
{
    // `run` does not check the name itself, so every name other than `EinrichtenBefehl` starts a
    // sync.
    if (befehl == EinrichtenBefehl)
        return einrichten(settingsDatei, eingabe, args);
    return synchronisieren(kalender, settingsDatei, args);
}

int CliCalDav::einrichten(const QString& settingsDatei, QTextStream& eingabe, const QStringList& args)
{
    CalDavKonto konto;
    QString wunsch;
    // `--no-ssl` is a switch. `--url`, `--user` and `--calendar` each take the next argument. Any
    // other argument, a bare word included, stops with an error. A repeated option keeps its last
    // value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QStringLiteral("--no-ssl")) {
            konto.ssl = false;
            continue;
        }
        if (a != QStringLiteral("--url") && a != QStringLiteral("--user") &&
            a != QStringLiteral("--calendar"))
            return fehler(QStringLiteral("Unerwartetes Argument: ") + a);
        // Example: args {"--url"}: i = 0, size 1, i + 1 = 1 >= 1, so the value is missing.
        if (i + 1 >= args.size())
            return fehler(QStringLiteral("Option ") + a + QStringLiteral(" braucht einen Wert."));
        const QString wert = args.at(++i);
        if (a == QStringLiteral("--url"))
            konto.adresse = wert.trimmed();
        else if (a == QStringLiteral("--user"))
            konto.benutzer = wert.trimmed();
        else
            wunsch = wert.trimmed();
    }
    // `--calendar` is optional; without it `wunsch` stays empty and is still passed to
    // `kalenderWaehlen`.
    if (konto.adresse.isEmpty() || konto.benutzer.isEmpty())
        return fehler(QStringLiteral("--url und --user sind nötig. Aufruf: tirsanel-cli caldav-setup --url "
                                     "ADRESSE --user NAME [--calendar NAME-ODER-PFAD] [--no-ssl]"));
    QString problem;
    const QUrl url = konto.url(&problem);
    // The "(--no-ssl)" hint is appended to the problem only while SSL is still on.
    if (!url.isValid())
        return fehler(problem + (konto.ssl ? QStringLiteral(" (--no-ssl)") : QString()));
    // Exactly one line is read. Null means the input ended before any line; an empty line passes
    // as an empty password. A trailing '\r' from CRLF input is cut off.
    QString passwort = eingabe.readLine();
    if (passwort.isNull())
        return fehler(QStringLiteral("Auf der Standardeingabe fehlt das Passwort (eine Zeile)."));
    if (passwort.endsWith(u'\r'))
        passwort.chop(1);
    konto.passwort = passwort;

    // The password is used for the calendar lookup before anything is stored, so a failed lookup
    // or choice leaves the settings file untouched.
    CalDavClient client(konto.benutzer, konto.passwort);
    const QList<CalDavAbgleich::Kalenderwahl> liste = CalDavAbgleich::kalenderFinden(client, url, &problem);
    if (liste.isEmpty())
        return fehler(problem);
    const auto wahl = CalDavAbgleich::kalenderWaehlen(liste, wunsch, &problem);
    if (!wahl)
        return fehler(problem);
    konto.kalender = wahl->url;
    konto.kalenderName = wahl->name;

    // The settings file is opened only after a calendar has been chosen.
    SettingsStore settings(settingsDatei);
    settings.setFailureReport(UserDialogs::teller());
    PasswordStore passwoerter(settings, m_keyring, CalDavKonto::Abschnitt);
    if (!konto.speichern(settings, passwoerter))
        return fehler(QStringLiteral("Das CalDAV-Konto konnte nicht gespeichert werden."));
    if (!konto.ssl)
        m_err << QStringLiteral("Warnung: Ohne HTTPS werden Benutzername und Passwort lesbar übertragen.\n");
    // The message names where the password ended up, as `PasswordStore::form` reports it.
    m_out << QStringLiteral("CalDAV-Konto gespeichert: Kalender „%1“ (%2)\n").arg(wahl->name, wahl->url)
          << (passwoerter.form(PasswortArt::CalDavPasswort) == PasswordStore::Form::Schluesselbund
                  ? QStringLiteral("Das Passwort liegt im Schlüsselbund.\n")
                  : QStringLiteral("Das Passwort liegt geschützt in der Einstellungsdatei.\n"));
    m_out.flush();
    m_err.flush();
    return 0;
}

int CliCalDav::synchronisieren(Kalender& kalender, const QString& settingsDatei, const QStringList& args)
{
    if (!args.isEmpty())
        return fehler(QStringLiteral("Unerwartetes Argument: ") + args.first());
    // A missing settings file gets the same message as an account that is not set up, and no
    // `SettingsStore` is created for it.
    if (!QFileInfo::exists(settingsDatei))
        return fehler(QStringLiteral("Es ist noch kein CalDAV-Konto eingetragen; siehe \"tirsanel-cli "
                                     "caldav-setup --help\"."));
    SettingsStore settings(settingsDatei);
    settings.setFailureReport(UserDialogs::teller());
    const PasswordStore passwoerter(settings, m_keyring, CalDavKonto::Abschnitt);
    Result gelesen;
    const CalDavKonto konto = CalDavKonto::laden(settings, passwoerter, &gelesen);
    UserDialogs::instance().tell(gelesen);
    if (!konto.eingerichtet())
        return fehler(QStringLiteral("Es ist noch kein CalDAV-Konto eingetragen; siehe \"tirsanel-cli "
                                     "caldav-setup --help\"."));
    // Status 2 keeps an unreadable appointment file apart from other failures, and no comparison
    // is started on partial data.
    if (!kalender.TermineLaden())
        return fehler(QStringLiteral("Die Termindatei konnte nicht vollständig gelesen werden; es wird nicht "
                                     "abgeglichen. Bitte erst \"tirsanel-cli check\" aufrufen."),
                      2);
    CalDavZustand zustand;
    QString problem;
    if (!zustand.laden(CalDavZustand::pfad(kalender.datenordner()), &problem))
        return fehler(problem);
    CalDavAbgleich abgleich(konto);
    // `laufen` works on a copy of the appointments. `anwenden` then writes the result into
    // `kalender`; `uebergangen` counts entries that changed here meanwhile and were skipped.
    CalDavAbgleich::Ergebnis ergebnis = abgleich.laufen(CalDavAbgleich::kopie(kalender.termine()), zustand);
    const CalDavAbgleich::Anwendung anwendung = CalDavAbgleich::anwenden(kalender, ergebnis, &problem);
    // Log and messages are printed before any failure is checked, so they appear even when the
    // command ends with an error.
    for (const QString& zeile : std::as_const(ergebnis.log))
        m_out << zeile << '\n';
    for (const QString& meldung : std::as_const(ergebnis.meldungen))
        m_out << meldung << '\n';
    if (anwendung.uebergangen > 0)
        m_out << QStringLiteral("%1 Einträge wurden währenddessen hier geändert; sie werden beim nächsten "
                                "Abgleich verglichen.\n")
                     .arg(anwendung.uebergangen);
    m_out.flush();
    // Only one failure is reported: a problem from applying the result comes before a failed
    // comparison.
    if (!problem.isEmpty())
        return fehler(problem);
    if (!ergebnis.ok)
        return fehler(ergebnis.fehler);
    return 0;
}

} // namespace tirsanel
