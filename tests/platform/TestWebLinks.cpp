/*
 * Checks how WebLinks turns a host setting into page addresses. It covers which settings are taken
 * as host and which fall back to StandardHost, and the fixed pages built on that host. It also
 * covers the account page, whose typed key is percent-encoded into one path segment, and the
 * opener that ScopedLinkRecorder replaces.
 */
#include "platform/WebLinks.h"

#include <QTest>

using namespace tirsanel;

class TestWebLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void host_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("host");
        // After trimming, only a bare host with an optional port is kept. An empty setting, or one
        // with a path, query, user info, scheme or fragment, makes host() give StandardHost.
        QTest::newRow("empty gives built-in") << "" << WebLinks::StandardHost;
        QTest::newRow("own host") << "kalender.example.org"
                                  << "kalender.example.org";
        QTest::newRow("with port") << "kalender.example.org:8443"
                                   << "kalender.example.org:8443";
        QTest::newRow("blanks trimmed") << "  kalender.example.org "
                                        << "kalender.example.org";
        QTest::newRow("path refused") << "evil.example/x?y" << WebLinks::StandardHost;
        QTest::newRow("user info refused") << "me@evil.example" << WebLinks::StandardHost;
        QTest::newRow("scheme refused") << "javascript:alert(1)" << WebLinks::StandardHost;
        QTest::newRow("fragment refused") << "evil.example#x" << WebLinks::StandardHost;
    }

    void host()
    {
        QFETCH(QString, setting);
        QFETCH(QString, host);
        QCOMPARE(WebLinks(setting).host(), host);
    }

    void pages()
    {
        const WebLinks links(QStringLiteral("kalender.example.org"));
        // The pages differ in their trailing slash: neuesKonto ends in "/TirOnline/",
        // tirOnlineInfo in "/TirOnline" without one.
        QCOMPARE(links.onlineHilfe().toString(),
                 QStringLiteral("https://kalender.example.org/OnlineHilfe/Windows/"));
        QCOMPARE(links.neuesKonto().toString(), QStringLiteral("https://kalender.example.org/TirOnline/"));
        QCOMPARE(links.tirOnlineInfo().toString(), QStringLiteral("https://kalender.example.org/TirOnline"));
        QCOMPARE(links.startseite().toString(), QStringLiteral("https://kalender.example.org/"));
    }

    // The access key is typed by the user: it stays one path segment.
    void accountPage_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain") << "ab12CD"
                               << "https://kalender.example.org/TirOnline/ab12CD";
        // Traced: '/', '?', '=' and '#' become %2F, %3F, %3D and %23, so neither the ".." segment
        // nor a query or fragment escapes the key segment.
        QTest::newRow("slash and query") << "a/../b?x=1#f"
                                         << "https://kalender.example.org/TirOnline/a%2F..%2Fb%3Fx%3D1%23f";
        QTest::newRow("blank trimmed") << " ab12 "
                                       << "https://kalender.example.org/TirOnline/ab12";
    }

    void accountPage()
    {
        QFETCH(QString, key);
        QFETCH(QString, url);
        const QUrl adresse = WebLinks(QStringLiteral("kalender.example.org")).kontoVerwalten(key);
        // FullyEncoded is needed to see the escapes; the host check proves the key did not alter
        // the host.
        QCOMPARE(adresse.toString(QUrl::FullyEncoded), url);
        QCOMPARE(adresse.host(), QStringLiteral("kalender.example.org"));
    }

    void openerCanBeReplaced()
    {
        // While the recorder lives, opened URLs are recorded in geoeffnet. A valid URL returns
        // true, and an empty QUrl returns false and is not recorded, hence a count of 1.
        ScopedLinkRecorder recorder;
        QVERIFY(WebLinks::oeffnen(WebLinks().startseite()));
        QVERIFY(!WebLinks::oeffnen(QUrl()));
        QCOMPARE(recorder.geoeffnet.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestWebLinks)
#include "TestWebLinks.moc"
