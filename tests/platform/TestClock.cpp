/*
 * Checks the two test hooks: a manual Clock that only moves when advanced, and headless
 * UserDialogs that answer from a script and record messages. Advancing 45 seconds from 23:59:30 on
 * 31 December must roll the date over into the next year.
 */
#include "platform/Clock.h"
#include "platform/UserDialogs.h"

#include <QTest>

using namespace tirsanel;

class TestClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void manualClockMovesOnlyWhenTold()
    {
        ScopedManualClock guard(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 30)));
        QCOMPARE(Clock::instance().currentDate(), QDate(2026, 12, 31));
        guard.clock().advanceSecs(45);
        QCOMPARE(Clock::instance().currentDate(), QDate(2027, 1, 1));
        QCOMPARE(Clock::instance().currentDateTimeUtc().timeSpec(), Qt::UTC);
    }

    void headlessDialogsAnswerFromScript()
    {
        ScopedHeadlessDialogs guard;
        guard->scriptedAnswers = {UserDialogs::Answer::No};
        QCOMPARE(UserDialogs::instance().question(QStringLiteral("Löschen?")), UserDialogs::Answer::No);
        // With the scripted answers used up, question() falls back to Yes.
        QCOMPARE(UserDialogs::instance().question(QStringLiteral("Wirklich?")), UserDialogs::Answer::Yes);
        UserDialogs::instance().message(QStringLiteral("Hallo"));
        QCOMPARE(guard->messages, QStringList{QStringLiteral("Hallo")});
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "TestClock.moc"
