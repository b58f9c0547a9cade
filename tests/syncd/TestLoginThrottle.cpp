#include "syncd/LoginThrottle.h"

#include <QtTest>

using namespace tirsanel::syncd;

class TestLoginThrottle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void growsWithEachFailureUpToTheCap()
    {
        LoginThrottle t;
        const QString address = QStringLiteral("192.0.2.7");
        const QString user = QStringLiteral("KEY/anna");
        QList<int> delays;
        for (int i = 0; i < 12; ++i) {
            delays.append(t.delayMs(address, user, 1000));
            t.failed(address, user, 1000);
        }
        QCOMPARE(delays.mid(0, 4), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(delays.mid(4, 3), (QList<int>{500, 1000, 2000}));
        QCOMPARE(delays.last(), LoginThrottle::kMaxDelayMs);
    }

    // An attacker switching names is still slowed by its address, one switching
    // addresses by the name; others stay unaffected.
    void slowsByAddressAndByUser()
    {
        LoginThrottle t;
        for (int i = 0; i < 6; ++i)
            t.failed(QStringLiteral("a1"), QStringLiteral("KEY/user%1").arg(i), 0);
        QVERIFY(t.delayMs(QStringLiteral("a1"), QStringLiteral("KEY/other"), 0) > 0);
        QCOMPARE(t.delayMs(QStringLiteral("a2"), QStringLiteral("KEY/other"), 0), 0);
        for (int i = 0; i < 6; ++i)
            t.failed(QStringLiteral("b%1").arg(i), QStringLiteral("KEY/anna"), 0);
        QVERIFY(t.delayMs(QStringLiteral("c"), QStringLiteral("KEY/anna"), 0) > 0);
    }

    void successClearsTheUserNotTheAddress()
    {
        LoginThrottle t;
        for (int i = 0; i < 6; ++i)
            t.failed(QStringLiteral("a"), QStringLiteral("KEY/anna"), 0);
        t.succeeded(QStringLiteral("KEY/anna"));
        QCOMPARE(t.delayMs(QStringLiteral("fresh"), QStringLiteral("KEY/anna"), 0), 0);
        QVERIFY(t.delayMs(QStringLiteral("a"), QStringLiteral("KEY/anna"), 0) > 0);
    }

    void forgetsAfterQuietTime()
    {
        LoginThrottle t;
        for (int i = 0; i < 8; ++i)
            t.failed(QStringLiteral("a"), QStringLiteral("u"), 0);
        QVERIFY(t.delayMs(QStringLiteral("a"), QStringLiteral("u"), LoginThrottle::kForgetAfterMs) > 0);
        const qint64 later = LoginThrottle::kForgetAfterMs + 1;
        QCOMPARE(t.delayMs(QStringLiteral("a"), QStringLiteral("u"), later), 0);
        t.failed(QStringLiteral("a"), QStringLiteral("u"), later);
        QCOMPARE(t.delayMs(QStringLiteral("a"), QStringLiteral("u"), later), 0);
    }
};

QTEST_GUILESS_MAIN(TestLoginThrottle)
#include "TestLoginThrottle.moc"
