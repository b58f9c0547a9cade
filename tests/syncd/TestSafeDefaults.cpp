#include "SyncdHarness.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace tirsanel::test;

namespace {

// Starts tirsanel-syncd without --listen and returns its "Bereit" lines.
QByteArray readyLines(const QStringList& arguments, QString& problem)
{
    QProcess p;
    p.start(syncdProgram(), arguments);
    QByteArray err;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000 && !err.contains("Bereit:")) {
        p.waitForReadyRead(100);
        err += p.readAllStandardError();
        if (p.state() != QProcess::Running)
            break;
    }
    p.terminate();
    p.waitForFinished(30000);
    err += p.readAllStandardError();
    if (!err.contains("Bereit:"))
        problem = QString::fromUtf8(err);
    return err;
}

int modeOf(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 0777);
}

} // namespace

// What a fresh installation does without being told: whom it serves, who may read its
// database, what it prints.
class TestSafeDefaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Without TLS passwords travel readable: only this machine is served unless the
    // admin says otherwise; with TLS every address.
    void listensOnLoopbackUnlessTls_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("plain HTTP") << false << QByteArray("Bereit: http://127.0.0.1:");
        QTest::newRow("HTTPS") << true << QByteArray("Bereit: https://0.0.0.0:");
    }
    void listensOnLoopbackUnlessTls()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, expected);
        QStringList arguments{QStringLiteral("--db"), m_dir.filePath(QStringLiteral("listen.sqlite")),
                              QStringLiteral("--port"), QStringLiteral("0")};
        if (tls) {
            const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
            const QString key = m_dir.filePath(QStringLiteral("key.pem"));
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=localhost")});
            QVERIFY2(openssl.waitForFinished(60000) && openssl.exitCode() == 0,
                     openssl.readAllStandardError().constData());
            arguments << QStringLiteral("--tls-cert") << cert << QStringLiteral("--tls-key") << key;
        }
        QString problem;
        const QByteArray lines = readyLines(arguments, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(lines.contains(expected), lines.constData());
        QCOMPARE(lines.count("Bereit:"), 1);
    }

    // The database holds every account's entries and password hashes.
    void sqliteFilesAreTheServicesOnly_data()
    {
        QTest::addColumn<bool>("byService");
        QTest::newRow("created by an admin command") << false;
        QTest::newRow("created by the service") << true;
    }
    void sqliteFilesAreTheServicesOnly()
    {
        QFETCH(bool, byService);
        const QString db =
            m_dir.filePath(byService ? QStringLiteral("service.sqlite") : QStringLiteral("admin.sqlite"));
        const mode_t old = ::umask(022);
        if (byService) {
            SyncdInstance service;
            QString problem;
            QVERIFY2(service.start(db, problem), qPrintable(problem));
            // A worker's connection keeps the WAL files while the service runs.
            const QString key = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
            RawHttp http(service.port());
            const QByteArray body =
                "data=" + SyncProtocol::escape('[' + SyncProtocol::entry("perm0001", "1") + ']');
            QCOMPARE(http.exchange(RawHttp::request("POST", SyncProtocol::commitTarget(key, 0, "1"), "anna",
                                                    "geheim", body))
                         .status,
                     200);
            QCOMPARE(modeOf(db + QStringLiteral("-wal")), 0600);
            QCOMPARE(modeOf(db + QStringLiteral("-shm")), 0600);
            QCOMPARE(service.stop(), 0);
        } else {
            QVERIFY(!createAccount(db, {{QStringLiteral("anna"), "geheim"}}).isEmpty());
        }
        ::umask(old);
        QCOMPARE(modeOf(db), 0600);
    }

    // A password in the database address is visible to every user of the machine.
    void warnsOfAPasswordOnTheCommandLine_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<bool>("warned");
        QTest::newRow("with password") << QStringLiteral("postgresql://u:geheim@127.0.0.1:1/x") << true;
        QTest::newRow("without password") << QStringLiteral("postgresql://u@127.0.0.1:1/x") << false;
        QTest::newRow("sqlite") << QStringLiteral("a@b.sqlite") << false;
    }
    void warnsOfAPasswordOnTheCommandLine()
    {
        QFETCH(QString, db);
        QFETCH(bool, warned);
        const AdminResult r = runAdmin(db, {QStringLiteral("account"), QStringLiteral("list")});
        QCOMPARE(r.err.contains("Datenbankpasswort steht in der Befehlszeile"), warned);
        QFile::remove(QStringLiteral("a@b.sqlite"));
    }
};

QTEST_GUILESS_MAIN(TestSafeDefaults)
#include "TestSafeDefaults.moc"
