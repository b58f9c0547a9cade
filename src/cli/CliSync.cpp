/*
 * Runs the sync account commands on the settings file. `sync` runs one `SyncLauf` inside a local
 * event loop. `sync-rekey` drives `SyncNeuverschluesselung` with the old and new data password
 * read as two input lines, and stores the new password when it is reported as changed.
 * `sync-setup` fills the account from options and two password lines and saves it through
 * `PasswordStore`. `optionenLesen` and `zeileLesen` are the shared readers of arguments and input;
 * `ausgabenVerbinden` routes a run's signals to the output streams and `UserDialogs`. Exit status
 * is 0 on success, 1 on error, 2 for an unreadable appointment file and 3 for a partial rekey; a
 * sync or rekey that succeeds fully stores a last-sync hint.
 */
#include "CliSync.h"

#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/Einstellungen.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "sync/SyncKonto.h"
#include "sync/SyncLauf.h"
#include "sync/SyncNeuverschluesselung.h"
#include "sync/SyncStatus.h"

#include <QDir>
#include <QEventLoop>
#include <QHash>

namespace tirsanel {

namespace {

// "--name value" options; `schalter` take no value.
bool optionenLesen(const QStringList& args, const QStringList& mitWert, const QStringList& schalter,
                   QHash<QString, QString>& werte, QString& fehler)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // A word without "--" gets an empty name, which matches neither list here and so counts as
        // unexpected. Example: {"--server", "x"} with "server" in `mitWert` gives werte["server"]
        // = "x". A switch is stored as "1", and a repeated option keeps its last value.
        const QString name = a.startsWith(QStringLiteral("--")) ? a.mid(2) : QString();
        if (schalter.contains(name)) {
            werte.insert(name, QStringLiteral("1"));
        } else if (mitWert.contains(name)) {
            if (i + 1 >= args.size()) {
                fehler = QStringLiteral("Option ") + a + QStringLiteral(" braucht einen Wert.");
                return false;
            }
            werte.insert(name, args.at(++i));
        } else {
            fehler = QStringLiteral("Unerwartetes Argument: ") + a;
            return false;
        }
    }
    return true;
}

// One line of standard input without its line end; null at the end of the input.
QString zeileLesen(QTextStream& eingabe)
{
    // Null at end of input stays apart from an empty line, which comes back as an empty, non-null
    // string.
    QString zeile = eingabe.readLine();
    if (zeile.endsWith(u'\r'))
        zeile.chop(1);
    return zeile;
}

} // namespace

QString CliSync::hilfe()
{
    return QStringLiteral(
        "Aufruf: tirsanel-cli sync [--update-only]\n\n"
        "Synchronisiert die Termine mit dem Konto, das unter Einstellungen->Synchronisation\n"
        "(oder mit \"tirsanel-cli sync-setup\") eingetragen ist: sendet die noch nicht\n"
        "synchronisierten Termine und übernimmt die Änderungen der anderen Geräte. Mit\n"
        "--update-only werden nur die Änderungen geholt. Gibt die Zeilen des Synchronisations-\n"
        "protokolls aus; Rückgabewert 0 nur, wenn der Lauf vollständig abgeschlossen wurde.\n");
}

QString CliSync::einrichtenHilfe()
{
    return QStringLiteral(
        "Aufruf: tirsanel-cli sync-setup --server ADRESSE --key SCHLÜSSEL --user NAME [--no-ssl]\n\n"
        "Trägt das Synchronisationskonto ein wie die Einstellungsseite \"Synchronisation\":\n"
        "ADRESSE ist der Synchronisationsdienst (Rechner[:Port][/Pfad]), SCHLÜSSEL der\n"
        "Zugriffsschlüssel des Kontos. Von der Standardeingabe werden zwei Zeilen gelesen:\n"
        "zuerst das Benutzerpasswort, dann das Datenverschlüsselungspasswort. Die Passwörter\n"
        "kommen in den Schlüsselbund oder, ohne ihn, geschützt in die Einstellungsdatei.\n"
        "--no-ssl überträgt ohne HTTPS (Benutzername und Passwort dann lesbar).\n");
}

QString CliSync::neuVerschluesselnHilfe()
{
    return QStringLiteral(
        "Aufruf: tirsanel-cli sync-rekey\n\n"
        "Ändert das Datenverschlüsselungspasswort des Synchronisationskontos. Von der\n"
        "Standardeingabe werden zwei Zeilen gelesen: zuerst das bisherige, dann das neue\n"
        "Passwort. Erst wird synchronisiert und alles geholt, was der Dienst hat, dann werden\n"
        "alle Termine (auch gelöschte) mit dem neuen Passwort verschlüsselt erneut übertragen\n"
        "und das neue Passwort gespeichert. Eine abgebrochene Änderung wird mit denselben\n"
        "Passwörtern wiederholt und so abgeschlossen. Auf allen anderen Geräten muss danach\n"
        "das neue Passwort eingetragen werden.\n"
        "Rückgabewert 0, wenn alles übertragen wurde; 3, wenn das neue Passwort gilt, aber\n"
        "noch Termine fehlen (\"tirsanel-cli sync\" überträgt sie); sonst 1.\n");
}

CliSync::CliSync(QTextStream& out, QTextStream& err, std::shared_ptr<KeyringBackend> keyring)
    : m_out(out), m_err(err), m_keyring(std::move(keyring))
{
}

int CliSync::fehler(const QString& text, int status)
{
    m_err << QStringLiteral("Fehler: ") << text << '\n';
    m_err.flush();
    return status;
}

int CliSync::synchronisieren(Kalender& kalender, SettingsStore* settings, const QStringList& args)
{
    QHash<QString, QString> werte;
    QString problem;
    // `sync` knows only the `update-only` switch; any other argument is an error.
    if (!optionenLesen(args, {}, {QStringLiteral("update-only")}, werte, problem))
        return fehler(problem);
    // Null settings is treated as no account being set up.
    if (!settings)
        return fehler(QStringLiteral("Es ist noch kein Synchronisationskonto eingetragen (keine "
                                     "Einstellungsdatei); siehe \"tirsanel-cli sync-setup --help\"."));
    // Status 2: nothing is sent while the appointment file is only partly read.
    if (!kalender.TermineLaden())
        return fehler(
            QStringLiteral("Die Termindatei konnte nicht vollständig gelesen werden; es wird nicht "
                           "synchronisiert. Bitte erst im Kalender öffnen oder \"tirsanel-cli check\" "
                           "aufrufen."),
            2);

    const PasswordStore passwoerter(*settings, m_keyring);
    SyncLauf lauf(kalender);
    Result gelesen;
    // Problems while loading the account are shown but do not stop here; whether the run can start
    // is left to `starten`.
    lauf.setKonto(SyncKonto::laden(*settings, passwoerter, &gelesen));
    UserDialogs::instance().tell(gelesen);
    ausgabenVerbinden(lauf);

    bool abgeschlossen = false;
    QEventLoop schleife;
    // The loop ends only on `beendet`, and `abgeschlossen` takes its success flag.
    QObject::connect(&lauf, &SyncLauf::beendet, &schleife, [&](bool ok) {
        abgeschlossen = ok;
        schleife.quit();
    });
    const SyncLauf::Art art =
        werte.contains(QStringLiteral("update-only")) ? SyncLauf::Art::Update : SyncLauf::Art::Commit;
    // When the run cannot start, the loop is never entered and the status is 1, with no further
    // message here.
    if (!lauf.starten(art))
        return 1;
    schleife.exec();
    if (!abgeschlossen)
        return fehler(QStringLiteral("Die Synchronisation wurde nicht abgeschlossen."));
    // The last-sync hint is stored only after a run that finished fully.
    SyncStatus::hintSpeichern(*settings, SyncStatus::lastSyncMinutesNow(Clock::instance()));
    return 0;
}

void CliSync::ausgabenVerbinden(SyncLauf& lauf)
{
    // These connections have no context object. `lauf` is local to each caller, so they end with
    // it while this object still exists.
    QObject::connect(&lauf, &SyncLauf::mitteilung, [](const Result& r) { UserDialogs::instance().tell(r); });
    QObject::connect(&lauf, &SyncLauf::logZeile, [this](const QString& zeile) {
        m_out << zeile << '\n';
        m_out.flush();
    });
    QObject::connect(&lauf, &SyncLauf::serverLogZeile, [this](const QString& zeile) {
        m_out << QStringLiteral("Server: ") << zeile << '\n';
        m_out.flush();
    });
    QObject::connect(&lauf, &SyncLauf::einstellungenOeffnen, [this](const QString&) {
        m_err << QStringLiteral("Bitte die Einstellungen der Synchronisation prüfen (Einstellungen->"
                                "Synchronisation oder \"tirsanel-cli sync-setup\").\n");
        m_err.flush();
    });
}

int CliSync::neuVerschluesseln(Kalender& kalender, SettingsStore* settings, QTextStream& eingabe,
                               const QStringList& args)
{
    // Passwords never come as arguments, so any argument is refused.
    if (!args.isEmpty())
        return fehler(QStringLiteral("Unerwartetes Argument: ") + args.first() +
                      QStringLiteral(" (die Passwörter kommen von der Standardeingabe)"));
    if (!settings)
        return fehler(QStringLiteral("Es ist noch kein Synchronisationskonto eingetragen (keine "
                                     "Einstellungsdatei); siehe \"tirsanel-cli sync-setup --help\"."));
    // Both lines are read before the appointment file is loaded. Either one being null ends the
    // command; empty lines pass here.
    const QString alt = zeileLesen(eingabe);
    const QString neu = zeileLesen(eingabe);
    if (alt.isNull() || neu.isNull())
        return fehler(
            QStringLiteral("Auf der Standardeingabe fehlen die Passwörter: erst das bisherige, dann "
                           "das neue Datenverschlüsselungspasswort, je eine Zeile."));
    // Status 2; the message notes that nothing was changed.
    if (!kalender.TermineLaden())
        return fehler(
            QStringLiteral(
                "Die Termindatei konnte nicht vollständig gelesen werden; es wurde nichts geändert."),
            2);

    PasswordStore passwoerter(*settings, m_keyring);
    SyncLauf lauf(kalender);
    ausgabenVerbinden(lauf);
    SyncNeuverschluesselung neuVerschluesselung(kalender, lauf);
    bool gespeichert = true;
    // Stores the new password as soon as it applies to the account. If this signal never comes,
    // `gespeichert` stays true.
    QObject::connect(&neuVerschluesselung, &SyncNeuverschluesselung::passwortGewechselt,
                     [&](const QString& passwort) {
                         gespeichert = passwoerter.store(PasswortArt::Datenpasswort, passwort);
                     });
    // Only `beendet` ends the loop and sets `ergebnis`; the start value `Unveraendert` leads to
    // status 1.
    SyncNeuverschluesselung::Ergebnis ergebnis = SyncNeuverschluesselung::Ergebnis::Unveraendert;
    QEventLoop schleife;
    QObject::connect(&neuVerschluesselung, &SyncNeuverschluesselung::beendet, &schleife,
                     [&](SyncNeuverschluesselung::Ergebnis e, const QString& meldung) {
                         ergebnis = e;
                         UserDialogs::instance().message(meldung,
                                                         e == SyncNeuverschluesselung::Ergebnis::Fertig
                                                             ? UserDialogs::Icon::Information
                                                             : UserDialogs::Icon::Warning);
                         schleife.quit();
                     });
    Result gelesen;
    const SyncKonto konto = SyncKonto::laden(*settings, passwoerter, &gelesen);
    UserDialogs::instance().tell(gelesen);
    // A failed start shows its message, if it has one, and ends with 1 without entering the loop.
    if (const Result gestartet = neuVerschluesselung.starten(konto, alt, neu); !gestartet) {
        if (!gestartet.message().isEmpty())
            UserDialogs::instance().message(gestartet.message(), UserDialogs::Icon::Warning);
        return 1;
    }
    schleife.exec();
    // A failed store is reported first, whatever `ergebnis` is, because the new password already
    // applies to the account.
    if (!gespeichert)
        return fehler(
            QStringLiteral("Das neue Datenverschlüsselungspasswort gilt jetzt für das Konto, konnte "
                           "aber nicht gespeichert werden. Tragen Sie es mit \"tirsanel-cli "
                           "sync-setup\" oder unter Einstellungen->Synchronisation ein."));
    // `Fertig` gives 0 and stores the hint; `Teilweise` gives 3; `Unveraendert` falls through to
    // 1.
    switch (ergebnis) {
    case SyncNeuverschluesselung::Ergebnis::Fertig:
        SyncStatus::hintSpeichern(*settings, SyncStatus::lastSyncMinutesNow(Clock::instance()));
        return 0;
    case SyncNeuverschluesselung::Ergebnis::Teilweise:
        return 3;
    case SyncNeuverschluesselung::Ergebnis::Unveraendert:
        break;
    }
    return 1;
}

int CliSync::einrichten(SettingsStore& settings, QTextStream& eingabe, const QStringList& args)
{
    QHash<QString, QString> werte;
    QString problem;
    if (!optionenLesen(args, {QStringLiteral("server"), QStringLiteral("key"), QStringLiteral("user")},
                       {QStringLiteral("no-ssl")}, werte, problem))
        return fehler(problem);
    // Each required value must be non-empty after trimming; "--user ' '" is refused like a missing
    // `--user`.
    for (const char* pflicht : {"server", "key", "user"}) {
        if (werte.value(QString::fromLatin1(pflicht)).trimmed().isEmpty())
            return fehler(QStringLiteral("--%1 fehlt. Aufruf: tirsanel-cli sync-setup --server ADRESSE --key "
                                         "SCHLÜSSEL --user NAME [--no-ssl]")
                              .arg(QString::fromLatin1(pflicht)));
    }

    // Starts from the account built from the current settings, then overwrites server, key, user
    // and SSL.
    SyncKonto konto = SyncKonto::aus(SettingsModel(settings).werte(), &settings);
    konto.server = werte.value(QStringLiteral("server")).trimmed();
    konto.zugriffsschluessel = werte.value(QStringLiteral("key")).trimmed();
    konto.benutzername = werte.value(QStringLiteral("user")).trimmed();
    konto.useSSL = !werte.contains(QStringLiteral("no-ssl"));
    // The address is checked before any password is read, so a bad address consumes no input.
    if (!konto.basisAdresse().isValid())
        return fehler(QStringLiteral("\"%1\" ist keine gültige Adresse eines Synchronisationsdienstes "
                                     "(erwartet Rechner[:Port][/Pfad]).")
                          .arg(konto.server));

    konto.benutzerpasswort = zeileLesen(eingabe);
    konto.datenpasswort = zeileLesen(eingabe);
    // Unlike `caldav-setup`, both lines must exist and neither may be empty.
    if (konto.benutzerpasswort.isNull() || konto.datenpasswort.isNull())
        return fehler(
            QStringLiteral("Auf der Standardeingabe fehlen die Passwörter: erst das Benutzerpasswort, "
                           "dann das Datenverschlüsselungspasswort, je eine Zeile."));
    if (konto.benutzerpasswort.isEmpty() || konto.datenpasswort.isEmpty())
        return fehler(QStringLiteral("Benutzerpasswort und Datenverschlüsselungspasswort dürfen nicht leer "
                                     "sein."));

    PasswordStore passwoerter(settings, m_keyring);
    if (!konto.speichern(settings, passwoerter))
        return fehler(QStringLiteral("Das Konto konnte nicht gespeichert werden."));
    if (!konto.useSSL)
        m_err << QStringLiteral("Warnung: Ohne HTTPS werden Benutzername und Passwort lesbar übertragen.\n");
    // The message reports only where the data password was put, as `PasswordStore::form` tells it.
    const bool imSchluesselbund =
        passwoerter.form(PasswortArt::Datenpasswort) == PasswordStore::Form::Schluesselbund;
    m_out << QStringLiteral("Synchronisationskonto gespeichert in ")
          << QDir::toNativeSeparators(settings.fileName()) << '\n'
          << (imSchluesselbund
                  ? QStringLiteral("Die Passwörter liegen im Schlüsselbund.\n")
                  : QStringLiteral("Die Passwörter liegen geschützt in der Einstellungsdatei.\n"));
    m_out.flush();
    m_err.flush();
    return 0;
}

} // namespace tirsanel
