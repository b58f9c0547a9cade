/*
 * Tests TextBlocks, which hands out QStrings whose characters sit in shared blocks, using only
 * make and ascii to create texts. One test applies each QString change to a block-backed text and
 * to a plain copy, under three fates of its neighbours and of the TextBlocks object, and requires
 * both to end equal while the neighbours keep their characters. Another frees thousands of texts,
 * short and long, after the TextBlocks object and in random order, and checks the copies kept. The
 * rest pin down which inputs ascii refuses with a null string and that make returns empty, not
 * null, for zero units.
 */
#include "model/TextBlocks.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <random>

using namespace tirsanel;

namespace {

// Asks make for exactly text.size() units of room, copies the UTF-16 units into it and reports all
// of them as written; for "Urlaub" that is 6 units asked and 6 returned.
QString made(TextBlocks& blocks, const QString& text)
{
    return blocks.make(text.size(), [&text](char16_t* dst) {
        std::copy_n(reinterpret_cast<const char16_t*>(text.constData()), text.size(), dst);
        return text.size();
    });
}

using Change = std::function<void(QString&)>;

// Built once on first call; test rows carry only the index into this list, and the same entry is
// applied once to the plain expected string and once to the block-backed text.
const QList<QPair<const char*, Change>>& changes()
{
    static const QList<QPair<const char*, Change>> list = {
        {"append", [](QString& s) { s.append(QStringLiteral(" und mehr")); }},
        {"append a character", [](QString& s) { s += u'!'; }},
        {"prepend", [](QString& s) { s.prepend(QStringLiteral(">> ")); }},
        {"write through data()", [](QString& s) { s.data()[0] = u'X'; }},
        {"grow", [](QString& s) { s.resize(s.size() + 40, u'+'); }},
        {"chop, then append",
         [](QString& s) {
             s.chop(2);
             s.append(QStringLiteral("ende"));
         }},
        {"remove the front, then append",
         [](QString& s) {
             s.remove(0, 2);
             s.append(QStringLiteral("ende"));
         }},
        {"insert", [](QString& s) { s.insert(2, QStringLiteral("---")); }},
        {"fill", [](QString& s) { s.fill(u'z'); }},
        {"squeeze, then append",
         [](QString& s) {
             // squeeze drops spare capacity, so the append that follows has to find new room.
             s.squeeze();
             s.append(u'.');
         }},
        {"reserve, then append",
         [](QString& s) {
             s.reserve(500);
             s.append(QStringLiteral("lang"));
         }},
        {"clear, then append",
         [](QString& s) {
             // Starts from an empty string, so nothing of the old characters may carry into the
             // result.
             s.clear();
             s.append(QStringLiteral("neu"));
         }},
    };
    return list;
}

// What happens to the other texts and to the TextBlocks object before the change runs: both kept,
// both dropped so the changed text is the last holder of its block, or only the TextBlocks object
// dropped.
enum class Umgebung
{
    NeighboursAlive,
    NeighboursFreed,
    BlocksGone,
};

} // namespace

class TestTextBlocks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A text shares its block with others; whatever is done to it, the others keep
    // their characters, and it ends as a plain string would.
    void changingATextLeavesItsNeighbours_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<Umgebung>("umgebung");
        const QList<QPair<const char*, Umgebung>> umgebungen = {
            {"neighbours alive", Umgebung::NeighboursAlive},
            {"neighbours freed", Umgebung::NeighboursFreed},
            {"blocks gone", Umgebung::BlocksGone},
        };
        // One row per change and environment, 12 × 3 = 36 rows, named like "fill, blocks gone".
        for (int i = 0; i < changes().size(); ++i)
            for (const auto& [name, umgebung] : umgebungen)
                QTest::addRow("%s, %s", changes()[i].first, name) << i << umgebung;
    }

    void changingATextLeavesItsNeighbours()
    {
        QFETCH(int, change);
        QFETCH(Umgebung, umgebung);
        const QStringList originals = {QStringLiteral("Zahnarzt"), QStringLiteral("Grüße an Müller"),
                                       QStringLiteral("Chorprobe"), QStringLiteral("50 €"),
                                       QStringLiteral("Urlaub")};
        auto blocks = std::make_unique<TextBlocks>();
        QStringList texts;
        for (const QString& original : originals)
            texts.append(made(*blocks, original));
        // changed shares its characters with texts[2], while expected starts as a plain string and
        // gets the change first, so it cannot be affected by anything done to the block.
        QString changed = texts[2];
        QString expected = originals[2];
        changes()[change].second(expected);
        if (umgebung == Umgebung::NeighboursFreed) {
            // Left as the only text of its block.
            texts.clear();
            blocks.reset();
        } else if (umgebung == Umgebung::BlocksGone) {
            blocks.reset();
        }
        // The change runs only after the environment is set up, so in the freed rows it acts on a
        // block no one else holds any more.
        changes()[change].second(changed);
        QCOMPARE(changed, expected);
        // In the neighbours-freed rows texts was cleared, so there is nothing left to compare.
        if (umgebung != Umgebung::NeighboursFreed)
            QCOMPARE(texts, originals);
        // A text made after the change gets fresh room, not the changed one's.
        if (blocks) {
            // blocks is still set only in the neighbours-alive rows; the other two reset it above.
            const QString later = made(*blocks, QStringLiteral("später"));
            QCOMPARE(changed, expected);
            QCOMPARE(later, QStringLiteral("später"));
        }
    }

    // Texts of many blocks, some long enough for an allocation of their own, freed in
    // a random order with a few copies kept: every copy keeps its characters.
    void textsOutliveTheirBlocksAndEachOther()
    {
        // Fixed seed, so lengths, letters and the shuffle order are the same on every run.
        std::mt19937 random(4711);
        auto blocks = std::make_unique<TextBlocks>();
        QStringList expected;
        QStringList texts;
        for (int i = 0; i < 3000; ++i) {
            // Every 97th text gets a length within two of kLongText, since i % 5 - 2 runs from -2
            // to 2: i = 0 gives kLongText - 2, i = 97 gives kLongText, i = 194 gives kLongText +
            // 2; all others are 1 to 60 units.
            const int length = i % 97 == 0 ? int(TextBlocks::kLongText) + i % 5 - 2 : 1 + int(random() % 60);
            QString text(length, Qt::Uninitialized);
            for (QChar& c : text)
                c = QChar(char16_t(u'a' + random() % 26));
            expected.append(text);
            // Every third text goes through ascii, which accepts it because the letters a to z are
            // ASCII; the rest go through made.
            texts.append(i % 3 == 0 ? blocks->ascii(text.toStdString()) : made(*blocks, text));
        }
        QCOMPARE(texts, expected);
        QStringList kept;
        // Keeps indices 0, 7, …, 2996, which is 429 extra copies.
        for (int i = 0; i < texts.size(); i += 7)
            kept.append(texts[i]);
        std::shuffle(texts.begin(), texts.end(), random);
        blocks.reset();
        // Dropping one at a time releases each text separately after the TextBlocks object is
        // already gone.
        while (!texts.isEmpty())
            texts.removeLast();
        QStringList keptExpected;
        for (int i = 0; i < expected.size(); i += 7)
            keptExpected.append(expected[i]);
        QCOMPARE(kept, keptExpected);
        // Each surviving copy must still end in a zero unit right after its last character.
        for (const QString& text : kept)
            QCOMPARE(text.utf16()[text.size()], u'\0');
    }

    // What callers tell apart: no text (to convert in their own way) and an empty one.
    void emptyAndRefusedTexts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<QString>("text");
        QTest::newRow("ASCII") << QByteArray("Ab9 -") << false << QStringLiteral("Ab9 -");
        // Empty bytes come back null, so callers see them the same way as refused ones.
        QTest::newRow("empty") << QByteArray() << true << QString();
        QTest::newRow("UTF-8 outside ASCII") << QByteArray("Gr\xc3\xbc\xc3\x9f") << true << QString();
        // The two literals join into one array, so the escaped bytes above 0x7F fall within its
        // first eight bytes; the next row puts them after the eighth.
        QTest::newRow("outside ASCII among the first eight") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                                           "e an alle")
                                                             << true << QString();
        QTest::newRow("outside ASCII after the first eight")
            << QByteArray("Termin am 1.\xc2\xa0Mai") << true << QString();
        // 0x7F is still inside the ASCII range and is converted like any letter.
        QTest::newRow("DEL is ASCII")
            << QByteArray("abcdefgh\x7f") << false << QStringLiteral("abcdefgh\x7f");
        // One byte past kLongText, so ascii handles a text long enough for its own allocation.
        QTest::newRow("long ASCII") << QByteArray(TextBlocks::kLongText + 1, 'x') << false
                                    << QString(TextBlocks::kLongText + 1, u'x');
        QTest::newRow("long, outside ASCII")
            << QByteArray(TextBlocks::kLongText, 'x') + "\xc3\xa4" << true << QString();
    }

    void emptyAndRefusedTexts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isNull);
        QFETCH(QString, text);
        TextBlocks blocks;
        const QString got = blocks.ascii(bytes.toStdString());
        // Checked on its own because QCOMPARE of two QStrings treats null and empty as equal.
        QCOMPARE(got.isNull(), isNull);
        QCOMPARE(got, text);
        // Refused bytes leave no trace in the next text.
        QCOMPARE(made(blocks, QStringLiteral("danach")), QStringLiteral("danach"));
    }

    void textOfNoUnitsIsEmptyNotNull()
    {
        TextBlocks blocks;
        // A short request and a long one; the filler writes nothing and reports zero units.
        for (const qsizetype room : {qsizetype(4), TextBlocks::kLongText + 1}) {
            const QString text = blocks.make(room, [](char16_t*) { return qsizetype(0); });
            QVERIFY(!text.isNull());
            QVERIFY(text.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestTextBlocks)
#include "TestTextBlocks.moc"
