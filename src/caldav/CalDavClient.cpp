/*
 * Sends the HTTP requests for CalDAV and reads their multistatus answers. alle() runs a batch of
 * requests with at most Gleichzeitig in flight, blocking in a local event loop until every one has
 * finished, and returns the answers in the order of the requests. Redirects are followed by hand,
 * up to five per request, resending the same method, body and headers to the new target. Basic
 * credentials go only to the host of the first request this client ever sent. multiStatus() turns
 * a WebDAV multistatus body into resources with their properties, and beschreibung() turns a
 * failed answer into a German message.
 */
#include "CalDavClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>

namespace tirsanel {

namespace {

// Counted per request: once the fifth hop is used, the next redirect answer itself is returned as
// the result.
constexpr int MaxWeiterleitungen = 5;

bool istWeiterleitung(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Yields 0 when the line has fewer than two parts or the second part is not a number.
int statusAus(const QString& zeile)
{
    // "HTTP/1.1 200 OK"
    const QStringList teile = zeile.split(u' ', Qt::SkipEmptyParts);
    return teile.size() >= 2 ? teile.at(1).toInt() : 0;
}

} // namespace

CalDavClient::CalDavClient(const QString& benutzer, const QString& passwort)
    : m_benutzer(benutzer), m_passwort(passwort)
{
}

CalDavClient::~CalDavClient() = default;

// Created on first use. The manual redirect policy lets alle() see each 3xx answer, so it can
// resend the same method and body and check darfAnmelden again for the new host.
QNetworkAccessManager* CalDavClient::netz()
{
    if (!m_netz) {
        m_netz = std::make_unique<QNetworkAccessManager>();
        m_netz->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return m_netz.get();
}

// A redirect to another host is therefore resent without an Authorization header, and no header is
// ever sent when the user name is empty.
bool CalDavClient::darfAnmelden(const QUrl& url) const
{
    return !m_benutzer.isEmpty() && url.host().compare(m_host, Qt::CaseInsensitive) == 0;
}

CalDavClient::Antwort CalDavClient::senden(const Anfrage& anfrage)
{
    // alle() returns one answer per request, so with a single request the list is never empty.
    return alle({anfrage}).constFirst();
}

QList<CalDavClient::Antwort> CalDavClient::alle(const QList<Anfrage>& anfragen)
{
    QList<Antwort> antworten(anfragen.size());
    if (anfragen.isEmpty())
        return antworten;
    // Fixed once from the first request of the first non-empty batch; later batches never change
    // it.
    if (m_host.isEmpty())
        m_host = anfragen.first().url.host();
    QList<int> weiterleitungen(anfragen.size(), 0);
    QList<QUrl> ziele;
    for (const Anfrage& a : anfragen)
        ziele.append(a.url);

    QEventLoop schleife;
    qsizetype naechste = 0;
    int offen = 0;
    // Declared before it is assigned so the finish handler can call it recursively. Every capture
    // is by reference and only valid while schleife runs.
    std::function<void(qsizetype)> starten;
    starten = [&](qsizetype i) {
        const Anfrage& a = anfragen.at(i);
        QNetworkRequest r(ziele.at(i));
        r.setTransferTimeout(ZeitlimitMs);
        r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (!a.body.isEmpty())
            r.setHeader(QNetworkRequest::ContentTypeHeader,
                        a.methode == "PUT" ? QByteArray("text/calendar; charset=utf-8")
                                           : QByteArray("application/xml; charset=utf-8"));
        for (const auto& [name, wert] : a.kopf)
            r.setRawHeader(name, wert);
        if (darfAnmelden(ziele.at(i)))
            r.setRawHeader("Authorization", "Basic " + (m_benutzer + u':' + m_passwort).toUtf8().toBase64());
        QNetworkReply* reply = netz()->sendCustomRequest(r, a.methode, a.body);
        ++offen;
        // A redirect reuses slot i: --offen is balanced by ++offen in starten, and no queued
        // request starts, so the number in flight stays the same.
        QObject::connect(reply, &QNetworkReply::finished, &schleife, [&, reply, i] {
            reply->deleteLater();
            --offen;
            Antwort& antwort = antworten[i];
            antwort.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            antwort.url = ziele.at(i);
            const QUrl weiter = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (istWeiterleitung(antwort.status) && weiter.isValid() &&
                weiterleitungen[i] < MaxWeiterleitungen) {
                ++weiterleitungen[i];
                ziele[i] = ziele.at(i).resolved(weiter);
                starten(i);
                return;
            }
            antwort.body = reply->readAll();
            antwort.etag = reply->rawHeader("ETag");
            // Status 0 means no HTTP answer came, for example a refused connection or the transfer
            // timeout.
            if (antwort.status == 0)
                antwort.fehler = reply->errorString();
            // Each finished request hands its slot to the next queued one. The loop stops only
            // when the queue is empty and nothing is in flight.
            if (naechste < anfragen.size())
                starten(naechste++);
            else if (offen == 0)
                schleife.quit();
        });
    };
    // Starts the first min(Gleichzeitig, batch size) requests; the others start as slots free up.
    while (naechste < anfragen.size() && naechste < Gleichzeitig)
        starten(naechste++);
    schleife.exec();
    return antworten;
}

CalDavClient::Antwort CalDavClient::propfind(const QUrl& url, int tiefe, const QByteArray& props)
{
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                            "<d:propfind xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\" "
                            "xmlns:cs=\"http://calendarserver.org/ns/\"><d:prop>" +
                            props + "</d:prop></d:propfind>";
    return senden({"PROPFIND", url, body, {{"Depth", QByteArray::number(tiefe)}}});
}

CalDavClient::Antwort CalDavClient::report(const QUrl& url, int tiefe, const QByteArray& body)
{
    return senden({"REPORT", url, body, {{"Depth", QByteArray::number(tiefe)}}});
}

// pfad holds the open element names. A response counts only at depth 2, directly under the root,
// and a href or status counts as the response's own only at depth 3.
CalDavClient::MultiStatus CalDavClient::multiStatus(const QByteArray& xml, const QUrl& basis)
{
    MultiStatus ms;
    QXmlStreamReader r(xml);
    Ressource aktuell;
    Ressource gefunden;  // properties of the current propstat
    QString eigenschaft; // the property being read (direct child of prop)
    // 1 means the property element itself. Deeper levels are its content, such as resourcetype
    // children, comp elements or nested hrefs.
    int tiefeInProp = 0;
    bool inProp = false;
    bool inResponse = false;
    QString text;
    // Used when a propstat has no status element, so its properties are kept.
    int propstatStatus = 200;
    QStringList pfad;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString name = r.name().toString();
            pfad.append(name);
            text.clear();
            if (name == u"response" && pfad.size() == 2) {
                aktuell = Ressource{};
                inResponse = true;
            } else if (inResponse && name == u"propstat") {
                gefunden = Ressource{};
                propstatStatus = 200;
            } else if (inResponse && name == u"prop") {
                inProp = true;
                tiefeInProp = 0;
            } else if (inProp) {
                ++tiefeInProp;
                if (tiefeInProp == 1) {
                    eigenschaft = name;
                    gefunden.props.insert(eigenschaft, QString());
                } else if (eigenschaft == u"resourcetype" && tiefeInProp == 2) {
                    gefunden.typen.append(name);
                } else if (eigenschaft == u"supported-calendar-component-set" && name == u"comp") {
                    gefunden.komponenten.append(r.attributes().value(QStringLiteral("name")).toString());
                }
            }
        } else if (r.isCharacters()) {
            text += r.text();
        } else if (r.isEndElement()) {
            const QString name = r.name().toString();
            if (inProp) {
                if (name == u"prop" && tiefeInProp == 0) {
                    inProp = false;
                } else {
                    if (name == u"href" && tiefeInProp >= 2)
                        gefunden.hrefs[eigenschaft].append(basis.resolved(QUrl(text.trimmed())).path());
                    else if (tiefeInProp == 1)
                        gefunden.props[eigenschaft] = text;
                    --tiefeInProp;
                }
            } else if (inResponse && name == u"status" && pfad.size() >= 2 &&
                       pfad.at(pfad.size() - 2) == u"propstat") {
                propstatStatus = statusAus(text.trimmed());
            } else if (inResponse && name == u"status" && pfad.size() == 3) {
                aktuell.status = statusAus(text.trimmed());
            } else if (inResponse && name == u"href" && pfad.size() == 3) {
                aktuell.href = basis.resolved(QUrl(text.trimmed())).path();
            } else if (inResponse && name == u"propstat") {
                // Only 2xx propstats are merged, so properties the server reports as not found
                // (for example 404) are left out of the resource.
                if (propstatStatus >= 200 && propstatStatus < 300) {
                    for (auto it = gefunden.props.cbegin(); it != gefunden.props.cend(); ++it)
                        aktuell.props.insert(it.key(), it.value());
                    for (auto it = gefunden.hrefs.cbegin(); it != gefunden.hrefs.cend(); ++it)
                        aktuell.hrefs.insert(it.key(), it.value());
                    aktuell.typen += gefunden.typen;
                    aktuell.komponenten += gefunden.komponenten;
                }
            } else if (name == u"response" && pfad.size() == 2) {
                ms.ressourcen.append(aktuell);
                inResponse = false;
            } else if (name == u"sync-token" && pfad.size() == 2) {
                ms.syncToken = text.trimmed();
            }
            pfad.removeLast();
            text.clear();
        }
    }
    // On malformed XML ok is false, but the resources read before the error are still returned.
    ms.ok = !r.hasError();
    return ms;
}

// 0 and 401 get their own wording; any other status is reported together with the host and path of
// the final URL after redirects.
QString CalDavClient::beschreibung(const Antwort& a)
{
    if (a.status == 0)
        return QStringLiteral("Keine Verbindung zu %1 (%2).").arg(a.url.host(), a.fehler);
    if (a.status == 401)
        return QStringLiteral("Der Server %1 lehnt Benutzername oder Passwort ab (401).").arg(a.url.host());
    return QStringLiteral("Der Server %1 antwortete mit %2 auf %3.")
        .arg(a.url.host())
        .arg(a.status)
        .arg(a.url.path());
}

} // namespace tirsanel
