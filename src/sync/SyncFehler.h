#pragma once

#include <QList>
#include <QNetworkReply>
#include <QSslError>
#include <QString>

namespace tirsanel {

// A request of the sync that failed, sorted as the user is told about it. Every text is
// German; Qt's own error strings are English and never shown.
struct SyncFehler
{
    enum class Art
    {
        Http404,         // the service does not know the access key
        Http401,         // wrong user name or password
        KeineVerbindung, // no connection could be made: a line in the log, no message box
        Sonstiger,
    };

    Art art = Art::Sonstiger;
    QString klasse; // "HTTP", "Verbindung", "TLS", "Proxy", "Zeitüberschreitung", "Netzwerk"
    QString text;

    // `zeitUeberschritten`: the reply was given up after the time limit.
    static SyncFehler aus(QNetworkReply::NetworkError fehler, int httpStatus,
                          const QList<QSslError>& sslFehler = {}, bool zeitUeberschritten = false);
    static SyncFehler http(int status);
    static SyncFehler sonstiger(const QString& klasse, const QString& text);

    // The message box; empty for Art::KeineVerbindung.
    QString meldung() const;
    // The line of the server log: "Fehler [" + class + "]: " + text.
    QString logZeile() const;

    static QString httpText(int status);
    static QString sslText(const QSslError& fehler);
};

} // namespace tirsanel
