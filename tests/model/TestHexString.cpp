#include "model/HexString.h"

#include <QTest>
#include <vector>

using namespace tirsanel;

class TestHexString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("A") << QStringLiteral("A") << QStringLiteral("4100");
        QTest::newRow("ä") << QStringLiteral("ä") << QStringLiteral("E400");
        QTest::newRow("€") << QStringLiteral("€") << QStringLiteral("AC20");
        QTest::newRow("quote and backslash") << QStringLiteral("\"\\") << QStringLiteral("22005C00");
        QTest::newRow("surrogate pair") << QStringLiteral("🎂") << QStringLiteral("3CD882DF");
        QTest::newRow("zero and FFFF") << QString(QChar(0)) + QChar(0xFFFF) << QStringLiteral("0000FFFF");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(StrToHexString(text), hex);
        QByteArray appended("x");
        appendHexString(appended, text);
        QCOMPARE(appended, "x" + hex.toLatin1());
        QCOMPARE(HexStringToStr(hex), text);
    }

    void decode_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("odd length gets a leading 0") << QStringLiteral("123") << QString(QChar(0x2301));
        QTest::newRow("single digit") << QStringLiteral("5") << QString();
        QTest::newRow("lower case") << QStringLiteral("e400ac20") << QStringLiteral("ä€");
        QTest::newRow("mixed case") << QStringLiteral("e400Ac20") << QStringLiteral("ä€");
        QTest::newRow("trailing partial group ignored") << QStringLiteral("410042") << QStringLiteral("A");
        QTest::newRow("bad low pair cuts there") << QStringLiteral("4100zz0043004400") << QStringLiteral("A");
        QTest::newRow("bad high pair cuts there") << QStringLiteral("410042g0430044") << QStringLiteral("A");
        QTest::newRow("bad first digit") << QStringLiteral("x1004100") << QString();
        QTest::newRow("space is not a digit") << QStringLiteral("4100 420") << QStringLiteral("A");
        QTest::newRow("non-Latin1 character") << QStringLiteral("4100€200") << QStringLiteral("A");
        QTest::newRow("long text") << QStringLiteral("430068006F007200700072006F0062006500AC2020003CD882DF")
                                   << QStringLiteral("Chorprobe€ 🎂");
        QTest::newRow("long text, lower case, partial group")
            << QStringLiteral("430068006f007200700072006f006200650041") << QStringLiteral("Chorprobe");
    }

    void decode()
    {
        QFETCH(QString, hex);
        QFETCH(QString, text);
        QCOMPARE(HexStringToStr(hex), text);
        if (hex.toLatin1() == hex.toUtf8()) {
            const QByteArray digits = hex.toLatin1();
            QCOMPARE(HexBytesToStr(digits), text);
            // Written in place, with a guard behind the room it may use.
            std::vector<char16_t> room(static_cast<size_t>(hexDecodedUnitsBound(digits.size())) + 1, u'#');
            const qsizetype units = HexBytesToUtf16(digits, room.data());
            QCOMPARE(QStringView(room.data(), units), text);
            QCOMPARE(room.back(), u'#');
        }
    }

    // Long texts are decoded many digits at a time; a byte that is no digit must cut
    // them exactly where the digit-by-digit reading does.
    void longTextsCutWhereTheFirstNonDigitIs()
    {
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");
        const QByteArray text = StrToHexString(letters).toLatin1();
        // Every even length from one block on, so that the last part of each length
        // (read as the end of an overlapping block) and every position in it is met.
        // The digits behind each length are valid ones, which must not be read.
        for (qsizetype length = 16; length <= text.size(); length += 2) {
            QCOMPARE(HexBytesToStr(QByteArrayView(text).first(length)), letters.left(length / 4));
            for (const char bad : {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\x80', '\xC3', '\xFF'}) {
                for (qsizetype p = 0; p < length; ++p) {
                    QByteArray hex = text;
                    hex[p] = bad;
                    QCOMPARE(HexBytesToStr(QByteArrayView(hex).first(length)), letters.left(p / 4));
                }
            }
        }
    }

    void nonAsciiBytesAreNoDigits()
    {
        // A UTF-8 byte sequence in place of digits must cut, not be misread.
        QCOMPARE(HexBytesToStr(QByteArray("4100\xC3\xA4"
                                          "00")),
                 QStringLiteral("A"));
    }
};

QTEST_GUILESS_MAIN(TestHexString)
#include "TestHexString.moc"
