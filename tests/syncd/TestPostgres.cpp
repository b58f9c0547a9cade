#include "SyncdHarness.h"

#include <QtTest>

using namespace tirsanel::test;
using namespace tirsanel::test::SyncProtocol;

namespace {

const QByteArray kPwh = "4711";

QByteArray commitRequest(const QString& key, qint64 r, const QList<QByteArray>& entries)
{
    return RawHttp::request("POST", commitTarget(key, r, kPwh), "anna", "geheim",
                            "data=" + escape('[' + entries.join(',') + ']'));
}

} // namespace

// Several service processes on one PostgreSQL database, as behind a load balancer.
class TestPostgres : public QObject
{
    Q_OBJECT

    PostgresCluster m_cluster;

    QString database(const QString& name)
    {
        QString problem;
        [&] { QVERIFY2(m_cluster.createDatabase(name, problem), qPrintable(problem)); }();
        return m_cluster.url(name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString problem;
        if (!m_cluster.start(problem)) {
            if (problem.contains(QStringLiteral("nicht installiert")))
                QSKIP(qPrintable(QStringLiteral("PostgreSQL-Tests übersprungen: ") + problem));
            QFAIL(qPrintable(problem));
        }
    }

    void protocolOnPostgres()
    {
        const QString db = database(QStringLiteral("protocol"));
        const QString key = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
        QVERIFY(!key.isEmpty());
        SyncdInstance service;
        QString problem;
        QVERIFY2(service.start(db, problem), qPrintable(problem));
        QVERIFY(service.messages().contains("PostgreSQL-Datenbank protocol"));
        RawHttp http(service.port());
        const QByteArray odd =
            "{\"Typ\":0,\"Datum\":45000.50,\"STException\":\"_%+&/\\u00e4\",\"TUID\":\"pg_%+&/\","
            "\"TS\":4.5E4,\"Rev\":0}";
        const QList<EntryInfo> first = entriesOf(
            unescapeAnswer(http.exchange(commitRequest(key, 0, {entry("pg000001", "1"), odd})).body));
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[1].raw, QByteArray(odd).replace("\"Rev\":0", "\"Rev\":2"));
        // Conflict, then the same change again, then a deletion.
        const QList<EntryInfo> conflict =
            entriesOf(unescapeAnswer(http.exchange(commitRequest(key, 0, {entry("pg000001", "2")})).body));
        QCOMPARE(conflict.size(), 3);
        QCOMPARE(conflict[2].del, 17);
        QCOMPARE(
            entriesOf(unescapeAnswer(http.exchange(commitRequest(key, 2, {entry("pg000001", "1")})).body))
                .size(),
            1);
        const QList<EntryInfo> gone = entriesOf(
            unescapeAnswer(http.exchange(commitRequest(key, 2, {entry("pg000001", "3", 0, 1)})).body));
        QCOMPARE(gone.size(), 1);
        QCOMPARE(gone[0].rev, 3);
        QCOMPARE(gone[0].del, 1);
        const HttpAnswer all =
            http.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim"));
        QCOMPARE(entriesOf(all.body).size(), 2);
        QVERIFY(all.body.contains(QByteArray(odd).replace("\"Rev\":0", "\"Rev\":2")));
        QCOMPARE(
            http.exchange(RawHttp::request("GET", updateTarget(key, 0, "99"), "anna", "geheim")).body.left(1),
            QByteArray("#"));
        QCOMPARE(service.stop(), 0);
    }

    // The schema statements that find their tables in place stay quiet, at the first
    // start as at every later one and for the administration commands.
    void startsWithoutNotices_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("admin command") << false;
        QTest::newRow("service") << true;
    }
    void startsWithoutNotices()
    {
        QFETCH(bool, service);
        const QString db = database(service ? QStringLiteral("quietservice") : QStringLiteral("quietadmin"));
        for (int run = 0; run < 2; ++run) {
            QByteArray messages;
            if (service) {
                SyncdInstance instance;
                QString problem;
                QVERIFY2(instance.start(db, problem), qPrintable(problem));
                QCOMPARE(instance.stop(), 0);
                messages = instance.messages();
            } else {
                const AdminResult r = runAdmin(db, {QStringLiteral("account"), QStringLiteral("list")});
                QCOMPARE(r.exitCode, 0);
                messages = r.err;
            }
            QVERIFY2(!messages.contains("NOTICE"), messages.constData());
            QVERIFY2(!messages.contains("already exists"), messages.constData());
        }
    }

    // Two processes started at once on an empty database share the schema set-up,
    // then commit concurrently into one account: every revision is handed out once.
    void twoProcessesHandOutEachRevisionOnce()
    {
        const QString db = database(QStringLiteral("shared"));
        SyncdInstance a;
        SyncdInstance b;
        QString problemA;
        QString problemB;
        // Both start before either is waited for.
        QVERIFY2(a.launch(db, problemA) && b.launch(db, problemB), qPrintable(problemA + problemB));
        QVERIFY2(a.waitReady(problemA), qPrintable(problemA));
        QVERIFY2(b.waitReady(problemB), qPrintable(problemB));
        const QString key = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
        QVERIFY(!key.isEmpty());

        constexpr int kClientsPerService = 6;
        constexpr int kRounds = 10;
        std::vector<std::unique_ptr<RawHttp>> clients;
        for (int c = 0; c < 2 * kClientsPerService; ++c)
            clients.push_back(std::make_unique<RawHttp>(c % 2 ? b.port() : a.port()));
        QHash<QString, qint64> answered;
        for (int round = 0; round < kRounds; ++round) {
            for (int c = 0; c < int(clients.size()); ++c) {
                const QByteArray stem = 'c' + QByteArray::number(c) + 'r' + QByteArray::number(round);
                QVERIFY(clients[c]->sendOnly(
                    commitRequest(key, 0, {entry(stem + 'a', "1"), entry(stem + 'b', "1")})));
            }
            for (int c = 0; c < int(clients.size()); ++c) {
                const QString stem = QStringLiteral("c%1r%2").arg(c).arg(round);
                const HttpAnswer answer = clients[c]->readAnswer();
                QCOMPARE(answer.status, 200);
                for (const EntryInfo& e : entriesOf(unescapeAnswer(answer.body))) {
                    if (e.tuid.startsWith(stem))
                        answered.insert(e.tuid, e.rev);
                }
            }
        }
        const int total = 2 * kClientsPerService * kRounds * 2;
        QCOMPARE(answered.size(), total);
        QSet<qint64> revisions(answered.begin(), answered.end());
        QCOMPARE(revisions.size(), total);
        QCOMPARE(*std::max_element(revisions.begin(), revisions.end()), qint64(total));

        // Both processes see the same account, with exactly the answered revisions.
        for (SyncdInstance* service : {&a, &b}) {
            RawHttp http(service->port());
            const QList<EntryInfo> stored = entriesOf(
                http.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim")).body);
            QCOMPARE(stored.size(), total);
            for (const EntryInfo& e : stored)
                QCOMPARE(e.rev, answered.value(e.tuid));
        }
        QCOMPARE(a.stop(), 0);
        QCOMPARE(b.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPostgres)
#include "TestPostgres.moc"
