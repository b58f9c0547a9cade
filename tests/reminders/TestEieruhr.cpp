// The egg timer's countdown: how much it starts with, its texts, and when it runs out.
#include "platform/Clock.h"
#include "reminders/Eieruhr.h"

#include <QTest>

using namespace tirsanel;

namespace {
// A fixed "now" on a whole minute, so the seconds of now count only where a row adds them.
const QDateTime kJetzt(QDate(2026, 3, 11), QTime(9, 0, 0));
}

class TestEieruhr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startSeconds_data()
    {
        QTest::addColumn<bool>("uhrzeit");
        QTest::addColumn<int>("minuten");
        QTest::addColumn<QTime>("zeit");
        QTest::addColumn<QDateTime>("jetzt");
        QTest::addColumn<qint64>("sekunden");

        // Minutes mode gives minutes * 60 with no cap (10000 minutes give 600000 s).
        QTest::newRow("1 minute") << false << 1 << QTime() << kJetzt << qint64(60);
        QTest::newRow("10000 minutes") << false << 10000 << QTime() << kJetzt << qint64(600000);
        // Clock mode counts to the next occurrence of the time. 20:15 from 9:00 is 40500 s, and
        // 9:01 from 9:00:30 is 30 s. The same minute at its first second gives 0, but any earlier
        // moment, even one second, moves to tomorrow (86399 s).
        QTest::newRow("later today") << true << 0 << QTime(20, 15) << kJetzt << qint64(11 * 3600 + 15 * 60);
        QTest::newRow("seconds of now count") << true << 0 << QTime(9, 1) << kJetzt.addSecs(30) << qint64(30);
        QTest::newRow("this very minute") << true << 0 << QTime(9, 0) << kJetzt << qint64(0);
        QTest::newRow("earlier means tomorrow") << true << 0 << QTime(8, 0) << kJetzt << qint64(23 * 3600);
        QTest::newRow("a second ago means tomorrow")
            << true << 0 << QTime(9, 0) << kJetzt.addSecs(1) << qint64(24 * 3600 - 1);
    }

    void startSeconds()
    {
        QFETCH(bool, uhrzeit);
        QFETCH(int, minuten);
        QFETCH(QTime, zeit);
        QFETCH(QDateTime, jetzt);
        QFETCH(qint64, sekunden);
        QCOMPARE(Eieruhr::startSekunden(uhrzeit ? Eieruhr::Modus::Uhrzeit : Eieruhr::Modus::Minuten, minuten,
                                        zeit, jetzt),
                 sekunden);
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("sekunden");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("lauf");
        QTest::addColumn<QString>("knopf");

        // Start text leaves minutes unpadded, run text pads them to two digits, and the button
        // text drops the blanks. Seconds are always two digits and hours never padded: 3725 s is
        // 1h 2m 05s.
        QTest::newRow("5 minutes") << qint64(300) << "0h 5m 00s"
                                   << "0h 05m 00s"
                                   << "0h05m00s";
        QTest::newRow("59 seconds") << qint64(59) << "0h 0m 59s"
                                    << "0h 00m 59s"
                                    << "0h00m59s";
        QTest::newRow("hours") << qint64(3725) << "1h 2m 05s"
                               << "1h 02m 05s"
                               << "1h02m05s";
        QTest::newRow("a day") << qint64(86399) << "23h 59m 59s"
                               << "23h 59m 59s"
                               << "23h59m59s";
        QTest::newRow("zero") << qint64(0) << "0h 0m 00s"
                              << "0h 00m 00s"
                              << "0h00m00s";
    }

    void texts()
    {
        QFETCH(qint64, sekunden);
        QFETCH(QString, start);
        QFETCH(QString, lauf);
        QFETCH(QString, knopf);
        QCOMPARE(Eieruhr::startText(sekunden), start);
        QCOMPARE(Eieruhr::laufText(sekunden), lauf);
        QCOMPARE(Eieruhr::knopfText(sekunden), knopf);
    }

    // One minute: 0h 1m 00s, one second later 0h 00m 59s, the end after 60 ticks.
    void oneMinuteRunsOutAfter60Ticks()
    {
        // The manual clock stands in for the time Eieruhr reads while uhr lives; advanceSecs moves
        // it forward.
        ScopedManualClock uhr(kJetzt);
        Eieruhr eieruhr;
        eieruhr.starten(Eieruhr::startSekunden(Eieruhr::Modus::Minuten, 1, QTime(), kJetzt));
        QCOMPARE(Eieruhr::startText(eieruhr.rest()), QStringLiteral("0h 1m 00s"));
        int ticks = 0;
        bool abgelaufen = false;
        // The cap of 100 ticks stops a countdown that never ends from hanging the test.
        while (!abgelaufen && ticks < 100) {
            uhr.clock().advanceSecs(1);
            abgelaufen = eieruhr.tick();
            if (++ticks == 1)
                QCOMPARE(Eieruhr::laufText(eieruhr.rest()), QStringLiteral("0h 00m 59s"));
        }
        // It runs out on the 60th tick; afterwards it is stopped and a further tick returns false,
        // so the end is reported once.
        QCOMPARE(ticks, 60);
        QVERIFY(!eieruhr.laeuft());
        QVERIFY(!eieruhr.tick());
    }

    // A count of 0 (the very minute) runs out at the first tick.
    void zeroRunsOutAtOnce()
    {
        ScopedManualClock uhr(kJetzt);
        Eieruhr eieruhr;
        eieruhr.starten(0);
        // Started with 0, the first tick reports the end without the clock moving.
        QVERIFY(eieruhr.tick());
    }

    // Ticks that do not come (the machine slept) are made up at the next one; ticks that
    // come without the clock moving still count down.
    void followsTheClockAfterSleep()
    {
        ScopedManualClock uhr(kJetzt);
        Eieruhr eieruhr;
        eieruhr.starten(600);
        uhr.clock().advanceSecs(1);
        QVERIFY(!eieruhr.tick());
        QCOMPARE(eieruhr.rest(), qint64(599));
        // A tick without clock movement still takes one second: 598.
        QVERIFY(!eieruhr.tick());
        QCOMPARE(eieruhr.rest(), qint64(598));
        uhr.clock().advanceSecs(300);
        QVERIFY(!eieruhr.tick());
        // With the clock 301 s past the start, the rest is 600 - 301 = 299, not 598 - 300, so the
        // extra tick is not counted twice.
        QCOMPARE(eieruhr.rest(), qint64(299));
        // This brings the clock to 600.3 s after the start, past the end, so this tick reports it.
        uhr.clock().advanceMs(299300);
        QVERIFY(eieruhr.tick());
    }
};

QTEST_GUILESS_MAIN(TestEieruhr)
#include "TestEieruhr.moc"
