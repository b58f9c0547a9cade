#pragma once

#include "model/TerminListe.h"

#include <QDate>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

namespace tirsanel {

class Kalender;
class KeyringBackend;

// tirsanel-cli: the commands for scripts, status bars and cron jobs. Each command
// works on the calendar's data folder through the same code as the calendar.
class CliBefehle
{
public:
    CliBefehle(QTextStream& out, QTextStream& err);

    // args without the program name; returns the exit status.
    int run(const QStringList& args);

    // Where passwords are kept (default: the desktop keyring) and read from (default:
    // standard input); tests put their own in.
    void setKeyring(std::shared_ptr<KeyringBackend> keyring) { m_keyring = std::move(keyring); }
    void setEingabe(QTextStream* eingabe) { m_eingabe = eingabe; }

    struct Global; // options that every command takes

private:
    int agenda(const Global& g, const QStringList& args);
    int days(const Global& g, const QStringList& args);
    // Opens the calendar for the days of --from/--days and hands them to `ausgabe`.
    using TagAusgabe = std::function<void(Kalender& kalender, const QDate& von, int anzahl)>;
    int tageAusgeben(const Global& g, const QStringList& args, const TagAusgabe& ausgabe);
    int add(const Global& g, const QStringList& args);
    int edit(const Global& g, const QStringList& args);
    int loeschen(const Global& g, const QStringList& args);
    static TerminPtr terminSuchen(Kalender& kalender, const QString& tuid, QString& grund);
    int check(const Global& g, const QStringList& args);
    int exportieren(const Global& g, const QStringList& args);
    int importieren(const Global& g, const QStringList& args);
    void beiseitegelegteNennen(const QString& datenordner);
    int demo(const Global& g, const QStringList& args);
    int backup(const Global& g, const QStringList& args);
    int takeover(const Global& g, const QStringList& args);
    int migrate(const Global& g, const QStringList& args);
    int sync(const Global& g, const QStringList& args);
    int syncSetup(const Global& g, const QStringList& args);
    int syncRekey(const Global& g, const QStringList& args);
    int abonnements(const Global& g, const QString& befehl, const QStringList& args);
    std::shared_ptr<KeyringBackend> keyring();
    QString programmordner(const Global& g) const;

    int fehler(const QString& text);
    void hilfe();

    QTextStream& m_out;
    QTextStream& m_err;
    std::shared_ptr<KeyringBackend> m_keyring;
    QTextStream* m_eingabe = nullptr;
    // What a command leaves to the end of the process, which may skip freeing it.
    std::shared_ptr<void> m_behalten;
};

} // namespace tirsanel
