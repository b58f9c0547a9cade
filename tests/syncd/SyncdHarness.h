#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class QTcpSocket;

namespace tirsanel::test {

// The program under test, set by CMake.
QString syncdProgram();
// The same program built with the crash tests' seams (a pause before each commit on
// request); production builds do not have them.
QString syncdSeamsProgram();

struct AdminResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// One administration command of tirsanel-syncd against `db` (a --db value).
AdminResult runAdmin(const QString& db, const QStringList& arguments, const QByteArray& input = {});

// Creates an account with the given users (name, password) and returns its access key.
QString createAccount(const QString& db, const QList<std::pair<QString, QByteArray>>& users);

// A running tirsanel-syncd process on 127.0.0.1 and a port of its own choice.
class SyncdInstance
{
public:
    SyncdInstance() = default;
    ~SyncdInstance();
    SyncdInstance(const SyncdInstance&) = delete;
    SyncdInstance& operator=(const SyncdInstance&) = delete;

    bool start(const QString& db, QString& problem, const QStringList& extra = {},
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // start() in two steps, for several services starting at the same moment.
    bool launch(const QString& db, QString& problem, const QStringList& extra = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    bool waitReady(QString& problem);
    // Another build of the service than syncdProgram().
    void setProgram(const QString& program) { m_program = program; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process ? m_process->processId() : 0; }
    // SIGKILL: no chance to finish anything.
    void kill();
    // SIGTERM and wait; the exit code, -1 when it had to be killed.
    int stop();
    bool running() const;
    // What the service wrote so far: the access log and its messages.
    QByteArray accessLog();
    QByteArray messages();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_program;
    quint16 m_port = 0;
    QByteArray m_out;
    QByteArray m_err;
};

// A private PostgreSQL cluster in a temporary folder on a free port. As root it runs
// as the system user postgres (or nobody): the server refuses to run as root.
class PostgresCluster
{
public:
    ~PostgresCluster();
    // False with a reason when there is no PostgreSQL on this machine or it fails.
    // `durable`: fsync on, as a real server runs (benchmarks); tests do without.
    bool start(QString& problem, bool durable = false);
    void stop();
    bool createDatabase(const QString& name, QString& problem);
    // The --db value for a database of this cluster.
    QString url(const QString& database) const;

private:
    bool run(const QString& tool, const QStringList& arguments, QString& problem, int timeoutMs = 60000);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_bin;
    QString m_runAs; // empty: as ourselves
    quint16 m_port = 0;
    bool m_running = false;
};

// Fresh databases for suites whose cases run on SQLite and on PostgreSQL alike: SQLite
// files in a temporary folder and databases of one private cluster.
class TestDatabases
{
public:
    explicit TestDatabases(const QString& prefix) : m_prefix(prefix) {}
    // Starts the cluster. A machine without PostgreSQL is no failure (its cases are
    // skipped, see skipReason()); false with the reason for any other problem.
    bool start(QString& problem);
    bool hasPostgres() const { return m_postgres; }
    QString skipReason() const { return QStringLiteral("PostgreSQL-Tests übersprungen: ") + m_noPostgres; }
    // A new, empty database of `kind` ("sqlite" or "postgresql") as a --db value;
    // empty with the reason when it cannot be made.
    QString fresh(const QString& kind, QString& problem);

private:
    QString m_prefix;
    QTemporaryDir m_dir;
    PostgresCluster m_cluster;
    bool m_postgres = false;
    QString m_noPostgres;
    int m_count = 0;
};

struct HttpAnswer
{
    int status = 0; // 0: no answer (connection closed or timed out)
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(QByteArrayView name) const;
};

// A plain HTTP/1.1 client with one keep-alive connection, byte-exact in both
// directions. Blocking; the service runs in another process.
class RawHttp
{
public:
    explicit RawHttp(quint16 port, bool tls = false);
    ~RawHttp();
    // Connects from this loopback address (127.0.0.2, ...), as another client would.
    void setSourceAddress(const QHostAddress& address) { m_source = address; }

    // Sends `request` as it is and reads one answer.
    HttpAnswer exchange(const QByteArray& request, int timeoutMs = 60000);
    bool sendOnly(const QByteArray& bytes);
    HttpAnswer readAnswer(int timeoutMs = 60000);
    void close();

    static QByteArray request(const QByteArray& method, const QByteArray& target, const QByteArray& user,
                              const QByteArray& password, const QByteArray& body = {},
                              const QByteArray& extraHeaders = {});

private:
    bool ensureConnected();

    quint16 m_port;
    bool m_tls;
    QHostAddress m_source;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer;
};

// The client's side of the protocol, written down here independently of the service.
namespace SyncProtocol {
// The form-body escape of a commit ("_" first).
QByteArray escape(const QByteArray& json);
// The client's reverse of a commit answer, "\/" last.
QByteArray unescapeAnswer(const QByteArray& answer);
QByteArray commitTarget(const QString& key, qint64 r, const QByteArray& pwh);
QByteArray updateTarget(const QString& key, qint64 data, const QByteArray& pwh);
// An entry object as the calendar sends it (protected texts are just hex here).
QByteArray entry(const QByteArray& tuid, const QByteArray& ts, int rev = 0, int del = 0,
                 const QByteArray& text = "41004200");
} // namespace SyncProtocol

// The entries of a JSON array answer as (TUID, Rev, del), in order.
struct EntryInfo
{
    QString tuid;
    qint64 rev = 0;
    int del = 0;
    QByteArray raw;
};
QList<EntryInfo> entriesOf(const QByteArray& jsonArray, bool* ok = nullptr);

} // namespace tirsanel::test
