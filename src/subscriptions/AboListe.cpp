/*
 * Keeps the subscription list as a JSON object whose "abonnements" array sits in the data folder,
 * and the fetched calendar of each subscription as "<id>.ics" in a subfolder. lesen() parses the
 * file. aendern() takes the folder lock, rereads the file through lesen(), applies the caller's
 * change and writes the whole list back with TextDatei::writeBytes. The copies are written in the
 * same way, and finden() looks entries up by id first and by name after that.
 */
#include "AboListe.h"

#include "platform/FolderLock.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <optional>

namespace tirsanel {

// The trailing slash lets the paths below be joined by plain concatenation; an empty folder stays
// empty, so the paths become relative.
AboListe::AboListe(const QString& datenordner) : m_datenordner(datenordner)
{
    if (!m_datenordner.isEmpty() && !m_datenordner.endsWith(u'/'))
        m_datenordner += u'/';
}

QString AboListe::dateiPfad() const
{
    return m_datenordner + DateiName;
}

QString AboListe::kopiePfad(const QString& id) const
{
    return m_datenordner + OrdnerName + u'/' + id + QStringLiteral(".ics");
}

// A missing file counts as an empty list and success. Entries without an id or a name are left
// out, so the next write through aendern() drops them from the file.
bool AboListe::lesen(QList<Abonnement>& liste, QString* fehler) const
{
    liste.clear();
    QFile f(dateiPfad());
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler)
            *fehler = TextDatei::readErrorText(dateiPfad(), f.errorString());
        return false;
    }
    QJsonParseError p;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &p);
    if (p.error != QJsonParseError::NoError || !doc.isObject()) {
        if (fehler)
            *fehler = QStringLiteral("Die Liste der Abonnements „%1“ ist beschädigt (%2).")
                          .arg(QDir::toNativeSeparators(dateiPfad()), p.errorString());
        return false;
    }
    // A missing or non-array "abonnements" value gives an empty list.
    for (const QJsonValue& v : doc.object().value(QStringLiteral("abonnements")).toArray()) {
        Abonnement a = Abonnement::fromJson(v.toObject());
        if (!a.id.isEmpty() && !a.name.isEmpty())
            liste.append(a);
    }
    return true;
}

bool AboListe::aendern(const std::function<bool(QList<Abonnement>&)>& aenderung, QString* fehler)
{
    // The lock lives in the optional until the function returns, so it covers the read, the change
    // and the write.
    std::optional<FolderLock> lock;
    if (!TextDatei::lockFolderOf(dateiPfad(), lock, fehler))
        return false;
    QList<Abonnement> liste;
    // A damaged file is not overwritten: the subscriptions in it would be lost.
    if (!lesen(liste, fehler))
        return false;
    // Leaving the list unchanged counts as success, so callers that need to know why record it in
    // their own variables.
    if (!aenderung(liste))
        return true;
    QJsonArray feld;
    for (const Abonnement& a : std::as_const(liste))
        feld.append(a.toJson());
    const QByteArray daten =
        QJsonDocument(QJsonObject{{QStringLiteral("abonnements"), feld}}).toJson(QJsonDocument::Indented);
    QString grund;
    if (TextDatei::writeBytes(dateiPfad(), daten, &grund))
        return true;
    if (fehler)
        *fehler = TextDatei::writeErrorText(dateiPfad(), grund);
    return false;
}

// The folder is created on the first write, since it need not exist before.
bool AboListe::kopieSchreiben(const QString& id, const QByteArray& daten, QString* fehler)
{
    const QString pfad = kopiePfad(id);
    if (!QDir().mkpath(QFileInfo(pfad).absolutePath())) {
        if (fehler)
            *fehler = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                          .arg(QDir::toNativeSeparators(QFileInfo(pfad).absolutePath()));
        return false;
    }
    QString grund;
    if (TextDatei::writeBytes(pfad, daten, &grund))
        return true;
    if (fehler)
        *fehler = TextDatei::writeErrorText(pfad, grund);
    return false;
}

// A missing or unreadable copy gives an empty array; callers treat empty as "no copy".
QByteArray AboListe::kopieLesen(const QString& id) const
{
    QFile f(kopiePfad(id));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A failed removal is ignored.
void AboListe::kopieEntfernen(const QString& id)
{
    QFile::remove(kopiePfad(id));
}

// Ids are checked before names, so a name equal to another entry's id finds that entry; names
// match case-insensitively, so "Ferien" finds "ferien".
qsizetype AboListe::finden(const QList<Abonnement>& liste, const QString& nameOderId)
{
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (liste.at(i).id == nameOderId)
            return i;
    }
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (liste.at(i).name.compare(nameOderId, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace tirsanel
