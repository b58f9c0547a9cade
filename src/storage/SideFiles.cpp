/*
 * Reads and writes the small text files of the data folder through TextDatei, and keeps in
 * m_unlesbar each path whose latest read found the file but could not read it. Every load goes
 * through lesen, which updates that set. lesenOderMelden also adds a German failure to the
 * caller's Result when one is passed. Saves and deletions first ask darfSchreiben, so after a
 * failed read a file is not replaced or removed until a later read of it succeeds.
 */
#include "SideFiles.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>

namespace tirsanel {

namespace {

// Colours of the six built-in categories, in the same order as the names in standardKategorien.
// standardFarbe gives 0 for any index past the end of this table.
constexpr qint32 DefaultColours[] = {255, 32768, 16711680, 32896, 0, 0};

QString colourKey(int index)
{
    // Key of custom colour slot `index` in the colour file: index 0 gives "ColorA" and index 15
    // gives "ColorP".
    return QStringLiteral("Color") + QChar(char16_t(u'A' + index));
}

// Decimal integer as the category colour file holds it; anything else is no number.
std::optional<qint32> parseDecimal(const QString& line)
{
    bool ok = false;
    // Leading and trailing blanks are ignored and only base 10 is accepted. " 255 " gives 255,
    // while "0xFF" or "12a" give nothing.
    const qint32 value = line.trimmed().toInt(&ok, 10);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

} // namespace

SideFiles::SideFiles(const QString& dataFolder) : m_dataFolder(dataFolder) {}

// Every read of this object passes here, so the set reflects the latest read of each path.
// Unreadable adds the path. Read or Missing removes it, so a file that has become readable or has
// gone away may be written again.
TextDatei::ReadStatus SideFiles::lesen(const QString& file, QStringList& lines, QString* reason) const
{
    const TextDatei::ReadStatus status = TextDatei::readFile(file, lines, reason);
    if (status == TextDatei::ReadStatus::Unreadable)
        m_unlesbar.insert(file);
    else
        m_unlesbar.remove(file);
    return status;
}

// Like lesen, but an unreadable file is also added to `told` as a failure. The message is the read
// error text, a line break, then `folge`, which says what the program does instead. A missing file
// is not reported here, and without `told` nothing is reported.
TextDatei::ReadStatus SideFiles::lesenOderMelden(const QString& file, QStringList& lines,
                                                 const QString& folge, Result* told) const
{
    QString reason;
    const TextDatei::ReadStatus status = lesen(file, lines, &reason);
    if (status == TextDatei::ReadStatus::Unreadable && told)
        told->add(Result::failure(TextDatei::readErrorText(file, reason) + QStringLiteral("\r\n") + folge));
    return status;
}

// A path that is not in the set and cannot be found on disk is allowed, so new files can be
// created. A path in the set, or one that exists and for which the system names a read problem
// right now, is refused.
Result SideFiles::darfSchreiben(const QString& file) const
{
    // Also a file that turned unreadable since it was read: replacing it would lose
    // whatever it holds now.
    const bool jetztUnlesbar = TextDatei::exists(file) && !SystemError::whyUnreadable(file).isEmpty();
    if (!m_unlesbar.contains(file) && !jetztUnlesbar)
        return Result::success();
    return Result::failure(TextDatei::writeErrorText(
        file, QStringLiteral("Die Datei konnte nicht gelesen werden; damit ihr Inhalt "
                             "erhalten bleibt, wird sie nicht überschrieben.")));
}

// Every whole-file save of this class goes through the check above and then writeLines.
Result SideFiles::schreiben(const QString& file, const QStringList& lines) const
{
    if (Result erlaubt = darfSchreiben(file); !erlaubt)
        return erlaubt;
    return TextDatei::writeLines(file, lines);
}

// Has three outcomes: the lines read; nothing when the file exists but cannot be read; or a new
// note. When the file is missing, the user is warned and the note is created under the folder
// lock. A failed creation is added to `told`, but the default line is still returned so the note
// can be edited.
std::optional<QStringList> SideFiles::loadTodo(Result* told) const
{
    const QString file = path(DateiNamen::Todo);
    QStringList lines;
    const QString folge = QStringLiteral("Die Datei bleibt unverändert; die Notizen können erst wieder "
                                         "bearbeitet werden, wenn sie lesbar ist.");
    switch (lesenOderMelden(file, lines, folge, told)) {
    case TextDatei::ReadStatus::Read:
        return lines;
    case TextDatei::ReadStatus::Unreadable:
        return std::nullopt;
    case TextDatei::ReadStatus::Missing:
        break;
    }
    if (told)
        told->add(
            Result::notice(QStringLiteral("Fehler: Todo-Datei \"Todo.txt\" nicht gefunden. Neu erzeugt!"),
                           Result::Level::Warning));
    lines = QStringList{QStringLiteral("-Notizen-")};
    // Another instance may have created it in the meantime; then its note counts.
    const ResultWith<TextDatei::CreateResult> angelegt = TextDatei::createLines(file, lines);
    if (told)
        told->add(angelegt);
    // Existed means another instance created the file between our read and the locked check.
    // Reading it again makes that note count. If the file is missing again on this second read,
    // the default line is used and no second creation is tried.
    if (angelegt.value() == TextDatei::CreateResult::Existed) {
        switch (lesenOderMelden(file, lines, folge, told)) {
        case TextDatei::ReadStatus::Read:
            return lines;
        case TextDatei::ReadStatus::Unreadable:
            return std::nullopt;
        case TextDatei::ReadStatus::Missing:
            lines = QStringList{QStringLiteral("-Notizen-")};
            break;
        }
    }
    return lines;
}

Result SideFiles::saveTodo(const QStringList& lines) const
{
    return schreiben(path(DateiNamen::Todo), lines);
}

// The read status is ignored. On Missing or Unreadable the list stays empty because readFile
// clears it first. An unreadable file stays in the set, so a later saveMeineHilfe is refused.
QStringList SideFiles::loadMeineHilfe(Result* told) const
{
    QStringList lines;
    lesenOderMelden(path(DateiNamen::MeineHilfe), lines,
                    QStringLiteral("Die Datei bleibt unverändert; Änderungen an \"Meine Hilfe\" werden nicht "
                                   "gespeichert."),
                    told);
    return lines;
}

Result SideFiles::saveMeineHilfe(const QStringList& lines) const
{
    return schreiben(path(DateiNamen::MeineHilfe), lines);
}

QString SideFiles::notizName(const QDate& day)
{
    // Month and day are padded to two digits, so note names sort in calendar order.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SideFiles::notizPfad(const QString& name) const
{
    return path(name + QStringLiteral(".txt"));
}

bool SideFiles::notizVorhanden(const QString& name) const
{
    // QFile::exists follows links, so unlike TextDatei::exists it treats a link that points to
    // nothing as no note.
    return QFile::exists(notizPfad(name));
}

TextDatei::ReadStatus SideFiles::notizLesen(const QString& name, QStringList& lines, QString* reason) const
{
    return lesen(notizPfad(name), lines, reason);
}

bool SideFiles::loadNotiz(const QString& name, QStringList& lines) const
{
    // Goes through lesen, so an unreadable note is remembered and its save is refused later, but
    // nothing is reported.
    return notizLesen(name, lines) == TextDatei::ReadStatus::Read;
}

// A non-empty list is saved normally. An empty list deletes the note: nothing is done when no file
// is there, and an unreadable note is refused like a write. Otherwise the note is removed under
// the folder lock.
Result SideFiles::saveNotiz(const QString& name, const QStringList& lines) const
{
    const QString file = notizPfad(name);
    if (!lines.isEmpty())
        return schreiben(file, lines);
    if (!TextDatei::exists(file))
        return Result::success();
    if (Result erlaubt = darfSchreiben(file); !erlaubt)
        return erlaubt;
    QString error;
    {
        std::optional<FolderLock> lock;
        if (TextDatei::lockFolderOf(file, lock, &error)) {
            // Checked again under the lock, because another instance may have removed the note
            // after the first check.
            if (!TextDatei::exists(file))
                return Result::success();
            QFile note(file);
            // Cleared so that the errno read after a failed remove comes from this attempt.
            errno = 0;
            if (note.remove())
                return Result::success();
            error = SystemError::fileText(note, errno);
        }
    }
    // Also reached when the lock could not be taken. In that case `error` holds the reason given
    // by lockFolderOf.
    return Result::failure(QStringLiteral("Fehler: Die Notiz \"") + QDir::toNativeSeparators(file) +
                           QStringLiteral("\" konnte nicht gelöscht werden!\r\n(") + error +
                           QLatin1Char(')'));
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
    // Six names and six table entries: index i pairs names[i] with DefaultColours[i].
    for (int i = 0; i < 6; ++i)
        list.append(KategorieEintrag{QString::fromUtf16(names[i]), DefaultColours[i]});
    return list;
}

qint32 SideFiles::standardFarbe(qsizetype index)
{
    // Any index outside the table, negative or past the end, gives 0. For example, index 6 (a
    // seventh category) gives 0.
    return index >= 0 && index < qsizetype(std::size(DefaultColours)) ? DefaultColours[index] : 0;
}

// Returns nothing when the names file is missing or unreadable. The names file decides how many
// categories there are; the colour file only supplies colours by line position. With a readable
// colour file, a line past its end or a line that is not a number gives 0. For example, names Rot,
// Grün, Blau with colour lines "255" and "x" give 255, 0, 0.
std::optional<QList<KategorieEintrag>> SideFiles::loadKategorien(Result* told) const
{
    QStringList names;
    if (lesenOderMelden(path(DateiNamen::Kategorien), names,
                        QStringLiteral("Es gelten die eingebauten Kategorien; die Datei bleibt unverändert."),
                        told) != TextDatei::ReadStatus::Read)
        return std::nullopt;
    QStringList colours;
    // An unreadable colour file is treated like a missing one, but is not overwritten.
    const bool haveColours =
        lesenOderMelden(path(DateiNamen::KategorienFarben), colours,
                        QStringLiteral("Es gelten die Standardfarben; die Datei bleibt unverändert."),
                        told) == TextDatei::ReadStatus::Read;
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

Result SideFiles::saveKategorien(const QList<KategorieEintrag>& kategorien) const
{
    QStringList names;
    QStringList colours;
    for (const KategorieEintrag& k : kategorien) {
        names.append(k.name);
        colours.append(QString::number(k.farbe));
    }
    // Both files are checked before the lock is taken, so neither is written when either one is
    // refused.
    if (Result erlaubt = darfSchreiben(path(DateiNamen::KategorienFarben)); !erlaubt)
        return erlaubt;
    if (Result erlaubt = darfSchreiben(path(DateiNamen::Kategorien)); !erlaubt)
        return erlaubt;
    // Colours first: a name list without its colours would fall back to the defaults.
    // One lock for both, so no other writer's pair gets mixed with ours.
    std::optional<FolderLock> lock;
    QString error;
    if (!TextDatei::lockFolderOf(path(DateiNamen::Kategorien), lock, &error))
        return Result::failure(TextDatei::writeErrorText(path(DateiNamen::Kategorien), error));
    QString coloursError;
    QString namesError;
    const bool coloursOk = TextDatei::writeBytes(path(DateiNamen::KategorienFarben),
                                                 TextDatei::encodeLines(colours), &coloursError);
    // Thanks to short-circuit evaluation, the names are not written at all when the colours
    // failed.
    const bool namesOk = coloursOk && TextDatei::writeBytes(path(DateiNamen::Kategorien),
                                                            TextDatei::encodeLines(names), &namesError);
    // The lock is given back before a failure is handed to the caller, so it is not held while
    // that failure is shown.
    lock.reset();
    if (!coloursOk)
        return Result::failure(TextDatei::writeErrorText(path(DateiNamen::KategorienFarben), coloursError));
    if (!namesOk)
        return Result::failure(TextDatei::writeErrorText(path(DateiNamen::Kategorien), namesError));
    return Result::success();
}

// Always 16 lines, "ColorA=" through "ColorP=", each ending in CR LF. A set slot is written as its
// low 24 bits in six lowercase hex digits, so 255 in slot 0 gives "ColorA=0000ff". An empty slot
// leaves the value empty.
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

// Keys are trimmed and compared without regard to case. A later line with the same key overwrites
// an earlier one. Lines without "=" and unknown keys are skipped. A value that is not hex empties
// its slot; for example, "colorb= ff00 " sets slot 1 to 0xFF00.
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

SideFiles::FarbenDatei SideFiles::loadFarben(Result* told) const
{
    FarbenDatei result;
    QStringList lines;
    if (lesenOderMelden(path(DateiNamen::Farben), lines,
                        QStringLiteral("Die eigenen Farben bleiben leer; die Datei bleibt unverändert."),
                        told) != TextDatei::ReadStatus::Read)
        return result;
    result.vorhanden = true;
    result.farben = parseFarben(lines);
    // Rebuilt in the same CR LF form that farbenText produces. This way a file that matches the
    // colours compares equal in saveFarbenIfChanged, even if it used other line ends.
    result.text = lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
    return result;
}

Result SideFiles::saveFarbenIfChanged(const EigeneFarben& farben, QString& gelesenerText) const
{
    // The whole text is compared, so a file with extra lines or with other letter case in keys or
    // digits counts as changed. Such a file is rewritten in the form of farbenText.
    const bool none = std::all_of(farben.begin(), farben.end(), [](const auto& f) { return !f; });
    // Without a file and without any chosen colour there is nothing worth a file.
    if (none && gelesenerText.isEmpty())
        return Result::success();
    const QString text = farbenText(farben);
    if (text == gelesenerText)
        return Result::success();
    Result geschrieben = schreiben(path(DateiNamen::Farben), TextDatei::splitLines(text));
    if (geschrieben)
        gelesenerText = text;
    return geschrieben;
}

} // namespace tirsanel
