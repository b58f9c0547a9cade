#pragma once

// The one request per connection that the suites' small HTTP servers read: the request
// line, the header (names in lower case) and a body of Content-Length bytes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace tirsanel::test {

struct TestHttpAnfrage
{
    QByteArray methode;
    QByteArray pfad;
    QHash<QByteArray, QByteArray> kopf;
    QByteArray body;
};

// Calls `beantworten` once the whole request has arrived on `s`; the socket goes when
// the client hangs up.
inline void testHttpAnnehmen(QTcpSocket* s,
                             std::function<void(QTcpSocket*, const TestHttpAnfrage&)> beantworten)
{
    auto puffer = std::make_shared<QByteArray>();
    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QTcpSocket::readyRead, s, [s, puffer, beantworten = std::move(beantworten)] {
        puffer->append(s->readAll());
        const qsizetype ende = puffer->indexOf("\r\n\r\n");
        if (ende < 0)
            return;
        const QList<QByteArray> zeilen = puffer->left(ende).split('\n');
        TestHttpAnfrage a;
        for (qsizetype i = 1; i < zeilen.size(); ++i) {
            const qsizetype p = zeilen.at(i).indexOf(':');
            if (p > 0)
                a.kopf.insert(zeilen.at(i).left(p).trimmed().toLower(), zeilen.at(i).mid(p + 1).trimmed());
        }
        const qsizetype laenge = a.kopf.value("content-length").toLongLong();
        if (puffer->size() < ende + 4 + laenge)
            return;
        const QList<QByteArray> erste = zeilen.value(0).trimmed().split(' ');
        a.methode = erste.value(0);
        a.pfad = erste.value(1);
        a.body = puffer->mid(ende + 4, laenge);
        puffer->clear();
        beantworten(s, a);
    });
}

} // namespace tirsanel::test
