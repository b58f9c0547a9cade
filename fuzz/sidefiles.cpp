// The side files of the data folder (to-do note, help notes, a day note, the category
// files, "Farben.ini") in every encoding the reader tells apart. Whatever was read is
// written back and must read the same: the encoding rule must never turn a saved text
// into another one.
#include "storage/SideFiles.h"

#include "FuzzSupport.h"
#include "storage/TextDatei.h"

using namespace tirsanel;

// Hook that libFuzzer calls once before the first input; it hands the arguments to
// fuzz::initialize and always returns 0.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::initialize(argc, argv);
    return 0;
}

namespace {

// Lone surrogates cannot be stored in any encoding; a text that holds them was broken
// before it was read.
bool darstellbar(const QStringList& lines)
{
    // A high surrogate followed by a low one is a valid pair and is skipped as one unit. Any other
    // surrogate, such as a low one first or a high one at the end of a line, makes the lines
    // unstorable. Example: U+D83D then U+DE00 passes, while U+DE00 alone returns false.
    for (const QString& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
                ++i;
            else if (c.isSurrogate())
                return false;
        }
    }
    return true;
}

QString zeilenText(const QStringList& lines)
{
    QString out;
    for (const QString& line : lines) {
        out += QLatin1Char('<');
        for (const QChar c : line)
            out += c.unicode() < 0x20 || c.unicode() > 0x7e
                       ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'))
                       : QString(c);
        out += QStringLiteral(">\n");
    }
    return out;
}

// Checks that decode, split, encode, decode and split again give the same lines as the first read.
// Lines holding a lone surrogate are skipped, since no encoding can keep them.
void kodierung(const QByteArray& bytes)
{
    const QStringList lines = TextDatei::splitLines(TextDatei::decode(bytes));
    if (!darstellbar(lines))
        return;
    const QByteArray geschrieben = TextDatei::encodeLines(lines);
    const QStringList wieder = TextDatei::splitLines(TextDatei::decode(geschrieben));
    FUZZ_CHECK(wieder == lines, QStringLiteral("written:\n") + zeilenText(lines) + QStringLiteral("read:\n") +
                                    zeilenText(wieder));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes feed the plain encoding round trip first and then every side file.
    const QByteArray bytes = fuzz::input(data, size);
    kodierung(bytes);

    // A fresh folder holds every side file with the same bytes, so each reader meets the input
    // under its own name. The day note's file name is the note name plus ".txt", which is what
    // loadNotiz must find.
    const QString ordner = fuzz::freshFolder(QStringLiteral("daten"));
    const QString notiz = SideFiles::notizName(QDate(2026, 3, 15));
    for (const QString& name :
         QStringList{DateiNamen::Todo, DateiNamen::MeineHilfe, DateiNamen::Kategorien,
                     DateiNamen::KategorienFarben, DateiNamen::Farben, notiz + QStringLiteral(".txt")})
        fuzz::writeFile(name, bytes, ordner);
    const SideFiles dateien(ordner);

    // The file exists, so loadTodo has to give a value whatever the bytes are. Saving that value
    // and loading it again must give an equal list.
    const std::optional<QStringList> todo = dateien.loadTodo();
    FUZZ_CHECK(todo.has_value(), QStringLiteral("Todo.txt not read"));
    if (darstellbar(*todo)) {
        FUZZ_CHECK(dateien.saveTodo(*todo), QStringLiteral("Todo.txt not written"));
        FUZZ_CHECK(dateien.loadTodo() == todo, QStringLiteral("Todo.txt changed"));
    }

    // The help notes have no optional result; the round trip is the same as for the to-do note.
    const QStringList hilfe = dateien.loadMeineHilfe();
    if (darstellbar(hilfe)) {
        FUZZ_CHECK(dateien.saveMeineHilfe(hilfe), QStringLiteral("MeineHilfe.txt not written"));
        FUZZ_CHECK(dateien.loadMeineHilfe() == hilfe, QStringLiteral("MeineHilfe.txt changed"));
    }

    QStringList tag;
    FUZZ_CHECK(dateien.loadNotiz(notiz, tag), QStringLiteral("day note not read"));
    // Only a storable, non-empty day note is written back and read again.
    if (darstellbar(tag) && !tag.isEmpty()) {
        FUZZ_CHECK(dateien.saveNotiz(notiz, tag), QStringLiteral("day note not written"));
        QStringList wieder;
        FUZZ_CHECK(dateien.loadNotiz(notiz, wieder) && wieder == tag, QStringLiteral("day note changed"));
    }

    const std::optional<QList<KategorieEintrag>> kategorien = dateien.loadKategorien();
    FUZZ_CHECK(kategorien.has_value(), QStringLiteral("Kategorien.dat not read"));
    // Only the category names are gathered for the surrogate test; the whole entries are saved and
    // compared.
    QStringList namen;
    for (const KategorieEintrag& k : *kategorien)
        namen.append(k.name);
    if (darstellbar(namen)) {
        FUZZ_CHECK(dateien.saveKategorien(*kategorien), QStringLiteral("Kategorien.dat not written"));
        FUZZ_CHECK(dateien.loadKategorien() == kategorien, QStringLiteral("Kategorien.dat changed"));
    }

    // The colour file must be found; its text is passed to the save as the old content.
    SideFiles::FarbenDatei farben = dateien.loadFarben();
    FUZZ_CHECK(farben.vorhanden, QStringLiteral("Farben.ini not read"));
    QString text = farben.text;
    EigeneFarben neu = farben.farben;
    // The first colour is flipped between unset and a fixed value, so the save always has a change
    // to write. The colours loaded afterwards must equal exactly the new set.
    neu[0] = neu[0] ? std::nullopt : std::optional<quint32>(0x123456);
    FUZZ_CHECK(dateien.saveFarbenIfChanged(neu, text), QStringLiteral("Farben.ini not written"));
    FUZZ_CHECK(dateien.loadFarben().farben == neu, QStringLiteral("Farben.ini changed"));
    fuzz::forgetMessages();
    return 0;
}
