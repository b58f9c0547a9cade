#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;

namespace tirsanel {

// The HTTP side of CalDAV: requests that wait for their answer in a local event loop,
// so the comparison reads from top to bottom. It runs in the thread that owns it; the
// window gives it a worker thread of its own.
class CalDavClient
{
public:
    struct Anfrage
    {
        QByteArray methode;
        QUrl url;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> kopf;
    };
    struct Antwort
    {
        int status = 0; // HTTP status; 0 when no answer came
        QByteArray body;
        QByteArray etag;
        QUrl url;       // after redirects
        QString fehler; // transport error, German
        bool ok() const { return status >= 200 && status < 300; }
    };

    // One response element of a 207 Multi-Status: the properties found (status 200),
    // by local name, as text; hrefs inside a property in `hrefs`.
    struct Ressource
    {
        QString href; // path, resolved against the request
        int status = 200;
        QHash<QString, QString> props;
        QHash<QString, QStringList> hrefs;
        QStringList typen;       // resourcetype's children
        QStringList komponenten; // supported-calendar-component-set
    };
    struct MultiStatus
    {
        QList<Ressource> ressourcen;
        QString syncToken;
        bool ok = false;
    };

    static constexpr int ZeitlimitMs = 60000;
    // Requests sent at once by alle(): a server on loopback answers several in parallel.
    static constexpr int Gleichzeitig = 6;

    CalDavClient(const QString& benutzer, const QString& passwort);
    ~CalDavClient();

    Antwort senden(const Anfrage& anfrage);
    // Sends all and returns the answers in the same order.
    QList<Antwort> alle(const QList<Anfrage>& anfragen);

    Antwort propfind(const QUrl& url, int tiefe, const QByteArray& props);
    Antwort report(const QUrl& url, int tiefe, const QByteArray& body);

    static MultiStatus multiStatus(const QByteArray& xml, const QUrl& basis);
    // "Der Server antwortete mit 404 (Not Found)." and the like, for messages.
    static QString beschreibung(const Antwort& a);

private:
    QNetworkAccessManager* netz();
    bool darfAnmelden(const QUrl& url) const;

    QString m_benutzer;
    QString m_passwort;
    QString m_host; // credentials go only to the host of the first request
    std::unique_ptr<QNetworkAccessManager> m_netz;
};

} // namespace tirsanel
