/*
 * Tests the Windows-1252 codec and TextDatei, the text file layer beneath the side files. Decoding
 * picks an encoding from a byte-order mark, from strict UTF-8 validity, or else falls back to
 * Windows-1252, and encoding writes Windows-1252 without a mark only when that reads back the
 * same. Reading separates a missing path from one that exists but cannot be read, gives a German
 * reason and caps the bytes it takes in. Writing reports failures as a Result whose message
 * carries the path and reason.
 */
#include "storage/Cp1252.h"
#include "storage/TextDatei.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

Q_DECLARE_METATYPE(TextDatei::Encoding)
Q_DECLARE_METATYPE(TextDatei::ReadStatus)

class TestTextDatei : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cp1252RoundTripsEveryByte()
    {
        QByteArray all;
        // Every one of the 256 byte values must decode to one character and encode back to the
        // same byte, so no byte is lost on a round trip.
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
        // Each row pairs a text with the bytes the code page gives for it, checked in both
        // directions.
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
        // Both texts hold characters beyond the code page, so they cannot be encoded faithfully.
        QVERIFY(!Cp1252::canEncode(QStringLiteral("Ω")));
        QVERIFY(!Cp1252::canEncode(QStringLiteral("a😀")));
        // One "?" per character, also for a surrogate pair.
        QCOMPARE(Cp1252::encode(QStringLiteral("a😀Ωb")), QByteArray("a??b"));
    }

    // A byte-order mark decides first; without one, valid UTF-8 beyond ASCII (a Linux
    // editor) is UTF-8 and everything else Windows-1252.
    void decodeChoosesEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextDatei::Encoding>("encoding");
        QTest::newRow("ansi") << QByteArray("Gr\xFCn") << QStringLiteral("Grün")
                              << TextDatei::Encoding::Cp1252;
        QTest::newRow("ansi umlaut before a letter")
            << QByteArray("/home/j\xFCrgen/Kalender") << QStringLiteral("/home/jürgen/Kalender")
            << TextDatei::Encoding::Cp1252;
        // The first byte could open a UTF-8 sequence but the pair is not valid UTF-8, so the text
        // stays Windows-1252.
        QTest::newRow("ansi pair that starts like utf-8")
            << QByteArray("\xC4\xD6") << QStringLiteral("ÄÖ") << TextDatei::Encoding::Cp1252;
        QTest::newRow("ansi euro and quotes")
            << QByteArray("\x80 \x84x\x93") << QStringLiteral("€ „x“") << TextDatei::Encoding::Cp1252;
        QTest::newRow("utf-8 without bom")
            << QByteArray("/home/j\xC3\xBCrgen/Kalender") << QStringLiteral("/home/jürgen/Kalender")
            << TextDatei::Encoding::Utf8;
        QTest::newRow("utf-8 beyond the code page")
            << QByteArray("\xCE\xA9 \xF0\x9F\x98\x80") << QStringLiteral("Ω 😀") << TextDatei::Encoding::Utf8;
        // An incomplete sequence at the end makes the whole text Windows-1252, not just its tail.
        QTest::newRow("utf-8 cut off at the end")
            << QByteArray("a\xC3") << QStringLiteral("aÃ") << TextDatei::Encoding::Cp1252;
        // Validity is strict: overlong forms and encoded surrogates are rejected, so these bytes
        // fall back to Windows-1252.
        QTest::newRow("overlong utf-8 is no utf-8")
            << QByteArray("\xC0\xAF") << QStringLiteral("À¯") << TextDatei::Encoding::Cp1252;
        QTest::newRow("utf-8 surrogate is no utf-8")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("í\u00A0€") << TextDatei::Encoding::Cp1252;
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFGr\xC3\xBCn \xCE\xA9")
                                   << QStringLiteral("Grün Ω") << TextDatei::Encoding::Utf8Bom;
        // A UTF-8 mark is followed even when the bytes after it are invalid; the bad byte becomes
        // U+FFFD.
        QTest::newRow("utf-8 bom with ansi bytes")
            << QByteArray("\xEF\xBB\xBFGr\xFCn") << QStringLiteral("Gr\uFFFDn")
            << TextDatei::Encoding::Utf8Bom;
        // The explicit length keeps the zero bytes, which would otherwise end the literal.
        QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFEG\0\xFC\0\xA9\x03", 8) << QStringLiteral("GüΩ")
                                       << TextDatei::Encoding::Utf16LeBom;
        QTest::newRow("utf-16 be bom") << QByteArray("\xFE\xFF\0G\0\xFC\x03\xA9", 8) << QStringLiteral("GüΩ")
                                       << TextDatei::Encoding::Utf16BeBom;
        // Half a surrogate pair cannot be written back in any encoding.
        QTest::newRow("utf-16 with a lone surrogate")
            << QByteArray("\xFE\xFF\0G\xD8\x3D\0H\xD8\x3D\xDE\x00\xDC\x00", 14)
            << (QStringLiteral("G\uFFFDH") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("\uFFFD"))
            << TextDatei::Encoding::Utf16BeBom;
        QTest::newRow("ascii") << QByteArray("Kalender\r\n") << QStringLiteral("Kalender\r\n")
                               << TextDatei::Encoding::Cp1252;
        // Empty input gives an empty string and reports Windows-1252.
        QTest::newRow("empty") << QByteArray() << QString() << TextDatei::Encoding::Cp1252;
    }

    void decodeChoosesEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextDatei::Encoding, encoding);
        TextDatei::Encoding found;
        QCOMPARE(TextDatei::decode(bytes, &found), text);
        QCOMPARE(found, encoding);
    }

    // Only where nothing stands is a file missing; everything else that cannot be read
    // is unreadable, with a German reason.
    void readTellsMissingFromUnreadable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TextDatei::ReadStatus>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file") << "file" << TextDatei::ReadStatus::Read << QString();
        QTest::newRow("missing") << "missing" << TextDatei::ReadStatus::Missing << QString();
        QTest::newRow("folder") << "folder" << TextDatei::ReadStatus::Unreadable
                                << QStringLiteral("Es handelt sich um einen Ordner, nicht um eine Datei");
        // A dangling link counts as unreadable rather than missing, since something stands at the
        // path.
        QTest::newRow("link to nowhere") << "dangling link" << TextDatei::ReadStatus::Unreadable
                                         << QStringLiteral("Datei oder Ordner nicht gefunden");
        QTest::newRow("no permission") << "no permission" << TextDatei::ReadStatus::Unreadable
                                       << QStringLiteral("Zugriff verweigert (keine Berechtigung)");
    }

    void readTellsMissingFromUnreadable()
    {
        QFETCH(QString, kind);
        QFETCH(TextDatei::ReadStatus, status);
        QFETCH(QString, reason);
        if (kind == QLatin1String("no permission") && geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("Todo.txt"));
        if (kind == QLatin1String("file") || kind == QLatin1String("no permission"))
            writeAll(path, "a\r\n");
        if (kind == QLatin1String("no permission"))
            QFile::setPermissions(path, QFileDevice::WriteOwner);
        if (kind == QLatin1String("folder"))
            QDir().mkpath(path);
        if (kind == QLatin1String("dangling link"))
            QFile::link(tmp.filePath(QStringLiteral("weg.txt")), path);

        // The list starts non-empty to show readFile replaces it, leaving it empty on every
        // failure.
        QStringList lines{QStringLiteral("alt")};
        QString why;
        QCOMPARE(TextDatei::readFile(path, lines, &why), status);
        QCOMPARE(why, reason);
        QCOMPARE(lines, status == TextDatei::ReadStatus::Read ? QStringList{"a"} : QStringList{});
        // exists agrees with the status: anything at the path counts, including a folder and a
        // dangling link.
        QCOMPARE(TextDatei::exists(path), status != TextDatei::ReadStatus::Missing);
    }

    // Nothing beyond the limit is taken into memory: a regular file is judged by its
    // size, a device or pipe by what it yields.
    void readStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<TextDatei::ReadStatus>("status");
        QTest::newRow("at the limit")
            << "file" << qint64(1000) << qint64(1000) << TextDatei::ReadStatus::Read;
        // One byte over the limit already refuses the file.
        QTest::newRow("one byte above")
            << "file" << qint64(1001) << qint64(1000) << TextDatei::ReadStatus::Unreadable;
        // Shifting 200 left by 20 gives 200 MiB, which the row expects to exceed MaxBytes.
        QTest::newRow("200 MB at the side files' limit")
            << "file" << (qint64(200) << 20) << TextDatei::MaxBytes << TextDatei::ReadStatus::Unreadable;
        // /dev/zero never ends, so only the cap on bytes read can stop it.
        QTest::newRow("device without end")
            << "/dev/zero" << qint64(0) << TextDatei::MaxBytes << TextDatei::ReadStatus::Unreadable;
    }

    void readStopsAtTheLimit()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(TextDatei::ReadStatus, status);
        QTemporaryDir tmp;
        QString path = kind;
        if (kind == QLatin1String("file")) {
            path = tmp.filePath(QStringLiteral("Todo.txt"));
            // A sparse file reaches the wanted size without taking that much disk space.
            QVERIFY(test::sparseFile(path, size, "a\r\n"));
        } else if (!QFileInfo(kind).exists()) {
            // Systems without the device skip the row.
            QSKIP("no such device");
        }
        QByteArray bytes("alt");
        QString why;
        // Measures memory growth during the read; growth must stay below the limit plus 8 MiB
        // slack whenever the platform can measure it.
        const test::PeakMemoryGrowth memory;
        QCOMPARE(TextDatei::readBytes(path, bytes, &why, limit), status);
        if (memory.isKnown())
            QVERIFY2(memory.bytes() < limit + (qint64(8) << 20), qPrintable(QString::number(memory.bytes())));
        if (status == TextDatei::ReadStatus::Read) {
            QCOMPARE(bytes.size(), size);
            QVERIFY(why.isEmpty());
        } else {
            // On refusal the byte buffer is emptied and the reason says the file is too large.
            QVERIFY(bytes.isEmpty());
            QVERIFY2(why.contains(QStringLiteral("zu groß; gelesen werden Dateien bis")), qPrintable(why));
        }
    }

    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList();
        // A final break ends the last line rather than opening an empty one.
        QTest::newRow("one line with break") << QStringLiteral("a\r\n") << QStringList{"a"};
        QTest::newRow("one line without break") << QStringLiteral("a") << QStringList{"a"};
        QTest::newRow("only a break") << QStringLiteral("\r\n") << QStringList{""};
        // A trailing empty line is kept because a break follows it.
        QTest::newRow("trailing empty line") << QStringLiteral("a\r\n\r\n") << QStringList{"a", ""};
        // LF, CR and CRLF all break a line.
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
        // Lines that fit Windows-1252 are written without a mark, each one, including the last,
        // ending in CRLF.
        QTest::newRow("ansi") << QStringList{"Grün", ""} << QByteArray("Gr\xFCn\r\n\r\n");
        // No line gives no bytes.
        QTest::newRow("no line") << QStringList{} << QByteArray();
        // Anything beyond the code page makes the whole file UTF-8 with a byte-order mark.
        QTest::newRow("greek keeps its letters")
            << QStringList{"Grün Ω"} << QByteArray("\xEF\xBB\xBFGr\xC3\xBCn \xCE\xA9\r\n");
        // In Windows-1252 these would be bytes that the reader takes for UTF-8 or a mark.
        QTest::newRow("ansi bytes that are valid utf-8")
            << QStringList{"Ã¤"} << QByteArray("\xEF\xBB\xBF\xC3\x83\xC2\xA4\r\n");
        QTest::newRow("ansi bytes that look like a utf-16 mark") << QStringList{"ÿþ1", "x"}
                                                                 << QByteArray("\xEF\xBB\xBF\xC3\xBF\xC3\xBE"
                                                                               "1\r\nx\r\n");
        QTest::newRow("ansi bytes that look like a utf-8 mark")
            << QStringList{"ï»¿"} << QByteArray("\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF\r\n");
    }

    void encodeChoosesAnsiOrUtf8()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, bytes);
        const QByteArray encoded = TextDatei::encodeLines(lines);
        QCOMPARE(encoded, bytes);
        // Decoding the written bytes must give back the same lines, which is why the misleading
        // cases above get a mark.
        QCOMPARE(TextDatei::splitLines(TextDatei::decode(encoded)), lines);
    }

    void writeAndReadFile()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("x.txt"));
        // The emoji forces UTF-8; a successful write carries no message.
        const Result geschrieben = TextDatei::writeLines(path, {"eins", "zwei 😀"});
        QVERIFY(geschrieben);
        QVERIFY(geschrieben.texts().isEmpty());
        QStringList lines;
        QVERIFY(TextDatei::readLines(path, lines));
        QCOMPARE(lines, (QStringList{"eins", "zwei 😀"}));
        // A missing file makes readLines return false and leaves the list empty.
        QVERIFY(!TextDatei::readLines(tmp.filePath(QStringLiteral("fehlt.txt")), lines));
        QVERIFY(lines.isEmpty());
    }

    void failedWriteIsReportedAndKeepsNothingHalf()
    {
        QTemporaryDir tmp;
        // A plain file stands where the parent folder should be, so the target path cannot be
        // created.
        writeAll(tmp.filePath(QStringLiteral("datei")), "x");
        const QString path = tmp.filePath(QStringLiteral("datei/x.txt"));
        const Result geschrieben = TextDatei::writeLines(path, {"a"});
        QVERIFY(!geschrieben);
        QCOMPARE(geschrieben.texts().size(), 1);
        // The failure is an error whose message starts with the path and ends with the German
        // reason in parentheses.
        QCOMPARE(geschrieben.level(), Result::Level::Error);
        QVERIFY(geschrieben.text().startsWith(QStringLiteral("Fehler: Die Datei \"") + path +
                                              QStringLiteral("\" konnte nicht gespeichert werden!")));
        QVERIFY(geschrieben.text().endsWith(QStringLiteral("(Ein Teil des Pfads ist kein Ordner)")));
        // The blocking file keeps its content after the failed write.
        QCOMPARE(readAll(tmp.filePath(QStringLiteral("datei"))), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TestTextDatei)
#include "TestTextDatei.moc"
