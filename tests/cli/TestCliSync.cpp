/*
 * Runs the command-line front end inside the test process against one sync service, which is
 * started once for all tests on a SQLite file in a temporary folder. Each test creates an account
 * in that database and sets up one or more data folders with sync-setup. It then drives add, edit,
 * delete, sync and sync-rekey through the same entry point a shell would use. Results are judged
 * by exit status, printed lines, messages caught by the headless dialogs, and the entries and
 * settings left on disk. Only the files on disk and the shared in-memory keyring carry over from
 * one run to the next, so every command starts as if after a restart.
 */
#include "SyncdHarness.h"
#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "cli/CliBefehle.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "sync/KontoRevision.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncKonto.h"
#include "sync/SyncNeuverschluesselung.h"
#include "sync/SyncStatus.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Outcome of one command: the status returned by run() and the text written to each stream.
struct Lauf
{
    int status = 0;
    QString out;
    QString err;
};

// Both streams together, for failure messages and for texts that may be written to either one.
QString kombiniert(const Lauf& l)
{
    return l.out + l.err;
}

} // namespace

// "tirsanel-cli sync-setup" and "tirsanel-cli sync" on data folders of their own,
// against the real tirsanel-syncd.
class TestCliSync : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the service's database; createAccount writes accounts into it directly.
    QString m_db;
    // One service for the whole test case, started in initTestCase and stopped in cleanupTestCase.
    SyncdInstance m_dienst;
    // Shared by every run; setupStoresTheAccount switches it off for one row and turns it back on
    // right after.
    std::shared_ptr<MemoryKeyring> m_keyring = std::make_shared<MemoryKeyring>();
    // Recreated before each test so that messages caught in one test are not seen by the next.
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

    // A fresh CliBefehle for every call, so nothing in memory links two runs. The input bytes
    // become stdin, with passwords given one per line. Both streams are flushed before returning
    // so the strings hold everything written.
    Lauf cli(const QStringList& args, const QByteArray& eingabe = {})
    {
        Lauf l;
        QTextStream out(&l.out);
        QTextStream err(&l.err);
        // A non-const copy, because the input stream reads from a buffer it can address.
        QByteArray puffer = eingabe;
        QTextStream ein(&puffer);
        CliBefehle befehle(out, err);
        befehle.setKeyring(m_keyring);
        befehle.setEingabe(&ein);
        l.status = befehle.run(args);
        out.flush();
        err.flush();
        return l;
    }

    // Creates the folder with its parents if needed; an existing folder is returned as it is, so a
    // repeated name reuses its files.
    QString datenordner(const QString& name)
    {
        const QString ordner = m_dir.filePath(name);
        QDir().mkpath(ordner);
        return ordner;
    }

    // Uses the test service's port when port is 0. Stdin gives the user password first and the
    // data password second, the order the sync-setup help names.
    Lauf einrichten(const QString& ordner, const QString& key, quint16 port = 0,
                    const QByteArray& datenpasswort = "Daten-1")
    {
        return cli(
            {QStringLiteral("--data"), ordner, QStringLiteral("sync-setup"), QStringLiteral("--server"),
             QStringLiteral("127.0.0.1:%1").arg(port ? port : m_dienst.port()), QStringLiteral("--key"), key,
             QStringLiteral("--user"), QStringLiteral("anna"), QStringLiteral("--no-ssl")},
            "geheim\n" + datenpasswort + '\n');
    }

    // Runs one command on a data folder with no input.
    Lauf imOrdner(const QString& ordner, const QStringList& args)
    {
        return cli(QStringList{QStringLiteral("--data"), ordner} + args);
    }

    // Reads the entries straight from the store file; the result of TermineLaden is not checked,
    // so a failed load shows up as a wrong count.
    static TerminListe gespeichert(const QString& ordner)
    {
        TerminListe liste;
        TerminStore(ordner + u'/').TermineLaden(liste);
        return liste;
    }

    // Two folders of one new account.
    std::pair<QString, QString> zweiGeraete(const QString& name, QString* key = nullptr)
    {
        // A new account for each pair; the statuses of both setups are not checked here.
        const QString k = createAccount(m_db, {{QStringLiteral("anna"), "geheim"}});
        if (key)
            *key = k;
        const QString a = datenordner(name + QStringLiteral("-a"));
        const QString b = datenordner(name + QStringLiteral("-b"));
        einrichten(a, k);
        einrichten(b, k);
        return {a, b};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary folder holds the service database and every data folder.
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("syncd.sqlite"));
        QString problem;
        // On failure the harness's reason is printed.
        QVERIFY2(m_dienst.start(m_db, problem), qPrintable(problem));
    }
    void cleanupTestCase() { m_dienst.stop(); }
    void init() { m_dialoge = std::make_unique<ScopedHeadlessDialogs>(); }
    void cleanup() { m_dialoge.reset(); }

    // Stored as the settings page does: the passwords never in plain text, in the
    // keyring when there is one.
    void setupStoresTheAccount_data()
    {
        // Both rows run the same setup, differing only in whether a keyring is available.
        QTest::addColumn<bool>("schluesselbund");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring") << false;
    }
    void setupStoresTheAccount()
    {
        QFETCH(bool, schluesselbund);
        // Set only for this one setup, and restored before any check, so a failing check cannot
        // leave later tests without a keyring.
        m_keyring->available = schluesselbund;
        // One folder for each row.
        const QString ordner = datenordner(QStringLiteral("setup-%1").arg(schluesselbund));
        const Lauf l = einrichten(ordner, QStringLiteral("Schl1"));
        m_keyring->available = true;
        QCOMPARE(l.status, 0);
        // The confirmation names where the passwords went, which depends on the row.
        QVERIFY(l.out.contains(schluesselbund ? QStringLiteral("im Schlüsselbund")
                                              : QStringLiteral("geschützt in der Einstellungsdatei")));
        // This warning on stderr is expected in both rows.
        QVERIFY(l.err.contains(QStringLiteral("Benutzername und Passwort lesbar")));
        const QByteArray ini = test::readAll(ordner + QStringLiteral("/settings41.ini"));
        // Neither the user password nor the data password may appear as plain text in the settings
        // file.
        QVERIFY(!ini.contains("geheim") && !ini.contains("Daten-1"));
        const SettingsStore settings(ordner + QStringLiteral("/settings41.ini"));
        // The server address, key, user name and the SSL flag are checked under the keys where the
        // settings page stores them.
        QCOMPARE(settings.value(QStringLiteral("Form3"), QStringLiteral("SyncServer")),
                 QStringLiteral("127.0.0.1:%1").arg(m_dienst.port()));
        QCOMPARE(settings.value(QStringLiteral("Form3"), QStringLiteral("ServerURL.Text")),
                 QStringLiteral("Schl1"));
        QCOMPARE(settings.value(QStringLiteral("Form3"), QStringLiteral("Benutzername.Text")),
                 QStringLiteral("anna"));
        QCOMPARE(settings.value(QStringLiteral("Form3"), QStringLiteral("useSSL.Checked")),
                 QStringLiteral("FALSE"));
    }

    void setupRefusesWhatIsMissing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("eingabe");
        QTest::addColumn<QString>("text");
        const QStringList voll{QStringLiteral("--server"), QStringLiteral("sync.example.org"),
                               QStringLiteral("--key"),    QStringLiteral("K"),
                               QStringLiteral("--user"),   QStringLiteral("anna")};
        // mid(2) drops --server and its value, keeping key and user.
        QTest::newRow("no server") << voll.mid(2) << QByteArray("a\nb\n") << QStringLiteral("--server fehlt");
        // A single input line leaves the data password missing.
        QTest::newRow("one password line")
            << voll << QByteArray("nur eins\n") << QStringLiteral("fehlen die Passwörter");
        // The first line is empty, so the user password is empty.
        QTest::newRow("empty password") << voll << QByteArray("\nDaten\n") << QStringLiteral("nicht leer");
        // Passwords are accepted only on stdin, never as an argument.
        QTest::newRow("password as argument")
            << voll + QStringList{QStringLiteral("--password"), QStringLiteral("x")} << QByteArray("a\nb\n")
            << QStringLiteral("Unerwartetes Argument: --password");
        // A space in the host name makes the address invalid.
        QTest::newRow("bad address") << QStringList{QStringLiteral("--server"), QStringLiteral("ho st"),
                                                    QStringLiteral("--key"),    QStringLiteral("K"),
                                                    QStringLiteral("--user"),   QStringLiteral("anna")}
                                     << QByteArray("a\nb\n") << QStringLiteral("keine gültige Adresse");
    }
    // Every row shares one folder; none of them may write a server entry into it.
    void setupRefusesWhatIsMissing()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, eingabe);
        QFETCH(QString, text);
        const QString ordner = datenordner(QStringLiteral("abgelehnt"));
        const Lauf l =
            cli(QStringList{QStringLiteral("--data"), ordner, QStringLiteral("sync-setup")} + args, eingabe);
        // Each refusal exits with 1, and the settings file is either absent or has no ServerURL
        // entry.
        QCOMPARE(l.status, 1);
        QVERIFY2(l.err.contains(text), qPrintable(l.err));
        QVERIFY(!QFileInfo::exists(ordner + QStringLiteral("/settings41.ini")) ||
                !test::readAll(ordner + QStringLiteral("/settings41.ini")).contains("ServerURL"));
    }

    // Two data folders meet through the service; the run's lines are printed and the
    // time of the completed run is noted where the calendar window reads it.
    void syncsThroughTheService()
    {
        const QString key = createAccount(m_db, {{QStringLiteral("anna"), "geheim"}});
        const QString a = datenordner(QStringLiteral("a"));
        const QString b = datenordner(QStringLiteral("b"));
        QCOMPARE(einrichten(a, key).status, 0);
        QCOMPARE(einrichten(b, key).status, 0);
        QCOMPARE(cli({QStringLiteral("--data"), a, QStringLiteral("add"), QStringLiteral("12.12.2026"),
                      QStringLiteral("18:30"), QStringLiteral("Weihnachtsmarkt")})
                     .status,
                 0);

        // The clock is fixed before the sync so that the stored hint can be compared with a value
        // taken from the same clock.
        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 1), QTime(8, 15)));
        const Lauf commit = cli({QStringLiteral("--data"), a, QStringLiteral("sync")});
        QCOMPARE(commit.status, 0);
        // A plain sync first prints the commit header, then one line for each entry, and then the
        // closing line.
        QVERIFY2(commit.out.startsWith(QStringLiteral("Commit..........\n")), qPrintable(kombiniert(commit)));
        QVERIFY(commit.out.contains(QStringLiteral("Termin [Weihnachtsmarkt] aktualisiert\n")));
        QVERIFY(commit.out.endsWith(QStringLiteral("        .... fertig.\n")));
        const SettingsStore settingsA(a + QStringLiteral("/settings41.ini"));
        // A completed run stores the minutes value for 1 Dec 2026 08:15 as its hint.
        QCOMPARE(SyncStatus::gespeicherterHint(settingsA),
                 QString::number(SyncStatus::lastSyncMinutesNow(Clock::instance())));

        // --update-only on b only fetches, so b prints the update header and the entry arrives as
        // added.
        const Lauf update =
            cli({QStringLiteral("--data"), b, QStringLiteral("sync"), QStringLiteral("--update-only")});
        QCOMPARE(update.status, 0);
        QVERIFY(update.out.startsWith(QStringLiteral("Update..........\n")));
        QVERIFY(update.out.contains(QStringLiteral("Termin [Weihnachtsmarkt] hinzugefügt\n")));
        TerminListe liste;
        QVERIFY(TerminStore(b + u'/').TermineLaden(liste));
        QCOMPARE(liste.size(), 1);
        QCOMPARE(liste.first()->Text, QStringLiteral("Weihnachtsmarkt"));
        // In this fresh account, the one committed entry carries revision 1.
        QCOMPARE(liste.first()->Rev, 1);
    }

    void failedRunsExitNonZero_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QString>("text");
        QTest::newRow("service down")
            << QStringLiteral("down") << QStringLiteral("Fehler: Keine Verbindung.");
        QTest::newRow("no account") << QStringLiteral("kein Konto")
                                    << QStringLiteral("noch kein Synchronisationskonto");
        QTest::newRow("unknown option")
            << QStringLiteral("option") << QStringLiteral("Unerwartetes Argument: --alles");
    }
    void failedRunsExitNonZero()
    {
        QFETCH(QString, fall);
        QFETCH(QString, text);
        // One folder for each row; the "kein Konto" row is never set up.
        const QString ordner = datenordner(QStringLiteral("fehler-") + fall);
        QStringList args{QStringLiteral("--data"), ordner, QStringLiteral("sync")};
        if (fall == QStringLiteral("down")) {
            // Binding to port 0 gets a free port, which is released again, so setup points at a
            // port where nothing listens.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            const quint16 frei = probe.serverPort();
            probe.close();
            // Setup does not need the service, so it succeeds with that port.
            QCOMPARE(einrichten(ordner, QStringLiteral("K"), frei).status, 0);
        } else if (fall == QStringLiteral("option")) {
            args << QStringLiteral("--alles");
        }
        const Lauf l = cli(args);
        QCOMPARE(l.status, 1);
        QVERIFY2(kombiniert(l).contains(text), qPrintable(kombiniert(l)));
        const QString ini = ordner + QStringLiteral("/settings41.ini");
        // A failed run stores no hint of a completed sync.
        QVERIFY(!QFileInfo::exists(ini) || SyncStatus::gespeicherterHint(SettingsStore(ini)).isEmpty());
    }

    // Every command runs on a calendar freshly loaded from disk, as after a restart. A
    // change to the entry received last must not come back as someone else's conflict.
    void ownChangeAfterRestartIsNoConflict_data()
    {
        QTest::addColumn<QStringList>("aenderung");
        QTest::addColumn<QString>("textDanach"); // empty: deleted
        QTest::newRow("edit") << QStringList{QStringLiteral("edit"), QStringLiteral("--text"),
                                             QStringLiteral("Zahnarzt verschoben"), QStringLiteral("--time"),
                                             QStringLiteral("16:00")}
                              << QStringLiteral("Zahnarzt verschoben");
        QTest::newRow("delete") << QStringList{QStringLiteral("delete")} << QString();
    }
    void ownChangeAfterRestartIsNoConflict()
    {
        QFETCH(QStringList, aenderung);
        QFETCH(QString, textDanach);
        // The data tag in the folder names gives each row its own pair and account.
        const auto [a, b] =
            zweiGeraete(QStringLiteral("neustart-") + QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(
            imOrdner(a, {QStringLiteral("add"), QStringLiteral("03.03.2026"), QStringLiteral("Einkaufen")})
                .status,
            0);
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        const Lauf neu = imOrdner(a, {QStringLiteral("add"), QStringLiteral("04.03.2026"),
                                      QStringLiteral("15:00"), QStringLiteral("Zahnarzt")});
        // add prints the new entry's TUID on stdout.
        const QString tuid = neu.out.trimmed();
        // After these two syncs, both folders hold Zahnarzt with a revision from the service, and
        // a's copy is the one it committed last.
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        QCOMPARE(imOrdner(b, {QStringLiteral("sync")}).status, 0);

        // The TUID goes after the command word, giving "edit <tuid> --text … --time 16:00" or
        // "delete <tuid>".
        const Lauf geaendert = imOrdner(a, aenderung.mid(0, 1) + QStringList{tuid} + aenderung.mid(1));
        QVERIFY2(geaendert.status == 0, qPrintable(kombiniert(geaendert)));
        const Lauf commit = imOrdner(a, {QStringLiteral("sync")});
        QVERIFY2(commit.status == 0, qPrintable(kombiniert(commit)));
        // Neither stream may report a conflict for a's own change.
        QVERIFY2(!kombiniert(commit).contains(QStringLiteral("Konflikt")), qPrintable(kombiniert(commit)));
        QCOMPARE(imOrdner(b, {QStringLiteral("sync")}).status, 0);

        // In each folder there must be exactly one entry with the TUID, because a delete keeps a
        // marked entry. Every entry must have a positive revision, and the sorted list of live
        // texts must match, since the expected list is already in order.
        for (const QString& ordner : {a, b}) {
            const TerminListe liste = gespeichert(ordner);
            QStringList lebend;
            int mitTuid = 0;
            for (const TerminPtr& t : liste) {
                mitTuid += t->TUID == tuid;
                if (t->del == 0)
                    lebend << t->Text;
                QVERIFY(t->Rev > 0);
            }
            QCOMPARE(mitTuid, 1);
            QStringList erwartet{QStringLiteral("Einkaufen")};
            if (!textDanach.isEmpty())
                erwartet << textDanach;
            lebend.sort();
            QCOMPARE(lebend, erwartet);
        }
    }

    // The reset of the sync information forgets the revision kept for the account, so
    // everything is fetched and sent again.
    void resetForgetsTheKeptRevision()
    {
        const auto [a, b] = zweiGeraete(QStringLiteral("zuruecksetzen"));
        QCOMPARE(
            imOrdner(a, {QStringLiteral("add"), QStringLiteral("03.03.2026"), QStringLiteral("Eins")}).status,
            0);
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        SettingsStore settings(a + QStringLiteral("/settings41.ini"));
        // After one sync the account has exactly one kept revision in its section.
        QCOMPARE(settings.keys(KontoRevision::Abschnitt).size(), 1);
        // The calendar uses the same settings object, so the reset's removal can be seen through
        // it at once.
        Kalender kalender(a + u'/', &settings);
        QVERIFY(kalender.TermineLaden());
        QVERIFY(Wartung::SyncInformationZuruecksetzen(kalender));
        QVERIFY(settings.keys(KontoRevision::Abschnitt).isEmpty());
    }

    // A store taken over from an older copy lacks what came since the kept revision:
    // the revision is not trusted then, and the next run fetches what is missing.
    void olderStoreDoesNotTrustTheKeptRevision()
    {
        const auto [a, b] = zweiGeraete(QStringLiteral("aelter"));
        QCOMPARE(
            imOrdner(a, {QStringLiteral("add"), QStringLiteral("03.03.2026"), QStringLiteral("Eins")}).status,
            0);
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        // Snapshot of a's store after its first sync, holding only Eins.
        const QByteArray alt = test::readAll(a + QStringLiteral("/termine.dat"));
        QCOMPARE(
            imOrdner(b, {QStringLiteral("add"), QStringLiteral("04.03.2026"), QStringLiteral("Zwei")}).status,
            0);
        QCOMPARE(imOrdner(b, {QStringLiteral("sync")}).status, 0);
        // Now a holds both entries, and its kept revision covers Zwei.
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        QCOMPARE(gespeichert(a).size(), 2);

        // The older file is put back, so the kept revision now claims more than the store holds.
        test::writeAll(a + QStringLiteral("/termine.dat"), alt);
        QCOMPARE(gespeichert(a).size(), 1);
        // The update must fetch Zwei again instead of starting from the kept revision.
        const Lauf l = imOrdner(a, {QStringLiteral("sync"), QStringLiteral("--update-only")});
        QCOMPARE(l.status, 0);
        QVERIFY2(l.out.contains(QStringLiteral("Termin [Zwei] hinzugefügt")), qPrintable(l.out));
        QCOMPARE(gespeichert(a).size(), 2);
    }

    // The service refusing an update (another data password) is no completed run.
    void refusedUpdateIsNotCompleted()
    {
        QString key;
        // The key is kept so that a third folder can join the same account.
        const auto [a, b] = zweiGeraete(QStringLiteral("abgelehnt"), &key);
        QCOMPARE(
            imOrdner(a, {QStringLiteral("add"), QStringLiteral("03.03.2026"), QStringLiteral("Eins")}).status,
            0);
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        const QString c = datenordner(QStringLiteral("abgelehnt-c"));
        // Same account, but a different data password: the service refuses this folder's updates.
        QCOMPARE(einrichten(c, key, 0, "Anderes-Passwort").status, 0);
        QCOMPARE(
            imOrdner(c, {QStringLiteral("add"), QStringLiteral("05.03.2026"), QStringLiteral("Drei")}).status,
            0);
        // Both an update-only run and a full sync must fail with 1, show the dialog message, print
        // "abgelehnt", never print "fertig" and store no hint.
        for (const QStringList& args : {QStringList{QStringLiteral("sync"), QStringLiteral("--update-only")},
                                        QStringList{QStringLiteral("sync")}}) {
            const Lauf l = imOrdner(c, args);
            QCOMPARE(l.status, 1);
            QVERIFY2(m_dialoge->dialogs().messages.join(u'\n').contains(QStringLiteral("unterscheidet sich")),
                     qPrintable(kombiniert(l)));
            QVERIFY(l.out.contains(QStringLiteral("abgelehnt")));
            // Cleared between the two runs so that the second check only sees its own message.
            m_dialoge->dialogs().messages.clear();
            QVERIFY(!l.out.contains(QStringLiteral("fertig")));
            QVERIFY(SyncStatus::gespeicherterHint(SettingsStore(c + QStringLiteral("/settings41.ini")))
                        .isEmpty());
        }
    }

    // The service hands out at most 30000 entries per update; a new device gets all of
    // them in its first run.
    void longUpdateArrivesInOneRun()
    {
        QString key;
        const auto [a, b] = zweiGeraete(QStringLiteral("lang"), &key);
        const SettingsStore settings(a + QStringLiteral("/settings41.ini"));
        // The account is read from a's settings; the data password is set to the one given at
        // setup, since the commit body and pwh below are built from it.
        SyncKonto konto = SyncKonto::aus(Einstellungen::laden(settings), &settings);
        konto.datenpasswort = QStringLiteral("Daten-1");
        // 1500 entries more than one update answer carries, so the fetch cannot finish in a single
        // answer.
        const int anzahl = SyncAnfrage::MaxAntwortTermine + 1500;
        TerminListe termine;
        for (int i = 0; i < anzahl; ++i) {
            auto t = std::make_shared<TTermin>();
            // Dates repeat over the 365 days from 1 Jan 2026.
            t->DatumZeit = toDateValue(QDate(2026, 1, 1).addDays(i % 365));
            t->Text = QStringLiteral("Termin %1").arg(i);
            t->changed();
            termine.append(t);
        }
        // The whole batch goes to the service in one direct HTTP commit, with a two-minute
        // timeout, so that only the fetch goes through the command line.
        RawHttp http(m_dienst.port());
        const HttpAnswer antwort = http.exchange(
            RawHttp::request("POST", SyncProtocol::commitTarget(key, 0, SyncAnfrage::pwh(konto).toLatin1()),
                             "anna", "geheim", SyncAnfrage::commitKoerper(termine, konto.datenpasswort)),
            120000);
        QCOMPARE(antwort.status, 200);

        const Lauf l = imOrdner(b, {QStringLiteral("sync"), QStringLiteral("--update-only")});
        QVERIFY2(l.status == 0, qPrintable(l.err));
        // Two update headers show that the run asked a second time for the rest, yet it reports
        // completion only once.
        QCOMPARE(l.out.count(QStringLiteral("Update..........\n")), 2);
        QCOMPARE(l.out.count(QStringLiteral("fertig.")), 1);
        const TerminListe liste = gespeichert(b);
        QCOMPARE(liste.size(), anzahl);
        // The last stored entry carries revision anzahl, and the status line reports the same
        // number.
        QCOMPARE(liste.last()->Rev, anzahl);
        QVERIFY(l.out.contains(QStringLiteral("Aktueller Stand: Rev. %1\n").arg(anzahl)));
    }

    // Reads a folder's stored data password through PasswordStore, from the keyring or the
    // settings file.
    QString datenpasswort(const QString& ordner)
    {
        SettingsStore settings(ordner + QStringLiteral("/settings41.ini"));
        QString passwort;
        PasswordStore(settings, m_keyring).load(PasswortArt::Datenpasswort, passwort);
        return passwort;
    }

    // Removed here as the clean-up of old entries does it: no deletion, just gone.
    static void entfernen(const QString& ordner, const QString& text)
    {
        // Takes exactly one entry with that text out of the store file and saves, leaving no
        // deletion mark, unlike the delete command.
        TerminStore store(ordner + u'/');
        TerminListe liste;
        QVERIFY(store.TermineLaden(liste));
        QVERIFY(liste.removeIf([&](const TerminPtr& t) { return t->Text == text; }) == 1);
        QVERIFY(store.TermineSpeichern(liste));
    }

    static QStringList texte(const QString& ordner)
    {
        QStringList out;
        // Deleted entries are tagged so that the comparison also checks which entries are marked.
        for (const TerminPtr& t : gespeichert(ordner))
            out << t->Text + (t->del ? QStringLiteral(" (gelöscht)") : QString());
        out.sort();
        return out;
    }

    // All dialog messages since the last clear, one per line.
    QString meldungen() const { return m_dialoge->dialogs().messages.join(u'\n'); }

    // A new data password: every entry the service holds goes out again under it, the ones
    // cleaned up here as deletions, so a new device reads all of them; one still on the old
    // password is told what happened, and reads everything once it has the new one.
    void rekeyCommitsEverythingUnderTheNewPassword()
    {
        QString key;
        const auto [a, b] = zweiGeraete(QStringLiteral("neuerSchluessel"), &key);
        // Alt and Eins are added; Zwei's TUID is kept for the delete below.
        for (const char* text : {"Alt", "Eins"})
            QCOMPARE(
                imOrdner(a, {QStringLiteral("add"), QStringLiteral("03.03.2026"), QString::fromLatin1(text)})
                    .status,
                0);
        const QString zwei =
            imOrdner(a, {QStringLiteral("add"), QStringLiteral("04.03.2026"), QStringLiteral("Zwei")})
                .out.trimmed();
        QCOMPARE(imOrdner(a, {QStringLiteral("sync")}).status, 0);
        QCOMPARE(imOrdner(b, {QStringLiteral("sync")}).status, 0);
        // After both folders have synced, a changes three ways: Alt is removed from the file only,
        // Zwei is deleted by command, and Drei is added without syncing.
        entfernen(a, QStringLiteral("Alt"));
        QCOMPARE(imOrdner(a, {QStringLiteral("delete"), zwei}).status, 0);
        QCOMPARE(
            imOrdner(a, {QStringLiteral("add"), QStringLiteral("05.03.2026"), QStringLiteral("Drei")}).status,
            0);
        const QStringList rekey{QStringLiteral("--data"), a, QStringLiteral("sync-rekey")};

        // The input gives the old password, then the new one; a wrong old password is refused.
        Lauf l = cli(rekey, "Falsch\nNeu-2\n");
        QCOMPARE(l.status, 1);
        QVERIFY(meldungen().contains(QStringLiteral("stimmt nicht")));

        m_dialoge->dialogs().messages.clear();
        l = cli(rekey, "Daten-1\nNeu-2\n");
        QVERIFY2(l.status == 0, qPrintable(kombiniert(l) + meldungen()));
        // The count of 4 matches Alt, Eins, Zwei and Drei going out under the new password.
        QVERIFY2(meldungen().contains(SyncNeuverschluesselung::fertigText(4)), qPrintable(meldungen()));
        QCOMPARE(datenpasswort(a), QStringLiteral("Neu-2"));
        const QStringList erwartet{QStringLiteral("Alt (gelöscht)"), QStringLiteral("Drei"),
                                   QStringLiteral("Eins"), QStringLiteral("Zwei (gelöscht)")};
        // Alt is back in a as a deletion, next to Zwei's deletion and the two live entries.
        QCOMPARE(texte(a), erwartet);

        const QString c = datenordner(QStringLiteral("neuerSchluessel-c"));
        // A new device on the new password reads the same four entries.
        QCOMPARE(einrichten(c, key, 0, "Neu-2").status, 0);
        m_dialoge->dialogs().messages.clear();
        l = imOrdner(c, {QStringLiteral("sync")});
        QVERIFY2(l.status == 0, qPrintable(kombiniert(l) + meldungen()));
        QCOMPARE(texte(c), erwartet);

        m_dialoge->dialogs().messages.clear();
        // b still has the old password: it is refused, told of the change, and keeps its three
        // entries until it is set up with Neu-2.
        l = imOrdner(b, {QStringLiteral("sync")});
        QCOMPARE(l.status, 1);
        QVERIFY2(meldungen().contains(QStringLiteral("wurde auf einem anderen Gerät geändert")),
                 qPrintable(meldungen()));
        QCOMPARE(gespeichert(b).size(), 3);
        QCOMPARE(einrichten(b, key, 0, "Neu-2").status, 0);
        l = imOrdner(b, {QStringLiteral("sync")});
        QVERIFY2(l.status == 0, qPrintable(kombiniert(l) + meldungen()));
        QCOMPARE(texte(b), erwartet);
    }

    void helpNamesBothCommands()
    {
        // The general help lists sync-setup.
        QVERIFY(cli({QStringLiteral("--help")}).out.contains(QStringLiteral("sync-setup")));
        const Lauf l = cli({QStringLiteral("sync-setup"), QStringLiteral("--help")});
        QCOMPARE(l.status, 0);
        // The help for sync-setup states the order of the two password lines.
        QVERIFY(l.out.contains(
            QStringLiteral("zuerst das Benutzerpasswort, dann das Datenverschlüsselungspasswort")));
    }
};

QTEST_GUILESS_MAIN(TestCliSync)
#include "TestCliSync.moc"
