#pragma once

#include <QHash>
#include <QStringList>
#include <QTextStream>
#include <memory>

namespace tirsanel {

class Kalender;
class KeyringBackend;
class SettingsStore;

// The subscribed calendars from the command line: "subscribe", "subscriptions",
// "unsubscribe" and "refresh", on the same list and fetches as the window.
class CliSubscriptions
{
public:
    // Command name → help text.
    static const QHash<QString, QString>& befehle();

    CliSubscriptions(QTextStream& out, QTextStream& err, std::shared_ptr<KeyringBackend> keyring);

    int run(const QString& befehl, Kalender& kalender, SettingsStore* settings, const QStringList& args);

    // Shows the kept copies of the subscriptions in the calendar's days (days, agenda).
    static void einblenden(Kalender& kalender);

private:
    int subscribe(Kalender& kalender, SettingsStore* settings, const QStringList& args);
    int liste(Kalender& kalender, const QStringList& args);
    int unsubscribe(Kalender& kalender, const QStringList& args);
    int refresh(Kalender& kalender, SettingsStore* settings, const QStringList& args);
    int fehler(const QString& text);

    QTextStream& m_out;
    QTextStream& m_err;
    std::shared_ptr<KeyringBackend> m_keyring;
};

} // namespace tirsanel
