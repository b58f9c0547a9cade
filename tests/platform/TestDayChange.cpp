/*
 * Drives DayChangeWatcher against a manually advanced clock. Each row moves the time once and then
 * calls check() twice. The test expects ticked on every check, but dayChanged at most once,
 * carrying the new local date that today() then returns. A second test pins the polling timer's
 * setup and checks that the watcher is inactive right after construction.
 */
#include "platform/Clock.h"
#include "platform/DayChangeWatcher.h"

#include <QSignalSpy>
#include <QTest>

using namespace tirsanel;

class TestDayChange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reportsEachNewDayOnce_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<qint64>("moveSecs");
        QTest::addColumn<QDate>("expected"); // invalid: no change

        const QDateTime lateEvening(QDate(2026, 12, 31), QTime(23, 59, 30));
        QTest::newRow("same day") << lateEvening << qint64(20) << QDate();
        QTest::newRow("over midnight") << lateEvening << qint64(45) << QDate(2027, 1, 1);
        // 23:59:30 plus 259200 s lands at 23:59:30 on 3 January; the skipped days give no signals
        // of their own, only the final date is reported.
        QTest::newRow("several days (sleeping laptop)")
            << lateEvening << qint64(3 * 86400) << QDate(2027, 1, 3);
        // 00:00:10 minus 60 s is 23:59:10 on 31 May, so a backward move into another date counts
        // as a change of day too.
        QTest::newRow("clock put back")
            << QDateTime(QDate(2026, 6, 1), QTime(0, 0, 10)) << qint64(-60) << QDate(2026, 5, 31);
        // Summer time starts: the local day is still the same after the jump.
        QTest::newRow("spring forward")
            << QDateTime(QDate(2026, 3, 29), QTime(1, 59)) << qint64(120) << QDate();
    }
    void reportsEachNewDayOnce()
    {
        QFETCH(QDateTime, start);
        QFETCH(qint64, moveSecs);
        QFETCH(QDate, expected);
        ScopedManualClock clock(start);
        DayChangeWatcher watcher;
        QSignalSpy changed(&watcher, &DayChangeWatcher::dayChanged);
        QSignalSpy ticked(&watcher, &DayChangeWatcher::ticked);

        clock.clock().advanceSecs(moveSecs);
        watcher.check();
        // The second check sees the same date as the first, so it must tick again without a second
        // dayChanged.
        watcher.check();

        QCOMPARE(ticked.count(), 2);
        QCOMPARE(changed.count(), expected.isValid() ? 1 : 0);
        if (expected.isValid()) {
            QCOMPARE(changed.first().first().toDate(), expected);
            QCOMPARE(watcher.today(), expected);
        }
    }

    void checksEvery55Seconds()
    {
        DayChangeWatcher watcher;
        QCOMPARE(watcher.timer().interval(), 55000);
        QCOMPARE(watcher.timer().objectName(), QStringLiteral("Mitternacht"));
        QVERIFY(!watcher.isActive());
    }
};

QTEST_GUILESS_MAIN(TestDayChange)
#include "TestDayChange.moc"
