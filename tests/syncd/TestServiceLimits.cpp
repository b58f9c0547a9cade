#include "SyncdHarness.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel::test;
using namespace tirsanel::test::SyncProtocol;

namespace {

const QByteArray kPwh = "5150";
constexpr qint64 kLargeBody = 32 * 1024 * 1024 - 1000;

QByteArray commitHead(const QString& key, qint64 length, const QByteArray& user, const QByteArray& password,
                      const QByteArray& script = "commit")
{
    QByteArray r = "POST /TirOnline/" + key.toLatin1() + '/' + script + ".php?r=0&z=1&pwh=" + kPwh +
                   " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!user.isNull())
        r += "Authorization: Basic " + QByteArray(user + ':' + password).toBase64() + "\r\n";
    r += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(length) +
         "\r\n\r\n";
    return r;
}

QByteArray annaUpdate(const QString& key)
{
    return RawHttp::request("GET", updateTarget(key, 0, kPwh), "anna", "geheim");
}

// Whether anna is served on a new connection once the service has noticed the
// connections that went away (each try is a connection of its own, and it counts
// until the service has seen it go).
bool servedWithin(quint16 port, const QString& key, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (RawHttp(port).exchange(annaUpdate(key), 5000).status == 200)
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

// The service under the load an attacker without credentials can make: bodies that
// are never wanted, too many connections, slow clients, guessed passwords, and a
// stop while all of that goes on. Real users keep being served.
class TestServiceLimits : public QObject
{
    Q_OBJECT

    TestDatabases m_databases{QStringLiteral("limits")};

    QString database(const QString& kind)
    {
        QString problem;
        const QString db = m_databases.fresh(kind, problem);
        [&] { QVERIFY2(!db.isEmpty(), qPrintable(problem)); }();
        return db;
    }

    // A service with one account (anna, and the read-only R_leser); anna has logged
    // in once, so her password is known to the process.
    QString startService(SyncdInstance& service, const QString& kind, const QStringList& extra = {})
    {
        const QString db = database(kind);
        const QString key =
            createAccount(db, {{QStringLiteral("anna"), "geheim"}, {QStringLiteral("R_leser"), "lesen"}});
        QString problem;
        [&] {
            QVERIFY(!key.isEmpty());
            QVERIFY2(service.start(db, problem, extra), qPrintable(problem));
            RawHttp http(service.port());
            QCOMPARE(http.exchange(annaUpdate(key)).status, 200);
        }();
        return key;
    }

    bool skipWithoutPostgres(const QString& kind)
    {
        if (kind == QLatin1String("postgresql") && !m_databases.hasPostgres()) {
            QTest::qSkip(qPrintable(m_databases.skipReason()), __FILE__, __LINE__);
            return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString problem;
        QVERIFY2(m_databases.start(problem), qPrintable(problem));
    }

    // Whoever may not commit is answered as soon as the head is in: the announced body
    // is never waited for, and the connection is closed instead of reading it.
    void refusedBeforeTheBody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("knownKey");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("status");
        for (const char* kind : {"sqlite", "postgresql"}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s: no credentials", kind)
                << k << QByteArray() << QByteArray() << true << QByteArray("commit") << 401;
            QTest::addRow("%s: wrong password", kind)
                << k << QByteArray("anna") << QByteArray("falsch") << true << QByteArray("commit") << 401;
            QTest::addRow("%s: unknown account", kind)
                << k << QByteArray("anna") << QByteArray("geheim") << false << QByteArray("commit") << 404;
            QTest::addRow("%s: read-only user", kind)
                << k << QByteArray("R_leser") << QByteArray("lesen") << true << QByteArray("commit") << 403;
            QTest::addRow("%s: wrong script", kind)
                << k << QByteArray("anna") << QByteArray("geheim") << true << QByteArray("delete") << 404;
        }
    }
    void refusedBeforeTheBody()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, password);
        QFETCH(bool, knownKey);
        QFETCH(QByteArray, script);
        QFETCH(int, status);
        if (skipWithoutPostgres(kind))
            return;
        SyncdInstance service;
        const QString key = startService(service, kind);
        RawHttp raw(service.port());
        QVERIFY(raw.sendOnly(
            commitHead(knownKey ? key : QStringLiteral("Unbekannt42"), kLargeBody, user, password, script) +
            "data=["));
        const HttpAnswer a = raw.readAnswer(20000);
        QCOMPARE(a.status, status);
        QCOMPARE(a.header("Connection"), QByteArray("close"));
        // Anna is served as ever.
        RawHttp anna(service.port());
        QCOMPARE(anna.exchange(annaUpdate(key)).status, 200);
    }

    // Many connections at once, each announcing a body of nearly 32 MiB without any
    // credentials: those over the per-address cap are turned away with 503 before
    // they send anything, the others get 401 without their bodies being read.
    void floodOfUnwantedBodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    void floodOfUnwantedBodies()
    {
        QFETCH(QString, kind);
        if (skipWithoutPostgres(kind))
            return;
        constexpr int kCap = 12;
        constexpr int kFlood = 40;
        SyncdInstance service;
        const QString key = startService(
            service, kind, {QStringLiteral("--max-connections-per-address"), QString::number(kCap)});
        std::vector<std::unique_ptr<RawHttp>> flood;
        for (int i = 0; i < kFlood; ++i) {
            flood.push_back(std::make_unique<RawHttp>(service.port()));
            flood.back()->sendOnly({});
        }
        const QByteArray head = commitHead(key, kLargeBody, {}, {}) + QByteArray(256 * 1024, 'x');
        QHash<int, int> statuses;
        for (const auto& c : flood) {
            c->sendOnly(head);
            const HttpAnswer a = c->readAnswer(20000);
            ++statuses[a.status];
            if (a.status == 503)
                QVERIFY(a.header("Retry-After").toInt() > 0);
        }
        // The start-up login's connection may still count for a moment.
        QVERIFY2(statuses.value(401) == kCap || statuses.value(401) == kCap - 1,
                 qPrintable(QString::number(statuses.value(401))));
        QCOMPARE(statuses.value(401) + statuses.value(503), kFlood);
        flood.clear();
        // The slots come free again once the flood has gone.
        QVERIFY(servedWithin(service.port(), key));
        QCOMPARE(service.stop(), 0);
    }

    // Connections held open count against the caps, idle ones as well as slow ones;
    // the next client gets 503 before it has sent a byte.
    void connectionCaps_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("slow");
        QTest::newRow("per address, idle")
            << QStringList{QStringLiteral("--max-connections-per-address"), QStringLiteral("3")} << false;
        QTest::newRow("in total, idle")
            << QStringList{QStringLiteral("--max-connections"), QStringLiteral("3")} << false;
        QTest::newRow("per address, slow clients")
            << QStringList{QStringLiteral("--max-connections-per-address"), QStringLiteral("3")} << true;
    }
    void connectionCaps()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, slow);
        SyncdInstance service;
        const QString key = startService(service, QStringLiteral("sqlite"), arguments);
        // The connection of the start-up login is gone once the service has noticed.
        QVERIFY(servedWithin(service.port(), key));
        std::vector<std::unique_ptr<RawHttp>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawHttp>(service.port()));
            if (slow)
                QVERIFY(held.back()->sendOnly("GET " + updateTarget(key, 0, kPwh)));
            else
                QCOMPARE(held.back()->exchange(annaUpdate(key)).status, 200);
        }
        RawHttp over(service.port());
        QVERIFY(over.sendOnly({}));
        const HttpAnswer a = over.readAnswer(10000);
        QCOMPARE(a.status, 503);
        QVERIFY(a.header("Retry-After").toInt() > 0);
        QCOMPARE(a.header("Connection"), QByteArray("close"));
        held.front()->close();
        QVERIFY(servedWithin(service.port(), key));
    }

    // A request must be complete within its deadline, however its bytes trickle in;
    // the idle timer alone would restart with every byte.
    void slowRequestsMeetTheirDeadline_data()
    {
        QTest::addColumn<bool>("inBody");
        QTest::newRow("head trickles") << false;
        QTest::newRow("body trickles") << true;
    }
    void slowRequestsMeetTheirDeadline()
    {
        QFETCH(bool, inBody);
        SyncdInstance service;
        const QString key = startService(service, QStringLiteral("sqlite"),
                                         {QStringLiteral("--request-timeout"), QStringLiteral("2")});
        const QByteArray body = "data=" + escape('[' + entry("slow0001", "1") + ']');
        const QByteArray request = commitHead(key, body.size(), "anna", "geheim") + body;
        RawHttp raw(service.port());
        qsizetype sent = 0;
        if (inBody) {
            sent = request.size() - body.size();
            QVERIFY(raw.sendOnly(request.left(sent)));
        }
        QElapsedTimer timer;
        timer.start();
        HttpAnswer a;
        while (a.status == 0 && sent < request.size() && timer.elapsed() < 20000) {
            QVERIFY(raw.sendOnly(request.mid(sent++, 1)));
            a = raw.readAnswer(300);
        }
        QCOMPARE(a.status, 408);
        QCOMPARE(a.header("Connection"), QByteArray("close"));
        // Nothing of it was stored.
        RawHttp anna(service.port());
        QCOMPARE(anna.exchange(annaUpdate(key)).body, QByteArray("[]"));
    }

    // Parallel guesses cost a password hash only as the throttle allows: the rest are
    // turned away at once with 429, and a user whose password the service knows is
    // served meanwhile without waiting.
    void guessesAreThrottledBeforeHashing_data()
    {
        QTest::addColumn<bool>("sameName");
        QTest::newRow("one name") << true;
        QTest::newRow("many names") << false;
    }
    void guessesAreThrottledBeforeHashing()
    {
        QFETCH(bool, sameName);
        constexpr int kGuesses = 40;
        SyncdInstance service;
        const QString key = startService(service, QStringLiteral("sqlite"));
        RawHttp anna(service.port());
        QCOMPARE(anna.exchange(annaUpdate(key)).status, 200);
        std::vector<std::unique_ptr<RawHttp>> guessers;
        for (int i = 0; i < kGuesses; ++i) {
            guessers.push_back(std::make_unique<RawHttp>(service.port()));
            const QByteArray user = sameName ? QByteArray("anna") : "user" + QByteArray::number(i);
            QVERIFY(guessers.back()->sendOnly(
                RawHttp::request("GET", updateTarget(key, 0, kPwh), user, "rate" + QByteArray::number(i))));
        }
        QCOMPARE(anna.exchange(annaUpdate(key)).status, 200);
        QHash<int, int> statuses;
        for (const auto& g : guessers) {
            const HttpAnswer a = g->readAnswer(60000);
            ++statuses[a.status];
            if (a.status == 429)
                QVERIFY(a.header("Retry-After").toInt() > 0);
        }
        QCOMPARE(statuses.value(401) + statuses.value(429), kGuesses);
        // Each 401 cost a hash; a dozen at most, however many guesses come.
        QVERIFY2(statuses.value(401) <= 12, qPrintable(QString::number(statuses.value(401))));
        QVERIFY(statuses.value(429) >= kGuesses - 12);
        QCOMPARE(service.stop(), 0);
    }

    // With one thread and room for two requests, a burst of commits is partly turned
    // away with 429 instead of queueing without bound.
    void fullQueueTurnsRequestsAway()
    {
        SyncdInstance service;
        const QString key = startService(service, QStringLiteral("sqlite"),
                                         {QStringLiteral("--workers"), QStringLiteral("1"),
                                          QStringLiteral("--max-queue"), QStringLiteral("2")});
        QList<QByteArray> entries;
        for (int i = 0; i < 1000; ++i)
            entries.append(entry("q" + QByteArray::number(i), "1"));
        const QByteArray body = "data=" + escape('[' + entries.join(',') + ']');
        std::vector<std::unique_ptr<RawHttp>> clients;
        for (int i = 0; i < 16; ++i) {
            clients.push_back(std::make_unique<RawHttp>(service.port()));
            QVERIFY(clients.back()->sendOnly(
                RawHttp::request("POST", commitTarget(key, 0, kPwh), "anna", "geheim", body)));
        }
        QHash<int, int> statuses;
        for (const auto& c : clients) {
            const HttpAnswer a = c->readAnswer(60000);
            ++statuses[a.status];
            if (a.status == 429)
                QVERIFY(a.header("Retry-After").toInt() > 0);
        }
        QCOMPARE(statuses.value(200) + statuses.value(429), 16);
        QVERIFY(statuses.value(429) > 0);
        QVERIFY(statuses.value(200) > 0);
    }

    // SIGTERM while hundreds of guesses wait: the service ends well within 30 s.
    void stopsInTimeUnderLoad_data() { floodOfUnwantedBodies_data(); }
    void stopsInTimeUnderLoad()
    {
        QFETCH(QString, kind);
        if (skipWithoutPostgres(kind))
            return;
        SyncdInstance service;
        const QString key = startService(service, kind);
        std::vector<std::unique_ptr<RawHttp>> guessers;
        for (int i = 0; i < 40; ++i) {
            guessers.push_back(std::make_unique<RawHttp>(service.port()));
            QByteArray pipelined;
            for (int n = 0; n < 5; ++n)
                pipelined += RawHttp::request("GET", updateTarget(key, 0, kPwh), "u" + QByteArray::number(i),
                                              "rate" + QByteArray::number(n));
            QVERIFY(guessers.back()->sendOnly(pipelined));
        }
        QCOMPARE(service.stop(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServiceLimits)
#include "TestServiceLimits.moc"
