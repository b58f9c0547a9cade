/*
 * Checks how SyncAntwort::zerlegen splits a response body into a message and data. A "#" at the
 * very start opens a message that runs to the next "#", each "|" in it becomes "\r\n", and
 * whatever follows is the data. A body that opens a message but never closes it sets fehler2415,
 * gives the fixed text "Fehler 2415" and no data. Bodies of at most two characters are kept whole
 * as data.
 */
#include "sync/SyncAntwort.h"

#include <QtTest>

using namespace tirsanel;

// The split of a response into the message between two "#" and the data.
class TestSyncAntwort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("meldung");
        QTest::addColumn<bool>("fehler2415");
        QTest::addColumn<QByteArray>("daten");
        QTest::newRow("data only") << QByteArray("[{\"TUID\":\"a\"}]") << QString() << false
                                   << QByteArray("[{\"TUID\":\"a\"}]");
        QTest::newRow("message of two lines")
            << QByteArray("#Zeile eins|Zeile zwei#[]") << QStringLiteral("Zeile eins\r\nZeile zwei") << false
            << QByteArray("[]");
        QTest::newRow("every bar a line break")
            << QByteArray("#a|b|c#x") << QStringLiteral("a\r\nb\r\nc") << false << QByteArray("x");
        // These bytes are the UTF-8 form of the expected message, so the message text is decoded
        // as UTF-8.
        QTest::newRow("umlauts in the message") << QByteArray("#Gr\xC3\xBC\xC3\x9F"
                                                              "e#[]")
                                                << QStringLiteral("Grüße") << false << QByteArray("[]");
        QTest::newRow("message without data")
            << QByteArray("#Hinweis#") << QStringLiteral("Hinweis") << false << QByteArray();
        QTest::newRow("no closing #")
            << QByteArray("#Wartung [1]") << QStringLiteral("Fehler 2415") << true << QByteArray();
        // The limit counts characters, not bytes: "#a" and the UTF-8 "#ä" both have two characters
        // and stay data, while "#äx" has three and counts as a cut-off message.
        QTest::newRow("two characters are data")
            << QByteArray("#a") << QString() << false << QByteArray("#a");
        QTest::newRow("two characters in four bytes")
            << QByteArray("#\xC3\xA4") << QString() << false << QByteArray("#\xC3\xA4");
        QTest::newRow("three characters")
            << QByteArray("#\xC3\xA4x") << QStringLiteral("Fehler 2415") << true << QByteArray();
        // A "#" later in the body opens nothing and stays part of the data.
        QTest::newRow("# later is data") << QByteArray("[#]") << QString() << false << QByteArray("[#]");
        // An empty body gives an empty message, no error flag and empty data.
        QTest::newRow("empty") << QByteArray() << QString() << false << QByteArray();
    }
    void split()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, meldung);
        QFETCH(bool, fehler2415);
        QFETCH(QByteArray, daten);
        const SyncAntwort a = SyncAntwort::zerlegen(body);
        QCOMPARE(a.meldung, meldung);
        QCOMPARE(a.fehler2415, fehler2415);
        QCOMPARE(a.daten, daten);
    }
};

QTEST_GUILESS_MAIN(TestSyncAntwort)
#include "TestSyncAntwort.moc"
