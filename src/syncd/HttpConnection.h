#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;

namespace tirsanel::syncd {

// What a request's head says, as far as the service cares.
struct HttpHead
{
    QByteArray method;
    QString path;     // percent-decoded
    QByteArray query; // still percent-encoded
    QList<std::pair<QByteArray, QByteArray>> headers;
    qint64 contentLength = 0;
    bool chunked = false;
    bool expectContinue = false;
    bool close = false; // the client wants the connection closed after the answer

    QByteArray header(QByteArrayView name) const;
    bool hasBody() const { return chunked || contentLength > 0; }
};

struct HttpLimits
{
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    int idleMs = 120000;   // between requests
    int requestMs = 60000; // head and body of one request, however the bytes trickle in
};

class HttpConnection;

// The server's side of a connection: it decides about each request once its head is
// in, before any of the body is read, and works on it once the body is complete.
class HttpConnectionHandler
{
public:
    virtual ~HttpConnectionHandler() = default;
    // Answer with reply()/refuse(), or call readBody().
    virtual void headReceived(HttpConnection* connection) = 0;
    // The body is complete; answer with reply().
    virtual void requestReceived(HttpConnection* connection) = 0;
    // A request the connection answered itself (malformed, too large, too slow).
    virtual void refusedByConnection(HttpConnection* connection, int status) = 0;
    virtual void connectionClosed(HttpConnection* connection) = 0;
};

// One client connection with a small HTTP/1.1 reader. The socket buffers only a
// little ahead of what has been read, so a request whose body is not wanted (yet)
// stays in the client's and the kernel's buffers, not in the service's memory.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxHeadBytes = 64 * 1024;
    static constexpr qint64 kReadAheadBytes = 256 * 1024;

    HttpConnection(QTcpSocket* socket, const HttpLimits& limits, HttpConnectionHandler* handler);
    ~HttpConnection() override;

    QString address() const { return m_address; }
    QTcpSocket* socket() const { return m_socket; }
    const HttpHead& head() const { return m_head; }
    QByteArray takeBody() { return std::exchange(m_body, {}); }
    // Whether the whole body has already arrived with the head: reading it costs
    // nothing more than what is in memory anyway.
    bool bodyAlreadyHere() const;

    // After headReceived(): read the body (sending "100 Continue" where asked for).
    void readBody();
    // Sends a complete answer; the next request is read afterwards unless `close`.
    void reply(const QByteArray& answer, bool close);
    // Sends the answer and closes without reading what the client still sends.
    void refuse(const QByteArray& answer);

    // A fixed answer in HTTP form.
    static QByteArray answer(int status, const QByteArray& body, bool close,
                             const QByteArray& extraHeaders = {});
    static const char* reasonPhrase(int status);

private:
    enum class State
    {
        Head,     // waiting for (the rest of) a head
        Deciding, // the server looks at the head
        Body,     // reading the body
        Working,  // the server works on the request
        Closing   // the answer is out, what still comes is dropped
    };

    void onReadyRead();
    void process();
    bool readHead();
    bool readFixedBody();
    bool readChunkedBody();
    void failRequest(int status, const QByteArray& text);
    void startClientTime();
    void stopClientTime();
    void onDeadline();
    void closeSoon();

    QTcpSocket* m_socket;
    HttpLimits m_limits;
    HttpConnectionHandler* m_handler;
    QString m_address;
    State m_state = State::Head;
    HttpHead m_head;
    QByteArray m_buffer; // read but not yet consumed
    QByteArray m_body;
    qint64 m_chunkLeft = -1; // bytes left in the current chunk; -1: a size line comes next
    bool m_trailers = false;
    QTimer m_idle;
    QTimer m_deadline;
    qint64 m_clientTimeUsed = 0; // of the current request, while the server did not decide
    QElapsedTimer m_clientTime;
    bool m_closed = false;
};

} // namespace tirsanel::syncd
