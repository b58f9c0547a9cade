/*
 * Tests SingleInstance against a helper program that plays the already running instance.
 * RunningInstance starts it with a key and reads the lines it prints: "primary" once it holds the
 * instance, then each request word it receives. Every test uses its own key, so runs never meet
 * each other's lock or socket. The tests cover handing a request over, recovering from a killed
 * holder, release, a stopped holder and unknown words.
 */
#include "platform/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace tirsanel;

namespace {

QString helperPath()
{
    // The helper is expected next to the test binary; initTestCase fails early with this path if
    // it is absent.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tirsanel_instance_helper");
}

// The running instance, played by a separate process.
class RunningInstance
{
public:
    explicit RunningInstance(const QString& key)
    {
        m_process.setProgram(helperPath());
        m_process.setArguments({key});
        m_process.start();
    }
    ~RunningInstance()
    {
        // Kills only a helper that still runs, leaving alone one a test already waited on.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Polls in 100 ms steps until the deadline, keeping every line read in m_lines for failure
    // messages; lines after a match stay buffered for the next call.
    bool waitForLine(const QByteArray& line, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            while (m_process.canReadLine()) {
                const QByteArray got = m_process.readLine().trimmed();
                m_lines << got;
                if (got == line)
                    return true;
            }
            m_process.waitForReadyRead(100);
        }
        return false;
    }
    QProcess& process() { return m_process; }
    QByteArrayList lines() const { return m_lines; }

private:
    QProcess m_process;
    QByteArrayList m_lines;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFileInfo::exists(helperPath()), qPrintable(helperPath())); }

    void laterStartHandsItsRequestOver_data()
    {
        QTest::addColumn<SingleInstance::Request>("request");
        QTest::addColumn<QByteArray>("seenByFirst");
        QTest::addColumn<bool>("firstEnds");
        QTest::newRow("restore") << SingleInstance::Request::Restore << QByteArray("restore") << false;
        QTest::newRow("close") << SingleInstance::Request::Close << QByteArray("close") << true;
    }
    void laterStartHandsItsRequestOver()
    {
        QFETCH(SingleInstance::Request, request);
        QFETCH(QByteArray, seenByFirst);
        QFETCH(bool, firstEnds);
        // The data tag makes the key differ per row, so the close row's helper never shares a lock
        // with the restore row's.
        const QString key = QStringLiteral("handover-") + QTest::currentDataTag();
        RunningInstance first(key);
        QVERIFY(first.waitForLine("primary"));

        SingleInstance second(key);
        QCOMPARE(second.claim(request), SingleInstance::Outcome::HandedOver);
        QVERIFY(!second.isPrimary());
        QVERIFY2(first.waitForLine(seenByFirst), first.lines().join(' ').constData());
        // After close the helper must exit within 3 s; after restore it keeps running, so
        // waitForFinished returns false.
        QCOMPARE(first.process().waitForFinished(3000), firstEnds);
    }

    void lockOfKilledInstanceDoesNotBlock()
    {
        const QString key = QStringLiteral("stale");
        {
            RunningInstance crashed(key);
            QVERIFY(crashed.waitForLine("primary"));
            // SIGKILL leaves the lock file and socket behind, which the next claim has to take
            // over.
            crashed.process().kill(); // no chance to clean up
            QVERIFY(crashed.process().waitForFinished(5000));
        }
        SingleInstance next(key);
        QVERIFY(QFileInfo::exists(next.lockFilePath()));
        QCOMPARE(next.claim(SingleInstance::Request::Restore), SingleInstance::Outcome::Primary);

        // The leftover socket was replaced: requests reach the new instance.
        QSignalSpy restored(&next, &SingleInstance::restoreRequested);
        QLocalSocket client;
        client.connectToServer(next.serverName());
        QVERIFY(client.waitForConnected(2000));
        client.write("restore\n");
        QVERIFY(restored.wait(2000));
    }

    void releasedLockLetsTheNextStartRun()
    {
        const QString key = QStringLiteral("released");
        RunningInstance first(key);
        QVERIFY(first.waitForLine("primary"));
        SingleInstance closer(key);
        QCOMPARE(closer.claim(SingleInstance::Request::Close), SingleInstance::Outcome::HandedOver);
        QVERIFY(first.process().waitForFinished(3000));
        QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);

        SingleInstance next(key);
        QCOMPARE(next.claim(SingleInstance::Request::Restore), SingleInstance::Outcome::Primary);
        next.release();
        QVERIFY(!QFileInfo::exists(next.lockFilePath()));
    }

    void silentHolderEndsTheLaterStartWithoutTakingOver()
    {
        const QString key = QStringLiteral("silent");
        RunningInstance frozen(key);
        QVERIFY(frozen.waitForLine("primary"));
        ::kill(static_cast<pid_t>(frozen.process().processId()), SIGSTOP);
        // The holder is stopped with SIGSTOP: it still owns the lock but cannot answer, so the
        // claim must end with NotReached instead of taking over.
        SingleInstance second(key);
        const auto outcome = second.claim(SingleInstance::Request::Restore);
        ::kill(static_cast<pid_t>(frozen.process().processId()), SIGCONT);
        QCOMPARE(outcome, SingleInstance::Outcome::NotReached);
        QVERIFY(!second.isPrimary());
    }

    void unknownWordsAreIgnored()
    {
        SingleInstance instance(QStringLiteral("words"));
        QCOMPARE(instance.claim(SingleInstance::Request::Restore), SingleInstance::Outcome::Primary);
        QSignalSpy restored(&instance, &SingleInstance::restoreRequested);
        QSignalSpy closed(&instance, &SingleInstance::closeRequested);
        QLocalSocket client;
        client.connectToServer(instance.serverName());
        QVERIFY(client.waitForConnected(2000));
        client.write("shutdown -h now\n");
        QVERIFY(client.waitForBytesWritten(1000));
        // The instance drops the connection on a word it does not know, emitting neither signal.
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(restored.count() + closed.count(), 0);
    }

    void keyBelongsToTheUser()
    {
        QVERIFY(SingleInstance::defaultKey().startsWith(QLatin1String("tirsanel6-")));
        // The prefix alone is 10 characters, so this requires a non-empty part after it.
        QVERIFY(SingleInstance::defaultKey().size() > 10);
        SingleInstance instance;
        QVERIFY(instance.lockFilePath().startsWith(SingleInstance::runtimeFolder()));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
