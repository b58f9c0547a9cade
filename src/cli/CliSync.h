#pragma once

#include <QStringList>
#include <QTextStream>
#include <memory>

namespace tirsanel {

class Kalender;
class KeyringBackend;
class SettingsStore;
class SyncLauf;

// "tirsanel-cli sync [--update-only]" runs the calendar's commit (or only the update)
// on a data folder without the window; "tirsanel-cli sync-setup" stores the account as
// the settings page does. Passwords come from the keyring or their protected form in
// the settings, and for the set-up from standard input, never from arguments.
class CliSync
{
public:
    static inline const QString Befehl = QStringLiteral("sync");
    static inline const QString EinrichtenBefehl = QStringLiteral("sync-setup");
    static inline const QString NeuVerschluesselnBefehl = QStringLiteral("sync-rekey");
    static QString hilfe();
    static QString einrichtenHilfe();
    static QString neuVerschluesselnHilfe();

    CliSync(QTextStream& out, QTextStream& err, std::shared_ptr<KeyringBackend> keyring);

    // The calendar's store is read here; the run's log lines go to `out`. 0 only when
    // the run completed.
    int synchronisieren(Kalender& kalender, SettingsStore* settings, const QStringList& args);
    // Reads the user password and then the data encryption password, one line each.
    int einrichten(SettingsStore& settings, QTextStream& eingabe, const QStringList& args);
    // Reads the old and then the new data encryption password, one line each, and
    // commits every entry again under the new one.
    int neuVerschluesseln(Kalender& kalender, SettingsStore* settings, QTextStream& eingabe,
                          const QStringList& args);

private:
    int fehler(const QString& text, int status = 1);
    void ausgabenVerbinden(SyncLauf& lauf);

    QTextStream& m_out;
    QTextStream& m_err;
    std::shared_ptr<KeyringBackend> m_keyring;
};

} // namespace tirsanel
