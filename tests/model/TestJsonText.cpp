/*
 * Checks how numbers and strings are written as JSON text. Each writer is tested both as a
 * function returning the text and as an append to a QByteArray that already holds bytes, and the
 * two must agree. Reals keep at most 15 significant digits and switch to E notation outside a
 * fixed range, with NaN written as 0. Strings escape only quote, backslash and control characters.
 * A separate pair of functions masks raw control bytes inside strings of JSON from other writers
 * and maps each offset of the masked text back to the original.
 */
#include "model/JsonText.h"

#include <QTest>
#include <limits>

using namespace tirsanel;

class TestJsonText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void real_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Negative zero prints as "0". Numbers from 1E-5 up to 15 integer digits are written in
        // fixed notation and all others with an E exponent that has no plus sign and no leading
        // zeros.
        QTest::newRow("zero") << 0.0 << QStringLiteral("0");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("whole day") << 43232.0 << QStringLiteral("43232");
        QTest::newRow("day before 1899") << -1.0 << QStringLiteral("-1");
        QTest::newRow("18:00") << 43230.75 << QStringLiteral("43230.75");
        QTest::newRow("negative with time") << -1.25 << QStringLiteral("-1.25");
        QTest::newRow("half") << 0.5 << QStringLiteral("0.5");
        QTest::newRow("one third") << 1.0 / 3 << QStringLiteral("0.333333333333333");
        QTest::newRow("two thirds rounds") << 2.0 / 3 << QStringLiteral("0.666666666666667");
        QTest::newRow("15 digits") << 43232.123456789012 << QStringLiteral("43232.123456789");
        QTest::newRow("binary noise dropped") << 0.1 + 0.2 << QStringLiteral("0.3");
        // One millisecond after 10:00 is 36000001 / 86400000 of a day, about 0.416666678240. With
        // five integer digits, 15 significant digits leave ten decimals, hence 45000.4166666782.
        QTest::newRow("timestamp 10:00:00.001")
            << 45000.0 + (36000000.0 + 1) / 86400000.0 << QStringLiteral("45000.4166666782");
        QTest::newRow("smallest fixed") << 0.00001 << QStringLiteral("0.00001");
        QTest::newRow("fixed with leading zeros") << 0.0000123 << QStringLiteral("0.0000123");
        QTest::newRow("1E-6") << 1e-6 << QStringLiteral("1E-6");
        QTest::newRow("1.5E-6") << 1.5e-6 << QStringLiteral("1.5E-6");
        QTest::newRow("-2E-7") << -2e-7 << QStringLiteral("-2E-7");
        QTest::newRow("tiny") << 1.23456789012345678e-20 << QStringLiteral("1.23456789012346E-20");
        QTest::newRow("largest fixed") << 123456789012345.0 << QStringLiteral("123456789012345");
        // 1E15 has 16 integer digits, one more than fixed notation allows.
        QTest::newRow("16 integer digits") << 1e15 << QStringLiteral("1E15");
        QTest::newRow("16 digits rounded") << 1234567890123456.0 << QStringLiteral("1.23456789012346E15");
        // Exact halves at the 16th digit go to the even neighbour; a carry can add a digit.
        QTest::newRow("half to even") << 100000000000000.5 << QStringLiteral("100000000000000");
        // 999999999999999.5 rounds to the even 1000000000000000, whose 16 digits force "1E15".
        QTest::newRow("half carries into 1E15") << 999999999999999.5 << QStringLiteral("1E15");
        // Rounding to 15 digits turns the sixteen nines into a carry that gives "1".
        QTest::newRow("carry in the fraction") << 0.9999999999999999 << QStringLiteral("1");
        QTest::newRow("huge negative") << -2.5e20 << QStringLiteral("-2.5E20");
        QTest::newRow("nan is no JSON") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0");
    }

    void real()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatReal(value), text);
        // Starting with "[" shows that appendReal adds after the existing bytes.
        QByteArray appended("[");
        appendReal(appended, value);
        QCOMPARE(appended, "[" + text.toLatin1());
    }

    void integer_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
        QTest::newRow("positive") << qint64(43232) << QStringLiteral("43232");
        QTest::newRow("negative") << qint64(-17) << QStringLiteral("-17");
        // The most negative 32-bit value must keep its sign and all its digits.
        QTest::newRow("int32 min") << qint64(-2147483648LL) << QStringLiteral("-2147483648");
    }

    void integer()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(FormatInteger(value), text);
        QByteArray appended;
        appendInteger(appended, value);
        QCOMPARE(appended, text.toLatin1());
    }

    void masking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("plain") << QStringLiteral("01.02.2020") << QStringLiteral("01.02.2020");
        QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("a\\\"b");
        QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringLiteral("a\\\\b");
        QTest::newRow("escaped quote") << QStringLiteral("\\\"") << QStringLiteral("\\\\\\\"");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\\u000D\\u000Ab");
        QTest::newRow("tab") << QStringLiteral("\t") << QStringLiteral("\\u0009");
        QTest::newRow("NUL and 1F") << QString(QChar(0)) + QChar(0x1F) << QStringLiteral("\\u0000\\u001F");
        // Only characters below 0x20 count as control characters: DEL and non-ASCII text stay as
        // they are.
        QTest::newRow("space and DEL unchanged") << QStringLiteral(" \x7F") << QStringLiteral(" \x7F");
        QTest::newRow("umlauts unchanged") << QStringLiteral("äöü€/") << QStringLiteral("äöü€/");
    }

    void masking()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(JsonMaskieren(text), masked);
        QByteArray appended;
        appendJsonMaskiert(appended, text);
        // The appended form is the masked text as UTF-8.
        QCOMPARE(appended, masked.toUtf8());
    }

    // What writers that copy control characters unchanged leave behind, made readable
    // for a strict parser: only inside strings, never after a backslash.
    void rawControlCharacters_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("masked"); // empty: nothing to mask
        QTest::newRow("none") << QByteArray("[{\"a\":\"b c\"}]") << QByteArray();
        QTest::newRow("white space outside strings")
            << QByteArray("\t[ {\"a\" :\r\n1} ]\r\n") << QByteArray();
        QTest::newRow("tab in a string") << QByteArray("[\"a\tb\"]") << QByteArray("[\"a\\u0009b\"]");
        // The length 12 is given because the literal holds a NUL byte, at which it would otherwise
        // end.
        QTest::newRow("CR LF, NUL and 1F") << QByteArray("[\"\r\n\", \"\0\x1F\"]", 12)
                                           << QByteArray("[\"\\u000D\\u000A\", \"\\u0000\\u001F\"]");
        QTest::newRow("escaped quote keeps the string open")
            << QByteArray("[\"\\\"\t\",\t1]") << QByteArray("[\"\\\"\\u0009\",\t1]");
        // An escaped backslash does not escape the quote after it, so the string closes there and
        // the tab behind it stays outside.
        QTest::newRow("escaped backslash ends before the quote")
            << QByteArray("[\"\\\\\",\t\"\n\"]") << QByteArray("[\"\\\\\",\t\"\\u000A\"]");
        // The byte right after a backslash is never masked, even a control byte.
        QTest::newRow("control byte after a backslash is left alone")
            << QByteArray("[\"\\\tx\ty\"]") << QByteArray("[\"\\\tx\\u0009y\"]");
        QTest::newRow("umlauts around a tab")
            << QByteArray("[\"\xC3\xA4\t\xE2\x82\xAC\"]") << QByteArray("[\"\xC3\xA4\\u0009\xE2\x82\xAC\"]");
    }

    void rawControlCharacters()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, masked);
        // A marker value shows that the output is left untouched when there is nothing to mask.
        QByteArray out = "unchanged";
        QCOMPARE(maskRawControlCharacters(json, out), !masked.isEmpty());
        QCOMPARE(out, masked.isEmpty() ? QByteArray("unchanged") : masked);
        if (masked.isEmpty())
            return;
        // Every byte of the masked text leads back to the byte it came from.
        for (qsizetype i = 0; i < masked.size(); ++i) {
            // Each masked offset maps to an offset in the original. Where the bytes differ, the
            // original must be a control byte: each of the six bytes of an escape leads back to
            // it.
            const qsizetype j = offsetBeforeMasking(json, i);
            QVERIFY(j >= 0 && j < json.size());
            if (json.at(j) != masked.at(i))
                QVERIFY(static_cast<uchar>(json.at(j)) < 0x20);
        }
        // The end of the masked text maps to the end of the original.
        QCOMPARE(offsetBeforeMasking(json, masked.size()), json.size());
    }
};

QTEST_GUILESS_MAIN(TestJsonText)
#include "TestJsonText.moc"
