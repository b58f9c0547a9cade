/*
 * Runs the command-line front end in-process against temporary data folders. It checks that CalDAV
 * account setup turns away incomplete or unusable input without storing an account. It also checks
 * that a working setup against a locally started Radicale server uploads and downloads entries.
 * Every command goes through cli(), which builds a new command object per run with a NoKeyring and
 * the given text as standard input. Each case takes its own empty folder from ordner(), so no run
 * sees settings from another.
 */
#include "CalDavServer.h"
#include "cli/CliBefehle.h"
#include "storage/KeyringBackend.h"
#include "support/CliLauf.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

// "tirsanel-cli caldav-setup" and "caldav-sync" on data folders of their own.
class TestCliCalDav : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Bumped before use by ordner(), so the subfolders are named 1, 2, 3 and none is used twice.
    int m_ordner = 0;

    // Returns a Lauf holding the exit status and the output and error text of one command line.
    // eingabe is read as standard input, which is where setup takes the password from; the stream
    // works on a copy of it.
    Lauf cli(const QStringList& args, const QByteArray& eingabe = {})
    {
        Lauf l;
        QTextStream out(&l.out);
        QTextStream err(&l.err);
        QByteArray puffer = eingabe;
        QTextStream ein(&puffer);
        CliBefehle befehle(out, err);
        befehle.setKeyring(std::make_shared<NoKeyring>());
        befehle.setEingabe(&ein);
        l.status = befehle.run(args);
        // QTextStream buffers, so without these flushes the text could be missing from l.out and
        // l.err when the Lauf is returned.
        out.flush();
        err.flush();
        return l;
    }
    QString ordner()
    {
        const QString o = m_dir.filePath(QString::number(++m_ordner));
        QDir().mkpath(o);
        return o;
    }

private Q_SLOTS:
    // Columns are the arguments after the command name, the standard input, and a text the error
    // output must contain. voll is a complete argument set for https on local port 1, used by rows
    // meant to fail only on the password or on the connection.
    void setupRefusesWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QString>("text");
        const QStringList voll{QStringLiteral("--url"), QStringLiteral("https://127.0.0.1:1/"),
                               QStringLiteral("--user"), QStringLiteral("anna")};
        QTest::newRow("no address") << QStringList{QStringLiteral("--user"), QStringLiteral("anna")}
                                    << QByteArray("pw\n") << QStringLiteral("--url und --user");
        QTest::newRow("no password on stdin") << voll << QByteArray() << QStringLiteral("fehlt das Passwort");
        QTest::newRow("plain http without leave")
            << QStringList{QStringLiteral("--url"), QStringLiteral("http://127.0.0.1:1/"),
                           QStringLiteral("--user"), QStringLiteral("anna")}
            << QByteArray("pw\n") << QStringLiteral("unverschlüsselt");
        QTest::newRow("not a web address") << QStringList{QStringLiteral("--url"), QStringLiteral("ftp://x/"),
                                                          QStringLiteral("--user"), QStringLiteral("anna")}
                                           << QByteArray("pw\n") << QStringLiteral("keine gültige Adresse");
        QTest::newRow("no server there") << voll << QByteArray("pw\n") << QStringLiteral("Keine Verbindung");
        // A valid password on standard input does not help here: --password itself is refused as
        // an argument, so the password cannot be given on the command line.
        QTest::newRow("password as argument")
            << voll + QStringList{QStringLiteral("--password"), QStringLiteral("x")} << QByteArray("pw\n")
            << QStringLiteral("Unerwartetes Argument: --password");
    }
    // Besides status 1 and the expected message, no settings41.ini may exist, and caldav-sync on
    // the same folder must report that there is no CalDAV account, so the failed setup stored
    // nothing.
    void setupRefusesWhatIsMissing()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, eingabe);
        QFETCH(QString, text);
        const QString o = ordner();
        const Lauf l =
            cli(QStringList{QStringLiteral("--data"), o, QStringLiteral("caldav-setup")} + args, eingabe);
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(text), qPrintable(l.err));
        QVERIFY(!QFileInfo::exists(o + QStringLiteral("/settings41.ini")));
        const Lauf sync = cli({QStringLiteral("--data"), o, QStringLiteral("caldav-sync")});
        QCOMPARE(sync.status, 1);
        QVERIFY2(sync.err.contains(QStringLiteral("kein CalDAV-Konto")), qPrintable(sync.err));
    }

    // Set up from the server's root with a calendar chosen by name, then both ways.
    void setupAndSync()
    {
        // A missing peer tool, or a server that cannot start, skips the test with the returned
        // text as the reason.
        if (const QString fehlt = CalDavPeer::fehlt(); !fehlt.isEmpty())
            QSKIP(qPrintable(fehlt));
        CalDavServer server(CalDavServer::Art::Radicale);
        if (const QString fehlt = server.starten(); !fehlt.isEmpty())
            QSKIP(qPrintable(fehlt));
        // The peer is a second client on the same account. Its two calendars leave setup no single
        // calendar to pick, and its event in familie is there for the download check.
        const CalDavPeer peer(server.wurzel(), CalDavServer::Benutzer, CalDavServer::Passwort);
        const QString url = peer.kalenderAnlegen(QStringLiteral("familie"));
        peer.kalenderAnlegen(QStringLiteral("arbeit"));
        QVERIFY(peer.ablegen(url,
                             "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nBEGIN:VEVENT\r\n"
                             "UID:fest@peer\r\nDTSTAMP:20261101T100000Z\r\nDTSTART;VALUE=DATE:20261224\r\n"
                             "SUMMARY:Heiligabend bei Oma\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        const QString o = ordner();
        const QStringList einrichten{QStringLiteral("--data"),
                                     o,
                                     QStringLiteral("caldav-setup"),
                                     QStringLiteral("--url"),
                                     server.wurzel(),
                                     QStringLiteral("--user"),
                                     CalDavServer::Benutzer,
                                     QStringLiteral("--no-ssl")};
        // Without --calendar, setup fails on an account with more than one calendar and lists the
        // calendar paths it found.
        Lauf l = cli(einrichten, CalDavServer::Passwort.toUtf8() + '\n');
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(QStringLiteral("mehrere Kalender")) &&
                     l.err.contains(QStringLiteral("/anna/arbeit/")),
                 qPrintable(l.err));
        // Naming the calendar makes setup succeed and print the chosen calendar's path.
        l = cli(einrichten + QStringList{QStringLiteral("--calendar"), QStringLiteral("familie")},
                CalDavServer::Passwort.toUtf8() + '\n');
        QCOMPARE(l.status, 0);
        QVERIFY2(l.out.contains(QStringLiteral("/anna/familie/")), qPrintable(l.out));
        // The password is kept in protected form, never as it was typed.
        QVERIFY(
            !test::readAll(o + QStringLiteral("/settings41.ini")).contains(CalDavServer::Passwort.toUtf8()));

        // add prints the new entry's uid; the server copy is looked up by that uid with @tirsanel
        // appended.
        l = cli({QStringLiteral("--data"), o, QStringLiteral("add"), QStringLiteral("27.12.2026"),
                 QStringLiteral("18:00"), QStringLiteral("Kino")});
        QCOMPARE(l.status, 0);
        const QString tuid = l.out.trimmed();
        l = cli({QStringLiteral("--data"), o, QStringLiteral("caldav-sync")});
        QVERIFY2(l.status == 0, qPrintable(l.err));
        QVERIFY2(l.out.contains(QStringLiteral("1 hochgeladen")), qPrintable(l.out));
        QVERIFY(peer.inhalt(url)
                    .value(tuid + QStringLiteral("@tirsanel"))
                    .contains(QStringLiteral("SUMMARY:Kino")));
        // The same sync also brought the peer's event down, so a one-day agenda on 24.12.2026
        // shows its summary.
        l = cli({QStringLiteral("--data"), o, QStringLiteral("agenda"), QStringLiteral("--from"),
                 QStringLiteral("24.12.2026"), QStringLiteral("--days"), QStringLiteral("1")});
        QVERIFY2(l.out.contains(QStringLiteral("Heiligabend bei Oma")), qPrintable(l.out));
        // A wrong password: the server refuses it, and the account stays as it was.
        l = cli(einrichten + QStringList{QStringLiteral("--calendar"), QStringLiteral("familie")},
                QByteArray("falsch\n"));
        // The 401 in the message shows that the server's answer reaches the user, and the next
        // sync, still with status 0, runs on the account that was saved before.
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(QStringLiteral("(401)")), qPrintable(l.err));
        l = cli({QStringLiteral("--data"), o, QStringLiteral("caldav-sync")});
        QVERIFY2(l.status == 0, qPrintable(l.err));
    }
};

QTEST_GUILESS_MAIN(TestCliCalDav)
#include "TestCliCalDav.moc"
