#include "support/TestSupport.h"
#include "syncd/SyncDatabase.h"
#include "syncd/SyncdConfig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel::syncd;

class TestSyncdConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheConfigFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("syncd.conf"));
        tirsanel::test::writeAll(path,
                                 "# Tirsanel\n[syncd]\nlisten = 127.0.0.1, ::1\nport=9000\n"
                                 "db = postgresql://sync@db.example/tirsanel\n; TLS\ntls-cert = /etc/c.pem\n"
                                 "tls-key = /etc/k.pem\nworkers = 8\nsqlite-sync = full\n"
                                 "max-connections = 100\nmax-connections-per-address=10\nmax-queue = 50\n"
                                 "request-timeout = 30\n");
        SyncdConfig c;
        QString problem;
        QVERIFY2(c.readFile(path, problem), qPrintable(problem));
        QCOMPARE(c.listen, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("::1")}));
        QCOMPARE(c.effectivePort(), 9000);
        QCOMPARE(c.database, QStringLiteral("postgresql://sync@db.example/tirsanel"));
        QCOMPARE(c.tlsCertificate, QStringLiteral("/etc/c.pem"));
        QCOMPARE(c.workers, 8);
        QVERIFY(c.sqliteFullSync);
        QCOMPARE(c.maxConnections, 100);
        QCOMPARE(c.maxConnectionsPerAddress, 10);
        QCOMPARE(c.maxQueued, 50);
        QCOMPARE(c.requestTimeoutSeconds, 30);
    }

    void namesTheBadLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown key") << QByteArray("port=1\nfoo=2\n")
                                     << QStringLiteral("Zeile 2: Unbekannte Einstellung \"foo\"");
        QTest::newRow("no equals sign")
            << QByteArray("port 80\n") << QStringLiteral("Zeile 1: Es fehlt das Gleichheitszeichen");
        QTest::newRow("port out of range")
            << QByteArray("port=70000\n") << QStringLiteral("keine Zahl von 0 bis 65535");
        QTest::newRow("workers zero") << QByteArray("workers=0\n") << QStringLiteral("zwischen 1 und 64");
        QTest::newRow("connection cap zero") << QByteArray("max-connections=0\n")
                                             << QStringLiteral("\"max-connections\" muss eine Zahl von 1");
        QTest::newRow("per-address cap not a number")
            << QByteArray("max-connections-per-address=viele\n") << QStringLiteral("nicht \"viele\"");
        QTest::newRow("queue negative") << QByteArray("max-queue=-1\n") << QStringLiteral("\"max-queue\"");
        QTest::newRow("timeout too long")
            << QByteArray("request-timeout=4000\n") << QStringLiteral("von 1 bis 3600");
        QTest::newRow("sync mode") << QByteArray("sqlite-sync=off\n")
                                   << QStringLiteral("\"normal\" oder \"full\"");
    }
    void namesTheBadLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("syncd.conf"));
        tirsanel::test::writeAll(path, text);
        SyncdConfig c;
        QString problem;
        QVERIFY(!c.readFile(path, problem));
        QVERIFY2(problem.contains(expected), qPrintable(problem));
    }

    void missingFileIsReportedInGerman()
    {
        SyncdConfig c;
        QString problem;
        QVERIFY(!c.readFile(QStringLiteral("/nonexistent/syncd.conf"), problem));
        QVERIFY2(problem.contains(QStringLiteral("nicht gefunden")), qPrintable(problem));
    }

    void defaultPortFollowsTls()
    {
        SyncdConfig c;
        QCOMPARE(c.effectivePort(), SyncdConfig::kDefaultHttpPort);
        c.tlsCertificate = QStringLiteral("c.pem");
        QCOMPARE(c.effectivePort(), SyncdConfig::kDefaultHttpsPort);
    }

    void parsesDatabaseTargets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("options");
        QTest::newRow("plain file") << "/var/lib/s.db" << false << "" << -1 << "/var/lib/s.db"
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("sqlite prefix") << "sqlite:s.db" << false << "" << -1 << "s.db"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("full url") << "postgresql://sync:g%40heim@db.example:5433/tirsanel?sslmode=require"
                                  << true << "db.example" << 5433 << "tirsanel"
                                  << "sync"
                                  << "g@heim"
                                  << "sslmode=require";
        QTest::newRow("socket folder")
            << "postgres:///tirsanel?host=/run/postgresql" << true << "/run/postgresql" << -1 << "tirsanel"
            << ""
            << ""
            << "";
    }
    void parsesDatabaseTargets()
    {
        QFETCH(QString, text);
        QFETCH(bool, postgres);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, name);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, options);
        DatabaseTarget t;
        QString problem;
        QVERIFY2(DatabaseTarget::parse(text, t, problem), qPrintable(problem));
        QCOMPARE(t.postgres, postgres);
        QCOMPARE(postgres ? t.databaseName : t.path, name);
        QCOMPARE(t.host, host);
        QCOMPARE(t.port, port);
        QCOMPARE(t.user, user);
        QCOMPARE(t.password, password);
        QCOMPARE(t.options, options);
        QVERIFY(!t.description().contains(QStringLiteral("g@heim")));
    }

    void refusesUnusableTargets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no database name") << "postgresql://db.example:5432/";
        QTest::newRow("sqlite without file") << "sqlite:";
    }
    void refusesUnusableTargets()
    {
        QFETCH(QString, text);
        DatabaseTarget t;
        QString problem;
        QVERIFY(!DatabaseTarget::parse(text, t, problem));
        QVERIFY(!problem.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSyncdConfig)
#include "TestSyncdConfig.moc"
