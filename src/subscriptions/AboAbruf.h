#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tirsanel {

// One fetch of a subscribed calendar, without waiting: conditional (ETag and
// If-Modified-Since), redirects followed up to MaxWeiterleitungen, never from https
// down to http, and the user name and password of the address sent only to the host
// the address names. A local file is read instead.
class AboAbruf : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxWeiterleitungen = 5;
    static constexpr int ZeitlimitMs = 60000;

    enum class Art
    {
        Neu,          // a body arrived
        Unveraendert, // 304 Not Modified
        Fehler,
    };
    struct Ergebnis
    {
        Art art = Art::Fehler;
        QByteArray daten;
        QString etag;
        QString lastModified;
        QString fehler; // German
    };

    AboAbruf(QNetworkAccessManager& netz, const QUrl& adresse, const QString& etag,
             const QString& lastModified, QObject* parent = nullptr);
    ~AboAbruf() override;

    // Starts; fertig() follows from the event loop, also for a local file.
    void start();
    void abbrechen();

Q_SIGNALS:
    void fertig(const tirsanel::AboAbruf::Ergebnis& ergebnis);

private:
    void anfragen(const QUrl& ziel);
    void antwort();
    void dateiLesen();
    void beenden(const Ergebnis& e);
    bool gleicherServer(const QUrl& ziel) const;

    QNetworkAccessManager& m_netz;
    QUrl m_adresse; // with user info
    QString m_etag;
    QString m_lastModified;
    QPointer<QNetworkReply> m_reply;
    int m_weiterleitungen = 0;
    bool m_fertig = false;
};

} // namespace tirsanel
