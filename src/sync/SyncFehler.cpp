/*
 * Turns a failed sync request into a SyncFehler, which holds a kind, a class word and a German
 * text. aus sorts the inputs in a fixed order: the time-out flag first, then any HTTP status of
 * 300 and up, then the Qt network error code. http, sonstiger and the local helpers build the
 * struct; httpText and sslText supply the texts. meldung turns kind, class and text into the
 * message box text, and logZeile turns them into the server log line.
 */
#include "SyncFehler.h"

namespace tirsanel {

namespace {

SyncFehler machen(SyncFehler::Art art, const QString& klasse, const QString& text)
{
    SyncFehler f;
    f.art = art;
    f.klasse = klasse;
    f.text = text;
    return f;
}

SyncFehler keineVerbindung(const QString& text)
{
    // Connection failures get Art::KeineVerbindung, which meldung turns into an empty text, so
    // they reach only the log.
    return machen(SyncFehler::Art::KeineVerbindung, QStringLiteral("Verbindung"), text);
}

SyncFehler proxy(const QString& text)
{
    // Proxy failures stay Art::Sonstiger, so unlike connection failures they do show a message
    // box, under the class "Proxy".
    return machen(SyncFehler::Art::Sonstiger, QStringLiteral("Proxy"), text);
}

} // namespace

SyncFehler SyncFehler::http(int status)
{
    // Only 404 and 401 get kinds of their own, with hints about the key or the login. Any other
    // status, such as 500, becomes Sonstiger with the text "500 Interner Fehler des Dienstes".
    const Art art = status == 404 ? Art::Http404 : status == 401 ? Art::Http401 : Art::Sonstiger;
    return machen(art, QStringLiteral("HTTP"), httpText(status));
}

SyncFehler SyncFehler::sonstiger(const QString& klasse, const QString& text)
{
    return machen(Art::Sonstiger, klasse, text);
}

SyncFehler SyncFehler::aus(QNetworkReply::NetworkError fehler, int httpStatus,
                           const QList<QSslError>& sslFehler, bool zeitUeberschritten)
{
    // The time-out is checked first because a reply aborted after the limit carries
    // OperationCanceledError. Without this check that code would fall to the default case and be
    // reported by its number.
    if (zeitUeberschritten)
        return sonstiger(QStringLiteral("Zeitüberschreitung"),
                         QStringLiteral("Der Synchronisationsdienst hat nicht rechtzeitig geantwortet."));
    // A status of 300 or more wins over whatever network error code Qt reported with it, so the
    // user sees the HTTP reason.
    if (httpStatus >= 300)
        return http(httpStatus);
    switch (fehler) {
    case QNetworkReply::ConnectionRefusedError:
        return keineVerbindung(QStringLiteral("Die Verbindung wurde abgelehnt."));
    case QNetworkReply::RemoteHostClosedError:
        return keineVerbindung(QStringLiteral("Der Dienst hat die Verbindung ohne Antwort geschlossen."));
    case QNetworkReply::HostNotFoundError:
        return keineVerbindung(QStringLiteral("Der Rechner des Dienstes wurde nicht gefunden."));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return keineVerbindung(QStringLiteral("Das Netzwerk ist nicht erreichbar."));
    case QNetworkReply::TimeoutError:
        return sonstiger(QStringLiteral("Zeitüberschreitung"),
                         QStringLiteral("Der Synchronisationsdienst hat nicht rechtzeitig geantwortet."));
    case QNetworkReply::SslHandshakeFailedError:
        // Only the first recorded TLS error is reported. With none recorded, a general text about
        // the TLS 1.2 handshake is shown.
        return sonstiger(QStringLiteral("TLS"),
                         sslFehler.isEmpty()
                             ? QStringLiteral("Die verschlüsselte Verbindung (TLS 1.2 oder neuer) kam nicht "
                                              "zustande.")
                             : sslText(sslFehler.first()));
    case QNetworkReply::ProxyConnectionRefusedError:
        return proxy(QStringLiteral("Der Proxy hat die Verbindung abgelehnt."));
    case QNetworkReply::ProxyConnectionClosedError:
        return proxy(QStringLiteral("Der Proxy hat die Verbindung geschlossen."));
    case QNetworkReply::ProxyNotFoundError:
        return proxy(QStringLiteral("Der Proxy wurde nicht gefunden."));
    case QNetworkReply::ProxyTimeoutError:
        return proxy(QStringLiteral("Der Proxy hat nicht rechtzeitig geantwortet."));
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return proxy(QStringLiteral("Der Proxy verlangt eine Anmeldung; bitte Benutzername und Passwort des "
                                    "Proxys prüfen."));
    // Any other code is shown by its numeric enum value inside the text.
    default:
        return sonstiger(QStringLiteral("Netzwerk"),
                         QStringLiteral("Die Übertragung schlug fehl (Fehler %1).").arg(int(fehler)));
    }
}

QString SyncFehler::meldung() const
{
    // For example "HTTP_404 Nicht gefunden", appended in parentheses to each message.
    const QString woher = klasse + u'_' + text;
    switch (art) {
    case Art::Http404:
        return QStringLiteral(
                   "Verbindungsfehler: Haben Sie den Kalender Zugriffsschlüssel korrekt eingegeben? "
                   "\r\n(") +
               woher + u')';
    case Art::Http401:
        return QStringLiteral("Verbindungsfehler: Haben Sie den Benutzernamen und das Passwort korrekt "
                              "eingegeben?\r\n (") +
               woher + u')';
    case Art::KeineVerbindung:
        // An empty text tells the caller to show no message box.
        return {};
    case Art::Sonstiger:
        break;
    }
    // Sonstiger ends here, for example "Verbindungsfehler (Proxy_Der Proxy wurde nicht
    // gefunden.)".
    return QStringLiteral("Verbindungsfehler (") + woher + u')';
}

QString SyncFehler::logZeile() const
{
    // For example "Fehler [HTTP]: 404 Nicht gefunden".
    return QStringLiteral("Fehler [") + klasse + QStringLiteral("]: ") + text;
}

QString SyncFehler::httpText(int status)
{
    // Stays null for unlisted codes, so 418 gives just "418".
    const char* grund = nullptr;
    switch (status) {
    case 400:
        grund = "Ungültige Anfrage";
        break;
    case 401:
        grund = "Nicht angemeldet";
        break;
    case 403:
        grund = "Verboten";
        break;
    case 404:
        grund = "Nicht gefunden";
        break;
    case 405:
        grund = "Methode nicht erlaubt";
        break;
    case 407:
        grund = "Anmeldung am Proxy nötig";
        break;
    case 408:
        grund = "Zeitüberschreitung der Anfrage";
        break;
    case 413:
        grund = "Anfrage zu groß";
        break;
    case 429:
        grund = "Zu viele Anfragen";
        break;
    case 500:
        grund = "Interner Fehler des Dienstes";
        break;
    case 502:
        grund = "Fehlerhaftes Gateway";
        break;
    case 503:
        grund = "Dienst nicht verfügbar";
        break;
    case 504:
        grund = "Gateway antwortet nicht";
        break;
    default:
        break;
    }
    const QString code = QString::number(status);
    // The reasons are decoded as UTF-8 because some contain umlauts or ß.
    return grund ? code + u' ' + QString::fromUtf8(grund) : code;
}

QString SyncFehler::sslText(const QSslError& fehler)
{
    // Certificate errors are grouped: self-signed ones, errors of an unknown or untrusted issuer,
    // and single cases. Any other error is shown by its enum number.
    switch (fehler.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral(
            "Das Zertifikat des Dienstes ist selbst signiert und nicht als vertrauenswürdig "
            "eingetragen.");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
        return QStringLiteral("Das Zertifikat des Dienstes stammt von keiner vertrauenswürdigen Stelle.");
    case QSslError::HostNameMismatch:
        return QStringLiteral("Das Zertifikat des Dienstes gilt nicht für diesen Rechnernamen.");
    case QSslError::CertificateExpired:
        return QStringLiteral("Das Zertifikat des Dienstes ist abgelaufen.");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("Das Zertifikat des Dienstes ist noch nicht gültig.");
    case QSslError::CertificateRevoked:
        return QStringLiteral("Das Zertifikat des Dienstes wurde zurückgezogen.");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("Der Dienst hat kein Zertifikat vorgelegt.");
    default:
        return QStringLiteral("Das Zertifikat des Dienstes wurde nicht anerkannt (Fehler %1).")
            .arg(int(fehler.error()));
    }
}

} // namespace tirsanel
