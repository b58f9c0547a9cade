#pragma once

#include "HttpConnection.h"
#include "SyncService.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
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

// What one process takes on at once; beyond it clients are turned away early and
// cheaply instead of piling up memory or work.
struct ServerLimits
{
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;
    // Requests handed to the worker threads and not yet answered.
    int maxQueued = 256;
    HttpLimits http;
};

// The HTTP side of the service: reads requests, checks the credentials of a request
// before its body is read, hands the work to a pool of threads (each with its own
// database connection) and writes the answers back. Every request is logged on one
// line, without the query (it carries the password hash) and without any password.
class SyncServer : public QObject, private HttpConnectionHandler
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxBodyBytes = 32 * 1024 * 1024;

    SyncServer(SyncService& service, int workers, const ServerLimits& limits, QObject* parent = nullptr);
    ~SyncServer() override;

    bool listenOn(const ListenOptions& options, QString& problem);
    QList<std::pair<QHostAddress, quint16>> endpoints() const;
    // Stops taking connections and requests; work already running still finishes,
    // everything that would wait is answered with 503 at once.
    void beginShutdown();
    bool idle() const { return m_pending.empty(); }
    // Waits for the requests already handed to the threads.
    void waitForWorkers();

    void setAccessLog(FILE* log) { m_log = log; }

private:
    enum class Stage
    {
        Checking,    // the credentials are checked, the body still waits
        Deferred,    // the login waits for its moment to hash
        ReadingBody, // allowed in, the body arrives
        Working      // the complete request is handled
    };
    struct Pending
    {
        QPointer<HttpConnection> connection;
        SyncRequest request;
        QByteArray method;
        QByteArray path;
        Stage stage = Stage::Working;
        bool head = false;
        bool close = false;
        QElapsedTimer timer;
    };

    void accept(QTcpServer* listener);
    void headReceived(HttpConnection* connection) override;
    void requestReceived(HttpConnection* connection) override;
    void refusedByConnection(HttpConnection* connection, int status) override;
    void connectionClosed(HttpConnection* connection) override;
    void dispatch(quint64 id);
    void finish(quint64 id, SyncResponse response);
    void writeLog(const QString& address, const QString& user, const QByteArray& method,
                  const QByteArray& path, int status, qint64 bytes, qint64 elapsedUs);

    SyncService& m_service;
    ServerLimits m_limits;
    QThreadPool m_pool;
    std::unordered_map<quint64, Pending> m_pending;
    QHash<HttpConnection*, quint64> m_current; // the request a connection is on
    QHash<QString, int> m_perAddress;
    int m_connections = 0;
    int m_peakConnections = 0;
    quint64 m_nextId = 0;
    std::atomic<int> m_queued{0};
    std::atomic<bool> m_stopping{false};
    QList<QTcpServer*> m_listeners;
    FILE* m_log = stdout;
};

} // namespace tirsanel::syncd
