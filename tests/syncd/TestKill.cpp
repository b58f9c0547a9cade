#include "SyncdHarness.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tirsanel::test;
using namespace tirsanel::test::SyncProtocol;

namespace {

const QByteArray kPwh = "31337";
constexpr int kBatch = 300;

QByteArray tuid(int batchNumber, int i)
{
    return 'b' + QByteArray::number(batchNumber) + 'e' + QByteArray::number(i);
}

QList<QByteArray> batch(int number)
{
    QList<QByteArray> entries;
    for (int i = 0; i < kBatch; ++i)
        entries.append(entry(tuid(number, i), "45000.5"));
    return entries;
}

QByteArray commitRequest(const QString& key, qint64 r, const QList<QByteArray>& entries)
{
    return RawHttp::request("POST", commitTarget(key, r, kPwh), "anna", "geheim",
                            "data=" + escape('[' + entries.join(',') + ']'));
}

} // namespace

// A service killed (SIGKILL) while it works on a commit loses nothing it answered and
// leaves nothing half stored, on either database.
class TestKill : public QObject
{
    Q_OBJECT

    TestDatabases m_databases{QStringLiteral("kill")};

    QString database(const QString& kind)
    {
        QString problem;
        const QString db = m_databases.fresh(kind, problem);
        [&] { QVERIFY2(!db.isEmpty(), qPrintable(problem)); }();
        return db;
    }

    static QHash<QString, qint64> stored(quint16 port, const QString& key)
    {
        RawHttp http(port);
        QHash<QString, qint64> out;
        for (const EntryInfo& e : entriesOf(
                 http.exchange(RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim")).body))
            out.insert(e.tuid, e.rev);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString problem;
        QVERIFY2(m_databases.start(problem), qPrintable(problem));
    }

    void killedDuringCommit_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    // The service is held between the writes of a commit and their commit, and killed
    // there: none of the entries may be stored, and the same request later goes through.
    void killedDuringCommit()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("postgresql") && !m_databases.hasPostgres())
            QSKIP(qPrintable(m_databases.skipReason()));
        const QString db = database(kind);
        const QString key = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
        QVERIFY(!key.isEmpty());
        SyncdInstance service;
        service.setProgram(syncdSeamsProgram());
        QString problem;
        QProcessEnvironment held = QProcessEnvironment::systemEnvironment();
        held.insert(QStringLiteral("TIRSANEL_SYNCD_COMMIT_PAUSE_MS"), QStringLiteral("600000"));
        QVERIFY2(service.start(db, problem, {}, held), qPrintable(problem));
        RawHttp http(service.port());
        QVERIFY(http.sendOnly(commitRequest(key, 0, batch(1))));
        // Killed only once the writes are done and the commit is held; a service that
        // never gets there fails the test instead of passing without a kill in the pause.
        const bool angehalten =
            QTest::qWaitFor([&] { return service.messages().contains("Commit angehalten"); }, 120000);
        service.kill();
        QVERIFY2(angehalten, service.messages().constData());
        QCOMPARE(http.readAnswer(2000).status, 0);

        service.setProgram(syncdProgram());
        QVERIFY2(service.start(db, problem), qPrintable(problem));
        QVERIFY(stored(service.port(), key).isEmpty());
        RawHttp again(service.port());
        const QList<EntryInfo> answer =
            entriesOf(unescapeAnswer(again.exchange(commitRequest(key, 0, batch(1))).body));
        QCOMPARE(answer.size(), kBatch);
        QCOMPARE(answer.last().rev, qint64(kBatch));
        QCOMPARE(service.stop(), 0);
    }

    // The pause above exists only in the crash tests' build; the service as shipped
    // has no setting that holds its commits.
    void onlyTheTestBuildCanHoldACommit_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("hasSeam");
        QTest::newRow("production build") << syncdProgram() << false;
        QTest::newRow("crash test build") << syncdSeamsProgram() << true;
    }
    void onlyTheTestBuildCanHoldACommit()
    {
        QFETCH(QString, program);
        QFETCH(bool, hasSeam);
        QFile binary(program);
        QVERIFY(binary.open(QIODevice::ReadOnly));
        QCOMPARE(binary.readAll().contains("TIRSANEL_SYNCD_COMMIT_PAUSE_MS"), hasSeam);
    }

    void killedAtRandomMoments_data() { killedDuringCommit_data(); }
    // Kills at many moments of a commit's life: what was answered is stored exactly so,
    // every batch is stored whole or not at all, and revisions stay unique.
    void killedAtRandomMoments()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("postgresql") && !m_databases.hasPostgres())
            QSKIP(qPrintable(m_databases.skipReason()));
        const QString db = database(kind);
        const QString key = createAccount(db, {{QStringLiteral("anna"), "geheim"}});
        QVERIFY(!key.isEmpty());
        const QList<int> delaysMs = {0, 2, 4, 6, 8, 11, 14, 18, 24, 32, 45, 70};
        QHash<QString, qint64> answered;
        QList<int> unanswered;
        SyncdInstance service;
        QString problem;
        for (int round = 0; round < delaysMs.size(); ++round) {
            QVERIFY2(service.start(db, problem), qPrintable(problem));
            RawHttp http(service.port());
            // The first login of a process costs a slow password hash; not part of the commit.
            QCOMPARE(
                http.exchange(RawHttp::request("GET", updateTarget(key, 1 << 30, kPwh), "anna", "geheim"))
                    .status,
                200);
            QVERIFY(http.sendOnly(commitRequest(key, 0, batch(round))));
            QThread::msleep(static_cast<unsigned long>(delaysMs[round]));
            service.kill();
            const HttpAnswer answer = http.readAnswer(2000);
            if (answer.status == 200) {
                for (const EntryInfo& e : entriesOf(unescapeAnswer(answer.body)))
                    answered.insert(e.tuid, e.rev);
            } else {
                unanswered.append(round);
            }
        }
        // At least one kill came before the answer; otherwise nothing here was tested.
        QVERIFY(!unanswered.isEmpty());
        QVERIFY2(service.start(db, problem), qPrintable(problem));
        QHash<QString, qint64> now = stored(service.port(), key);
        for (auto it = answered.cbegin(); it != answered.cend(); ++it)
            QCOMPARE(now.value(it.key(), -1), it.value());
        for (int round = 0; round < delaysMs.size(); ++round) {
            int present = 0;
            for (int i = 0; i < kBatch; ++i)
                present += now.contains(QString::fromLatin1(tuid(round, i)));
            QVERIFY2(present == 0 || present == kBatch,
                     qPrintable(QStringLiteral("Runde %1: %2").arg(round).arg(present)));
        }
        QSet<qint64> revisions(now.begin(), now.end());
        QCOMPARE(revisions.size(), now.size());
        qInfo("%d von %lld Übertragungen beantwortet, %lld gespeichert",
              int(delaysMs.size() - unanswered.size()), qlonglong(delaysMs.size()),
              qlonglong(now.size() / kBatch));
        // The clients whose answer was lost send again; nothing is stored twice.
        RawHttp http(service.port());
        for (const int round : std::as_const(unanswered))
            QCOMPARE(http.exchange(commitRequest(key, 0, batch(round))).status, 200);
        now = stored(service.port(), key);
        QCOMPARE(now.size(), kBatch * int(delaysMs.size()));
        revisions = QSet<qint64>(now.begin(), now.end());
        QCOMPARE(revisions.size(), now.size());
        QCOMPARE(service.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKill)
#include "TestKill.moc"
