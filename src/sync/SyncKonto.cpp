/*
 * Builds the sync account from the settings and the password store, writes it back, and derives
 * the service's addresses from it. aus copies the plain settings, laden adds the three passwords,
 * and speichern writes the page's four fields in one batch before the user and data passwords.
 * basisAdresse turns the server text into scheme, authority and a path ending in "/".
 * skriptAdresse and the two web page methods append percent-encoded segments to that address. The
 * web pages fall back to WebLinks when there is no valid base address.
 */
#include "SyncKonto.h"

#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"
#include "syncprotocol/SyncProtocol.h"

#include <QRegularExpression>

namespace tirsanel {

namespace {

// The root segment followed by a slash, placed before the key in every derived service path.
const QString kTirOnline = QLatin1String(SyncProtocol::kRootSegment) + u'/';

// The access key is one path segment, whatever characters it holds.
QString schluesselSegment(const QString& schluessel)
{
    // toPercentEncoding also encodes "/" and spaces, so the key "a b/c" becomes the single segment
    // "a%20b%2Fc".
    return QString::fromLatin1(QUrl::toPercentEncoding(schluessel.trimmed()));
}

QUrl mitPfad(QUrl basis, const QString& kodierterPfad)
{
    // The already encoded path is joined and set in StrictMode so the encoded segments are not
    // encoded twice. The base path ends in "/", so "/sync/" becomes "/sync/" followed by the
    // appended segments.
    basis.setPath(basis.path(QUrl::FullyEncoded) + kodierterPfad, QUrl::StrictMode);
    return basis;
}

// A page typed into a setting is handed to the browser: only a web address with a host,
// and never one that carries a user name or password.
QUrl webAdresse(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || (schema != QLatin1String("http") && schema != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url;
}

} // namespace

SyncKonto SyncKonto::aus(const Einstellungen& e, const SettingsStore* settings)
{
    SyncKonto k;
    k.server = e.SyncServer;
    k.zugriffsschluessel = e.ServerURL;
    k.benutzername = e.Benutzername;
    k.useSSL = e.useSSL;
    k.logServer = e.LogServer;
    k.proxyAktiv = e.ActivateProxy;
    k.proxyServer = e.ProxyServer;
    k.proxyPort = e.ProxyPort;
    k.proxyBenutzer = e.ProxyUsername;
    k.neuesKontoAdresse = e.SyncNeuesKontoURL;
    k.kontoVerwaltenAdresse = e.SyncKontoVerwaltenURL;
    k.webHost = e.WebHost;
    // The certificate file is read only when a settings store is given; laden passes its own.
    if (settings)
        k.zertifikatDatei = settings->value(SettingsStore::StdSection, ZertifikatSchluessel);
    return k;
}

SyncKonto SyncKonto::laden(const SettingsStore& settings, const PasswordStore& passwoerter, Result* told)
{
    SyncKonto k = aus(Einstellungen::laden(settings), &settings);
    const auto lesen = [&](PasswortArt art, QString& ziel) {
        // A password that is stored but fails to load is cleared, so no partly read value is used.
        // An unset password stays empty without a warning.
        if (passwoerter.isSet(art) && passwoerter.load(art, ziel, told) != PasswordStore::Status::Ok)
            ziel.clear();
    };
    lesen(PasswortArt::Benutzerpasswort, k.benutzerpasswort);
    lesen(PasswortArt::Datenpasswort, k.datenpasswort);
    lesen(PasswortArt::Proxypasswort, k.proxyPasswort);
    return k;
}

bool SyncKonto::speichern(SettingsStore& settings, PasswordStore& passwoerter) const
{
    {
        // The four fields of the settings page go in one batch. If the commit fails, false is
        // returned before any password is stored.
        SettingsStore::Batch gruppe(settings);
        settings.setValue(Einstellungen::Fenster, QStringLiteral("SyncServer"), server);
        settings.setValue(Einstellungen::Fenster, QStringLiteral("ServerURL.Text"), zugriffsschluessel);
        settings.setValue(Einstellungen::Fenster, QStringLiteral("Benutzername.Text"), benutzername);
        settings.setBool(Einstellungen::Fenster, QStringLiteral("useSSL.Checked"), useSSL);
        if (!gruppe.commit())
            return false;
    }
    // The data password is stored only after the user password succeeded. The proxy password is
    // not written here.
    return passwoerter.store(PasswortArt::Benutzerpasswort, benutzerpasswort) &&
           passwoerter.store(PasswortArt::Datenpasswort, datenpasswort);
}

QUrl SyncKonto::basisAdresse() const
{
    static const QRegularExpression schema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    QString text = server.trimmed();
    // The scheme is the switch's business, whatever the address says.
    text.remove(schema);
    // A query, fragment, user info, space or backslash makes the result invalid rather than being
    // read as part of the address.
    if (text.isEmpty() || text.contains(u'?') || text.contains(u'#') || text.contains(u'@') ||
        text.contains(u' ') || text.contains(u'\\'))
        return {};
    // "example.org:8443/sync" gives the authority "example.org:8443" and the path "/sync/", while
    // "example.org" gives the path "/".
    const qsizetype schraegstrich = text.indexOf(u'/');
    const QString autoritaet = schraegstrich < 0 ? text : text.left(schraegstrich);
    QString pfad = schraegstrich < 0 ? QStringLiteral("/") : text.mid(schraegstrich);
    if (!pfad.endsWith(u'/'))
        pfad += u'/';
    QUrl url;
    url.setScheme(useSSL ? QStringLiteral("https") : QStringLiteral("http"));
    url.setAuthority(autoritaet, QUrl::StrictMode);
    url.setPath(pfad, QUrl::TolerantMode);
    // An authority that leaves no host, such as ":8080", gives an invalid result.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    return url;
}

QUrl SyncKonto::skriptAdresse(const QString& skript) const
{
    const QUrl basis = basisAdresse();
    if (!basis.isValid())
        return {};
    return mitPfad(basis, kTirOnline + schluesselSegment(zugriffsschluessel) + u'/' + skript);
}

QUrl SyncKonto::neuesKontoUrl() const
{
    // A page's own setting is used even when it is invalid. The invalid result is returned, with
    // no fallback to the service address.
    if (!neuesKontoAdresse.trimmed().isEmpty())
        return webAdresse(neuesKontoAdresse);
    const QUrl basis = basisAdresse();
    if (!basis.isValid())
        return WebLinks(webHost).neuesKonto();
    return mitPfad(basis, kTirOnline);
}

QUrl SyncKonto::kontoVerwaltenUrl() const
{
    if (!kontoVerwaltenAdresse.trimmed().isEmpty()) {
        // The key follows the given page as its own segment.
        QUrl url = webAdresse(kontoVerwaltenAdresse);
        if (!url.isValid())
            return {};
        QString pfad = url.path(QUrl::FullyEncoded);
        if (!pfad.endsWith(u'/'))
            pfad += u'/';
        url.setPath(pfad + schluesselSegment(zugriffsschluessel), QUrl::StrictMode);
        return url;
    }
    const QUrl basis = basisAdresse();
    if (!basis.isValid())
        return WebLinks(webHost).kontoVerwalten(zugriffsschluessel);
    return mitPfad(basis, kTirOnline + schluesselSegment(zugriffsschluessel));
}

} // namespace tirsanel
