/*
 * Drives tirsanel-syncd from outside for the service tests. It runs admin commands as child
 * processes and starts a listening instance whose port is read back from its stderr. It provides a
 * throwaway PostgreSQL cluster or SQLite files as databases and speaks raw HTTP/1.1 to the
 * service. SyncdInstance owns one QProcess and accumulates its output across calls;
 * PostgresCluster owns a temporary directory and a server started with pg_ctl, and TestDatabases
 * uses both to hand out a new database per call. The SyncProtocol helpers build request paths,
 * escaped bodies and entry objects, and entriesOf splits answers back into entries.
 */
#include "SyncdHarness.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace tirsanel::test {

QString syncdProgram()
{
    // TIRSANEL_SYNCD is a program path fixed by the build as a macro.
    return QStringLiteral(TIRSANEL_SYNCD);
}

// Gives an empty string when the build defines no seams program, so callers can check with
// isEmpty().
QString syncdSeamsProgram()
{
#ifdef TIRSANEL_SYNCD_SEAMS
    return QStringLiteral(TIRSANEL_SYNCD_SEAMS);
#else
    return {};
#endif
}

// Runs one admin command to completion. Input goes to stdin, which is then closed so a command
// reading a password sees end of input. If the process fails to start within 10 s or to finish
// within 60 s, r comes back as default-constructed with no output; a crash gives exitCode -1.
AdminResult runAdmin(const QString& db, const QStringList& arguments, const QByteArray& input)
{
    QProcess p;
    p.start(syncdProgram(), QStringList{QStringLiteral("--db"), db} + arguments);
    AdminResult r;
    if (!p.waitForStarted(10000))
        return r;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QString createAccount(const QString& db, const QList<std::pair<QString, QByteArray>>& users)
{
    // account create prints the new account key on stdout; trimming drops the trailing newline.
    const AdminResult created = runAdmin(db, {QStringLiteral("account"), QStringLiteral("create")});
    if (created.exitCode != 0)
        return {};
    const QString key = QString::fromUtf8(created.out).trimmed();
    for (const auto& [name, password] : users) {
        // Each password is fed on stdin followed by a newline. Any failing user makes the result
        // empty, so an empty key means the whole setup failed.
        if (runAdmin(db, {QStringLiteral("user"), QStringLiteral("add"), key, name}, password + '\n')
                .exitCode != 0)
            return {};
    }
    return key;
}

// ---------------------------------------------------------------------------------

SyncdInstance::~SyncdInstance()
{
    kill();
}

bool SyncdInstance::start(const QString& db, QString& problem, const QStringList& extra,
                          const QProcessEnvironment& environment)
{
    return launch(db, problem, extra, environment) && waitReady(problem);
}

bool SyncdInstance::launch(const QString& db, QString& problem, const QStringList& extra,
                           const QProcessEnvironment& environment)
{
    // Any earlier process is killed and its output dropped, so one SyncdInstance can be launched
    // again, for example after a crash test.
    kill();
    m_out.clear();
    m_err.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(environment);
    m_process->start(m_program.isEmpty() ? syncdProgram() : m_program,
                     QStringList{QStringLiteral("--db"), db, QStringLiteral("--listen"),
                                 QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")} +
                         extra);
    if (!m_process->waitForStarted(10000)) {
        problem = QStringLiteral("tirsanel-syncd startet nicht");
        return false;
    }
    return true;
}

bool SyncdInstance::waitReady(QString& problem)
{
    QElapsedTimer timer;
    timer.start();
    // Polls in 100 ms steps for up to 20 s, keeping all output read so far in m_out and m_err for
    // later inspection.
    while (timer.elapsed() < 20000) {
        m_process->waitForReadyRead(100);
        m_err += m_process->readAllStandardError();
        m_out += m_process->readAllStandardOutput();
        const qsizetype at = m_err.indexOf("Bereit: http");
        if (at >= 0) {
            const qsizetype colon = m_err.indexOf(':', m_err.indexOf("127.0.0.1", at));
            m_port =
                static_cast<quint16>(m_err.mid(colon + 1, m_err.indexOf('/', colon) - colon - 1).toUInt());
            return m_port != 0;
        }
        // An early exit is reported together with everything the service wrote to stderr.
        if (m_process->state() != QProcess::Running) {
            problem = QStringLiteral("tirsanel-syncd endete: ") + QString::fromUtf8(m_err);
            return false;
        }
    }
    problem = QStringLiteral("tirsanel-syncd meldet sich nicht: ") + QString::fromUtf8(m_err);
    return false;
}

void SyncdInstance::kill()
{
    // Waits after killing so the process is gone before a relaunch or destruction.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(10000);
    }
}

int SyncdInstance::stop()
{
    // An instance never started gives -1; one that has already ended gives its last exit code.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return m_process ? m_process->exitCode() : -1;
    // terminate() asks for a normal shutdown; only if that takes over 30 s is the process killed
    // and -1 returned.
    m_process->terminate();
    if (!m_process->waitForFinished(30000)) {
        kill();
        return -1;
    }
    m_out += m_process->readAllStandardOutput();
    m_err += m_process->readAllStandardError();
    return m_process->exitStatus() == QProcess::NormalExit ? m_process->exitCode() : -1;
}

bool SyncdInstance::running() const
{
    return m_process && m_process->state() == QProcess::Running;
}

// Both accessors append whatever is pending to the stored buffer, so repeated calls return the
// full output since launch.
QByteArray SyncdInstance::accessLog()
{
    if (m_process)
        m_out += m_process->readAllStandardOutput();
    return m_out;
}

QByteArray SyncdInstance::messages()
{
    if (m_process)
        m_err += m_process->readAllStandardError();
    return m_err;
}

// ---------------------------------------------------------------------------------

namespace {

QString postgresBin()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts numerically and descending so that 16 comes before 9, which a plain string sort would
    // reverse; the newest version with both initdb and pg_ctl wins.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) &&
            QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

quint16 freePort()
{
    // The probe closes on return, so the port is only likely to be free; start() tries up to three
    // ports in case one is taken before pg_ctl binds it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

PostgresCluster::~PostgresCluster()
{
    stop();
}

bool PostgresCluster::run(const QString& tool, const QStringList& arguments, QString& problem, int timeoutMs)
{
    QProcess p;
    // Tools run in the cluster directory, and under root they are started through runuser as
    // m_runAs.
    p.setWorkingDirectory(m_dir->path());
    const QString program = m_bin + QLatin1Char('/') + tool;
    if (m_runAs.isEmpty())
        p.start(program, arguments);
    else
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), program} + arguments);
    // A timeout, a crash or a non-zero exit all count as failure, and problem then holds the
    // tool's stderr followed by its stdout.
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem = tool + QStringLiteral(" schlug fehl: ") + QString::fromLocal8Bit(p.readAllStandardError()) +
                  QString::fromLocal8Bit(p.readAllStandardOutput());
        return false;
    }
    return true;
}

bool PostgresCluster::start(QString& problem, bool durable)
{
    m_bin = postgresBin();
    if (m_bin.isEmpty()) {
        problem = QStringLiteral("PostgreSQL ist nicht installiert (Paket postgresql)");
        return false;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tirsanel-pg-XXXXXX"));
    if (!m_dir->isValid()) {
        problem = QStringLiteral("kein temporärer Ordner");
        return false;
    }
    // Under root, the postgres account, or else nobody, owns the cluster directory and runs the
    // tools, since PostgreSQL will not run as root.
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user)
            user = getpwnam("nobody");
        if (!user) {
            problem = QStringLiteral("als root gibt es keinen Benutzer, unter dem PostgreSQL laufen kann");
            return false;
        }
        m_runAs = QString::fromLocal8Bit(user->pw_name);
        if (::chown(QFile::encodeName(m_dir->path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            problem = QStringLiteral("chown des Clusterordners schlug fehl");
            return false;
        }
    }
    const QString data = m_dir->filePath(QStringLiteral("data"));
    // Trust authentication for user tirsanel lets createdb and the service connect without a
    // password.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("tirsanel"),
              QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
             problem))
        return false;
    // Tests kill services, never the database: durability of the cluster itself
    // does not matter there, speed does.
    const QString durability = durable ? QStringLiteral("-c fsync=on -c full_page_writes=on")
                                       : QStringLiteral("-c fsync=off -c full_page_writes=off");
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        // -k puts the Unix socket in the cluster directory, and the server listens only on
        // 127.0.0.1.
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 %3 "
                                               "-c max_connections=200")
                                    .arg(m_port)
                                    .arg(m_dir->path(), durability);
        // -w makes pg_ctl wait until the server accepts connections. A failed start is retried
        // with a new port, and problem keeps the last failure.
        if (run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir->filePath(QStringLiteral("log")),
                 QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("start")},
                problem)) {
            m_running = true;
            return true;
        }
    }
    return false;
}

void PostgresCluster::stop()
{
    if (!m_running)
        return;
    QString ignored;
    // Immediate mode ends the server without waiting for clients; a failure here is ignored.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")), QStringLiteral("-m"),
         QStringLiteral("immediate"), QStringLiteral("stop")},
        ignored);
    m_running = false;
}

bool PostgresCluster::createDatabase(const QString& name, QString& problem)
{
    return run(QStringLiteral("createdb"),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(m_port), QStringLiteral("-U"), QStringLiteral("tirsanel"), name},
               problem);
}

QString PostgresCluster::url(const QString& database) const
{
    return QStringLiteral("postgresql://tirsanel@127.0.0.1:%1/%2").arg(m_port).arg(database);
}

bool TestDatabases::start(QString& problem)
{
    if (!m_dir.isValid()) {
        problem = QStringLiteral("Kein temporärer Ordner für die Datenbanken.");
        return false;
    }
    // A missing PostgreSQL install is tolerated, leaving m_postgres false with the reason in
    // m_noPostgres; any other cluster failure makes start() fail.
    m_postgres = m_cluster.start(m_noPostgres);
    if (!m_postgres && !m_noPostgres.contains(QStringLiteral("nicht installiert"))) {
        problem = m_noPostgres;
        return false;
    }
    return true;
}

QString TestDatabases::fresh(const QString& kind, QString& problem)
{
    // The counter keeps names unique within the run. With prefix db, the third call gives
    // db-3.sqlite for sqlite, or database db3 on the cluster for any other kind.
    ++m_count;
    if (kind == QLatin1String("sqlite"))
        return m_dir.filePath(QStringLiteral("%1-%2.sqlite").arg(m_prefix).arg(m_count));
    const QString name = m_prefix + QString::number(m_count);
    if (!m_cluster.createDatabase(name, problem))
        return {};
    return m_cluster.url(name);
}

// ---------------------------------------------------------------------------------

QByteArray HttpAnswer::header(QByteArrayView name) const
{
    // Header names compare case-insensitively; the first match wins, and a missing header gives an
    // empty array.
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RawHttp::RawHttp(quint16 port, bool tls) : m_port(port), m_tls(tls) {}

RawHttp::~RawHttp() = default;

bool RawHttp::ensureConnected()
{
    // A connected socket is reused for keep-alive. A new connection starts with an empty buffer,
    // since any leftover bytes belong to the old one.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        return true;
    m_buffer.clear();
    if (m_tls) {
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port);
        if (!ssl->waitForEncrypted(10000))
            return false;
        m_socket = std::move(ssl);
        return true;
    }
    m_socket = std::make_unique<QTcpSocket>();
    // The m_source binding applies only to plain TCP connections.
    if (!m_source.isNull())
        m_socket->bind(m_source);
    m_socket->connectToHost(QHostAddress::LocalHost, m_port);
    return m_socket->waitForConnected(10000);
}

void RawHttp::close()
{
    // abort() drops the connection at once, discarding unsent data; the next request connects
    // afresh.
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    m_buffer.clear();
}

bool RawHttp::sendOnly(const QByteArray& bytes)
{
    if (!ensureConnected())
        return false;
    m_socket->write(bytes);
    // Blocks until every byte has been handed to the socket, up to 30 s per wait.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(30000))
            return false;
    }
    return true;
}

HttpAnswer RawHttp::readAnswer(int timeoutMs)
{
    HttpAnswer a;
    if (!m_socket)
        return a;
    QElapsedTimer timer;
    timer.start();
    // fill waits only while nothing is buffered, for the remaining time but at least 1 ms. It
    // fails once the peer has closed with nothing left to read.
    auto fill = [&] {
        if (m_socket->bytesAvailable() == 0 &&
            (m_socket->state() != QAbstractSocket::ConnectedState ||
             !m_socket->waitForReadyRead(static_cast<int>(std::max<qint64>(1, timeoutMs - timer.elapsed())))))
            return false;
        m_buffer += m_socket->readAll();
        return true;
    };
    qsizetype end = -1;
    while ((end = m_buffer.indexOf("\r\n\r\n")) < 0) {
        // On timeout or a closed connection the answer is returned with only the parts filled in
        // so far.
        if (timer.elapsed() > timeoutMs || !fill())
            return a;
    }
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    // For the status line HTTP/1.1 200 OK, the second token gives status 200.
    const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
    qint64 length = 0;
    // Headers are kept in order, duplicates included; without Content-Length the body stays empty.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        const QByteArray key = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        a.headers.append({key, value});
        if (key.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    // Drops the header block and the four bytes of its blank line.
    m_buffer.remove(0, end + 4);
    while (m_buffer.size() < length) {
        if (timer.elapsed() > timeoutMs || !fill())
            return a;
    }
    a.body = m_buffer.left(length);
    // Bytes after the body stay in m_buffer for the next answer on the same connection.
    m_buffer.remove(0, length);
    a.status = status.value(1).toInt();
    return a;
}

HttpAnswer RawHttp::exchange(const QByteArray& request, int timeoutMs)
{
    if (!sendOnly(request)) {
        // The service may have closed an idle keep-alive connection: once more, fresh.
        close();
        if (!sendOnly(request))
            return {};
    }
    return readAnswer(timeoutMs);
}

QByteArray RawHttp::request(const QByteArray& method, const QByteArray& target, const QByteArray& user,
                            const QByteArray& password, const QByteArray& body,
                            const QByteArray& extraHeaders)
{
    QByteArray r = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // A null user sends no Authorization header, while an empty but non-null one still does.
    if (!user.isNull())
        r += "Authorization: Basic " + QByteArray(user + ':' + password).toBase64() + "\r\n";
    // A POST always gets the form content headers and a length, even with an empty body.
    if (method == "POST" || !body.isEmpty()) {
        r += "Content-Type: application/x-www-form-urlencoded\r\nContent-Encoding: UTF-8\r\n";
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    r += extraHeaders;
    r += "\r\n";
    r += body;
    return r;
}

// ---------------------------------------------------------------------------------

namespace SyncProtocol {

QByteArray escape(const QByteArray& json)
{
    QByteArray s = json;
    // _ is escaped first so the underscores added by later replacements stay as they are: a_%
    // becomes a_e% and then a_e_p.
    s.replace("_", "_e");
    s.replace("%", "_p");
    s.replace("+", "_q");
    s.replace("&", "_u");
    return s;
}

QByteArray unescapeAnswer(const QByteArray& answer)
{
    QByteArray s = answer;
    // The reverse runs _e last, so a_e_p becomes a_e% and then a_%; \/ in the answer is also
    // turned back into /.
    s.replace("_p", "%");
    s.replace("_q", "+");
    s.replace("_u", "&");
    s.replace("_e", "_");
    s.replace("\\/", "/");
    return s;
}

QByteArray commitTarget(const QString& key, qint64 r, const QByteArray& pwh)
{
    // The key and pwh go into the path and query without further encoding.
    return "/TirOnline/" + key.toLatin1() + "/commit.php?r=" + QByteArray::number(r) + "&z=12345&pwh=" + pwh;
}

QByteArray updateTarget(const QString& key, qint64 data, const QByteArray& pwh)
{
    return "/TirOnline/" + key.toLatin1() + "/update.php?data=" + QByteArray::number(data) +
           "&z=54321&pwh=" + pwh;
}

QByteArray entry(const QByteArray& tuid, const QByteArray& ts, int rev, int del, const QByteArray& text)
{
    QByteArray e = "{\"Typ\":0,\"Datum\":45000.5,\"checked\":0,\"checkable\":0,\"Termin\":\"" + text +
                   "\",\"TUID\":\"" + tuid + "\",\"TS\":" + ts + ",\"Rev\":" + QByteArray::number(rev);
    // The del field appears only when it is non-zero.
    if (del)
        e += ",\"del\":" + QByteArray::number(del);
    return e + '}';
}

} // namespace SyncProtocol

// Splits a JSON array of objects into the raw bytes of each object plus its TUID, Rev and del. ok
// becomes true only when the text is bracketed and every object before the first non-object
// parses.
QList<EntryInfo> entriesOf(const QByteArray& json, bool* ok)
{
    QList<EntryInfo> out;
    if (ok)
        *ok = false;
    const QByteArray t = json.trimmed();
    if (!t.startsWith('[') || !t.endsWith(']'))
        return out;
    qsizetype i = 1;
    while (i < t.size() - 1) {
        while (i < t.size() && (t[i] == ',' || t[i] == ' '))
            ++i;
        // Anything other than an object ends the scan, with ok still set true.
        if (t[i] != '{')
            break;
        const qsizetype start = i;
        // Depth counting ignores braces inside strings, and a backslash skips the next character,
        // so an escaped quote does not end a string.
        int depth = 0;
        bool inString = false;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{') {
                ++depth;
            } else if (c == '}' && --depth == 0) {
                ++i;
                break;
            }
        }
        EntryInfo e;
        e.raw = t.mid(start, i - start);
        const QJsonObject o = QJsonDocument::fromJson(e.raw).object();
        // An object that fails to parse, or is empty, ends the scan with ok false and the entries
        // found so far.
        if (o.isEmpty())
            return out;
        e.tuid = o.value(QLatin1String("TUID")).toString();
        e.rev = o.value(QLatin1String("Rev")).toInteger();
        e.del = o.value(QLatin1String("del")).toInt();
        out.append(e);
    }
    if (ok)
        *ok = true;
    return out;
}

} // namespace tirsanel::test
