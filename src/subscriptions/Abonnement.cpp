/*
 * Converts a subscription to and from its JSON object and checks, cleans and displays its address
 * and colour. fromJson repairs what it reads: colours are masked, intervals and counts are bounded
 * and times are made UTC, so a damaged list still yields usable entries. abrufAdresse decides what
 * is fetched, while anzeigeAdresse, hatZugang and ohneZugang keep passwords out of what is shown
 * and stored. Colours are held as 0x00BBGGRR and exchanged as RRGGBB text.
 */
#include "Abonnement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace tirsanel {

namespace {

QString zeitText(const QDateTime& t)
{
    // Times are stored in UTC with milliseconds. An invalid time becomes an empty string, which
    // zeitLesen reads back as an invalid QDateTime.
    return t.isValid() ? t.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime zeitLesen(const QJsonValue& v)
{
    QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return t.isValid() ? t.toUTC() : QDateTime();
}

} // namespace

QJsonObject Abonnement::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("adresse"), adresse},
                       {QStringLiteral("benutzer"), benutzer},
                       {QStringLiteral("passwortVerweis"), passwortVerweis},
                       {QStringLiteral("farbe"), farbe},
                       {QStringLiteral("intervallStunden"), intervallStunden},
                       {QStringLiteral("wecker"), wecker},
                       {QStringLiteral("sichtbar"), sichtbar},
                       {QStringLiteral("etag"), etag},
                       {QStringLiteral("lastModified"), lastModified},
                       {QStringLiteral("letzterAbruf"), zeitText(letzterAbruf)},
                       {QStringLiteral("letzterErfolg"), zeitText(letzterErfolg)},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("fehler"), fehler},
                       {QStringLiteral("anzahl"), anzahl}};
}

Abonnement Abonnement::fromJson(const QJsonObject& o)
{
    Abonnement a;
    a.id = o.value(QStringLiteral("id")).toString();
    a.name = o.value(QStringLiteral("name")).toString();
    a.adresse = o.value(QStringLiteral("adresse")).toString();
    a.benutzer = o.value(QStringLiteral("benutzer")).toString();
    a.passwortVerweis = o.value(QStringLiteral("passwortVerweis")).toString();
    // A missing or non-numeric value gives StandardFarbe, and the mask drops any bits above
    // BBGGRR.
    a.farbe = o.value(QStringLiteral("farbe")).toInt(StandardFarbe) & 0xFFFFFF;
    a.intervallStunden =
        std::clamp(o.value(QStringLiteral("intervallStunden")).toInt(StandardIntervallStunden), 1, 24 * 365);
    a.wecker = o.value(QStringLiteral("wecker")).toBool(false);
    a.sichtbar = o.value(QStringLiteral("sichtbar")).toBool(true);
    a.etag = o.value(QStringLiteral("etag")).toString();
    a.lastModified = o.value(QStringLiteral("lastModified")).toString();
    a.letzterAbruf = zeitLesen(o.value(QStringLiteral("letzterAbruf")));
    a.letzterErfolg = zeitLesen(o.value(QStringLiteral("letzterErfolg")));
    a.status = o.value(QStringLiteral("status")).toString();
    a.fehler = o.value(QStringLiteral("fehler")).toBool(false);
    // A negative count read from a damaged list becomes 0.
    a.anzahl = std::max(0, o.value(QStringLiteral("anzahl")).toInt(0));
    return a;
}

QUrl Abonnement::abrufAdresse(const QString& adresse, QString* fehler)
{
    const QString text = adresse.trimmed();
    const auto grund = [&](const QString& g) {
        if (fehler)
            *fehler = g;
        return QUrl();
    };
    if (text.isEmpty())
        return grund(QStringLiteral("Es wurde keine Adresse angegeben."));
    static const QRegularExpression schema(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch m = schema.match(text);
    if (!m.hasMatch()) {
        // A local file: absolute, or relative to the current folder of the command line.
        return QUrl::fromLocalFile(QFileInfo(QDir::current(), text).absoluteFilePath());
    }
    QUrl url(text, QUrl::StrictMode);
    const QString s = m.captured(1).toLower();
    if (!url.isValid())
        return grund(QStringLiteral("Die Adresse „%1“ ist ungültig.").arg(anzeigeAdresse(text)));
    if (s == QStringLiteral("file"))
        return url;
    // Only the scheme changes; the host, path and query of a webcal address stay as given.
    if (s == QStringLiteral("webcal"))
        url.setScheme(QStringLiteral("https"));
    else if (s != QStringLiteral("http") && s != QStringLiteral("https"))
        return grund(QStringLiteral("Die Adresse „%1“ beginnt nicht mit https://, http:// oder webcal://.")
                         .arg(anzeigeAdresse(text)));
    // A web address must name a server; only file addresses may go without one.
    if (url.host().isEmpty())
        return grund(QStringLiteral("Die Adresse „%1“ nennt keinen Server.").arg(anzeigeAdresse(text)));
    return url;
}

QString Abonnement::anzeigeAdresse(const QString& adresse)
{
    QUrl url(adresse.trimmed());
    // Without a password the trimmed text is returned as written. With one, only the password is
    // masked and the user name stays visible.
    if (!url.isValid() || url.password().isEmpty())
        return adresse.trimmed();
    url.setPassword(QStringLiteral("***"));
    return url.toString();
}

bool Abonnement::hatZugang(const QString& adresse)
{
    const QString text = adresse.trimmed();
    // Text without "://" is taken as a local path, which never carries credentials.
    if (!text.contains(QStringLiteral("://")))
        return false;
    const QUrl url(text);
    return url.isValid() && !url.isLocalFile() && !url.userInfo().isEmpty();
}

QString Abonnement::ohneZugang(const QString& adresse)
{
    if (!hatZugang(adresse))
        return adresse.trimmed();
    // RemoveUserInfo drops the user name and the password together.
    return QUrl(adresse.trimmed()).adjusted(QUrl::RemoveUserInfo).toString();
}

QString Abonnement::adresseMitBenutzer() const
{
    if (benutzer.isEmpty() || !adresse.contains(QStringLiteral("://")))
        return adresse;
    QUrl url(adresse);
    if (!url.isValid())
        return adresse;
    url.setUserName(benutzer);
    return url.toString();
}

qint32 Abonnement::farbeLesen(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const QRegularExpressionMatch m = hex.match(text.trimmed());
    if (!m.hasMatch())
        return -1;
    const uint rgb = m.captured(1).toUInt(nullptr, 16);
    // Red and blue swap places: "#FF8000" reads as 0xFF8000 and is stored as 0x0080FF.
    return static_cast<qint32>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

QString Abonnement::farbeText(qint32 farbe)
{
    const uint bgr = static_cast<uint>(farbe) & 0xFFFFFF;
    // The reverse swap: StandardFarbe 0x00A06000 gives 0x0060A0, written "0060A0", which
    // farbeLesen reads back unchanged.
    const uint rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace tirsanel
