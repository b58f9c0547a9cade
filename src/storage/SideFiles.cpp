#include "SideFiles.h"

#include "platform/UserDialogs.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace tirsanel {

namespace {

constexpr qint32 DefaultColours[] = {255, 32768, 16711680, 32896, 0, 0};

QString colourKey(int index)
{
    return QStringLiteral("Color") + QChar(char16_t(u'A' + index));
}

// Decimal integer as the category colour file holds it; anything else is no number.
std::optional<qint32> parseDecimal(const QString& line)
{
    bool ok = false;
    const qint32 value = line.trimmed().toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

SideFiles::SideFiles(const QString& dataFolder) : m_dataFolder(dataFolder) {}

QStringList SideFiles::loadTodo() const
{
    QStringList lines;
    if (QFile::exists(path(DateiNamen::Todo)) && TextDatei::readLines(path(DateiNamen::Todo), lines))
        return lines;
    UserDialogs::instance().message(
        QStringLiteral("Fehler: Todo-Datei \"Todo.txt\" nicht gefunden. Neu erzeugt!"),
        UserDialogs::Icon::Warning);
    lines = QStringList{QStringLiteral("-Notizen-")};
    saveTodo(lines);
    return lines;
}

bool SideFiles::saveTodo(const QStringList& lines) const
{
    return TextDatei::writeLines(path(DateiNamen::Todo), lines);
}

QStringList SideFiles::loadMeineHilfe() const
{
    QStringList lines;
    TextDatei::readLines(path(DateiNamen::MeineHilfe), lines);
    return lines;
}

bool SideFiles::saveMeineHilfe(const QStringList& lines) const
{
    return TextDatei::writeLines(path(DateiNamen::MeineHilfe), lines);
}

QString SideFiles::notizName(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SideFiles::notizPfad(const QString& name) const
{
    return path(name + QStringLiteral(".txt"));
}

bool SideFiles::notizVorhanden(const QString& name) const
{
    return QFile::exists(notizPfad(name));
}

bool SideFiles::loadNotiz(const QString& name, QStringList& lines) const
{
    return TextDatei::readLines(notizPfad(name), lines);
}

bool SideFiles::saveNotiz(const QString& name, const QStringList& lines) const
{
    const QString file = notizPfad(name);
    if (!lines.isEmpty())
        return TextDatei::writeLines(file, lines);
    if (!QFile::exists(file))
        return true;
    QFile note(file);
    if (note.remove())
        return true;
    UserDialogs::instance().message(QStringLiteral("Fehler: Die Notiz \"") + QDir::toNativeSeparators(file) +
                                        QStringLiteral("\" konnte nicht gelöscht werden!\r\n(") +
                                        note.errorString() + QLatin1Char(')'),
                                    UserDialogs::Icon::Error);
    return false;
}

QStringList SideFiles::Notizdateien() const
{
    QDir dir(m_dataFolder);
    // Only files: a folder named "x.txt" is no note.
    return dir.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QList<KategorieEintrag> SideFiles::standardKategorien()
{
    const char16_t* names[] = {u"Rot", u"Grün", u"Blau", u"Gelb", u"Derzeit Ausgeblendet", u"Sonstige"};
    QList<KategorieEintrag> list;
    for (int i = 0; i < 6; ++i)
        list.append(KategorieEintrag{QString::fromUtf16(names[i]), DefaultColours[i]});
    return list;
}

qint32 SideFiles::standardFarbe(qsizetype index)
{
    return index >= 0 && index < qsizetype(std::size(DefaultColours)) ? DefaultColours[index] : 0;
}

std::optional<QList<KategorieEintrag>> SideFiles::loadKategorien() const
{
    QStringList names;
    if (!QFile::exists(path(DateiNamen::Kategorien)) ||
        !TextDatei::readLines(path(DateiNamen::Kategorien), names))
        return std::nullopt;
    QStringList colours;
    const bool haveColours = QFile::exists(path(DateiNamen::KategorienFarben)) &&
                             TextDatei::readLines(path(DateiNamen::KategorienFarben), colours);
    QList<KategorieEintrag> list;
    list.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        qint32 colour = 0;
        if (!haveColours)
            colour = standardFarbe(i);
        else if (i < colours.size())
            colour = parseDecimal(colours[i]).value_or(0);
        list.append(KategorieEintrag{names[i], colour});
    }
    return list;
}

bool SideFiles::saveKategorien(const QList<KategorieEintrag>& kategorien) const
{
    QStringList names;
    QStringList colours;
    for (const KategorieEintrag& k : kategorien) {
        names.append(k.name);
        colours.append(QString::number(k.farbe));
    }
    // Colours first: a name list without its colours would fall back to the defaults.
    const bool coloursOk = TextDatei::writeLines(path(DateiNamen::KategorienFarben), colours);
    const bool namesOk = TextDatei::writeLines(path(DateiNamen::Kategorien), names);
    return coloursOk && namesOk;
}

QString SideFiles::farbenText(const EigeneFarben& farben)
{
    QString text;
    for (int i = 0; i < 16; ++i) {
        text += colourKey(i) + QLatin1Char('=');
        if (farben[i])
            text += QStringLiteral("%1").arg(*farben[i] & 0xFFFFFF, 6, 16, QLatin1Char('0'));
        text += QLatin1String("\r\n");
    }
    return text;
}

EigeneFarben SideFiles::parseFarben(const QStringList& lines)
{
    EigeneFarben farben;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        for (int i = 0; i < 16; ++i) {
            if (key.compare(colourKey(i), Qt::CaseInsensitive) != 0)
                continue;
            bool ok = false;
            const quint32 value = line.mid(eq + 1).trimmed().toUInt(&ok, 16);
            // Values above 24 bits ("FFFFFFFF") are the dialog's own mark for no colour.
            farben[i] = ok && value <= 0xFFFFFF ? std::optional<quint32>(value) : std::nullopt;
        }
    }
    return farben;
}

SideFiles::FarbenDatei SideFiles::loadFarben() const
{
    FarbenDatei result;
    QStringList lines;
    if (!QFile::exists(path(DateiNamen::Farben)) || !TextDatei::readLines(path(DateiNamen::Farben), lines))
        return result;
    result.vorhanden = true;
    result.farben = parseFarben(lines);
    result.text = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    return result;
}

bool SideFiles::saveFarbenIfChanged(const EigeneFarben& farben, QString& gelesenerText) const
{
    const bool none = std::all_of(farben.begin(), farben.end(), [](const auto& f) { return !f; });
    // Without a file and without any chosen colour there is nothing worth a file.
    if (none && gelesenerText.isEmpty())
        return true;
    const QString text = farbenText(farben);
    if (text == gelesenerText)
        return true;
    if (!TextDatei::writeLines(path(DateiNamen::Farben), TextDatei::splitLines(text)))
        return false;
    gelesenerText = text;
    return true;
}

} // namespace tirsanel
