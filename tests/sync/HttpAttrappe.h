#pragma once

// Stand-ins on the loopback address for what the real service does not do: answer with
// a page of a proxy, a redirect, or not at all; and a relay that records the bytes
// between the calendar and the real service.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tirsanel::test {

inline QByteArray httpAntwort(int status, const QByteArray& body, const QByteArray& kopf = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/html; charset=utf-8\r\n" +
           kopf + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// Answers every request with the next of its answers (the last one again and again),
// or never, and keeps every request as it arrived.
class HttpAttrappe : public QObject
{
public:
    explicit HttpAttrappe(const QHostAddress& adresse = QHostAddress::LocalHost)
    {
        m_server.listen(adresse, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_offen.append(s);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { lesen(s); });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    QList<QByteArray> antworten; // empty: never answers
    QList<QByteArray> anfragen;

private:
    void lesen(QTcpSocket* s)
    {
        QByteArray& puffer = m_puffer[s];
        puffer += s->readAll();
        const qsizetype kopfEnde = puffer.indexOf("\r\n\r\n");
        if (kopfEnde < 0)
            return;
        qsizetype laenge = 0;
        for (const QByteArray& zeile : puffer.left(kopfEnde).split('\n')) {
            if (zeile.toLower().startsWith("content-length:"))
                laenge = zeile.mid(15).trimmed().toLongLong();
        }
        if (puffer.size() < kopfEnde + 4 + laenge)
            return;
        anfragen.append(puffer.left(kopfEnde + 4 + laenge));
        puffer.remove(0, kopfEnde + 4 + laenge);
        if (antworten.isEmpty())
            return;
        const QByteArray antwort =
            anfragen.size() <= antworten.size() ? antworten.at(anfragen.size() - 1) : antworten.last();
        s->write(antwort);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_offen;
    QHash<QTcpSocket*, QByteArray> m_puffer;
};

// Passes everything on to the real service and keeps what the calendar sent.
class Mitschnitt : public QObject
{
public:
    explicit Mitschnitt(quint16 ziel) : m_ziel(ziel)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                auto* dienst = new QTcpSocket(client);
                dienst->connectToHost(QHostAddress::LocalHost, m_ziel);
                connect(client, &QTcpSocket::readyRead, dienst, [this, client, dienst] {
                    const QByteArray b = client->readAll();
                    gesendet += b;
                    dienst->write(b);
                });
                connect(dienst, &QTcpSocket::readyRead, client,
                        [client, dienst] { client->write(dienst->readAll()); });
                connect(dienst, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                connect(client, &QTcpSocket::disconnected, dienst, &QTcpSocket::disconnectFromHost);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray gesendet; // from the calendar to the service, every request in order

private:
    quint16 m_ziel;
    QTcpServer m_server;
};

} // namespace tirsanel::test
