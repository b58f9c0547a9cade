/*
 * Builds https addresses on one host and opens them. The constructor keeps the given host only
 * when gueltigerHost accepts it as a bare host with optional port, else StandardHost; every
 * address is scheme, that authority and a fixed path. oeffnen hands valid URLs to an exchangeable
 * opener in a static slot, falling back to xdg-open. ScopedLinkRecorder installs an opener that
 * records URLs and empties the slot again when it ends.
 */
#include "WebLinks.h"

#include <QProcess>

namespace tirsanel {

namespace {

WebLinks::Oeffner& oeffner()
{
    // An empty function here means the default opener is used.
    static WebLinks::Oeffner current;
    return current;
}

bool standardOeffnen(const QUrl& url)
{
    // Without a shell: the address is one argument whatever it holds.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

} // namespace

WebLinks::WebLinks(const QString& host)
    : m_host(gueltigerHost(host.trimmed()) ? host.trimmed() : StandardHost)
{
}

bool WebLinks::gueltigerHost(const QString& host)
{
    if (host.isEmpty())
        return false;
    QUrl probe;
    probe.setScheme(QStringLiteral("https"));
    // StrictMode lets setAuthority reject invalid characters, which leaves the probe invalid.
    probe.setAuthority(host, QUrl::StrictMode);
    // The authority must be nothing but host and port: no user, no path, no query.
    return probe.isValid() && !probe.host().isEmpty() && probe.userInfo().isEmpty() &&
           probe.authority() == host.toLower() && !host.contains(u'/') && !host.contains(u'?') &&
           !host.contains(u'#') && !host.contains(u'@');
}

QUrl WebLinks::adresse(const QString& pfad) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(m_host);
    url.setPath(pfad);
    return url;
}

QUrl WebLinks::startseite() const
{
    return adresse(QStringLiteral("/"));
}

QUrl WebLinks::onlineHilfe() const
{
    return adresse(QStringLiteral("/OnlineHilfe/Windows/"));
}

QUrl WebLinks::neuesKonto() const
{
    return adresse(QStringLiteral("/TirOnline/"));
}

QUrl WebLinks::tirOnlineInfo() const
{
    return adresse(QStringLiteral("/TirOnline"));
}

QUrl WebLinks::kontoVerwalten(const QString& zugriffsschluessel) const
{
    // toPercentEncoding turns "/" and "?" into %2F and %3F, and StrictMode takes the path as
    // already encoded: key "a/b" gives "/TirOnline/a%2Fb".
    QUrl url = adresse({});
    // Encoded by hand: "/" or "?" in the key must stay inside the one segment.
    const QByteArray segment = QUrl::toPercentEncoding(zugriffsschluessel.trimmed());
    url.setPath(QStringLiteral("/TirOnline/") + QString::fromLatin1(segment), QUrl::StrictMode);
    return url;
}

bool WebLinks::oeffnen(const QUrl& url)
{
    if (!url.isValid())
        return false;
    // The installed opener's own return value is the result.
    return oeffner() ? oeffner()(url) : standardOeffnen(url);
}

void WebLinks::setOeffner(Oeffner neu)
{
    oeffner() = std::move(neu);
}

ScopedLinkRecorder::ScopedLinkRecorder()
{
    // The lambda captures this, so it must not outlive the recorder; the destructor removes it.
    WebLinks::setOeffner([this](const QUrl& url) {
        geoeffnet.append(url);
        return true;
    });
}

ScopedLinkRecorder::~ScopedLinkRecorder()
{
    // Empties the slot, bringing back xdg-open rather than any earlier opener.
    WebLinks::setOeffner({});
}

} // namespace tirsanel
