#include "platform/UserDialogs.h"
#include "storage/Cp1252.h"
#include "storage/TextDatei.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

Q_DECLARE_METATYPE(TextDatei::Encoding)

class TestTextDatei : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cp1252RoundTripsEveryByte()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Cp1252::decode(all);
        QCOMPARE(text.size(), 256);
        QVERIFY(Cp1252::canEncode(text));
        QCOMPARE(Cp1252::encode(text), all);
    }

    void cp1252Characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("umlauts") << QStringLiteral("Grüße ÄÖÜ")
                                 << QByteArray("Gr\xFC\xDF"
                                               "e \xC4\xD6\xDC");
        QTest::newRow("euro and quotes")
            << QStringLiteral("€ „x“ – …") << QByteArray("\x80 \x84x\x93 \x96 \x85");
        QTest::newRow("high table") << QStringLiteral("ŠšŽžŸŒœ™")
                                    << QByteArray("\x8A\x9A\x8E\x9E\x9F\x8C\x9C\x99");
    }

    void cp1252Characters()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Cp1252::encode(text), bytes);
        QCOMPARE(Cp1252::decode(bytes), text);
    }

    void charactersOutsideCodePage()
    {
        QVERIFY(!Cp1252::canEncode(QStringLiteral("Ω")));
        QVERIFY(!Cp1252::canEncode(QStringLiteral("a😀")));
        // One "?" per character, also for a surrogate pair.
        QCOMPARE(Cp1252::encode(QStringLiteral("a😀Ωb")), QByteArray("a??b"));
    }

    void decodeHonoursByteOrderMarks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextDatei::Encoding>("encoding");
        QTest::newRow("ansi") << QByteArray("Gr\xFCn") << QStringLiteral("Grün")
                              << TextDatei::Encoding::Cp1252;
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFGr\xC3\xBCn \xCE\xA9")
                                   << QStringLiteral("Grün Ω") << TextDatei::Encoding::Utf8Bom;
        QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFEG\0\xFC\0\xA9\x03", 8) << QStringLiteral("GüΩ")
                                       << TextDatei::Encoding::Utf16LeBom;
        QTest::newRow("utf-16 be bom") << QByteArray("\xFE\xFF\0G\0\xFC\x03\xA9", 8) << QStringLiteral("GüΩ")
                                       << TextDatei::Encoding::Utf16BeBom;
        // UTF-8 without mark is not guessed: the bytes are ANSI.
        QTest::newRow("utf-8 without bom")
            << QByteArray("\xC3\xBC") << QStringLiteral("Ã¼") << TextDatei::Encoding::Cp1252;
        QTest::newRow("empty") << QByteArray() << QString() << TextDatei::Encoding::Cp1252;
    }

    void decodeHonoursByteOrderMarks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextDatei::Encoding, encoding);
        TextDatei::Encoding found;
        QCOMPARE(TextDatei::decode(bytes, &found), text);
        QCOMPARE(found, encoding);
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("one line with break") << QStringLiteral("a\r\n") << QStringList{"a"};
        QTest::newRow("one line without break") << QStringLiteral("a") << QStringList{"a"};
        QTest::newRow("only a break") << QStringLiteral("\r\n") << QStringList{""};
        QTest::newRow("trailing empty line") << QStringLiteral("a\r\n\r\n") << QStringList{"a", ""};
        QTest::newRow("mixed breaks") << QStringLiteral("a\nb\rc\r\nd") << QStringList{"a", "b", "c", "d"};
    }

    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextDatei::splitLines(text), lines);
    }

    void encodeChoosesAnsiOrUtf8_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ansi") << QStringList{"Grün", ""} << QByteArray("Gr\xFCn\r\n\r\n");
        QTest::newRow("no line") << QStringList{} << QByteArray();
        QTest::newRow("greek keeps its letters")
            << QStringList{"Grün Ω"} << QByteArray("\xEF\xBB\xBFGr\xC3\xBCn \xCE\xA9\r\n");
    }

    void encodeChoosesAnsiOrUtf8()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        const QByteArray encoded = TextDatei::encodeLines(lines);
        QCOMPARE(encoded, bytes);
        QCOMPARE(TextDatei::splitLines(TextDatei::decode(encoded)), lines);
    }

    void writeAndReadFile()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("x.txt"));
        ScopedHeadlessDialogs dialogs;
        QVERIFY(TextDatei::writeLines(path, {"eins", "zwei 😀"}));
        QStringList lines;
        QVERIFY(TextDatei::readLines(path, lines));
        QCOMPARE(lines, (QStringList{"eins", "zwei 😀"}));
        QVERIFY(!TextDatei::readLines(tmp.filePath(QStringLiteral("fehlt.txt")), lines));
        QVERIFY(lines.isEmpty());
        QVERIFY(dialogs->messages.isEmpty());
    }

    void failedWriteIsReportedAndKeepsNothingHalf()
    {
        QTemporaryDir tmp;
        writeAll(tmp.filePath(QStringLiteral("datei")), "x");
        const QString path = tmp.filePath(QStringLiteral("datei/x.txt"));
        ScopedHeadlessDialogs dialogs;
        QVERIFY(!TextDatei::writeLines(path, {"a"}));
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().startsWith(QStringLiteral("Fehler: Die Datei \"") + path +
                                                     QStringLiteral("\" konnte nicht gespeichert werden!")));
        QCOMPARE(readAll(tmp.filePath(QStringLiteral("datei"))), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TestTextDatei)
#include "TestTextDatei.moc"
