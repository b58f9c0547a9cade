#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tirsanel {

// What the last sync left: per object on the server its place, ETag, the object as the
// server had it (so a change of ours keeps what the calendar does not map) and the
// fingerprint of the entry as it was then (so a local change shows). Lives in the data
// folder beside the entries and is written as a whole, atomically.
struct CalDavZustand
{
    static inline const QString Dateiname = QStringLiteral("caldav-zustand.json");

    struct Objekt
    {
        QString href; // path on the server
        QByteArray etag;
        QByteArray fingerabdruck; // of our own object for the entries; empty: changed here
        QByteArray original;      // the server's object
        QStringList tuids;        // the entries it stands for (a series and its moved occurrences)
    };

    QString kalender; // the collection the state belongs to
    QString syncToken;
    QHash<QString, Objekt> objekte; // by the TUID of the entry the object stands for

    static QString pfad(const QString& datenordner) { return datenordner + Dateiname; }
    // A missing file is an empty state; false (with a German reason) when it cannot be read.
    bool laden(const QString& datei, QString* fehler = nullptr);
    bool speichern(const QString& datei, QString* fehler = nullptr) const;
};

} // namespace tirsanel
