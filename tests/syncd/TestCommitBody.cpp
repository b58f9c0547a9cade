/*
 * Unit-tests parseCommitBody and sameTimestamp directly, without a running service. A body must be
 * "data=" followed by the form-escaped text of one JSON array of objects; any other shape refuses
 * the whole body with a problem text. Each array element is then judged on its own through its
 * valid and problem fields. text(), withRev() and rejected() give back an element's bytes as sent,
 * with only Rev set or with del set to 17.
 */
#include "syncd/CommitBody.h"

#include <QtTest>

using namespace tirsanel::syncd;

class TestCommitBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesBodiesThatAreNoArrayOfObjects_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The JSON alone, without the form field name, is refused.
        QTest::newRow("no data=") << QByteArray("[{\"TUID\":\"a\"}]");
        QTest::newRow("other name") << QByteArray("daten=[]");
        // A raw '&' never comes out of the client's escape, so it cannot belong to a commit.
        QTest::newRow("raw ampersand") << QByteArray("data=[]&x=1");
        // "_b" is not one of the escape's codes.
        QTest::newRow("bad escape") << QByteArray("data=[{\"TUID\":\"a_b\"}]");
        // 0xC3 must be followed by a continuation byte (0x80 to 0xBF); 0x28 is not one, so the
        // text is not UTF-8.
        QTest::newRow("bad UTF-8") << QByteArray("data=[{\"TUID\":\"\xC3\x28\"}]");
        QTest::newRow("broken JSON") << QByteArray("data=[{\"TUID\":\"a\"}");
        QTest::newRow("object, no array") << QByteArray("data={\"TUID\":\"a\"}");
        QTest::newRow("element not an object") << QByteArray("data=[{\"TUID\":\"a\"},7]");
        QTest::newRow("empty") << QByteArray("data=");
        // Nothing may follow the array except what parsing accepts; stray text refuses the body.
        QTest::newRow("trailing text") << QByteArray("data=[] x");
    }
    void refusesBodiesThatAreNoArrayOfObjects()
    {
        QFETCH(QByteArray, body);
        CommitBody parsed;
        QString problem;
        // Every refusal carries a reason.
        QVERIFY(!parseCommitBody(body, parsed, problem));
        QVERIFY(!problem.isEmpty());
    }

    void judgesEachElement_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QByteArray("{\"TUID\":\"Ab3dEf7h\",\"TS\":1,\"Rev\":0}") << true;
        QTest::newRow("deleted") << QByteArray("{\"TUID\":\"a\",\"del\":1}") << true;
        QTest::newRow("del 0 written") << QByteArray("{\"TUID\":\"a\",\"del\":0}") << true;
        QTest::newRow("no TUID") << QByteArray("{\"Typ\":0}") << false;
        // TUID must be a non-empty string of at most eight characters; nine fail.
        QTest::newRow("empty TUID") << QByteArray("{\"TUID\":\"\"}") << false;
        QTest::newRow("TUID a number") << QByteArray("{\"TUID\":12345678}") << false;
        QTest::newRow("TUID of nine") << QByteArray("{\"TUID\":\"123456789\"}") << false;
        // Eight two-byte characters are 16 bytes yet valid, so the length is counted in
        // characters, not bytes.
        QTest::newRow("eight umlauts")
            << QByteArray("{\"TUID\":\"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
                          "\xC3\xA4\"}")
            << true;
        // del must be the integer 0 or 1; 17 is refused, as is 1.0 although its value equals 1.
        QTest::newRow("del 17") << QByteArray("{\"TUID\":\"a\",\"del\":17}") << false;
        QTest::newRow("del real") << QByteArray("{\"TUID\":\"a\",\"del\":1.0}") << false;
        QTest::newRow("del text") << QByteArray("{\"TUID\":\"a\",\"del\":\"1\"}") << false;
    }
    void judgesEachElement()
    {
        QFETCH(QByteArray, object);
        QFETCH(bool, valid);
        CommitBody parsed;
        QString problem;
        // A valid first element ensures that a bad element under test does not refuse the whole
        // body: parsing succeeds, both elements are listed, and only the second is judged.
        QVERIFY(parseCommitBody("data=[{\"TUID\":\"ok\"}," + object + "]", parsed, problem));
        QCOMPARE(parsed.elements.size(), 2);
        QVERIFY(parsed.elements[0].valid);
        QCOMPARE(parsed.elements[1].valid, valid);
        QCOMPARE(parsed.elements[1].problem.isEmpty(), valid);
    }

    // What another client receives must be what this one sent: member order, unknown
    // members, the text of numbers and white space stay, only the revision changes.
    void storesTheObjectAsSentWithItsRevision_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("revision replaced")
            << QByteArray("{\"Typ\":0,\"Datum\":45000.50,\"TUID\":\"a\",\"TS\":4.5E4,\"Rev\":0,\"k\":3}")
            << QByteArray("{\"Typ\":0,\"Datum\":45000.50,\"TUID\":\"a\",\"TS\":4.5E4,\"Rev\":42,\"k\":3}");
        // The nested "Rev" inside "x" stays 1; only the object's own member is replaced.
        QTest::newRow("white space and unknown members")
            << QByteArray("{ \"TUID\" : \"a\" , \"Rev\" : 7 , \"x\":{\"Rev\":1} }")
            << QByteArray("{ \"TUID\" : \"a\" , \"Rev\" : 42 , \"x\":{\"Rev\":1} }");
        // Without a Rev member one is added just before the closing brace, with a comma because
        // other members exist.
        QTest::newRow("no revision sent") << QByteArray("{\"TUID\":\"a\",\"del\":1}")
                                          << QByteArray("{\"TUID\":\"a\",\"del\":1,\"Rev\":42}");
        QTest::newRow("revision of another type")
            << QByteArray("{\"TUID\":\"a\",\"Rev\":[1,2]}") << QByteArray("{\"TUID\":\"a\",\"Rev\":42}");
        // An object without members gets "Rev" with no leading comma.
        QTest::newRow("empty object") << QByteArray("{ }") << QByteArray("{ \"Rev\":42}");
        QTest::newRow("escapes inside strings")
            << QByteArray("{\"STException\":\"\\\"}\\\\\",\"TUID\":\"a\",\"Rev\":0}")
            << QByteArray("{\"STException\":\"\\\"}\\\\\",\"TUID\":\"a\",\"Rev\":42}");
        // Raw control characters as a writer that copies them unchanged leaves them.
        QTest::newRow("raw control characters inside strings")
            << QByteArray("{\"STException\":\"1.1.2020\t\\\"\r\n\",\"TUID\":\"a\tb\",\"Rev\":0}")
            << QByteArray("{\"STException\":\"1.1.2020\t\\\"\r\n\",\"TUID\":\"a\tb\",\"Rev\":42}");
    }
    void storesTheObjectAsSentWithItsRevision()
    {
        QFETCH(QByteArray, object);
        QFETCH(QByteArray, stored);
        CommitBody parsed;
        QString problem;
        // Spaces around and between elements check that each element's text is exactly its object,
        // without separators or white space outside its braces.
        QVERIFY2(parseCommitBody("data=[ " + object + " , {\"TUID\":\"b\"} ]", parsed, problem),
                 qPrintable(problem));
        QCOMPARE(parsed.text(parsed.elements[0]), object);
        QCOMPARE(parsed.withRev(parsed.elements[0], 42), stored);
        QCOMPARE(parsed.text(parsed.elements[1]), QByteArray("{\"TUID\":\"b\"}"));
    }

    void rejectedCopyCarriesDel17()
    {
        CommitBody parsed;
        QString problem;
        QVERIFY(parseCommitBody("data=[{\"TUID\":\"a\",\"Rev\":0,\"del\":1},{\"TUID\":\"b\",\"Rev\":0}]",
                                parsed, problem));
        // del is set to 17 whether it was present (1 replaced) or absent (appended after the other
        // members).
        QCOMPARE(parsed.rejected(parsed.elements[0]), QByteArray("{\"TUID\":\"a\",\"Rev\":0,\"del\":17}"));
        QCOMPARE(parsed.rejected(parsed.elements[1]), QByteArray("{\"TUID\":\"b\",\"Rev\":0,\"del\":17}"));
        // Without members (and so without TUID) it comes back as valid JSON all the same.
        QVERIFY(parseCommitBody("data=[{}]", parsed, problem));
        // Reusing `parsed` shows a new parse replaces the earlier elements rather than adding to
        // them.
        QCOMPARE(parsed.rejected(parsed.elements[0]), QByteArray("{\"del\":17}"));
    }

    void readsTheTimestampText()
    {
        CommitBody parsed;
        QString problem;
        QVERIFY(
            parseCommitBody("data=[{\"TUID\":\"a\",\"TS\":45123.5678},{\"TUID\":\"b\"}]", parsed, problem));
        // ts is TS's text as sent, not a converted number; empty when the member is missing.
        QCOMPARE(parsed.elements[0].ts, QByteArray("45123.5678"));
        QCOMPARE(parsed.elements[1].ts, QByteArray());
    }

    void comparesTimestamps_data()
    {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("equal text") << QByteArray("45000.1") << QByteArray("45000.1") << true;
        // Timestamps compare by numeric value, so 45000.5 and 4.50005E4 are the same, while "0"
        // against a missing TS is not.
        QTest::newRow("same number") << QByteArray("45000.5") << QByteArray("4.50005E4") << true;
        QTest::newRow("different") << QByteArray("45000.1") << QByteArray("45000.2") << false;
        QTest::newRow("both missing") << QByteArray() << QByteArray() << true;
        QTest::newRow("one missing") << QByteArray("0") << QByteArray() << false;
        QTest::newRow("text values") << QByteArray("\"x\"") << QByteArray("\"y\"") << false;
    }
    void comparesTimestamps()
    {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(sameTimestamp(a, b), same);
    }
};

QTEST_GUILESS_MAIN(TestCommitBody)
#include "TestCommitBody.moc"
