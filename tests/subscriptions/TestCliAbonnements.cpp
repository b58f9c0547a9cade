/*
 * Runs the command-line program's subscription commands in-process through cli(), always pointing
 * --data at a temporary folder. Before each case, init makes a fresh folder, sets a manual clock,
 * switches dialogs to headless mode and writes a local calendar file that can be subscribed by its
 * path. The cases cover subscribing, listing, showing subscribed beside own entries,
 * unsubscribing, a refresh that keeps the last good copy, passwords kept in a keyring, and wrong
 * calls with their exit status. One case builds CliBefehle directly to inject a keyring.
 */
#include "HttpTestServer.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/KeyringBackend.h"
#include "support/CliLauf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// A timed event with a fixed UID, so a later version replaces it.
QByteArray kalender(const QByteArray& summary)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//DE\r\n"
           "BEGIN:VEVENT\r\nUID:abfuhr-1@stadt\r\nDTSTART:20261205T073000\r\nSUMMARY:" +
           summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

bool schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(inhalt) == inhalt.size();
}

} // namespace

class TestCliAbonnements : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Guard for the manual clock; init replaces it for each case.
    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

    // Every command runs against this case's own folder.
    Lauf run(QStringList args) { return cli(QStringList{QStringLiteral("--data"), m_dir->path()} + args); }
    QString ics() const { return m_dir->filePath(QStringLiteral("abfuhr.ics")); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The guard of the previous case gives the clock back when it goes; it must go first.
        m_uhr.reset();
        // Each case starts at the same clock time, which the expected status texts name.
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        // Every case starts with the local calendar file in place.
        QVERIFY(schreiben(ics(), kalender("Restmüll")));
    }

    void abonnierenZeigenBeenden()
    {
        Lauf l = run({QStringLiteral("subscribe"), ics(), QStringLiteral("--name"), QStringLiteral("Abfuhr"),
                      QStringLiteral("--color"), QStringLiteral("FF8000")});
        QVERIFY2(l.status == 0, qPrintable(l.err));
        // Subscribing fetches at once and reports the fetch time and how many entries it found.
        QVERIFY(l.out.contains(QStringLiteral("Abgerufen am 01.12.2026 10:00: 1 Termin.")));

        l = run({QStringLiteral("subscriptions")});
        QCOMPARE(l.status, 0);
        // The listing shows the name followed by a tab, the colour as hex, and the default
        // interval.
        QVERIFY2(l.out.contains(QStringLiteral("Abfuhr\t")) && l.out.contains(QStringLiteral("#FF8000")) &&
                     l.out.contains(QStringLiteral("alle 6 h")),
                 qPrintable(l.out));

        // The own entry of the same day is stored; the subscribed one only shown.
        l = run({QStringLiteral("add"), QStringLiteral("05.12.2026"), QStringLiteral("Einkaufen")});
        QCOMPARE(l.status, 0);
        // add prints the new entry's id.
        const QString eigene = l.out.trimmed();
        l = run({QStringLiteral("days"), QStringLiteral("--from"), QStringLiteral("05.12.2026"),
                 QStringLiteral("--days"), QStringLiteral("1")});
        QCOMPARE(l.status, 0);
        // Matches the "abonniert" array of the day's JSON, which holds one object naming the entry
        // id and the subscription; the id is captured.
        const QRegularExpression abonniert(
            QStringLiteral("\"abonniert\":\\[\\{\"termin\":\"(\\w+)\",\"abo\":\"Abfuhr\"\\}\\]"));
        const QRegularExpressionMatch m = abonniert.match(l.out);
        QVERIFY2(m.hasMatch(), qPrintable(l.out));
        // The day's "termine" list names the subscribed id first, then the own one.
        QVERIFY(l.out.contains(QStringLiteral("\"termine\":[\"") + m.captured(1) + QStringLiteral("\",\"") +
                               eigene));
        QFile store(m_dir->filePath(QStringLiteral("termine.dat")));
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray gespeichert = store.readAll();
        QVERIFY(gespeichert.contains(eigene.toUtf8()));
        // Only the own entry is in the store; the subscribed one is shown but never written there.
        QVERIFY(!gespeichert.contains(m.captured(1).toUtf8()));

        l = run({QStringLiteral("agenda"), QStringLiteral("--from"), QStringLiteral("05.12.2026"),
                 QStringLiteral("--days"), QStringLiteral("1")});
        QVERIFY2(l.out.contains(QStringLiteral("Restmüll")) && l.out.contains(QStringLiteral("Einkaufen")),
                 qPrintable(l.out));

        // The subscription is named "Abfuhr" but removed as "abfuhr", so the name must be matched
        // regardless of case.
        l = run({QStringLiteral("unsubscribe"), QStringLiteral("abfuhr")});
        QVERIFY2(l.status == 0, qPrintable(l.err));
        // Unsubscribing leaves the folder of kept copies empty.
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("Abonnements"))).isEmpty());
        l = run({QStringLiteral("days"), QStringLiteral("--from"), QStringLiteral("05.12.2026"),
                 QStringLiteral("--days"), QStringLiteral("1")});
        QVERIFY2(!l.out.contains(QStringLiteral("abonniert")), qPrintable(l.out));
        QCOMPARE(run({QStringLiteral("subscriptions")}).out, QStringLiteral("Keine Abonnements.\n"));
    }

    void refreshBehaeltLetzteGuteFassung()
    {
        HttpTestServer server;
        server.antworten["/a.ics"] = {200, kalender("Biotonne"), "\"1\"", {}};
        QCOMPARE(run({QStringLiteral("subscribe"), server.url("/a.ics").toString(), QStringLiteral("--name"),
                      QStringLiteral("Bio")})
                     .status,
                 0);
        // The second fetch must be conditional on the ETag from the first.
        QCOMPARE(run({QStringLiteral("refresh")}).status, 0);
        QCOMPARE(server.anfragen.last().kopf.value("if-none-match"), QByteArray("\"1\""));

        server.antworten["/a.ics"] = {200, "<html>Wartung</html>", {}, {}};
        // 600 seconds later, so the failed attempt is stamped ten minutes after the good fetch.
        m_uhr->clock().advanceSecs(600);
        Lauf l = run({QStringLiteral("refresh"), QStringLiteral("Bio")});
        // A failed fetch exits with 3, unlike the 1 for a wrong call, and its error names both the
        // failed and the shown version.
        QCOMPARE(l.status, 3);
        QVERIFY2(l.err.contains(QStringLiteral("Abruf am 01.12.2026 10:10 fehlgeschlagen")) &&
                     l.err.contains(QStringLiteral("Gezeigt wird die Fassung vom 01.12.2026 10:00")),
                 qPrintable(l.err));
        l = run({QStringLiteral("agenda"), QStringLiteral("--from"), QStringLiteral("05.12.2026"),
                 QStringLiteral("--days"), QStringLiteral("1")});
        QVERIFY2(l.out.contains(QStringLiteral("Biotonne")), qPrintable(l.out));
        // The listing also shows the fetch error.
        QVERIFY(run({QStringLiteral("subscriptions")}).out.contains(QStringLiteral("Fehler: Abruf am")));
    }

    // The password of the address goes to the keyring: the list file and the listing
    // never show it, the fetches still send it.
    void passwortNurImSchluesselbund()
    {
        HttpTestServer server;
        server.antworten["/a.ics"] = {200, kalender("Biotonne"), {}, {}};
        auto keyring = std::make_shared<MemoryKeyring>();
        // Builds CliBefehle directly, because cli() offers no way to inject the keyring.
        const auto lauf = [&](const QStringList& args) {
            Lauf l;
            QTextStream out(&l.out);
            QTextStream err(&l.err);
            CliBefehle befehle(out, err);
            befehle.setKeyring(keyring);
            l.status = befehle.run(QStringList{QStringLiteral("--data"), m_dir->path()} + args);
            // Flushing makes sure the strings hold every line before they are returned.
            out.flush();
            err.flush();
            return l;
        };
        Lauf l = lauf({QStringLiteral("subscribe"),
                       server.url("/a.ics", QStringLiteral("anna:Sesam-42")).toString(),
                       QStringLiteral("--name"), QStringLiteral("Bio")});
        QVERIFY2(l.status == 0, qPrintable(l.err));
        // Subscribing fetched at once and sent the credentials from the address.
        QCOMPARE(server.anfragen.last().kopf.value("authorization"),
                 "Basic " + QByteArray("anna:Sesam-42").toBase64());
        QCOMPARE(keyring->entries.size(), 1);
        l = lauf({QStringLiteral("subscriptions")});
        QCOMPARE(l.status, 0);
        QVERIFY2(l.out.contains(server.url("/a.ics").toString()) && !l.out.contains(QStringLiteral("Sesam")),
                 qPrintable(l.out));
        // The list file on disk must not hold the password either.
        QFile liste(m_dir->filePath(QStringLiteral("Abonnements.dat")));
        QVERIFY(liste.open(QIODevice::ReadOnly));
        QVERIFY(!liste.readAll().contains("Sesam"));
        QCOMPARE(lauf({QStringLiteral("refresh"), QStringLiteral("Bio")}).status, 0);
        QCOMPARE(server.anfragen.last().kopf.value("authorization"),
                 "Basic " + QByteArray("anna:Sesam-42").toBase64());
    }

    void falscheAufrufe_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fehler");
        QTest::newRow("ohne Namen") << QStringList{QStringLiteral("subscribe"),
                                                   QStringLiteral("https://a.example/x.ics")}
                                    << QStringLiteral("Aufruf: tirsanel-cli subscribe");
        QTest::newRow("falsche Farbe")
            << QStringList{QStringLiteral("subscribe"), QStringLiteral("https://a.example/x.ics"),
                           QStringLiteral("--name"),    QStringLiteral("X"),
                           QStringLiteral("--color"),   QStringLiteral("rot")}
            << QStringLiteral("Ungültige Farbe");
        QTest::newRow("ftp") << QStringList{QStringLiteral("subscribe"),
                                            QStringLiteral("ftp://a.example/x.ics"), QStringLiteral("--name"),
                                            QStringLiteral("X")}
                             << QStringLiteral("beginnt nicht mit https://");
        QTest::newRow("unbekanntes Abo beenden")
            << QStringList{QStringLiteral("unsubscribe"), QStringLiteral("Nix")}
            << QStringLiteral("Es gibt kein Abonnement „Nix“");
        QTest::newRow("unbekanntes Abo abrufen")
            << QStringList{QStringLiteral("refresh"), QStringLiteral("Nix")}
            << QStringLiteral("Es gibt kein Abonnement „Nix“");
    }

    void falscheAufrufe()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fehler);
        const Lauf l = run(args);
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(fehler), qPrintable(l.err));
        // A failed call must not create the subscription list.
        QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("Abonnements.dat"))));
    }
};

QTEST_GUILESS_MAIN(TestCliAbonnements)
#include "TestCliAbonnements.moc"
