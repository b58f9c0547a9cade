#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace tirsanel {

// One subscribed calendar: where it comes from, how it looks and how its last fetch went.
struct Abonnement
{
    static constexpr int StandardIntervallStunden = 6;
    static constexpr qint32 StandardFarbe = 0x00A06000; // 0x00BBGGRR: a calm blue

    QString id; // stable key, names the kept copy
    QString name;
    QString adresse; // http, https or webcal address, or a local file; no password in it
    QString benutzer;
    QString passwortVerweis; // where AboZugang keeps the password, never the password
    qint32 farbe = StandardFarbe;
    int intervallStunden = StandardIntervallStunden;
    bool wecker = false;
    bool sichtbar = true;

    // State of the fetches, kept with the rest so it survives a restart.
    QString etag;
    QString lastModified;
    QDateTime letzterAbruf;  // UTC, last attempt
    QDateTime letzterErfolg; // UTC, last fetch that brought or confirmed a readable file
    QString status;          // German, for the settings page and the command line
    bool fehler = false;     // the last attempt failed; the kept copy is shown
    int anzahl = 0;          // entries of the kept copy

    QJsonObject toJson() const;
    static Abonnement fromJson(const QJsonObject& o);

    // The address as it is fetched: webcal becomes https, a plain path a file URL.
    // Invalid (with the German reason) when it is neither.
    static QUrl abrufAdresse(const QString& adresse, QString* fehler = nullptr);
    // The address without a password, for lists and messages.
    static QString anzeigeAdresse(const QString& adresse);
    // Whether a web address carries a user name or password.
    static bool hatZugang(const QString& adresse);
    static QString ohneZugang(const QString& adresse);
    // The address with the user name, as the dialog shows it for a change.
    QString adresseMitBenutzer() const;
    bool istDatei() const { return abrufAdresse(adresse).isLocalFile(); }

    // "RRGGBB" (with or without "#") to 0x00BBGGRR; -1 for anything else.
    static qint32 farbeLesen(const QString& text);
    static QString farbeText(qint32 farbe);
};

} // namespace tirsanel
