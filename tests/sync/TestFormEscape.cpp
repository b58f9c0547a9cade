#include "SyncdHarness.h"
#include "syncprotocol/FormEscape.h"

#include <QtTest>

using namespace tirsanel;
using tirsanel::test::SyncProtocol::escape;

// Both sides of the escape: the calendar's body and reverse, checked against the
// service's reading and against the replace passes written down in the harness.
class TestFormEscape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unescapesWhatTheClientEscaped_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("nothing to do") << QByteArray("[{\"TUID\":\"abc\"}]");
        QTest::newRow("all four") << QByteArray("_%+&");
        QTest::newRow("escape-like text") << QByteArray("_e_p_q_u");
        QTest::newRow("underscore before code letter") << QByteArray("_p%_");
        QTest::newRow("doubled") << QByteArray("__%%++&&");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("umlauts stay bytes") << QByteArray("\"Gr\xC3\xBC\xC3\x9F\"");
    }
    void unescapesWhatTheClientEscaped()
    {
        QFETCH(QByteArray, original);
        // The calendar's escape is the one the passes describe ...
        QCOMPARE(escapeFormText(original), escape(original));
        // ... and the service reads it back exactly.
        QByteArray out("stale");
        QVERIFY(unescapeFormText(escapeFormText(original), out));
        QCOMPARE(out, original);
        QVERIFY(!escapeFormText(original).contains('%'));
        QVERIFY(!escapeFormText(original).contains('+'));
        QVERIFY(!escapeFormText(original).contains('&'));
    }

    void refusesTextsTheEscapeCannotProduce_data()
    {
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("raw percent") << QByteArray("a%b");
        QTest::newRow("raw plus") << QByteArray("a+b");
        QTest::newRow("raw ampersand") << QByteArray("data&x");
        QTest::newRow("underscore before other letter") << QByteArray("_x");
        QTest::newRow("underscore at the end") << QByteArray("abc_");
        QTest::newRow("upper-case code") << QByteArray("_E");
    }
    void refusesTextsTheEscapeCannotProduce()
    {
        QFETCH(QByteArray, escaped);
        QByteArray out;
        QVERIFY(!unescapeFormText(escaped, out));
    }

    // Whatever the stored text holds comes out of the answer unchanged.
    void answerSurvivesTheClientsReverse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("all five") << QByteArray("[{\"STException\":\"_%+&/\"}]");
        QTest::newRow("escaped slash already") << QByteArray("\"a\\/b\"");
        QTest::newRow("backslash before slash") << QByteArray("\"a\\\\/b\"");
        QTest::newRow("escape codes as text") << QByteArray("_p_q_u_e\\/");
        QTest::newRow("underscores in a row") << QByteArray("__e_ep_");
        QTest::newRow("plain") << QByteArray("[]");
    }
    void answerSurvivesTheClientsReverse()
    {
        QFETCH(QByteArray, json);
        const QByteArray answer = escapeAnswer(json);
        QVERIFY(!answer.contains('%') && !answer.contains('+') && !answer.contains('&'));
        QCOMPARE(tirsanel::test::SyncProtocol::unescapeAnswer(answer), json);
        QCOMPARE(unescapeAnswer(answer), json);
    }

    // The one-pass reverse gives what the five replace passes give, for any text, also
    // one the service's escape cannot have produced.
    void reverseEqualsTheReplacePasses_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("pair after pair") << QByteArray("_e_p_q_u");
        QTest::newRow("underscore alone") << QByteArray("a_");
        QTest::newRow("unknown code") << QByteArray("_x_E");
        QTest::newRow("backslashes") << QByteArray("\\\\\\/\\/\\");
        QTest::newRow("underscore before escaped slash") << QByteArray("_\\/");
        QTest::newRow("pairs overlapping") << QByteArray("__p_ee_pp");
    }
    void reverseEqualsTheReplacePasses()
    {
        QFETCH(QByteArray, answer);
        QCOMPARE(unescapeAnswer(answer), tirsanel::test::SyncProtocol::unescapeAnswer(answer));
    }
};

QTEST_GUILESS_MAIN(TestFormEscape)
#include "TestFormEscape.moc"
