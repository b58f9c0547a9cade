#include "syncd/LoginThrottle.h"

#include <QtTest>

using namespace tirsanel::syncd;

namespace {

// One attempt that reserves its moment and fails right then.
qint64 failAt(LoginThrottle& t, const QString& address, const QString& user, qint64 now)
{
    const qint64 wait = t.reserve(address, user, now);
    if (wait >= 0)
        t.finished(address, user, false, now + wait);
    return wait;
}

} // namespace

class TestLoginThrottle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Attempts one after the other, each right when it may: free at first, then spaced
    // further apart with each failure up to the cap.
    void spacingGrowsWithEachFailure()
    {
        LoginThrottle t;
        QList<qint64> waits;
        qint64 now = 1000000;
        for (int i = 0; i < 10; ++i) {
            const qint64 wait = failAt(t, QStringLiteral("a"), QStringLiteral("KEY/anna"), now);
            waits.append(wait);
            now += wait;
        }
        QCOMPARE(waits, (QList<qint64>{0, 0, 0, 0, 500, 1000, 2000, 4000, 8000, 16000}));
        QCOMPARE(LoginThrottle::spacingMs(40), qint64(LoginThrottle::kMaxDelayMs));
    }

    // Attempts at the same moment count one another: a few at once, the next ones
    // later and later, the rest refused with a time to come back.
    void parallelAttemptsAreSpacedOrRefused()
    {
        LoginThrottle t;
        QList<qint64> waits;
        for (int i = 0; i < 12; ++i)
            waits.append(t.reserve(QStringLiteral("a"), QStringLiteral("KEY/anna"), 0));
        QCOMPARE(waits.mid(0, 9), (QList<qint64>{0, 0, 0, 0, 500, 1500, 3500, 7500, 15500}));
        for (const qint64 w : waits.mid(9))
            QVERIFY(w < -LoginThrottle::kMaxWaitMs);
        // Refused attempts take no slot: once the reserved ones are done, the next
        // attempt waits for the spacing after the last of them only.
        for (int i = 0; i < 9; ++i)
            t.finished(QStringLiteral("a"), QStringLiteral("KEY/anna"), false, 15500);
        QCOMPARE(t.reserve(QStringLiteral("a"), QStringLiteral("KEY/anna"), 15500), qint64(16000));
    }

    // An attacker switching users is slowed by the address, one switching
    // addresses by the user; others stay free.
    void slowsByAddressAndByUser_data()
    {
        QTest::addColumn<bool>("sameAddress");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("slowed");
        QTest::newRow("address: other user")
            << true << QStringLiteral("a1") << QStringLiteral("KEY/bert") << true;
        QTest::newRow("address: other address")
            << true << QStringLiteral("a2") << QStringLiteral("KEY/bert") << false;
        QTest::newRow("user: other address")
            << false << QStringLiteral("c") << QStringLiteral("KEY/anna") << true;
        QTest::newRow("user: other user")
            << false << QStringLiteral("c") << QStringLiteral("KEY/bert") << false;
    }
    void slowsByAddressAndByUser()
    {
        QFETCH(bool, sameAddress);
        QFETCH(QString, address);
        QFETCH(QString, user);
        QFETCH(bool, slowed);
        LoginThrottle t;
        for (int i = 0; i < 6; ++i) {
            failAt(t, sameAddress ? QStringLiteral("a1") : QStringLiteral("b%1").arg(i),
                   sameAddress ? QStringLiteral("KEY/u%1").arg(i) : QStringLiteral("KEY/anna"), 0);
        }
        QCOMPARE(t.reserve(address, user, 0) != 0, slowed);
    }

    // A right password clears its user and forgives its address one failure.
    void successClearsTheUserNotTheAddress()
    {
        LoginThrottle t;
        for (int i = 0; i < 6; ++i)
            failAt(t, QStringLiteral("a"), QStringLiteral("KEY/anna"), 0);
        QCOMPARE(t.reserve(QStringLiteral("a"), QStringLiteral("KEY/anna"), 0) > 0, true);
        t.finished(QStringLiteral("a"), QStringLiteral("KEY/anna"), true, 0);
        QCOMPARE(t.reserve(QStringLiteral("fresh"), QStringLiteral("KEY/anna"), 0), qint64(0));
        t.cancelled(QStringLiteral("fresh"), QStringLiteral("KEY/anna"));
        QVERIFY(t.reserve(QStringLiteral("a"), QStringLiteral("KEY/bert"), 0) > 0);
    }

    void forgetsAfterQuietTime()
    {
        LoginThrottle t;
        for (int i = 0; i < 8; ++i)
            failAt(t, QStringLiteral("a"), QStringLiteral("u"), 0);
        const qint64 later = 60000 + LoginThrottle::kForgetAfterMs;
        QCOMPARE(t.reserve(QStringLiteral("a"), QStringLiteral("u"), later), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "TestLoginThrottle.moc"
