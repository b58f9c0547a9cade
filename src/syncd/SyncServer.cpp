#include "SyncServer.h"

#include "ConnectionGuard.h"
#include "platform/Clock.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace tirsanel::syncd {

namespace {

// A listening socket that lets the server look at each connection before the HTTP
// parser connects to it.
template <typename Base> class GuardedListener : public Base
{
public:
    explicit GuardedListener(std::function<void(QTcpSocket*)> install, QObject* parent)
        : Base(parent), m_install(std::move(install))
    {
    }

    QTcpSocket* nextPendingConnection() override
    {
        QTcpSocket* socket = Base::nextPendingConnection();
        if (socket)
            m_install(socket);
        return socket;
    }

private:
    std::function<void(QTcpSocket*)> m_install;
};

const char* reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

QByteArray httpAnswer(const SyncResponse& r, bool head, bool close)
{
    QByteArray out;
    out.reserve(r.body.size() + 256);
    out.append("HTTP/1.1 ").append(QByteArray::number(r.status)).append(' ').append(reasonPhrase(r.status));
    out.append("\r\nContent-Type: ").append(r.contentType);
    out.append("\r\nContent-Length: ").append(QByteArray::number(r.body.size()));
    out.append("\r\nCache-Control: no-store");
    if (r.challenge)
        out.append("\r\nWWW-Authenticate: Basic realm=\"Tirsanel\", charset=\"UTF-8\"");
    if (!r.allow.isEmpty())
        out.append("\r\nAllow: ").append(r.allow);
    if (close)
        out.append("\r\nConnection: close");
    out.append("\r\n\r\n");
    if (!head)
        out.append(r.body);
    return out;
}

QByteArray header(const QHttpServerRequest& request, QByteArrayView name)
{
    for (const auto& [key, value] : request.headers()) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// "/TirOnline/<access key>/commit.php" or ".../update.php".
bool parsePath(const QString& path, QString& accessKey, SyncRequest::Script& script)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 4 || !parts[0].isEmpty() || parts[1] != QLatin1String("TirOnline") ||
        parts[2].isEmpty())
        return false;
    if (parts[3] == QLatin1String("commit.php"))
        script = SyncRequest::Script::Commit;
    else if (parts[3] == QLatin1String("update.php"))
        script = SyncRequest::Script::Update;
    else
        return false;
    accessKey = parts[2];
    return true;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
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

SyncServer::SyncServer(SyncService& service, int workers, QObject* parent)
    : QAbstractHttpServer(parent), m_service(service)
{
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
    auto install = [this](QTcpSocket* socket) { installGuard(socket); };
    for (const QHostAddress& address : addresses) {
        QTcpServer* listener = nullptr;
        if (tls) {
            auto* ssl = new GuardedListener<QSslServer>(install, this);
            ssl->setSslConfiguration(config);
            listener = ssl;
        } else {
            listener = new GuardedListener<QTcpServer>(install, this);
        }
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
        bind(listener);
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

void SyncServer::stopListening()
{
    for (QTcpServer* listener : std::as_const(m_listeners))
        listener->close();
}

void SyncServer::installGuard(QTcpSocket* socket)
{
    new ConnectionGuard(socket, this, kMaxBodyBytes, [this](QTcpSocket* s) {
        SyncResponse r;
        r.status = 413;
        r.body = QStringLiteral("Die Anfrage ist zu groß (höchstens 32 MiB).\n").toUtf8();
        s->write(httpAnswer(r, false, true));
        writeLog(s->peerAddress().toString(), QString(), "-", "-", r.status, r.body.size(), 0);
    });
}

bool SyncServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    if (ConnectionGuard* guard = ConnectionGuard::of(socket))
        guard->requestStarted();
    const quint64 id = ++m_nextId;
    Pending& p = m_pending[id];
    p.timer.start();
    p.socket = socket;
    p.address = request.remoteAddress().toString();
    p.method = methodName(request.method());
    p.head = request.method() == QHttpServerRequest::Method::Head;
    p.close = header(request, "connection").toLower().contains("close");
    const QString path = request.url().path(QUrl::FullyDecoded);
    p.path = path.toUtf8();
    SyncRequest& r = p.request;
    r.method = request.method() == QHttpServerRequest::Method::Get    ? SyncRequest::Method::Get
               : request.method() == QHttpServerRequest::Method::Post ? SyncRequest::Method::Post
                                                                      : SyncRequest::Method::Other;
    if (!parsePath(path, r.accessKey, r.script)) {
        SyncResponse res;
        res.status = 404;
        res.body = QStringLiteral("Unbekannte Adresse.\n").toUtf8();
        finish(id, res);
        return true;
    }
    r.authorization = header(request, "authorization");
    r.query = request.url().query(QUrl::FullyEncoded).toLatin1();
    r.body = request.body();
    QString user;
    QByteArray password;
    if (parseBasicCredentials(r.authorization, user, password))
        p.throttleUser = r.accessKey + QLatin1Char('/') + user;
    dispatch(id);
    return true;
}

void SyncServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // Every request is handled above.
}

void SyncServer::dispatch(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    if (!it->second.socket) {
        // The client gave up while it waited.
        m_pending.erase(it);
        return;
    }
    m_pool.start([this, id, request = std::move(it->second.request)] {
        SyncResponse response = m_service.handle(request);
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
    if (response.login == SyncResponse::Login::Failed && !it->second.throttled) {
        // A failed login is answered late, the later the more failures came from
        // this address or for this user; correct logins are never held up.
        const qint64 now = Clock::instance().currentDateTimeUtc().toMSecsSinceEpoch();
        m_throttle.failed(it->second.address, it->second.throttleUser, now);
        const int delay = m_throttle.delayMs(it->second.address, it->second.throttleUser, now);
        if (delay > 0) {
            it->second.throttled = true;
            QTimer::singleShot(delay, this, [this, id, response] { finish(id, response); });
            return;
        }
    }
    Pending p = std::move(it->second);
    m_pending.erase(it);
    if (response.login == SyncResponse::Login::Succeeded)
        m_throttle.succeeded(p.throttleUser);
    if (p.socket) {
        p.socket->write(httpAnswer(response, p.head, p.close));
        if (ConnectionGuard* guard = ConnectionGuard::of(p.socket))
            guard->responseSent();
        if (p.close)
            p.socket->disconnectFromHost();
    }
    writeLog(p.address, response.user, p.method, p.path, response.status, response.body.size(),
             p.timer.nsecsElapsed() / 1000);
    if (!response.note.isEmpty())
        std::fprintf(stderr, "Fehler bei %s %s: %s\n", p.method.constData(),
                     loggable(QString::fromUtf8(p.path)).constData(), response.note.toUtf8().constData());
}

void SyncServer::writeLog(const QString& address, const QString& user, const QByteArray& method,
                          const QByteArray& path, int status, qint64 bytes, qint64 elapsedUs)
{
    if (!m_log)
        return;
    const QByteArray time = Clock::instance().currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    std::fprintf(m_log, "%s %s \"%s\" %s %s %d %lld %.1fms\n", time.constData(),
                 address.toLatin1().constData(), loggable(user).constData(), method.constData(),
                 loggable(QString::fromUtf8(path)).constData(), status, static_cast<long long>(bytes),
                 elapsedUs / 1000.0);
    std::fflush(m_log);
}

} // namespace tirsanel::syncd
