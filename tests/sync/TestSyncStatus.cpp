/*
 * Checks SyncStatus against a manual clock fixed at 12:34:56 on 1 January 2000. It covers the
 * current time as a minute count, the minutes since a stored hint string, the panel text chosen
 * for a minute count, and a hint written to an INI file and read back after reopening. Each test
 * that needs the time builds a ScopedManualClock before calling SyncStatus, and its expected
 * values are worked out from that fixed moment.
 */
#include "platform/Clock.h"
#include "storage/SettingsStore.h"
#include "sync/SyncStatus.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel;

// The age of the last completed run and the status texts of the panel.
class TestSyncStatus : public QObject
{
    Q_OBJECT

    // 01.01.2000 is day 36526 of the calendar's date values.
    static constexpr qint64 kMittag = 36526LL * 1440 + 12 * 60 + 34;

private Q_SLOTS:
    void minutesCountLocalWallClock()
    {
        ScopedManualClock uhr(QDateTime(QDate(2000, 1, 1), QTime(12, 34, 56)));
        // Seconds are dropped: 12:34:56 gives 12*60+34 = 754 minutes on top of day 36526 times
        // 1440, which is exactly kMittag.
        QCOMPARE(SyncStatus::lastSyncMinutesNow(Clock::instance()), kMittag);
        // Four more seconds reach 12:35:00, so the count steps up by exactly one minute.
        uhr.clock().advanceSecs(4);
        QCOMPARE(SyncStatus::lastSyncMinutesNow(Clock::instance()), kMittag + 1);
    }

    void minutesSinceTheStoredRun_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("minuten");
        // Rows whose hint is not a whole number of minutes, the empty hint included, are expected
        // to give -1.
        QTest::newRow("never") << QString() << -1;
        QTest::newRow("no number") << QStringLiteral("gestern") << -1;
        QTest::newRow("digits, then letters") << QStringLiteral("12a") << -1;
        QTest::newRow("not whole") << QStringLiteral("52598194.5") << -1;
        QTest::newRow("just now") << QString::number(kMittag) << 0;
        // The expected result is now minus hint: a stored kMittag - 90 gives 90, and a hint in the
        // future gives a negative count, as in the next row.
        QTest::newRow("an hour and a half") << QString::number(kMittag - 90) << 90;
        QTest::newRow("clock set back") << QString::number(kMittag + 7) << -7;
    }
    void minutesSinceTheStoredRun()
    {
        QFETCH(QString, hint);
        QFETCH(int, minuten);
        ScopedManualClock uhr(QDateTime(QDate(2000, 1, 1), QTime(12, 34, 56)));
        QCOMPARE(SyncStatus::getWannLastUpdateInMinutes(hint), minuten);
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("minuten");
        QTest::addColumn<bool>("aendern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("aktualisiert");
        // Only -1 leaves the text unchanged; every other count, negative ones included, sets a
        // text.
        QTest::newRow("-1: unknown") << -1 << false << QString() << false;
        QTest::newRow("0") << 0 << true << QStringLiteral("Aktuell") << true;
        QTest::newRow("1") << 1 << true << QStringLiteral("Akt. vor 1 Minute") << true;
        QTest::newRow("2") << 2 << true << QStringLiteral("Akt. vor 2 Minuten") << true;
        QTest::newRow("60") << 60 << true << QStringLiteral("Akt. vor 60 Minuten") << true;
        QTest::newRow("clock set back") << -5 << true << QStringLiteral("Akt. vor -5 Minuten") << true;
        // The last column is true only for counts up to 60 and for negative ones. From 61 minutes
        // the text counts whole hours rounded down: 90 gives 1, 150 gives 2, and 1440 gives 24.
        QTest::newRow("61") << 61 << true << QStringLiteral("Akt. vor 1 Stunde") << false;
        QTest::newRow("90") << 90 << true << QStringLiteral("Akt. vor 1 Stunde") << false;
        QTest::newRow("150") << 150 << true << QStringLiteral("Akt. vor 2 Stunden") << false;
        QTest::newRow("1440") << 1440 << true << QStringLiteral("Akt. vor 24 Stunden") << false;
        // From 1441 to 2879 minutes the text says yesterday; from 2880 it counts whole days, so
        // 2000000 / 1440 = 1388.9 gives 1388.
        QTest::newRow("1441") << 1441 << true << QStringLiteral("Akt.: gestern") << false;
        QTest::newRow("1500") << 1500 << true << QStringLiteral("Akt.: gestern") << false;
        QTest::newRow("2879") << 2879 << true << QStringLiteral("Akt.: gestern") << false;
        QTest::newRow("2880") << 2880 << true << QStringLiteral("Akt. vor 2 Tagen") << false;
        QTest::newRow("years") << 2000000 << true << QStringLiteral("Akt. vor 1388 Tagen") << false;
    }
    void statusTexts()
    {
        QFETCH(int, minuten);
        QFETCH(bool, aendern);
        QFETCH(QString, text);
        QFETCH(bool, aktualisiert);
        const SyncStatus::Anzeige a = SyncStatus::TimerSyncAnzeige(minuten);
        QCOMPARE(a.textAendern, aendern);
        QCOMPARE(a.text, text);
        QCOMPARE(a.aktualisiertZeigen, aktualisiert);
    }

    // The main window's stored property: a restart reads what the last run noted.
    void lastRunSurvivesARestart()
    {
        // The INI file sits in a temporary directory that is removed when the test ends.
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("settings41.ini"));
        {
            // The inner scope destroys the first store before the file is reopened, so the value
            // checked below must come from the file itself.
            SettingsStore settings(datei);
            QVERIFY(SyncStatus::hintSpeichern(settings, kMittag));
        }
        const SettingsStore neu(datei);
        // The hint is stored under group Form1, key PanelSyncStatusLabel.Hint, as the decimal
        // minute count.
        QCOMPARE(neu.value(QStringLiteral("Form1"), QStringLiteral("PanelSyncStatusLabel.Hint")),
                 QString::number(kMittag));
        // At 14:04 on the same day, 14:04 - 12:34 is 90 minutes after the stored run.
        ScopedManualClock uhr(QDateTime(QDate(2000, 1, 1), QTime(14, 4)));
        QCOMPARE(SyncStatus::getWannLastUpdateInMinutes(SyncStatus::gespeicherterHint(neu)), 90);
    }
};

// Runs the test class with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestSyncStatus)
#include "TestSyncStatus.moc"
