/*
 * Runs the service program: it parses the command line, merges defaults, configuration file and
 * options, and then either serves or carries out one administration command. run collects options,
 * reads the file, applies the options over it and parses the database target into a Settings
 * object on its own stack. runCommand and runService reach that object only through m_settings
 * while run is active. Both migrate the schema before anything else. The service turns SIGTERM and
 * SIGINT into a byte on a socket pair, so shutdown runs inside the Qt event loop and waits for
 * requests in progress, at most 30 s.
 */
#include "SyncdProgram.h"

#include "AccountAdmin.h"
#include "Schema.h"
#include "SyncDatabase.h"
#include "SyncServer.h"
#include "SyncService.h"
#include "SyncdConfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace tirsanel::syncd {

namespace {

// Exit status for a wrong invocation such as a bad option, value or command word; failures at run
// time return 1.
constexpr int kUsageError = 2;
const char* const kDefaultConfig = "/etc/tirsanel-syncd.conf";
constexpr int kShutdownWaitMs = 30000;

// Socket pair that turns a signal into event-loop input; it is global because a signal handler
// gets no context, and it stays -1 until runService creates it.
int g_signalPipe[2] = {-1, -1};

// Only writes one byte, which is allowed inside a signal handler; the actual shutdown starts when
// the notifier on the other end wakes the event loop.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &c, 1);
}

// Reads up to a newline or end of input, without the newline, and drops a trailing carriage
// return, so "secret\r\n" gives "secret"; at end of input the result is empty.
QByteArray readLine(FILE* in)
{
    QByteArray line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
        line.append(static_cast<char>(c));
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Prompts on stderr, turns off terminal echo for one line and restores the saved settings;
// TCSAFLUSH also discards input typed before the switch. The newline is printed by hand because
// the user's Enter was not echoed.
QByteArray readHidden(const char* prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios hidden = old;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    const QByteArray line = readLine(stdin);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    return line;
}

QString withoutTrailingSlash(const QString& text)
{
    return text.endsWith(QLatin1Char('/')) ? text.chopped(1) : text;
}

// Long options that take a value, as "--name value" or "--name=value"; any other long option is
// rejected.
const QStringList kValueOptions = {
    QStringLiteral("config"),          QStringLiteral("db"),
    QStringLiteral("listen"),          QStringLiteral("port"),
    QStringLiteral("tls-cert"),        QStringLiteral("tls-key"),
    QStringLiteral("workers"),         QStringLiteral("sqlite-sync"),
    QStringLiteral("max-connections"), QStringLiteral("max-connections-per-address"),
    QStringLiteral("max-queue"),       QStringLiteral("request-timeout")};

} // namespace

// Filled by run on its stack; m_settings points here only while run is active.
struct SyncdProgram::Settings
{
    SyncdConfig config;
    DatabaseTarget target;
};

// runCommand asks for passwords only through the given reader, so a caller can supply them without
// a terminal.
SyncdProgram::SyncdProgram(QTextStream& out, QTextStream& err, PasswordReader readPassword)
    : m_out(out), m_err(err), m_readPassword(std::move(readPassword))
{
}

QString SyncdProgram::usage()
{
    return QStringLiteral(
        "Aufruf: tirsanel-syncd [Optionen] [Befehl]\n"
        "\n"
        "Ohne Befehl läuft der Synchronisationsdienst für Tirsanel.\n"
        "\n"
        "Befehle:\n"
        "  account create                       legt ein Konto an und gibt seinen Zugriffsschlüssel aus\n"
        "  account list                         zeigt alle Konten\n"
        "  account delete SCHLÜSSEL             löscht ein Konto mit allen Benutzern und Einträgen\n"
        "  account forget-pwh SCHLÜSSEL         vergisst das Datenverschlüsselungspasswort des Kontos;\n"
        "                                       die nächste Übertragung legt es neu fest\n"
        "  user add SCHLÜSSEL NAME              legt einen Benutzer an; Namen mit \"R_\" am Anfang dürfen "
        "nur lesen\n"
        "  user remove SCHLÜSSEL NAME           entfernt einen Benutzer\n"
        "  user passwd SCHLÜSSEL NAME           setzt ein neues Passwort\n"
        "  Passwörter werden von der Standardeingabe gelesen, nie als Argument.\n"
        "\n"
        "Optionen:\n"
        "  --config DATEI        Konfigurationsdatei (Vorgabe: /etc/tirsanel-syncd.conf, wenn vorhanden)\n"
        "  --db ZIEL             SQLite-Datei (Vorgabe: tirsanel-syncd.sqlite) oder\n"
        "                        postgresql://BENUTZER@RECHNER:PORT/DATENBANK; das Passwort\n"
        "                        kommt aus PGPASSWORD oder der Datei in PGPASSFILE\n"
        "  --listen ADRESSEN     Adressen, durch Kommas getrennt (Vorgabe: nur 127.0.0.1,\n"
        "                        mit HTTPS alle)\n"
        "  --port PORT           Port (Vorgabe: 8080, mit HTTPS 8443)\n"
        "  --tls-cert DATEI      Zertifikat(skette) im PEM-Format; mit --tls-key nur HTTPS\n"
        "  --tls-key DATEI       privater Schlüssel im PEM-Format\n"
        "  --workers ANZAHL      Arbeitsthreads für Anfragen (Vorgabe: 4)\n"
        "  --sqlite-sync MODUS   normal (Vorgabe) oder full: jede Übertragung auch gegen Stromausfall "
        "sichern\n"
        "  --max-connections N   Verbindungen insgesamt (Vorgabe: 512)\n"
        "  --max-connections-per-address N\n"
        "                        Verbindungen je Client-Adresse (Vorgabe: 64)\n"
        "  --max-queue N         Anfragen in Arbeit oder wartend (Vorgabe: 256)\n"
        "  --request-timeout S   Sekunden für Kopf und Inhalt einer Anfrage (Vorgabe: 60)\n"
        "  -h, --help            diese Hilfe\n");
}

// On a terminal the password is typed twice without echo and both entries must match; from a pipe
// one line is taken as is. An empty result is refused either way, which also covers input that
// ended early.
bool SyncdProgram::readPasswordFromStdin(const QString& userName, QByteArray& password, QString& problem)
{
    if (isatty(STDIN_FILENO)) {
        const QByteArray prompt = QStringLiteral("Passwort für %1: ").arg(userName).toUtf8();
        password = readHidden(prompt.constData());
        if (readHidden("Passwort wiederholen: ") != password) {
            problem = QStringLiteral("Die beiden Eingaben stimmen nicht überein.");
            return false;
        }
    } else {
        password = readLine(stdin);
    }
    if (password.isEmpty()) {
        problem =
            QStringLiteral("Das Passwort darf nicht leer sein (es wird von der Standardeingabe gelesen).");
        return false;
    }
    return true;
}

int SyncdProgram::run(const QStringList& arguments)
{
    Settings settings;
    m_settings = &settings;
    QString configPath;
    QList<std::pair<QString, QString>> options;
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Help wins wherever it appears and ends the run before any other argument is checked.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            m_out << usage();
            return 0;
        }
        // Anything not starting with "--", and "--" alone, is a command word, so "account list"
        // lands in words.
        if (!a.startsWith(QLatin1String("--")) || a.size() == 2) {
            words.append(a);
            continue;
        }
        QString name = a.mid(2);
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        } else if (kValueOptions.contains(name)) {
            if (i + 1 >= arguments.size()) {
                m_err << QStringLiteral("Der Option --%1 fehlt ihr Wert.\n").arg(name);
                return kUsageError;
            }
            value = arguments[++i];
        }
        if (!kValueOptions.contains(name)) {
            m_err << QStringLiteral("Unbekannte Option --%1 (Hilfe mit --help).\n").arg(name);
            return kUsageError;
        }
        // Options are only collected here and applied after the configuration file, so
        // command-line values override the file whatever their position; a repeated --config keeps
        // the last path.
        if (name == QLatin1String("config"))
            configPath = value;
        else
            options.append({name, value});
        // Only warns: a password inside the URL is still used.
        if (name == QLatin1String("db") && value.contains(QLatin1Char('@')) &&
            QUrl(value).password().size() > 0)
            m_err << QStringLiteral("Warnung: Das Datenbankpasswort steht in der Befehlszeile und ist so für "
                                    "andere Benutzer sichtbar (ps). Besser: PGPASSWORD oder PGPASSFILE.\n");
    }

    QString problem;
    // Without --config the default file is read only when it exists, while a named file that
    // cannot be read ends the run.
    if (configPath.isEmpty() && QFileInfo::exists(QString::fromLatin1(kDefaultConfig)))
        configPath = QString::fromLatin1(kDefaultConfig);
    if (!configPath.isEmpty() && !settings.config.readFile(configPath, problem)) {
        m_err << problem << '\n';
        return 1;
    }
    for (const auto& [name, value] : options) {
        if (!settings.config.set(name, value, problem)) {
            m_err << problem << '\n';
            return kUsageError;
        }
    }
    if (!DatabaseTarget::parse(settings.config.database, settings.target, problem)) {
        m_err << problem << '\n';
        return kUsageError;
    }
    settings.target.sqliteFullSync = settings.config.sqliteFullSync;
    // No word, or the single word "serve", starts the service; anything else is treated as a
    // command.
    const int status =
        words.isEmpty() || words == QStringList{QStringLiteral("serve")} ? runService() : runCommand(words);
    m_settings = nullptr;
    return status;
}

int SyncdProgram::runCommand(const QStringList& words)
{
    const QString group = words.value(0);
    const QString verb = words.value(1);
    // Expected word count including group and verb, or -1 for an unknown command: "user add KEY
    // NAME" needs 4 words, reported as 2 arguments.
    const qsizetype wanted = group == QLatin1String("account") && verb == QLatin1String("create")       ? 2
                             : group == QLatin1String("account") && verb == QLatin1String("list")       ? 2
                             : group == QLatin1String("account") && verb == QLatin1String("delete")     ? 3
                             : group == QLatin1String("account") && verb == QLatin1String("forget-pwh") ? 3
                             : group == QLatin1String("user") &&
                                     (verb == QLatin1String("add") || verb == QLatin1String("remove") ||
                                      verb == QLatin1String("passwd"))
                                 ? 4
                                 : -1;
    if (wanted < 0) {
        m_err << QStringLiteral("Unbekannter Befehl \"%1\" (Hilfe mit --help).\n")
                     .arg(words.join(QLatin1Char(' ')));
        return kUsageError;
    }
    if (words.size() != wanted) {
        m_err << QStringLiteral("Der Befehl \"%1 %2\" braucht %3 Angaben (Hilfe mit --help).\n")
                     .arg(group, verb)
                     .arg(wanted - 2);
        return kUsageError;
    }
    const QString accessKey = words.value(2);
    const QString name = words.value(3);
    QString problem;
    // Before the database is touched: a bad name or password needs no connection.
    if (group == QLatin1String("user") && verb == QLatin1String("add")) {
        problem = AccountAdmin::whyBadUserName(name);
        if (!problem.isEmpty()) {
            m_err << problem << '\n';
            return 1;
        }
    }
    // A password is needed only for add and passwd; it is read before the database is opened, so a
    // typing mistake costs no connection.
    QByteArray password;
    if (group == QLatin1String("user") && verb != QLatin1String("remove") &&
        !m_readPassword(name, password, problem)) {
        m_err << problem << '\n';
        return 1;
    }

    // Each command first brings the schema up to date, so commands also work on a new database
    // file.
    std::unique_ptr<SyncDatabase> db = SyncDatabase::open(m_settings->target, problem);
    if (!db || !migrateSchema(*db, problem)) {
        m_err << problem << '\n';
        return 1;
    }
    AccountAdmin admin(*db);
    bool ok = false;
    // After the word-count check the verb alone tells the remaining cases apart; the final else is
    // user passwd.
    if (group == QLatin1String("account") && verb == QLatin1String("create")) {
        QString key;
        ok = admin.createAccount(key, problem);
        // The new key goes to stdout, which otherwise carries only the account list; confirmations
        // go to stderr.
        if (ok)
            m_out << key << '\n';
    } else if (verb == QLatin1String("list")) {
        QList<AccountInfo> accounts;
        ok = admin.listAccounts(accounts, problem);
        if (ok) {
            // Tab-separated with a header row; the data password column shows only whether a hash
            // is set.
            m_out << "Zugriffsschlüssel\tRevision\tEinträge\tDatenpasswort\tAngelegt\tBenutzer\n";
            for (const AccountInfo& a : std::as_const(accounts)) {
                m_out << a.accessKey << '\t' << a.rev << '\t' << a.entries << '\t'
                      << (a.passwordCheckSet ? QStringLiteral("festgelegt") : QStringLiteral("offen")) << '\t'
                      << a.created << '\t' << a.users.join(QStringLiteral(", ")) << '\n';
            }
        }
    } else if (verb == QLatin1String("delete")) {
        ok = admin.deleteAccount(accessKey, problem);
        if (ok)
            m_err << QStringLiteral("Das Konto %1 wurde gelöscht.\n").arg(accessKey);
    } else if (verb == QLatin1String("forget-pwh")) {
        ok = admin.forgetPasswordCheck(accessKey, problem);
        if (ok)
            m_err << QStringLiteral(
                         "Die nächste Übertragung des Kontos %1 legt das Datenverschlüsselungspasswort "
                         "neu fest.\n")
                         .arg(accessKey);
    } else if (verb == QLatin1String("add")) {
        ok = admin.addUser(accessKey, name, password, problem);
        if (ok)
            m_err << QStringLiteral("Der Benutzer %1 wurde angelegt%2.\n")
                         .arg(name, name.startsWith(QLatin1String("R_")) ? QStringLiteral(" (nur lesen)")
                                                                         : QString());
    } else if (verb == QLatin1String("remove")) {
        ok = admin.removeUser(accessKey, name, problem);
        if (ok)
            m_err << QStringLiteral("Der Benutzer %1 wurde entfernt.\n").arg(name);
    } else {
        ok = admin.setPassword(accessKey, name, password, problem);
        if (ok)
            m_err << QStringLiteral("Das Passwort von %1 wurde geändert.\n").arg(name);
    }
    if (!ok) {
        m_err << problem << '\n';
        return 1;
    }
    return 0;
}

int SyncdProgram::runService()
{
    const SyncdConfig& config = m_settings->config;
    const DatabaseTarget& target = m_settings->target;
    QString problem;
    {
        // A short-lived connection used only to migrate the schema; it closes at the end of this
        // block, before the service opens its own connections.
        std::unique_ptr<SyncDatabase> db = SyncDatabase::open(target, problem);
        if (!db || !migrateSchema(*db, problem)) {
            m_err << problem << '\n';
            return 1;
        }
    }
    ListenOptions listen;
    // Without TLS user names and passwords travel readable: unless told otherwise the
    // service then serves only this machine (a reverse proxy in front, for example).
    const QStringList addresses = !config.listen.isEmpty()          ? config.listen
                                  : config.tlsCertificate.isEmpty() ? QStringList{QStringLiteral("127.0.0.1")}
                                                                    : QStringList{QStringLiteral("*")};
    for (const QString& text : addresses) {
        // "*" means any address and "localhost" the loopback address; anything else must be a
        // literal IP address, and a host name ends the run with status 2.
        const QHostAddress address = text == QLatin1String("*") ? QHostAddress(QHostAddress::Any)
                                     : text == QLatin1String("localhost")
                                         ? QHostAddress(QHostAddress::LocalHost)
                                         : QHostAddress(text);
        if (address.isNull()) {
            m_err << QStringLiteral("\"%1\" ist keine IP-Adresse.\n").arg(text);
            return kUsageError;
        }
        listen.addresses.append(address);
    }
    // set keeps the port within 0 to 65535 and both defaults lie inside that range, so the
    // narrowing cast cannot wrap.
    listen.port = static_cast<quint16>(config.effectivePort());
    listen.tlsCertificate = config.tlsCertificate;
    listen.tlsKey = config.tlsKey;

    SyncService service(target);
    ServerLimits limits;
    limits.maxConnections = config.maxConnections;
    limits.maxConnectionsPerAddress = config.maxConnectionsPerAddress;
    limits.maxQueued = config.maxQueued;
    limits.http.requestMs = config.requestTimeoutSeconds * 1000;
    SyncServer server(service, config.workers, limits);
    if (!server.listenOn(listen, problem)) {
        m_err << problem << '\n';
        return 1;
    }
    const QString scheme = listen.tlsCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
    // One ready line per bound endpoint; IPv6 hosts are bracketed as URLs require.
    for (const auto& [address, port] : server.endpoints()) {
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                 : address.toString();
        m_err << QStringLiteral("Bereit: %1://%2:%3/TirOnline/ (%4)\n")
                     .arg(scheme, withoutTrailingSlash(host))
                     .arg(port)
                     .arg(target.description());
    }
    m_err.flush();

    // SIGTERM (systemd) and SIGINT end the service after the requests in progress.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        m_err << QStringLiteral("Die Signalbehandlung lässt sich nicht einrichten.\n");
        return 1;
    }
    // Watches the other end of the pair from the event loop; a byte from onSignal becomes an
    // ordinary Qt signal.
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    QTimer drain;
    drain.setInterval(20);
    QElapsedTimer stopping;
    QObject::connect(&notifier, &QSocketNotifier::activated, &server, [&] {
        char c = 0;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &c, 1);
        // Disabled after the first signal, so a further SIGTERM or SIGINT neither restarts the
        // shutdown nor resets its clock.
        notifier.setEnabled(false);
        server.beginShutdown();
        stopping.start();
        drain.start();
    });
    // Every 20 ms: quits once the server reports idle, or once 30 s have passed since shutdown
    // began.
    QObject::connect(&drain, &QTimer::timeout, &server, [&] {
        if (server.idle() || stopping.elapsed() > kShutdownWaitMs)
            QCoreApplication::quit();
    });
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls interrupted by the signal instead of letting them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // Ignored so that writing to a socket whose peer has gone returns an error instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    const int status = QCoreApplication::exec();
    // Runs after the event loop returns and before server and service leave scope.
    server.waitForWorkers();
    m_err << QStringLiteral("Der Dienst wurde beendet.\n");
    return status;
}

} // namespace tirsanel::syncd
