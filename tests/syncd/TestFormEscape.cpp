/*
 * Checks syncd's form-text unescape and answer escape against the client's side written out
 * separately in SyncProtocol. unescapeFormText must turn SyncProtocol::escape's output back into
 * the original bytes and refuse text that escape cannot produce. escapeAnswer's output must hold
 * no '%', '+' or '&', and SyncProtocol::unescapeAnswer must restore the stored JSON from it.
 */
#include "SyncdHarness.h"
#include "syncd/FormEscape.h"

#include <QtTest>

using namespace tirsanel::syncd;

class TestFormEscape : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unescapesWhatTheClientEscaped_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::newRow("nothing to do") << QByteArray("[{\"TUID\":\"abc\"}]");
        // The four bytes the escape has to protect in a form body.
        QTest::newRow("all four") << QByteArray("_%+&");
        QTest::newRow("escape-like text") << QByteArray("_e_p_q_u");
        // Original text that already looks like escape codes must come back unchanged; this works
        // because the escape handles "_" first.
        QTest::newRow("underscore before code letter") << QByteArray("_p%_");
        QTest::newRow("doubled") << QByteArray("__%%++&&");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("umlauts stay bytes") << QByteArray("\"Gr\xC3\xBC\xC3\x9F\"");
    }
    void unescapesWhatTheClientEscaped()
    {
        QFETCH(QByteArray, original);
        // `out` starts non-empty, so the comparison shows the result replaces its contents instead
        // of being appended.
        QByteArray out("stale");
        QVERIFY(unescapeFormText(tirsanel::test::SyncProtocol::escape(original), out));
        QCOMPARE(out, original);
    }

    void refusesTextsTheEscapeCannotProduce_data()
    {
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("raw percent") << QByteArray("a%b");
        QTest::newRow("raw plus") << QByteArray("a+b");
        QTest::newRow("raw ampersand") << QByteArray("data&x");
        // After '_' only the escape's lower-case code letters are allowed; another letter, an
        // upper-case one or a trailing '_' is refused.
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

    // The client undoes the answer's escape with its own replace passes; whatever the
    // stored text holds must come out unchanged.
    void answerSurvivesTheClientsReverse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("all five") << QByteArray("[{\"STException\":\"_%+&/\"}]");
        // Stored text that already contains "\/", or a backslash before '/', must survive the
        // client undoing "\/" last.
        QTest::newRow("escaped slash already") << QByteArray("\"a\\/b\"");
        QTest::newRow("backslash before slash") << QByteArray("\"a\\\\/b\"");
        QTest::newRow("escape codes as text") << QByteArray("_p_q_u_e\\/");
        QTest::newRow("plain") << QByteArray("[]");
    }
    void answerSurvivesTheClientsReverse()
    {
        QFETCH(QByteArray, json);
        const QByteArray answer = escapeAnswer(json);
        // The answer must not contain any byte that the form layer would read as special.
        QVERIFY(!answer.contains('%') && !answer.contains('+') && !answer.contains('&'));
        QCOMPARE(tirsanel::test::SyncProtocol::unescapeAnswer(answer), json);
    }
};

QTEST_GUILESS_MAIN(TestFormEscape)
#include "TestFormEscape.moc"
