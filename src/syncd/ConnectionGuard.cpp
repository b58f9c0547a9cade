#include "ConnectionGuard.h"

#include <QTcpSocket>

namespace tirsanel::syncd {

namespace {

constexpr int kLingerMs = 1000;

bool expectsContinue(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0 && line.left(colon).trimmed().compare("expect", Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed().compare("100-continue", Qt::CaseInsensitive) == 0;
    }
    return false;
}

qint64 announcedLength(const QByteArray& head)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const qint64 value = line.mid(colon + 1).trimmed().toLongLong(&ok);
        // A number too long for 64 bits is too large in any case.
        return ok ? value : std::numeric_limits<qint64>::max();
    }
    return -1;
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket* socket, QObject* httpServer, qint64 maxBody,
                                 std::function<void(QTcpSocket*)> onRefused)
    : QObject(socket), m_socket(socket), m_httpServer(httpServer), m_maxBody(maxBody),
      m_onRefused(std::move(onRefused))
{
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleMs);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (!m_busy)
            m_socket->disconnectFromHost();
    });
    m_idle.start();
}

ConnectionGuard* ConnectionGuard::of(QTcpSocket* socket)
{
    return socket ? socket->findChild<ConnectionGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ConnectionGuard::requestStarted()
{
    m_busy = true;
    m_received = 0;
    m_head.clear();
    m_headerChecked = false;
}

void ConnectionGuard::responseSent()
{
    m_busy = false;
    m_idle.start();
}

void ConnectionGuard::checkHeader(qint64 available)
{
    m_head.append(m_socket->peek(std::min(available, kMaxHeaderBytes - m_head.size())));
    const qsizetype end = m_head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_head.size() >= kMaxHeaderBytes)
            m_headerChecked = true; // the byte count below still applies
        return;
    }
    m_headerChecked = true;
    const QByteArray head = m_head.left(end);
    m_head.clear();
    if (announcedLength(head) > m_maxBody)
        refuse();
    else if (expectsContinue(head))
        // Clients such as curl wait for this before a large body; the HTTP server
        // itself does not send it.
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
}

void ConnectionGuard::onReadyRead()
{
    if (m_refused) {
        m_socket->readAll();
        return;
    }
    m_idle.start();
    // Bytes the HTTP server has not read yet: the new ones since its last read.
    const qint64 available = m_socket->bytesAvailable();
    m_received += available;
    if (!m_headerChecked)
        checkHeader(available);
    if (!m_refused && m_received > m_maxBody + kMaxHeaderBytes)
        refuse();
}

void ConnectionGuard::refuse()
{
    m_refused = true;
    // The HTTP server stops reading this connection; what still comes is dropped.
    QObject::disconnect(m_socket, &QIODevice::readyRead, m_httpServer, nullptr);
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->readAll();
    m_onRefused(m_socket);
    // Closing at once while the client still sends would reset the connection and
    // could destroy the answer before the client reads it.
    QTimer::singleShot(kLingerMs, m_socket, [socket = m_socket] { socket->disconnectFromHost(); });
}

} // namespace tirsanel::syncd
