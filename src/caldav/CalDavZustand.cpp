/*
 * Loads and saves the CalDAV sync state as one compact JSON object with "kalender", "syncToken"
 * and "objekte". "objekte" maps each key to an object holding href, etag, fp, original and tuids.
 * laden first resets the state, treats a missing file as an empty state and returns false with a
 * German reason when the file cannot be opened or is not a JSON object. speichern writes the whole
 * document in one call through TextDatei::writeBytes.
 */
#include "CalDavZustand.h"

#include "storage/TextDatei.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tirsanel {

bool CalDavZustand::laden(const QString& datei, QString* fehler)
{
    *this = CalDavZustand{};
    QFile f(datei);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = QStringLiteral("Der CalDAV-Abgleichsstand „%1“ kann nicht gelesen werden: %2")
                          .arg(datei, f.errorString());
        return false;
    }
    QJsonParseError fehlerJson;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &fehlerJson);
    // This also rejects valid JSON whose top level is an array or a plain value.
    if (!doc.isObject()) {
        if (fehler)
            *fehler = QStringLiteral("Der CalDAV-Abgleichsstand „%1“ ist beschädigt (%2).")
                          .arg(datei, fehlerJson.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    // Missing or wrongly typed keys become empty strings through toString().
    kalender = o.value(QStringLiteral("kalender")).toString();
    syncToken = o.value(QStringLiteral("syncToken")).toString();
    const QJsonObject liste = o.value(QStringLiteral("objekte")).toObject();
    for (auto it = liste.constBegin(); it != liste.constEnd(); ++it) {
        const QJsonObject e = it.value().toObject();
        Objekt ob;
        ob.href = e.value(QStringLiteral("href")).toString();
        ob.etag = e.value(QStringLiteral("etag")).toString().toUtf8();
        // The fingerprint is kept as Latin-1 text, matching fromLatin1 in speichern.
        ob.fingerabdruck = e.value(QStringLiteral("fp")).toString().toLatin1();
        ob.original = e.value(QStringLiteral("original")).toString().toUtf8();
        for (const QJsonValue& v : e.value(QStringLiteral("tuids")).toArray())
            ob.tuids.append(v.toString());
        // Entries without an href are dropped, so every loaded object has a place on the server.
        if (!ob.href.isEmpty())
            objekte.insert(it.key(), ob);
    }
    return true;
}

bool CalDavZustand::speichern(const QString& datei, QString* fehler) const
{
    QJsonObject liste;
    for (auto it = objekte.cbegin(); it != objekte.cend(); ++it) {
        QJsonObject e;
        e.insert(QStringLiteral("href"), it->href);
        e.insert(QStringLiteral("etag"), QString::fromUtf8(it->etag));
        e.insert(QStringLiteral("fp"), QString::fromLatin1(it->fingerabdruck));
        e.insert(QStringLiteral("original"), QString::fromUtf8(it->original));
        e.insert(QStringLiteral("tuids"), QJsonArray::fromStringList(it->tuids));
        liste.insert(it.key(), e);
    }
    QJsonObject o;
    o.insert(QStringLiteral("kalender"), kalender);
    o.insert(QStringLiteral("syncToken"), syncToken);
    o.insert(QStringLiteral("objekte"), liste);
    return TextDatei::writeBytes(datei, QJsonDocument(o).toJson(QJsonDocument::Compact), fehler);
}

} // namespace tirsanel
