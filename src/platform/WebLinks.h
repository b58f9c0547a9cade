#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace tirsanel {

// Addresses of the maker's web pages. Their host is configuration (the setting
// "WebHost"); only a plain host name (optionally with a port) is taken, so a setting
// cannot turn the links into other schemes, paths or queries.
class WebLinks
{
public:
    static inline const QString StandardHost = QStringLiteral("www.tirsanel.de");

    // An empty or unusable host gives the built-in one.
    explicit WebLinks(const QString& host = {});

    const QString& host() const { return m_host; }
    static bool gueltigerHost(const QString& host);

    QUrl startseite() const;    // home page
    QUrl onlineHilfe() const;   // "/OnlineHilfe/Windows/"
    QUrl neuesKonto() const;    // "/TirOnline/": where a sync account is created
    QUrl tirOnlineInfo() const; // "/TirOnline": information about the online account
    // The management page of a sync account, always over HTTPS; the key is one path
    // segment, whatever characters it holds.
    QUrl kontoVerwalten(const QString& zugriffsschluessel) const;

    // Opens an address (web page or local folder) with the desktop's default handler.
    using Oeffner = std::function<bool(const QUrl&)>;
    static bool oeffnen(const QUrl& url);
    // Replaces the handler (tests record instead of starting a browser); empty: default.
    static void setOeffner(Oeffner oeffner);

private:
    QUrl adresse(const QString& pfad) const;

    QString m_host;
};

// Installs a recording handler for the lifetime of the guard (tests).
class ScopedLinkRecorder
{
public:
    ScopedLinkRecorder();
    ~ScopedLinkRecorder();
    QList<QUrl> geoeffnet;
};

} // namespace tirsanel
