#include "SyncServer.h"

#include "platform/Clock.h"
#include "platform/SystemError.h"
#include "syncprotocol/SyncProtocol.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <malloc.h>

namespace tirsanel::syncd {

namespace {

constexpr int kBusyLingerMs = 1000;
constexpr int kTlsHandshakeMs = 10000;
constexpr int kBusyRetrySeconds = 2;
// After this many connections at once, memory is handed back to the system when the
// last one has gone.
constexpr int kTrimAfterPeak = 16;

QByteArray httpAnswer(const SyncResponse& r, bool head, bool close)
{
    QByteArray out;
    out.reserve(r.body.size() + 256);
    out.append("HTTP/1.1 ")
        .append(QByteArray::number(r.status))
        .append(' ')
        .append(HttpConnection::reasonPhrase(r.status));
    out.append("\r\nContent-Type: ").append(r.contentType);
    out.append("\r\nContent-Length: ").append(QByteArray::number(r.body.size()));
    out.append("\r\nCache-Control: no-store");
    if (r.challenge)
        out.append("\r\nWWW-Authenticate: Basic realm=\"Tirsanel\", charset=\"UTF-8\"");
    if (!r.allow.isEmpty())
        out.append("\r\nAllow: ").append(r.allow);
    if (r.retryAfterSeconds > 0)
        out.append("\r\nRetry-After: ").append(QByteArray::number(r.retryAfterSeconds));
    if (close)
        out.append("\r\nConnection: close");
    out.append("\r\n\r\n");
    if (!head)
        out.append(r.body);
    return out;
}

SyncResponse plainResponse(int status, const QString& text)
{
    SyncResponse r;
    r.status = status;
    r.body = text.toUtf8() + '\n';
    return r;
}

SyncResponse shuttingDown()
{
    return plainResponse(503,
                         QStringLiteral("Der Synchronisationsdienst wird gerade beendet. Bitte versuchen "
                                        "Sie es gleich noch einmal."));
}

// "/TirOnline/<access key>/commit.php" or ".../update.php".
bool parsePath(const QString& path, QString& accessKey, SyncRequest::Script& script)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4 || !parts[0].isEmpty() || parts[1] != QLatin1String(SyncProtocol::kRootSegment) ||
        parts[2].isEmpty())
        return false;
    if (parts[3] == QLatin1String(SyncProtocol::kCommitScript))
        script = SyncRequest::Script::Commit;
    else if (parts[3] == QLatin1String(SyncProtocol::kUpdateScript))
        script = SyncRequest::Script::Update;
    else
        return false;
    accessKey = parts[2];
    return true;
}

// Log fields come from the client: no line breaks or quotes may forge another line.
QByteArray loggable(const QString& text)
{
    QByteArray out = text.left(80).toUtf8();
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == 0x7F)
            c = '?';
    }
    return out;
}

bool readPem(const QString& path, QByteArray& out, QString& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno;
        problem = QStringLiteral("Die Datei %1 lässt sich nicht lesen: %2.")
                      .arg(path, SystemError::fileText(file, error));
        return false;
    }
    out = file.readAll();
    return true;
}

bool tlsConfiguration(const ListenOptions& options, QSslConfiguration& config, QString& problem)
{
    QByteArray certText;
    QByteArray keyText;
    if (!readPem(options.tlsCertificate, certText, problem) || !readPem(options.tlsKey, keyText, problem))
        return false;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certText, QSsl::Pem);
    if (chain.isEmpty()) {
        problem =
            QStringLiteral("Die Datei %1 enthält kein Zertifikat im PEM-Format.").arg(options.tlsCertificate);
        return false;
    }
    QSslKey key(keyText, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyText, QSsl::Ec, QSsl::Pem);
    if (key.isNull()) {
        problem = QStringLiteral(
                      "Die Datei %1 enthält keinen unverschlüsselten privaten Schlüssel (RSA oder EC) im "
                      "PEM-Format.")
                      .arg(options.tlsKey);
        return false;
    }
    config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    // The calendar offers TLS 1.2 only; newer clients may use 1.3.
    config.setProtocol(QSsl::TlsV1_2OrLater);
    return true;
}

} // namespace

SyncServer::SyncServer(SyncService& service, int workers, const ServerLimits& limits, QObject* parent)
    : QObject(parent), m_service(service), m_limits(limits)
{
    m_limits.http.maxBodyBytes = kMaxBodyBytes;
    m_pool.setMaxThreadCount(std::max(1, workers));
    // Threads keep their database connection; they must not come and go.
    m_pool.setExpiryTimeout(-1);
}

SyncServer::~SyncServer()
{
    m_pool.waitForDone();
}

void SyncServer::waitForWorkers()
{
    m_pool.waitForDone();
}

bool SyncServer::listenOn(const ListenOptions& options, QString& problem)
{
    const bool tls = !options.tlsCertificate.isEmpty() || !options.tlsKey.isEmpty();
    QSslConfiguration config;
    if (tls) {
        if (options.tlsCertificate.isEmpty() || options.tlsKey.isEmpty()) {
            problem =
                QStringLiteral("Für HTTPS müssen Zertifikat (--tls-cert) und Schlüssel (--tls-key) angegeben "
                               "sein.");
            return false;
        }
        if (!tlsConfiguration(options, config, problem))
            return false;
    }
    const QList<QHostAddress> addresses = options.addresses.isEmpty()
                                              ? QList<QHostAddress>{QHostAddress(QHostAddress::Any)}
                                              : options.addresses;
    for (const QHostAddress& address : addresses) {
        QTcpServer* listener = nullptr;
        if (tls) {
            auto* ssl = new QSslServer(this);
            ssl->setSslConfiguration(config);
            // A client that never finishes its handshake must not hold a slot forever.
            ssl->setHandshakeTimeout(kTlsHandshakeMs);
            listener = ssl;
        } else {
            listener = new QTcpServer(this);
        }
        listener->setMaxPendingConnections(std::max(30, m_limits.maxConnections));
        if (!listener->listen(address, options.port)) {
            problem = QStringLiteral("Der Dienst kann nicht auf %1 Port %2 lauschen (%3).")
                          .arg(address.toString())
                          .arg(options.port)
                          .arg(listener->serverError() == QAbstractSocket::AddressInUseError
                                   ? QStringLiteral("die Adresse ist schon belegt")
                               : listener->serverError() == QAbstractSocket::SocketAccessError
                                   ? QStringLiteral("keine Berechtigung")
                                   : QStringLiteral("Netzwerkfehler"));
            delete listener;
            return false;
        }
        connect(listener, &QTcpServer::pendingConnectionAvailable, this,
                [this, listener] { accept(listener); });
        m_listeners.append(listener);
    }
    return true;
}

QList<std::pair<QHostAddress, quint16>> SyncServer::endpoints() const
{
    QList<std::pair<QHostAddress, quint16>> out;
    for (const QTcpServer* listener : m_listeners)
        out.append({listener->serverAddress(), listener->serverPort()});
    return out;
}

void SyncServer::accept(QTcpServer* listener)
{
    while (QTcpSocket* socket = listener->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        int& fromAddress = m_perAddress[address];
        if (m_stopping || m_connections >= m_limits.maxConnections ||
            fromAddress >= m_limits.maxConnectionsPerAddress) {
            if (fromAddress == 0)
                m_perAddress.remove(address);
            // Turned away before anything is read: a small answer, whatever still
            // comes is dropped, and the connection goes after a moment.
            socket->setReadBufferSize(4096);
            const SyncResponse r =
                m_stopping
                    ? shuttingDown()
                    : plainResponse(503, QStringLiteral("Der Synchronisationsdienst hat gerade zu viele "
                                                        "Verbindungen. Bitte versuchen Sie es gleich "
                                                        "noch einmal."));
            SyncResponse busy = r;
            busy.retryAfterSeconds = kBusyRetrySeconds;
            socket->write(httpAnswer(busy, false, true));
            connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(kBusyLingerMs, socket, [socket] { socket->disconnectFromHost(); });
            writeLog(address, QString(), "-", "-", busy.status, busy.body.size(), 0);
            continue;
        }
        ++fromAddress;
        ++m_connections;
        m_peakConnections = std::max(m_peakConnections, m_connections);
        // Owned by the server as well, so that connections a client keeps open are freed
        // when the service ends; one that closes deletes itself before.
        auto* connection = new HttpConnection(socket, m_limits.http, this);
        connection->setParent(this);
    }
}

void SyncServer::connectionClosed(HttpConnection* connection)
{
    const QString address = connection->address();
    const auto it = m_perAddress.find(address);
    if (it != m_perAddress.end() && --*it <= 0)
        m_perAddress.erase(it);
    --m_connections;
    const auto current = m_current.find(connection);
    if (current != m_current.end()) {
        const auto p = m_pending.find(*current);
        // Work in progress finishes and is logged; what only waited for this client goes.
        if (p != m_pending.end() &&
            (p->second.stage == Stage::ReadingBody || p->second.stage == Stage::Deferred)) {
            if (p->second.stage == Stage::Deferred)
                m_service.cancelReservation(p->second.request);
            m_pending.erase(p);
        }
        m_current.erase(current);
    }
    if (m_connections == 0 && m_peakConnections >= kTrimAfterPeak) {
        // A flood's buffers are scattered over the heap; give the pages back.
        m_peakConnections = 0;
        malloc_trim(0);
    }
}

void SyncServer::refusedByConnection(HttpConnection* connection, int status)
{
    const auto current = m_current.find(connection);
    if (current != m_current.end()) {
        m_pending.erase(*current);
        m_current.erase(current);
    }
    writeLog(connection->address(), QString(), "-", "-", status, 0, 0);
}

void SyncServer::headReceived(HttpConnection* connection)
{
    const HttpHead& head = connection->head();
    const quint64 id = ++m_nextId;
    m_current.insert(connection, id);
    Pending& p = m_pending[id];
    p.timer.start();
    p.connection = connection;
    p.method = head.method;
    p.head = head.method == "HEAD";
    p.close = head.close;
    p.path = head.path.toUtf8();
    SyncRequest& r = p.request;
    r.clientAddress = connection->address();
    r.method = head.method == "GET"    ? SyncRequest::Method::Get
               : head.method == "POST" ? SyncRequest::Method::Post
                                       : SyncRequest::Method::Other;
    if (m_stopping) {
        p.stage = head.hasBody() && !connection->bodyAlreadyHere() ? Stage::Checking : Stage::Working;
        finish(id, shuttingDown());
        return;
    }
    if (!parsePath(head.path, r.accessKey, r.script)) {
        p.stage = head.hasBody() && !connection->bodyAlreadyHere() ? Stage::Checking : Stage::Working;
        finish(id, plainResponse(404, QStringLiteral("Unbekannte Adresse.")));
        return;
    }
    r.authorization = head.header("authorization");
    r.query = head.query;
    if (connection->bodyAlreadyHere()) {
        // Nothing more to wait for: the credentials are checked first in any case.
        p.stage = Stage::ReadingBody;
        connection->readBody();
        return;
    }
    // The body stays where it is until the credentials are known to be right.
    p.stage = Stage::Checking;
    r.accessOnly = true;
    dispatch(id);
}

void SyncServer::requestReceived(HttpConnection* connection)
{
    const auto current = m_current.constFind(connection);
    if (current == m_current.constEnd())
        return;
    const auto it = m_pending.find(*current);
    if (it == m_pending.end())
        return;
    it->second.stage = Stage::Working;
    it->second.request.body = connection->takeBody();
    it->second.request.accessOnly = false;
    dispatch(*current);
}

void SyncServer::dispatch(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending& p = it->second;
    if (!p.connection) {
        // The client gave up while it waited.
        if (p.request.hashReserved)
            m_service.cancelReservation(p.request);
        m_pending.erase(it);
        return;
    }
    if (m_stopping || m_queued.load() >= m_limits.maxQueued) {
        if (p.request.hashReserved)
            m_service.cancelReservation(p.request);
        p.request.hashReserved = false;
        SyncResponse busy =
            m_stopping
                ? shuttingDown()
                : plainResponse(429, QStringLiteral("Der Synchronisationsdienst ist gerade ausgelastet. "
                                                    "Bitte versuchen Sie es gleich noch einmal."));
        busy.retryAfterSeconds = kBusyRetrySeconds;
        finish(id, busy);
        return;
    }
    ++m_queued;
    m_pool.start([this, id, request = p.request] {
        SyncResponse response;
        if (m_stopping) {
            // Waiting work is not started any more: the service is to end soon.
            if (request.hashReserved)
                m_service.cancelReservation(request);
            response = shuttingDown();
        } else {
            response = m_service.handle(request);
        }
        --m_queued;
        QMetaObject::invokeMethod(
            this, [this, id, response = std::move(response)]() mutable { finish(id, std::move(response)); },
            Qt::QueuedConnection);
    });
}

void SyncServer::finish(quint64 id, SyncResponse response)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending& p = it->second;
    if (response.deferMs > 0 && !m_stopping) {
        // The login's turn to hash comes later; no thread waits for it meanwhile.
        const Stage resume = p.request.accessOnly ? Stage::Checking : Stage::Working;
        p.stage = Stage::Deferred;
        p.request.hashReserved = true;
        QTimer::singleShot(static_cast<int>(response.deferMs), this, [this, id, resume] {
            const auto again = m_pending.find(id);
            if (again == m_pending.end() || again->second.stage != Stage::Deferred)
                return;
            again->second.stage = resume;
            dispatch(id);
        });
        return;
    }
    if (response.deferMs > 0) {
        m_service.cancelReservation(p.request);
        response = shuttingDown();
    }
    p.request.hashReserved = false;
    if (response.accessGranted) {
        // Allowed in: now the body may come.
        p.stage = Stage::ReadingBody;
        if (p.connection)
            p.connection->readBody();
        else
            m_pending.erase(it);
        return;
    }
    // A body that was never read cannot be skipped on this connection: it closes.
    const bool bodyUnread = p.stage == Stage::Checking || p.stage == Stage::Deferred;
    Pending done = std::move(p);
    m_pending.erase(it);
    if (done.connection) {
        m_current.remove(done.connection.data());
        if (bodyUnread)
            done.connection->refuse(httpAnswer(response, done.head, true));
        else
            done.connection->reply(httpAnswer(response, done.head, done.close), done.close);
    }
    writeLog(done.request.clientAddress, response.user, done.method, done.path, response.status,
             response.body.size(), done.timer.nsecsElapsed() / 1000);
    if (!response.note.isEmpty())
        std::fprintf(stderr, "Fehler bei %s %s: %s\n", done.method.constData(),
                     loggable(QString::fromUtf8(done.path)).constData(), response.note.toUtf8().constData());
}

void SyncServer::beginShutdown()
{
    m_stopping = true;
    for (QTcpServer* listener : std::as_const(m_listeners))
        listener->close();
    // What waits for a client or for its moment to hash is answered now.
    QList<quint64> waiting;
    for (const auto& [id, p] : m_pending) {
        if (p.stage == Stage::Deferred || p.stage == Stage::ReadingBody)
            waiting.append(id);
    }
    for (const quint64 id : std::as_const(waiting)) {
        const auto it = m_pending.find(id);
        if (it->second.stage == Stage::Deferred)
            m_service.cancelReservation(it->second.request);
        it->second.request.hashReserved = false;
        it->second.stage = Stage::Checking; // the body is not read any more
        finish(id, shuttingDown());
    }
}

void SyncServer::writeLog(const QString& address, const QString& user, const QByteArray& method,
                          const QByteArray& path, int status, qint64 bytes, qint64 elapsedUs)
{
    if (!m_log)
        return;
    const QByteArray time = Clock::instance().currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    std::fprintf(m_log, "%s %s \"%s\" %s %s %d %lld %.1fms\n", time.constData(),
                 address.toLatin1().constData(), loggable(user).constData(),
                 loggable(QString::fromLatin1(method)).constData(),
                 loggable(QString::fromUtf8(path)).constData(), status, static_cast<long long>(bytes),
                 elapsedUs / 1000.0);
    std::fflush(m_log);
}

} // namespace tirsanel::syncd
