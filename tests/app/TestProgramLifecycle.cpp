// The real program from start to end, as a user's desktop starts and closes it: every
// window built, the store read, the event loop running, then the close request of a later
// start and the teardown. In the sanitizer build this is where a window deleted twice, a
// timer firing into a destroyed controller or a leak at exit shows up.
#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestProgramLifecycle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    QString runtimeFolder() const { return m_home.filePath(QStringLiteral("run")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // A later start of the program: it hands its request to the running one and ends.
    static bool laterStart(const QProcessEnvironment& env, const QStringList& arguments, QString& problem)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(test::programDir() + QStringLiteral("/tirsanel"), arguments);
        if (!p.waitForFinished(120000)) {
            p.kill();
            problem = QStringLiteral("the later start did not end");
            return false;
        }
        problem = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool cli(const QStringList& arguments)
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(test::programDir() + QStringLiteral("/tirsanel-cli"), arguments);
        return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(runtimeFolder()));
        QVERIFY(
            QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void cleanup()
    {
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
    }

    // A data folder in use (the first start's welcome message waits for its answer and
    // keeps the close request until the main window exists).
    void startsAndEndsCleanly()
    {
        const QDate heute = QDate::currentDate();
        QVERIFY(cli({QStringLiteral("add"), heute.toString(QStringLiteral("dd.MM.yyyy")),
                     QStringLiteral("10:00"), QStringLiteral("Zahnarzt")}));
        QVERIFY(cli({QStringLiteral("add"), heute.addDays(1).toString(QStringLiteral("dd.MM.yyyy")),
                     QStringLiteral("Chor")}));

        const QProcessEnvironment env = environment();
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(test::programDir() + QStringLiteral("/tirsanel"), {});
        QVERIFY(program.waitForStarted());

        // A later start only hands its request over once the program listens: started
        // before, it would become the running instance itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(runtimeFolder()).entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty() ||
                program.state() == QProcess::NotRunning,
            120000);
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());

        // The restore request reaches the main window only once it exists, and the close
        // request after it, so the teardown below is that of a fully started program.
        QString problem;
        QVERIFY2(laterStart(env, {}, problem), qPrintable(problem));
        // With "beim Beenden nur minimieren" on, the first close of a visible window only
        // puts it into the tray; the next one ends the program.
        const auto closeRequested = [&] {
            return program.state() == QProcess::NotRunning ||
                   (laterStart(env, {QStringLiteral("close")}, problem) && program.waitForFinished(3000));
        };
        QTRY_VERIFY_WITH_TIMEOUT(closeRequested(), 120000);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(!errors.contains(QRegularExpression(QStringLiteral("AddressSanitizer|LeakSanitizer|"
                                                                    "runtime error|QObject::~QObject|"
                                                                    "Timers cannot be stopped"))),
                 qPrintable(errors));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, qPrintable(errors));
    }

    // Asked to (for start-up measurements), the program ends by itself once its main
    // window has been painted; the test above shows that it runs on without.
    void endsAfterTheFirstPaintWhenAsked()
    {
        QVERIFY(cli({QStringLiteral("add"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
                     QStringLiteral("Zahnarzt")}));
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("TIRSANEL_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(test::programDir() + QStringLiteral("/tirsanel"), {});
        QVERIFY2(program.waitForFinished(120000), "the program did not end after its first paint");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(TestProgramLifecycle)
#include "TestProgramLifecycle.moc"
