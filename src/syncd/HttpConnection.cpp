/*
 * Reads HTTP/1.1 requests from one socket in stages, driven by process() and the State field. In
 * Head, bytes gather in m_buffer until the blank line, readHead() parses them, and the handler
 * gets headReceived() in Deciding, while further bytes stay unread in the socket. Only readBody()
 * moves on to Body, where a fixed or chunked body is collected into m_body before
 * requestReceived() is called in Working. reply() sends the answer and returns to Head or closes;
 * refuse() and failRequest() close after a linger. m_idle watches the silence between requests,
 * while m_deadline limits the client's time per request, paused while the server decides.
 */
#include "HttpConnection.h"

#include <QTcpSocket>

namespace tirsanel::syncd {

namespace {

// Closing at once while the client still sends would reset the connection and could
// destroy the answer before the client reads it.
constexpr int kLingerMs = 1000;
// A chunk size or trailer line longer than this without its CRLF is refused as malformed.
constexpr qsizetype kMaxChunkLine = 4096;

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Accepts only plain decimal digits. At most 18 of them always fit in a qint64, so toLongLong
// cannot overflow; "+5", "5 5" or an empty value fail.
bool parseLength(const QByteArray& text, qint64& value)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (const char c : t) {
        if (c < '0' || c > '9')
            return false;
    }
    value = t.toLongLong();
    return true;
}

} // namespace

// The first header whose name matches, ignoring case. An absent header gives an empty array, just
// as an empty value does.
QByteArray HttpHead::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

// Any status not listed gets "Unknown".
const char* HttpConnection::reasonPhrase(int status)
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
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

// extraHeaders is inserted as it stands right before the Connection line or the blank line, so
// each header in it must end in CRLF. For example, answer(413, text, true) gives "HTTP/1.1 413
// Payload Too Large", the length of text and "Connection: close".
QByteArray HttpConnection::answer(int status, const QByteArray& body, bool close,
                                  const QByteArray& extraHeaders)
{
    QByteArray out;
    out.reserve(body.size() + 200);
    out.append("HTTP/1.1 ").append(QByteArray::number(status)).append(' ').append(reasonPhrase(status));
    out.append("\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ")
        .append(QByteArray::number(body.size()));
    out.append("\r\nCache-Control: no-store\r\n").append(extraHeaders);
    if (close)
        out.append("Connection: close\r\n");
    out.append("\r\n").append(body);
    return out;
}

// The socket becomes a child of the connection and is deleted with it. Its small read buffer keeps
// an unwanted body in the kernel.
HttpConnection::HttpConnection(QTcpSocket* socket, const HttpLimits& limits, HttpConnectionHandler* handler)
    : m_socket(socket), m_limits(limits), m_handler(handler), m_address(socket->peerAddress().toString())
{
    socket->setParent(this);
    socket->setReadBufferSize(kReadAheadBytes);
    connect(socket, &QIODevice::readyRead, this, &HttpConnection::onReadyRead);
    // m_closed makes sure the handler hears of the close only once before the object is deleted.
    connect(socket, &QAbstractSocket::disconnected, this, [this] {
        if (m_closed)
            return;
        m_closed = true;
        m_idle.stop();
        m_deadline.stop();
        m_handler->connectionClosed(this);
        deleteLater();
    });
    m_idle.setSingleShot(true);
    m_idle.setInterval(m_limits.idleMs);
    // Only a connection waiting for a new request with nothing buffered is closed; within a
    // request, the deadline applies instead.
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_state == State::Head && m_buffer.isEmpty())
            m_socket->disconnectFromHost();
    });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onDeadline);
    m_idle.start();
    // Bytes that arrived before these connections were made raise no new readyRead, so processing
    // is queued.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

// No body counts as already here. A chunked body never does, since its end is only known by
// parsing it. With Content-Length 100, 40 bytes buffered and 60 in the socket, it is true.
bool HttpConnection::bodyAlreadyHere() const
{
    if (!m_head.hasBody())
        return true;
    return !m_head.chunked && m_buffer.size() + m_socket->bytesAvailable() >= m_head.contentLength;
}

void HttpConnection::onReadyRead()
{
    if (m_state == State::Closing) {
        m_socket->readAll();
        return;
    }
    if (m_state == State::Head || m_state == State::Body)
        process();
    // Otherwise the bytes wait in the socket's small buffer, and beyond it in the
    // kernel's, until the server has decided.
}

// Does nothing while the clock runs. The deadline is what is left of requestMs: after 45000 of
// 60000 ms spent on the head, the body gets 15000 ms.
void HttpConnection::startClientTime()
{
    if (m_clientTime.isValid())
        return;
    m_clientTime.start();
    m_deadline.start(static_cast<int>(std::max<qint64>(0, m_limits.requestMs - m_clientTimeUsed)));
}

// The time used so far is added up, and invalidating lets the next startClientTime() begin a new
// stretch.
void HttpConnection::stopClientTime()
{
    if (m_clientTime.isValid())
        m_clientTimeUsed += m_clientTime.elapsed();
    m_clientTime.invalidate();
    m_deadline.stop();
}

// A timeout is acted on only while the client is expected to send.
void HttpConnection::onDeadline()
{
    if (m_state == State::Head || m_state == State::Body)
        failRequest(408, QStringLiteral("Die Anfrage kam nicht rechtzeitig vollständig an.\n").toUtf8());
}

void HttpConnection::process()
{
    if (m_closed)
        return;
    if (m_state == State::Head) {
        // Nothing to read: this avoids starting the request clock on a queued call that finds
        // nothing.
        if (m_buffer.isEmpty() && m_socket->bytesAvailable() == 0)
            return;
        m_idle.stop();
        startClientTime();
        if (!readHead())
            return;
        stopClientTime();
        // Checked before the handler sees the head. A chunked body has length 0 here and is
        // checked chunk by chunk.
        if (m_head.contentLength > m_limits.maxBodyBytes) {
            failRequest(413, QStringLiteral("Die Anfrage ist zu groß (höchstens %1 MiB).\n")
                                 .arg(m_limits.maxBodyBytes / (1024 * 1024))
                                 .toUtf8());
            return;
        }
        // In Deciding, onReadyRead() reads nothing, so the body waits in the socket until
        // readBody().
        m_state = State::Deciding;
        m_handler->headReceived(this);
        return;
    }
    if (m_state == State::Body) {
        const bool complete = m_head.chunked ? readChunkedBody() : readFixedBody();
        // The state check catches failRequest() inside the chunk reader, which has switched to
        // Closing.
        if (!complete || m_state != State::Body)
            return;
        stopClientTime();
        m_state = State::Working;
        m_handler->requestReceived(this);
    }
}

// Returns false both while the head is incomplete and after a failure; after a failure the state
// is Closing.
bool HttpConnection::readHead()
{
    qsizetype end = -1;
    for (;;) {
        // Empty lines between requests are allowed.
        while (m_buffer.startsWith("\r\n"))
            m_buffer.remove(0, 2);
        end = m_buffer.indexOf("\r\n\r\n");
        if (end >= 0)
            break;
        // Reads are capped at the remaining room, so the buffer never grows past kMaxHeadBytes; a
        // full buffer without the blank line means 431.
        if (m_buffer.size() >= kMaxHeadBytes) {
            failRequest(431, QStringLiteral("Die Kopfzeilen der Anfrage sind zu lang.\n").toUtf8());
            return false;
        }
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return false;
        m_buffer.append(m_socket->read(std::min<qint64>(available, kMaxHeadBytes - m_buffer.size())));
    }
    // Split on LF only; the CR left at each line's end is removed by trimmed() below.
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    // Whatever follows the head, whether body or a pipelined request, stays in m_buffer.
    m_buffer.remove(0, end + 4);
    m_head = HttpHead();
    m_body.clear();
    m_chunkLeft = -1;
    m_trailers = false;
    auto malformed = [this] {
        failRequest(400, QStringLiteral("Die Anfrage ist fehlerhaft.\n").toUtf8());
        return false;
    };
    // Exactly three parts split on single spaces; a double space yields an empty part and fails.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return malformed();
    m_head.method = requestLine[0];
    QByteArray target = requestLine[1];
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    if (!target.startsWith('/'))
        return malformed();
    const qsizetype hash = target.indexOf('#');
    if (hash >= 0)
        target.truncate(hash);
    const qsizetype question = target.indexOf('?');
    m_head.path =
        QString::fromUtf8(QByteArray::fromPercentEncoding(question < 0 ? target : target.left(question)));
    if (question >= 0)
        m_head.query = target.mid(question + 1);
    // HTTP/1.0 closes by default; other 1.x versions keep the connection.
    bool keepAlive = requestLine[2] != "HTTP/1.0";
    bool lengthSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // A missing colon or an empty name is malformed.
        if (colon <= 0)
            return malformed();
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        m_head.headers.append({name, value});
        if (equalsIgnoringCase(name, "content-length")) {
            qint64 length = 0;
            // A value longer than 18 characters that is not all zeros counts as the largest
            // length, which leads to 413 rather than 400.
            if (!parseLength(value, length)) {
                // A number too long for 64 bits is too large in any case.
                if (value.size() > 18 && value.trimmed().count('0') < value.trimmed().size())
                    length = std::numeric_limits<qint64>::max();
                else
                    return malformed();
            }
            // Repeated Content-Length headers must agree; equal repeats are accepted.
            if (lengthSeen && length != m_head.contentLength)
                return malformed();
            lengthSeen = true;
            m_head.contentLength = length;
        } else if (equalsIgnoringCase(name, "transfer-encoding")) {
            if (!value.toLower().trimmed().endsWith("chunked"))
                return malformed();
            m_head.chunked = true;
        } else if (equalsIgnoringCase(name, "expect")) {
            m_head.expectContinue = equalsIgnoringCase(value, "100-continue");
        } else if (equalsIgnoringCase(name, "connection")) {
            const QByteArray v = value.toLower();
            // "close" is tested first, so a value naming both closes.
            if (v.contains("close"))
                keepAlive = false;
            else if (v.contains("keep-alive"))
                keepAlive = true;
        }
    }
    // Chunked wins over any Content-Length.
    if (m_head.chunked)
        m_head.contentLength = 0;
    m_head.close = !keepAlive;
    return true;
}

void HttpConnection::readBody()
{
    // Ignored unless the server is deciding, so a second call or a call after refuse() does
    // nothing.
    if (m_state != State::Deciding)
        return;
    m_state = State::Body;
    startClientTime();
    // "100 Continue" is sent only while the client must still send the body.
    if (m_head.expectContinue && !bodyAlreadyHere())
        // Clients such as curl wait for this before a large body.
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (!m_head.chunked)
        m_body.reserve(m_head.contentLength);
    // Bytes already buffered are consumed at once; the rest comes with readyRead.
    process();
}

// Takes bytes that came with the head first, then reads from the socket no more than is still
// needed, so a pipelined request stays unread. False means wait; m_body keeps the progress.
bool HttpConnection::readFixedBody()
{
    qint64 need = m_head.contentLength - m_body.size();
    if (need > 0 && !m_buffer.isEmpty()) {
        const qsizetype take = static_cast<qsizetype>(std::min<qint64>(need, m_buffer.size()));
        m_body.append(m_buffer.constData(), take);
        m_buffer.remove(0, take);
        need -= take;
    }
    while (need > 0) {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return false;
        const QByteArray part = m_socket->read(std::min(need, available));
        m_body.append(part);
        need -= part.size();
    }
    return true;
}

// m_chunkLeft above zero counts chunk data, -1 expects a size line and -2 the CRLF after the data.
// After the zero-size chunk, trailer lines are skipped until an empty one.
bool HttpConnection::readChunkedBody()
{
    auto fill = [this](qint64 most) {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0)
            return false;
        m_buffer.append(m_socket->read(std::min(available, most)));
        return true;
    };
    for (;;) {
        if (m_chunkLeft > 0) {
            // fill() reads at most what the chunk still needs.
            if (m_buffer.isEmpty() && !fill(m_chunkLeft))
                return false;
            const qsizetype take = static_cast<qsizetype>(std::min<qint64>(m_chunkLeft, m_buffer.size()));
            m_body.append(m_buffer.constData(), take);
            m_buffer.remove(0, take);
            m_chunkLeft -= take;
            if (m_chunkLeft == 0)
                m_chunkLeft = -2; // the CRLF after the data
            continue;
        }
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0) {
            if (m_buffer.size() > kMaxChunkLine) {
                failRequest(400, QStringLiteral("Die Anfrage ist fehlerhaft.\n").toUtf8());
                return false;
            }
            if (!fill(kMaxChunkLine))
                return false;
            continue;
        }
        const QByteArray line = m_buffer.left(eol);
        m_buffer.remove(0, eol + 2);
        // The data must be followed directly by an empty line.
        if (m_chunkLeft == -2) {
            if (!line.isEmpty()) {
                failRequest(400, QStringLiteral("Die Anfrage ist fehlerhaft.\n").toUtf8());
                return false;
            }
            m_chunkLeft = -1;
            continue;
        }
        // Trailers are dropped. Bytes after the final empty line stay in m_buffer for the next
        // request.
        if (m_trailers) {
            if (line.isEmpty())
                return true;
            continue;
        }
        const qsizetype extension = line.indexOf(';');
        const QByteArray sizeText = (extension < 0 ? line : line.left(extension)).trimmed();
        bool ok = false;
        // At most 15 hex digits (60 bits) cannot overflow: "1a;name=x" gives 26.
        const qint64 size = sizeText.size() <= 15 ? sizeText.toLongLong(&ok, 16) : -1;
        if (!ok || size < 0) {
            failRequest(400, QStringLiteral("Die Anfrage ist fehlerhaft.\n").toUtf8());
            return false;
        }
        // Checked before the chunk's data is read, counting the body so far: with 10 bytes of room
        // left, a size of 0x20 gives 413.
        if (m_body.size() + size > m_limits.maxBodyBytes) {
            failRequest(413, QStringLiteral("Die Anfrage ist zu groß (höchstens %1 MiB).\n")
                                 .arg(m_limits.maxBodyBytes / (1024 * 1024))
                                 .toUtf8());
            return false;
        }
        if (size == 0)
            m_trailers = true;
        else
            m_chunkLeft = size;
    }
}

// Ignored once closed or closing. Resetting the used time gives the next request the full
// requestMs.
void HttpConnection::reply(const QByteArray& answer, bool close)
{
    if (m_closed || m_state == State::Closing)
        return;
    m_socket->write(answer);
    stopClientTime();
    m_clientTimeUsed = 0;
    if (close || m_head.close) {
        m_state = State::Closing;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    // m_buffer is kept because it may already hold the next request.
    m_head = HttpHead();
    m_body = QByteArray();
    m_idle.start();
    // A request sent right behind this one (pipelining) is already waiting.
    if (!m_buffer.isEmpty() || m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::process, Qt::QueuedConnection);
}

// Buffered and pending bytes are dropped. The timer checks m_closed because the client may have
// closed first.
void HttpConnection::refuse(const QByteArray& answer)
{
    if (m_closed || m_state == State::Closing)
        return;
    m_state = State::Closing;
    stopClientTime();
    m_idle.stop();
    m_socket->write(answer);
    m_buffer = QByteArray();
    m_body = QByteArray();
    m_socket->readAll();
    QTimer::singleShot(kLingerMs, this, [this] {
        if (!m_closed)
            m_socket->disconnectFromHost();
    });
}

// The handler learns of the failure before the answer goes out with Connection: close.
void HttpConnection::failRequest(int status, const QByteArray& text)
{
    m_handler->refusedByConnection(this, status);
    refuse(answer(status, text, true));
}

} // namespace tirsanel::syncd
