#pragma once

#include <QStringList>
#include <QTextStream>
#include <memory>

namespace tirsanel {

class Kalender;
class KeyringBackend;

// "tirsanel-cli caldav-setup" finds the calendar at a CalDAV address and stores the
// account (the password as a line on standard input, kept like the sync account's);
// "tirsanel-cli caldav-sync" exchanges the changes of both sides once.
class CliCalDav
{
public:
    static inline const QString EinrichtenBefehl = QStringLiteral("caldav-setup");
    static inline const QString Befehl = QStringLiteral("caldav-sync");
    static bool istBefehl(const QString& befehl) { return befehl == EinrichtenBefehl || befehl == Befehl; }
    static QString hilfe(const QString& befehl);

    CliCalDav(QTextStream& out, QTextStream& err, std::shared_ptr<KeyringBackend> keyring);

    int run(const QString& befehl, Kalender& kalender, const QString& settingsDatei, QTextStream& eingabe,
            const QStringList& args);

private:
    int einrichten(const QString& settingsDatei, QTextStream& eingabe, const QStringList& args);
    int synchronisieren(Kalender& kalender, const QString& settingsDatei, const QStringList& args);
    int fehler(const QString& text, int status = 1);

    QTextStream& m_out;
    QTextStream& m_err;
    std::shared_ptr<KeyringBackend> m_keyring;
};

} // namespace tirsanel
