/*
 * Turns design JSON into a GesamtDesign and back, reads design files of mixed encodings, and lists
 * and cycles through the design files of a folder. Reading and writing share one walk: each design
 * struct's felder template calls a visitor with every field name, and JsonLeser or JsonSchreiber
 * supplies that visitor, descending into nested structs by recursion. All JsonLeser instances of
 * one read share a single error string, so the first fault stops every later read and is reported
 * with its dotted path. designDateiLesen decodes bytes to text, parses it, then hands the object
 * to designAusJson, which commits to the target only when no fault occurred.
 */
#include "DesignDatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace tirsanel {

namespace {

// Qt names JSON errors in English; the user of this program reads German.
QString jsonFehlerText(QJsonParseError::ParseError fehler)
{
    // Several parse errors share one message; any error not listed here falls to the generic text
    // under default.
    switch (fehler) {
    case QJsonParseError::UnterminatedObject:
    case QJsonParseError::UnterminatedArray:
        return QStringLiteral("eine Klammer wird nicht geschlossen");
    case QJsonParseError::MissingNameSeparator:
        return QStringLiteral("nach einem Namen fehlt der Doppelpunkt");
    case QJsonParseError::MissingValueSeparator:
        return QStringLiteral("zwischen zwei Werten fehlt das Komma");
    case QJsonParseError::IllegalValue:
        return QStringLiteral("ein Wert ist ungültig");
    case QJsonParseError::TerminationByNumber:
    case QJsonParseError::IllegalNumber:
        return QStringLiteral("eine Zahl ist ungültig");
    case QJsonParseError::IllegalEscapeSequence:
    case QJsonParseError::IllegalUTF8String:
    case QJsonParseError::UnterminatedString:
        return QStringLiteral("ein Text in Anführungszeichen ist ungültig");
    case QJsonParseError::DeepNesting:
        return QStringLiteral("zu tief verschachtelt");
    case QJsonParseError::DocumentTooLarge:
        return QStringLiteral("die Datei ist zu groß");
    case QJsonParseError::GarbageAtEnd:
        return QStringLiteral("nach dem Ende folgt weiterer Text");
    default:
        return QStringLiteral("der Aufbau ist fehlerhaft");
    }
}

// Visitor for felder that copies JSON members into fields. One instance covers one JSON object:
// m_pfad is the dotted path to it, empty at the top, and m_fehler is a reference shared with the
// caller and with every nested reader.
class JsonLeser
{
public:
    JsonLeser(const QJsonObject& objekt, QString pfad, QString& fehler)
        : m_objekt(objekt), m_pfad(std::move(pfad)), m_fehler(fehler)
    {
    }

    template <class T> void operator()(const char* name, T& feld)
    {
        // Once any reader on the shared string has failed, the remaining fields are skipped and
        // keep their defaults; designAusJson discards them anyway.
        if (!m_fehler.isEmpty())
            return;
        // Only names given by felder are looked up, so extra members in the file are ignored.
        const auto it = m_objekt.constFind(QLatin1String(name));
        if (it == m_objekt.constEnd()) {
            m_fehler = QStringLiteral("Der Eintrag \"%1\" fehlt.").arg(pfadVon(name));
            return;
        }
        // Overload resolution picks the qint32, bool or QString reader by exact match and the
        // template for nested structs; TColor fields are qint32 and go through the integer reader.
        lese(it.value(), feld, pfadVon(name));
    }

    // For fields that may be absent: a missing member empties the field instead of failing, but a
    // present one must still be a string.
    void optional(const char* name, QString& feld)
    {
        if (!m_fehler.isEmpty())
            return;
        const auto it = m_objekt.constFind(QLatin1String(name));
        if (it == m_objekt.constEnd()) {
            feld.clear();
            return;
        }
        lese(it.value(), feld, pfadVon(name));
    }

private:
    QString pfadVon(const char* name) const
    {
        // Example: name "size" under path "EinzelTagInfos.ETI_Mond.F_Font" gives
        // "EinzelTagInfos.ETI_Mond.F_Font.size".
        return m_pfad.isEmpty() ? QString::fromLatin1(name) : m_pfad + QLatin1Char('.') + QLatin1String(name);
    }

    void lese(const QJsonValue& wert, qint32& feld, const QString& pfad)
    {
        const double d = wert.toDouble();
        if (!wert.isDouble() || d != std::trunc(d) || d < std::numeric_limits<qint32>::min() ||
            d > std::numeric_limits<quint32>::max()) {
            m_fehler = QStringLiteral("Der Eintrag \"%1\" muss eine ganze Zahl sein.").arg(pfad);
            return;
        }
        // Colours above 0x7FFFFFFF (system colour codes) keep their bits.
        feld = static_cast<qint32>(static_cast<qint64>(d));
    }

    void lese(const QJsonValue& wert, bool& feld, const QString& pfad)
    {
        if (!wert.isBool()) {
            m_fehler = QStringLiteral("Der Eintrag \"%1\" muss true oder false sein.").arg(pfad);
            return;
        }
        feld = wert.toBool();
    }

    void lese(const QJsonValue& wert, QString& feld, const QString& pfad)
    {
        if (!wert.isString()) {
            m_fehler = QStringLiteral("Der Eintrag \"%1\" muss ein Text sein.").arg(pfad);
            return;
        }
        feld = wert.toString();
    }

    // Chosen for every other field type, i.e. the nested design structs; it reads them through a
    // child reader whose path extends this one and whose errors land in the same string.
    template <class T> void lese(const QJsonValue& wert, T& feld, const QString& pfad)
    {
        if (!wert.isObject()) {
            m_fehler = QStringLiteral("Der Eintrag \"%1\" muss ein Objekt sein.").arg(pfad);
            return;
        }
        JsonLeser unter(wert.toObject(), pfad, m_fehler);
        // The nested type must offer a felder member template taking the visitor, or this line
        // does not compile.
        feld.felder(unter);
    }

    const QJsonObject& m_objekt;
    const QString m_pfad;
    QString& m_fehler;
};

// Visitor for felder that inserts every field into a JSON object, nesting structs as sub-objects.
// QJsonObject keeps its keys sorted, so the written order does not follow felder.
class JsonSchreiber
{
public:
    explicit JsonSchreiber(QJsonObject& objekt) : m_objekt(objekt) {}

    template <class T> void operator()(const char* name, const T& feld)
    {
        m_objekt.insert(QLatin1String(name), wert(feld));
    }
    // Optional fields are written even when empty, so the output always has every member and reads
    // back through JsonLeser unchanged.
    void optional(const char* name, const QString& feld) { (*this)(name, feld); }

private:
    static QJsonValue wert(qint32 v) { return v; }
    static QJsonValue wert(bool v) { return v; }
    static QJsonValue wert(const QString& v) { return v; }
    template <class T> static QJsonValue wert(const T& v)
    {
        QJsonObject unter;
        JsonSchreiber s(unter);
        // felder is declared non-const, so the const struct has to be cast; this visitor only
        // reads the fields it is given.
        const_cast<T&>(v).felder(s);
        return unter;
    }

    QJsonObject& m_objekt;
};

QString textAusBytes(const QByteArray& bytes)
{
    // A recognised byte order mark picks the decoder; without one the code below tries UTF-8.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        // The decoder keeps the mark as U+FEFF, which the next step strips, so the JSON parser
        // never sees it.
        QStringDecoder dec(*bom, QStringDecoder::Flag::ConvertInitialBom);
        QString text = dec.decode(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // Strict UTF-8 comes first; any invalid sequence, such as a lone Latin-1 umlaut byte, sends
    // the whole file to Latin-1, which decodes every byte.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

QString designAusJson(const QJsonObject& objekt, GesamtDesign& ziel)
{
    // Filling a fresh default design and moving it over only on success leaves ziel untouched
    // after any fault, even one found halfway through.
    GesamtDesign neu;
    QString fehler;
    JsonLeser leser(objekt, QString(), fehler);
    neu.felder(leser);
    if (fehler.isEmpty())
        ziel = std::move(neu);
    return fehler;
}

QJsonObject designZuJson(const GesamtDesign& design)
{
    QJsonObject objekt;
    JsonSchreiber s(objekt);
    const_cast<GesamtDesign&>(design).felder(s);
    return objekt;
}

QString designDateiLesen(const QString& pfad, GesamtDesign& ziel)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.")
            .arg(QDir::toNativeSeparators(pfad));
    const QString text = textAusBytes(datei.readAll());
    datei.close();

    QJsonParseError parseFehler;
    // The text is re-encoded to UTF-8 because fromJson takes UTF-8 bytes; UTF-16 and Latin-1 files
    // thus parse the same way as UTF-8 ones.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseFehler);
    if (parseFehler.error != QJsonParseError::NoError)
        return QStringLiteral("Die Datei ist kein gültiges JSON (%1 bei Zeichen %2).")
            .arg(jsonFehlerText(parseFehler.error))
            .arg(parseFehler.offset + 1);
    // A valid document whose top level is an array is rejected here.
    if (!doc.isObject())
        return QStringLiteral("Die Datei enthält kein JSON-Objekt.");
    return designAusJson(doc.object(), ziel);
}

QStringList designsAuflisten(const QString& ordner)
{
    const QString endung = QString::fromLatin1(kDesignEndung);
    QDir dir(ordner);
    // Only readable regular files matching "*.des" are listed, sorted by name ignoring case.
    const QStringList dateien = dir.entryList({QLatin1Char('*') + endung}, QDir::Files | QDir::Readable,
                                              QDir::Name | QDir::IgnoreCase);
    QStringList namen;
    for (const QString& datei : dateien) {
        // Only the last ".des" goes, so every listed name opens as name + ".des" again.
        const QString name = datei.chopped(endung.size());
        // A file named just ".des" would give an empty name and is skipped.
        if (!name.isEmpty())
            namen.append(name);
    }
    return namen;
}

int designAuswaehlen(const QStringList& namen, const QString& gemerkt)
{
    if (namen.isEmpty())
        return -1;
    // Example: names {"A", "B"} with remembered "B" gives 1; with remembered "C" it gives 0.
    const auto i = namen.indexOf(gemerkt);
    return i >= 0 ? static_cast<int>(i) : 0;
}

int naechstesDesign(const QStringList& namen, int aktuell)
{
    if (namen.size() <= 1)
        return -1;
    // Example with three names: 0 gives 1, 2 wraps to 0, and -1 gives 0.
    return (aktuell + 1) % static_cast<int>(namen.size());
}

} // namespace tirsanel
