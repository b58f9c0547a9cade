#pragma once

#include "LoginThrottle.h"
#include "SyncService.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QThreadPool>
#include <cstdio>
#include <unordered_map>

class QTcpServer;

namespace tirsanel::syncd {

struct ListenOptions
{
    QList<QHostAddress> addresses; // empty: every address
    quint16 port = 0;
    QString tlsCertificate; // PEM files; both set means HTTPS only
    QString tlsKey;
};

// The HTTP side of the service: parses requests with Qt HTTP Server, hands the work
// to a pool of threads (each with its own database connection) and writes the answers
// back. Failed logins are answered later the more of them came from one address or
// for one user (the slow password hash bounds the rate of guesses anyway). Every
// request is logged on one line, without the query (it carries the password hash) and
// without any password.
class SyncServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;

    SyncServer(SyncService& service, int workers, QObject* parent = nullptr);
    ~SyncServer() override;

    bool listenOn(const ListenOptions& options, QString& problem);
    QList<std::pair<QHostAddress, quint16>> endpoints() const;
    void stopListening();
    bool idle() const { return m_pending.empty(); }
    // Waits for the requests already handed to the threads.
    void waitForWorkers();

    void setAccessLog(FILE* log) { m_log = log; }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        SyncRequest request;
        QString address;
        QString throttleUser;
        QByteArray method;
        QByteArray path;
        bool head = false;
        bool close = false;
        bool throttled = false;
        QElapsedTimer timer;
    };

    void installGuard(QTcpSocket* socket);
    void dispatch(quint64 id);
    void finish(quint64 id, SyncResponse response);
    void writeLog(const QString& address, const QString& user, const QByteArray& method,
                  const QByteArray& path, int status, qint64 bytes, qint64 elapsedUs);

    SyncService& m_service;
    QThreadPool m_pool;
    LoginThrottle m_throttle;
    std::unordered_map<quint64, Pending> m_pending;
    quint64 m_nextId = 0;
    QList<QTcpServer*> m_listeners;
    FILE* m_log = stdout;
};

} // namespace tirsanel::syncd
