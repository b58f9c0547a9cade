/*
 * Serves fixed HTTP answers on a loopback address so that the fetch tests need no network. Each
 * accepted socket goes to testHttpAnnehmen, whose callback records the parsed request in anfragen
 * and then writes the reply chosen from antworten by request target. Tests fill antworten before a
 * fetch and read anfragen after it. The server listens from construction until anhalten is called
 * or the object is destroyed.
 */
#pragma once

#include "support/TestHttpAnfrage.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tirsanel::test {

// A small HTTP/1.1 server on loopback for the fetch tests: fixed answers by path, an
// ETag answered with 304, and every request recorded with its header fields.
class HttpTestServer : public QObject
{
public:
    // One canned reply. An empty etag or location leaves that header out of the reply.
    struct Antwort
    {
        int status = 200;
        QByteArray body;
        QByteArray etag;
        QByteArray location;
    };
    struct Anfrage
    {
        QByteArray pfad;
        QHash<QByteArray, QByteArray> kopf; // names in lower case
    };

    explicit HttpTestServer(const QHostAddress& adresse = QHostAddress::LocalHost)
    {
        // Several connections can be pending when the signal fires, so the loop drains them all.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                annehmen(s);
        });
        // No port is given, so the system picks a free one and url() reads it back. A failed
        // listen is not reported here; laeuft shows it.
        m_server.listen(adresse);
    }

    bool laeuft() const { return m_server.isListening(); }
    void anhalten() { m_server.close(); }

    QUrl url(const QByteArray& pfad, const QString& zugang = QString()) const
    {
        QUrl u;
        u.setScheme(QStringLiteral("http"));
        u.setHost(m_server.serverAddress().toString());
        u.setPort(m_server.serverPort());
        u.setPath(QString::fromUtf8(pfad));
        // zugang goes into the user-info part, as user or user:password.
        if (!zugang.isEmpty())
            u.setUserInfo(zugang);
        return u;
    }

    // Keyed by the raw request target. That is the path for direct requests and the full address
    // for requests sent through a proxy.
    QHash<QByteArray, Antwort> antworten;
    QList<Anfrage> anfragen;

private:
    void annehmen(QTcpSocket* s)
    {
        testHttpAnnehmen(s, [this](QTcpSocket* s, const TestHttpAnfrage& t) {
            const Anfrage a{t.pfad, t.kopf};
            anfragen.append(a);
            beantworten(s, a);
        });
    }

    void beantworten(QTcpSocket* s, const Anfrage& a)
    {
        // An unknown target gets a 404 with a short body.
        Antwort r = antworten.value(a.pfad, Antwort{404, "nicht da", {}, {}});
        // The comparison is byte for byte, quotes included, and only a 200 with an ETag can turn
        // into a 304.
        if (r.status == 200 && !r.etag.isEmpty() && a.kopf.value("if-none-match") == r.etag)
            r = Antwort{304, {}, r.etag, {}};
        QByteArray text = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        text += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        // Each reply closes its connection, so every request arrives on a new socket.
        // disconnectFromHost sends any pending bytes before it closes.
        text += "Connection: close\r\n";
        if (!r.etag.isEmpty())
            text += "ETag: " + r.etag + "\r\n";
        if (!r.location.isEmpty())
            text += "Location: " + r.location + "\r\n";
        text += "\r\n" + r.body;
        s->write(text);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
};

} // namespace tirsanel::test
