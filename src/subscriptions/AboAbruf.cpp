/*
 * Fetches one subscribed calendar, over HTTP(S) or from a local file, and reports the outcome
 * through fertig(), which beenden() lets through at most once. start() either queues dateiLesen()
 * on the event loop or calls anfragen(), which sends a GET with conditional headers. antwort()
 * handles every finished reply: for a redirect it accepts, it calls anfragen() again, and
 * otherwise it maps the status to an Ergebnis. m_reply is the single request in flight, and
 * m_weiterleitungen counts redirects across the whole chain.
 */
#include "AboAbruf.h"

#include "exchange/ICalendar.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tirsanel {

AboAbruf::AboAbruf(QNetworkAccessManager& netz, const QUrl& adresse, const QString& etag,
                   const QString& lastModified, QObject* parent)
    : QObject(parent), m_netz(netz), m_adresse(adresse), m_etag(etag), m_lastModified(lastModified)
{
}

// Disconnecting before abort() stops the finished signal that abort() raises from reaching
// antwort() while this object is being destroyed; deleteLater() leaves the deletion of the reply
// to the event loop.
AboAbruf::~AboAbruf()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void AboAbruf::start()
{
    // A local file is also read through a zero timer, so fertig() always comes from the event loop
    // and a caller can still connect after calling start().
    if (m_adresse.isLocalFile())
        QTimer::singleShot(0, this, &AboAbruf::dateiLesen);
    else
        anfragen(m_adresse);
}

// Aborting makes the reply finish, so antwort() still runs and reports the reply's error; a local
// file read has no reply and is not affected.
void AboAbruf::abbrechen()
{
    if (m_reply)
        m_reply->abort();
}

bool AboAbruf::gleicherServer(const QUrl& ziel) const
{
    return ziel.scheme() == m_adresse.scheme() &&
           ziel.host().compare(m_adresse.host(), Qt::CaseInsensitive) == 0 &&
           ziel.port(ziel.scheme() == QStringLiteral("https") ? 443 : 80) ==
               m_adresse.port(m_adresse.scheme() == QStringLiteral("https") ? 443 : 80);
}

void AboAbruf::anfragen(const QUrl& ziel)
{
    // The request URL carries no user info; credentials are added only further down, and only for
    // the server of m_adresse.
    QUrl ohneZugang = ziel;
    ohneZugang.setUserInfo(QString());
    QNetworkRequest anfrage(ohneZugang);
    // Redirects are ours to check: the user name and password stay with their host.
    anfrage.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The cache is bypassed so that only the conditional headers decide between a full body and
    // 304.
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    anfrage.setTransferTimeout(ZeitlimitMs);
    anfrage.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tirsanel"));
    anfrage.setRawHeader("Accept", "text/calendar, */*;q=0.5");
    // These headers are sent only when a previous fetch stored the values; the server may then
    // answer 304.
    if (!m_etag.isEmpty())
        anfrage.setRawHeader("If-None-Match", m_etag.toUtf8());
    if (!m_lastModified.isEmpty())
        anfrage.setRawHeader("If-Modified-Since", m_lastModified.toUtf8());
    // Credentials always come from m_adresse, never from a redirect target. For example, user "a"
    // with password "b" gives "Basic YTpi".
    if (!m_adresse.userName().isEmpty() && gleicherServer(ziel)) {
        const QByteArray zugang = (m_adresse.userName() + u':' + m_adresse.password()).toUtf8();
        anfrage.setRawHeader("Authorization", "Basic " + zugang.toBase64());
    }
    m_reply = m_netz.get(anfrage);
    connect(m_reply, &QNetworkReply::finished, this, &AboAbruf::antwort);
    // The check uses the bytes actually received, not the announced total, so a server that sends
    // no length is cut off too; the abort then ends up in antwort() as an error.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 empfangen, qint64) {
        if (empfangen > ICalendar::MaxBytes && m_reply)
            m_reply->abort();
    });
}

void AboAbruf::antwort()
{
    // m_reply is cleared before anything else, so abbrechen() and the destructor leave a finished
    // reply alone, and a second call returns at once.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const QUrl ziel = reply->url();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Ergebnis e;
    // 3xx answers are treated as redirects, except 304, which means the stored copy is still
    // current.
    if (status >= 300 && status < 400 && status != 304) {
        const QByteArray ort = reply->rawHeader("Location");
        if (ort.isEmpty()) {
            e.fehler =
                QStringLiteral("Der Server leitet weiter, ohne ein Ziel zu nennen (HTTP %1).").arg(status);
            beenden(e);
            return;
        }
        QUrl naechstes = ziel.resolved(QUrl::fromEncoded(ort));
        // The counter is increased before the comparison, so with MaxWeiterleitungen at 5 the
        // sixth redirect fails.
        if (++m_weiterleitungen > MaxWeiterleitungen) {
            e.fehler = QStringLiteral("Zu viele Weiterleitungen (mehr als %1).").arg(MaxWeiterleitungen);
        } else if (naechstes.scheme() != QStringLiteral("http") &&
                   naechstes.scheme() != QStringLiteral("https")) {
            e.fehler = QStringLiteral("Eine Weiterleitung auf „%1“ wird nicht verfolgt.")
                           .arg(naechstes.toString(QUrl::RemoveUserInfo));
        } else if (ziel.scheme() == QStringLiteral("https") && naechstes.scheme() == QStringLiteral("http")) {
            e.fehler = QStringLiteral("Eine Weiterleitung von https auf das unverschlüsselte „%1“ wird nicht "
                                      "verfolgt.")
                           .arg(naechstes.toString(QUrl::RemoveUserInfo));
        } else {
            naechstes.setUserInfo(QString());
            anfragen(naechstes);
            return;
        }
        beenden(e);
        return;
    }
    // Status 0 together with an error means no HTTP answer arrived at all (no connection, timeout,
    // or an abort before the headers).
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        e.fehler = QStringLiteral("Der Server antwortet nicht (%1).").arg(reply->errorString());
    } else if (status == 304) {
        e.art = Art::Unveraendert;
        e.etag = QString::fromUtf8(reply->rawHeader("ETag"));
        e.lastModified = QString::fromUtf8(reply->rawHeader("Last-Modified"));
    } else if (status == 200) {
        e.art = Art::Neu;
        e.daten = reply->readAll();
        e.etag = QString::fromUtf8(reply->rawHeader("ETag"));
        e.lastModified = QString::fromUtf8(reply->rawHeader("Last-Modified"));
        // A 200 that ended with an error (cut off, or aborted for size) is reset completely, so
        // partial data never counts as Neu.
        if (reply->error() != QNetworkReply::NoError) {
            e = Ergebnis();
            e.fehler = QStringLiteral("Die Übertragung brach ab (%1).").arg(reply->errorString());
        }
    } else if (status == 401 || status == 403) {
        e.fehler = QStringLiteral("Der Server verweigert den Zugang (HTTP %1); Benutzername und Passwort "
                                  "gehören in die Adresse.")
                       .arg(status);
    } else {
        // Any other status, including 2xx codes other than 200, is an error that carries the
        // server's reason phrase.
        e.fehler = QStringLiteral("Der Server antwortet mit HTTP %1 %2.")
                       .arg(status)
                       .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    beenden(e);
}

// The size is checked before opening, so an oversized file is never loaded; a file has no ETag, so
// a readable one always counts as Neu.
void AboAbruf::dateiLesen()
{
    Ergebnis e;
    const QString pfad = m_adresse.toLocalFile();
    QFile f(pfad);
    if (!f.exists()) {
        e.fehler = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(QDir::toNativeSeparators(pfad));
    } else if (f.size() > ICalendar::MaxBytes) {
        e.fehler = QStringLiteral("Die Datei „%1“ ist zu groß.").arg(QDir::toNativeSeparators(pfad));
    } else if (!f.open(QIODevice::ReadOnly)) {
        e.fehler = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden (%2).")
                       .arg(QDir::toNativeSeparators(pfad), f.errorString());
    } else {
        e.art = Art::Neu;
        e.daten = f.readAll();
    }
    beenden(e);
}

// Every path ends here; m_fertig makes sure the signal goes out at most once.
void AboAbruf::beenden(const Ergebnis& e)
{
    if (m_fertig)
        return;
    m_fertig = true;
    Q_EMIT fertig(e);
}

} // namespace tirsanel
