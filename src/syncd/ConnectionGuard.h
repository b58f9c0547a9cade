#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace tirsanel::syncd {

// Watches one client connection before the HTTP parser sees its bytes: a request
// whose body would exceed the limit is answered with 413 as soon as its headers
// announce it (or its bytes pass the limit) instead of being collected in memory, and
// a connection that stays silent between requests is closed.
class ConnectionGuard : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIdleMs = 120000;
    static constexpr qint64 kMaxHeaderBytes = 64 * 1024;

    // Must be created before the HTTP server connects to the socket, so that it reads
    // first. `httpServer` is disconnected from the socket when a request is refused.
    ConnectionGuard(QTcpSocket* socket, QObject* httpServer, qint64 maxBody,
                    std::function<void(QTcpSocket*)> onRefused);

    static ConnectionGuard* of(QTcpSocket* socket);

    void requestStarted();
    void responseSent();

private:
    void onReadyRead();
    void refuse();
    void checkHeader(qint64 available);

    QTcpSocket* m_socket;
    QObject* m_httpServer;
    qint64 m_maxBody;
    std::function<void(QTcpSocket*)> m_onRefused;
    qint64 m_received = 0;
    QByteArray m_head;
    bool m_headerChecked = false;
    bool m_refused = false;
    bool m_busy = false;
    QTimer m_idle;
};

} // namespace tirsanel::syncd
