#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tirsanel {

namespace {

const QByteArray restoreWord = "restore\n";
const QByteArray closeWord = "close\n";
const QByteArray answerWord = "ok\n";

// How long the running side waits for a request's word.
constexpr int requestReadTimeoutMs = 1000;

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_lockPath(QDir(runtimeFolder()).filePath(key + QLatin1String(".lock"))),
      // A full path keeps the socket in the private runtime folder instead of the shared /tmp.
      m_serverName(QDir(runtimeFolder()).filePath(key + QLatin1String(".socket"))), m_lock(m_lockPath)
{
    // The calendar runs for days: only a dead owner makes the lock stale, never its age.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::defaultKey()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("tirsanel6-%1").arg(::getuid());
#else
    return QStringLiteral("tirsanel6-") + qEnvironmentVariable("USERNAME");
#endif
}

QString SingleInstance::runtimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::tempPath();
    return folder;
}

SingleInstance::Outcome SingleInstance::claim(Request requestIfSecond)
{
    if (m_primary)
        return Outcome::Primary;
    if (m_lock.tryLock(0)) {
        m_primary = listen();
        if (m_primary)
            return Outcome::Primary;
        m_lock.unlock();
        return Outcome::NotReached;
    }
    return sendRequest(requestIfSecond);
}

bool SingleInstance::listen()
{
    // We own the lock, so a socket file left behind belongs to a crashed instance.
    QLocalServer::removeServer(m_serverName);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    return true;
}

void SingleInstance::release()
{
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    if (m_primary) {
        m_lock.unlock();
        m_primary = false;
    }
}

SingleInstance::Outcome SingleInstance::sendRequest(Request request) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(answerTimeoutMs))
        return Outcome::NotReached;
    socket.write(request == Request::Close ? closeWord : restoreWord);
    if (!socket.waitForBytesWritten(answerTimeoutMs))
        return Outcome::NotReached;
    QByteArray answer = socket.readAll();
    while (!answer.endsWith('\n') && socket.waitForReadyRead(answerTimeoutMs))
        answer += socket.readAll();
    socket.disconnectFromServer();
    return answer == answerWord ? Outcome::HandedOver : Outcome::NotReached;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A peer that never finishes its word is dropped.
        QTimer::singleShot(requestReadTimeoutMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > 16)
            socket->abort();
        return;
    }
    const QByteArray word = socket->readLine();
    const bool known = word == restoreWord || word == closeWord;
    if (known) {
        socket->write(answerWord);
        socket->flush(); // the program may end right after a close
    }
    socket->disconnectFromServer();
    // Emitted after the answer is on its way: a close may take a while (final sync, questions).
    if (word == restoreWord)
        Q_EMIT restoreRequested();
    else if (word == closeWord)
        Q_EMIT closeRequested();
}

} // namespace tirsanel
