// The calendar as a user starts it, on a data folder of its own, and ended as a user
// ends it from outside (a second start with "close"): the whole start-up and teardown of
// the program. In the sanitizer build a finding of AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer during either ends the program with a failure.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestProgramEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    QString runtimeFolder() const { return m_home.filePath(QStringLiteral("run")); }
    static QString program() { return test::programDir() + QStringLiteral("/tirsanel"); }

    // The running calendar answers on its single-instance socket.
    bool listening() const
    {
        return !QDir(runtimeFolder()).entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(runtimeFolder()));
        QVERIFY(
            QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
    }

    void startsAndEndsCleanly()
    {
        QProcess calendar;
        calendar.setProcessEnvironment(environment());
        calendar.start(program(), {});
        QVERIFY(calendar.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(listening() || calendar.state() == QProcess::NotRunning, 120000);
        QVERIFY2(calendar.state() == QProcess::Running, calendar.readAllStandardError().constData());
        // The first start creates the data folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_home.filePath(QStringLiteral("data/Tirsanel6"))) ||
                                     calendar.state() == QProcess::NotRunning,
                                 120000);

        QProcess closer;
        closer.setProcessEnvironment(environment());
        closer.start(program(), {QStringLiteral("close")});
        QVERIFY(closer.waitForFinished(120000));
        QCOMPARE(closer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(closer.exitCode(), 0);

        QVERIFY(calendar.waitForFinished(120000));
        const QByteArray messages = calendar.readAllStandardError();
        QVERIFY2(calendar.exitStatus() == QProcess::NormalExit && calendar.exitCode() == 0,
                 messages.constData());
        QVERIFY2(!messages.contains("Sanitizer") && !messages.contains("runtime error"),
                 messages.constData());
    }
};

QTEST_GUILESS_MAIN(TestProgramEnd)
#include "TestProgramEnd.moc"
