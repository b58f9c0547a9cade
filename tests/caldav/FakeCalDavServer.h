/*
 * Serves one CalDAV calendar collection from memory over plain HTTP on a loopback port, so sync
 * code can be tested against paged sync-collection answers. The test stores objects with ablegen
 * and loeschen, each bumping one shared revision counter; that revision is both the object's ETag
 * and the number inside the sync token. Incoming connections are read by testHttpAnnehmen and
 * answered once by beantworten, which dispatches on method and body to sync-collection,
 * calendar-multiget, PROPFIND, PUT or DELETE. The public settings shape paging, and the counters
 * record sync requests and PUTs for the test to check.
 */
#pragma once

// Header-only: a CalDAV collection on loopback that answers sync-collection in pages of
// a set size, as servers with many changes do, and can be told to get stuck.

#include "support/TestHttpAnfrage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>

namespace tirsanel::test {

class FakeCalDavServer : public QObject
{
public:
    // Every object lives directly under this path; request paths and hrefs become object names by
    // stripping it.
    static inline const QByteArray Pfad = "/cal/";

    FakeCalDavServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                annehmen(s);
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cal/").arg(m_server.serverPort()); }

    // Changes on the server's side, each with a revision of its own.
    void ablegen(const QByteArray& name, const QByteArray& daten)
    {
        // Writing to an existing name replaces it with a fresh revision, so an object deleted
        // earlier comes back live.
        m_objekte[name] = {daten, ++m_rev, false};
    }
    // A deletion keeps a tombstone with its own revision instead of erasing the entry, so later
    // sync answers can report the name as gone.
    void loeschen(const QByteArray& name) { m_objekte[name] = {{}, ++m_rev, true}; }
    QList<QByteArray> namen() const
    {
        QList<QByteArray> n;
        for (auto it = m_objekte.cbegin(); it != m_objekte.cend(); ++it) {
            if (!it->geloescht)
                n.append(it.key());
        }
        return n;
    }

    int seitenGroesse = 0; // 0: every change in one answer
    bool klemmt = false;   // a cut answer hands back the token it was asked with
    // Raised once per sync-collection REPORT and once per PUT; the test compares them with
    // expected counts.
    int syncAnfragen = 0;
    int puts = 0;

private:
    struct Objekt
    {
        QByteArray daten;
        int rev = 0;
        bool geloescht = false;
    };

    // The revision in quotes serves as the ETag, so every write changes it.
    static QByteArray etag(const Objekt& o) { return "\"" + QByteArray::number(o.rev) + "\""; }
    // The token ends in the revision it stands for; syncCollection reads it back from the trailing
    // digits only.
    static QByteArray token(int rev) { return "http://fake.invalid/token/" + QByteArray::number(rev); }

    void annehmen(QTcpSocket* s)
    {
        testHttpAnnehmen(s, [this](QTcpSocket* s, const TestHttpAnfrage& a) {
            // The request path is percent-decoded before matching; each answer says Connection:
            // close and the socket is closed after that single response.
            s->write(beantworten(a.methode, QUrl::fromPercentEncoding(a.pfad).toUtf8(), a.kopf, a.body));
            s->disconnectFromHost();
        });
    }

    static QByteArray antwort(int status, const QByteArray& body = {}, const QByteArray& etagKopf = {})
    {
        // The reason phrase is a fixed X; only the status code carries meaning here.
        QByteArray t = "HTTP/1.1 " + QByteArray::number(status) +
                       " X\r\nContent-Length: " + QByteArray::number(body.size()) +
                       "\r\nConnection: close\r\n";
        if (!body.isEmpty())
            t += "Content-Type: application/xml; charset=utf-8\r\n";
        if (!etagKopf.isEmpty())
            t += "ETag: " + etagKopf + "\r\n";
        return t + "\r\n" + body;
    }

    static QByteArray eintrag(const QByteArray& href, const QByteArray& props, int status = 200)
    {
        // Entries other than 200 carry a bare status with no properties, used for 404 on missing
        // objects and 507 on a cut sync page.
        if (status != 200)
            return "<d:response><d:href>" + href + "</d:href><d:status>HTTP/1.1 " +
                   QByteArray::number(status) + " X</d:status></d:response>";
        return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props +
               "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
    }

    static QByteArray multistatus(const QByteArray& inhalt)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:multistatus xmlns:d=\"DAV:\" "
               "xmlns:c=\"urn:ietf:params:xml:ns:caldav\">" +
               inhalt + "</d:multistatus>";
    }

    QByteArray beantworten(const QByteArray& methode, const QByteArray& pfad,
                           const QHash<QByteArray, QByteArray>& kopf, const QByteArray& body)
    {
        // Paths outside Pfad give an empty name, which matches no stored object.
        const QByteArray name = pfad.startsWith(Pfad) ? pfad.mid(Pfad.size()) : QByteArray();
        // REPORT bodies are told apart by a substring test only, and sync-collection is checked
        // first.
        if (methode == "REPORT" && body.contains("sync-collection"))
            return syncCollection(body);
        if (methode == "REPORT" && body.contains("calendar-multiget")) {
            static const QRegularExpression href(QStringLiteral("<d:href>([^<]*)</d:href>"));
            QByteArray inhalt;
            for (const QRegularExpressionMatch& m : href.globalMatch(QString::fromUtf8(body))) {
                // Each href is decoded, stripped of Pfad by its length alone and looked up;
                // unknown or deleted names get a 404 entry. The calendar data is HTML-escaped so
                // it stays valid inside the XML.
                const QByteArray h = QUrl::fromPercentEncoding(m.captured(1).toUtf8()).toUtf8();
                const auto o = m_objekte.constFind(h.mid(Pfad.size()));
                if (o == m_objekte.cend() || o->geloescht)
                    inhalt += eintrag(h, {}, 404);
                else
                    inhalt += eintrag(h, "<d:getetag>" + etag(*o) + "</d:getetag><c:calendar-data>" +
                                             QString::fromUtf8(o->daten).toHtmlEscaped().toUtf8() +
                                             "</c:calendar-data>");
            }
            return antwort(207, multistatus(inhalt));
        }
        if (methode == "PROPFIND") {
            // Lists the collection itself and every live object with its ETag, whatever the Depth
            // header says; tombstones never appear.
            QByteArray inhalt =
                eintrag(Pfad, "<d:resourcetype><d:collection/><c:calendar/></d:resourcetype>");
            for (auto it = m_objekte.cbegin(); it != m_objekte.cend(); ++it) {
                if (!it->geloescht)
                    inhalt +=
                        eintrag(Pfad + it.key(), "<d:getetag>" + etag(*it) + "</d:getetag><d:resourcetype/>");
            }
            return antwort(207, multistatus(inhalt));
        }
        const auto o = m_objekte.constFind(name);
        const bool da = o != m_objekte.cend() && !o->geloescht;
        // If-None-Match * on an existing object, and If-Match on a missing one or with a different
        // ETag, both give 412. The !da test comes first, so etag(*o) is never read through the end
        // iterator. Header names are looked up in lowercase.
        if ((kopf.value("if-none-match") == "*" && da) ||
            (kopf.contains("if-match") && (!da || kopf.value("if-match") != etag(*o))))
            return antwort(412);
        if (methode == "PUT") {
            ++puts;
            ablegen(name, body);
            // 204 when a live object is replaced, 201 when one is created or revived; the ETag is
            // read after ablegen, so it carries the new revision.
            return antwort(da ? 204 : 201, {}, etag(m_objekte.value(name)));
        }
        if (methode == "DELETE") {
            // Deleting a missing or already deleted name gives 404 and adds no revision.
            if (!da)
                return antwort(404);
            loeschen(name);
            return antwort(204);
        }
        return antwort(405);
    }

    QByteArray syncCollection(const QByteArray& body)
    {
        ++syncAnfragen;
        static const QRegularExpression tokenMuster(
            QStringLiteral("<d:sync-token>[^<]*/(\\d+)</d:sync-token>"));
        const QRegularExpressionMatch m = tokenMuster.match(QString::fromUtf8(body));
        // Without a token, or with one that does not fit the pattern, everything counts as changed
        // since revision 0.
        const int ab = m.hasMatch() ? m.captured(1).toInt() : 0;
        QList<std::pair<int, QByteArray>> aenderungen;
        for (auto it = m_objekte.cbegin(); it != m_objekte.cend(); ++it) {
            // A listing from 0 reports only live objects; later listings include tombstones, which
            // go out as 404 entries.
            if (it->rev > ab && !(ab == 0 && it->geloescht))
                aenderungen.append({it->rev, it.key()});
        }
        // Pairs sort by revision first, so pages follow the order of the changes.
        std::sort(aenderungen.begin(), aenderungen.end());
        // Without a cut the token names the newest revision, including tombstones the listing
        // skipped.
        int bis = m_rev;
        QByteArray inhalt;
        // Example: five objects at revisions 1 to 5, page size 2, token at 2: revisions 3, 4 and 5
        // qualify, 3 and 4 are sent, the token names 4, and a 507 entry on the collection marks
        // the answer as cut. With klemmt the token stays at 2, the one the client sent.
        if (seitenGroesse > 0 && aenderungen.size() > seitenGroesse) {
            aenderungen = aenderungen.mid(0, seitenGroesse);
            bis = klemmt ? ab : aenderungen.last().first;
            inhalt += eintrag(Pfad, {}, 507);
        }
        for (const auto& [rev, name] : aenderungen) {
            // operator[] only finds entries here, since every name in aenderungen was taken from
            // m_objekte.
            const Objekt& o = m_objekte[name];
            inhalt += o.geloescht ? eintrag(Pfad + name, {}, 404)
                                  : eintrag(Pfad + name, "<d:getetag>" + etag(o) + "</d:getetag>");
        }
        return antwort(207, multistatus(inhalt + "<d:sync-token>" + token(bis) + "</d:sync-token>"));
    }

    QTcpServer m_server;
    QMap<QByteArray, Objekt> m_objekte;
    int m_rev = 0;
};

} // namespace tirsanel::test
