#include "SyncdHarness.h"
#include "cli/CliBefehle.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "sync/SyncStatus.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

struct Lauf
{
    int status = 0;
    QString out;
    QString err;
};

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
    QString m_db;
    SyncdInstance m_dienst;
    std::shared_ptr<MemoryKeyring> m_keyring = std::make_shared<MemoryKeyring>();
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

    Lauf cli(const QStringList& args, const QByteArray& eingabe = {})
    {
        Lauf l;
        QTextStream out(&l.out);
        QTextStream err(&l.err);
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

    QString datenordner(const QString& name)
    {
        const QString ordner = m_dir.filePath(name);
        QDir().mkpath(ordner);
        return ordner;
    }

    Lauf einrichten(const QString& ordner, const QString& key, quint16 port = 0)
    {
        return cli(
            {QStringLiteral("--data"), ordner, QStringLiteral("sync-setup"), QStringLiteral("--server"),
             QStringLiteral("127.0.0.1:%1").arg(port ? port : m_dienst.port()), QStringLiteral("--key"), key,
             QStringLiteral("--user"), QStringLiteral("anna"), QStringLiteral("--no-ssl")},
            "geheim\nDaten-1\n");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("syncd.sqlite"));
        QString problem;
        QVERIFY2(m_dienst.start(m_db, problem), qPrintable(problem));
    }
    void cleanupTestCase() { m_dienst.stop(); }
    void init() { m_dialoge = std::make_unique<ScopedHeadlessDialogs>(); }
    void cleanup() { m_dialoge.reset(); }

    // Stored as the settings page does: the passwords never in plain text, in the
    // keyring when there is one.
    void setupStoresTheAccount_data()
    {
        QTest::addColumn<bool>("schluesselbund");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring") << false;
    }
    void setupStoresTheAccount()
    {
        QFETCH(bool, schluesselbund);
        m_keyring->available = schluesselbund;
        const QString ordner = datenordner(QStringLiteral("setup-%1").arg(schluesselbund));
        const Lauf l = einrichten(ordner, QStringLiteral("Schl1"));
        m_keyring->available = true;
        QCOMPARE(l.status, 0);
        QVERIFY(l.out.contains(schluesselbund ? QStringLiteral("im Schlüsselbund")
                                              : QStringLiteral("geschützt in der Einstellungsdatei")));
        QVERIFY(l.err.contains(QStringLiteral("Benutzername und Passwort lesbar")));
        const QByteArray ini = test::readAll(ordner + QStringLiteral("/settings41.ini"));
        QVERIFY(!ini.contains("geheim") && !ini.contains("Daten-1"));
        const SettingsStore settings(ordner + QStringLiteral("/settings41.ini"));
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
        QTest::newRow("no server") << voll.mid(2) << QByteArray("a\nb\n") << QStringLiteral("--server fehlt");
        QTest::newRow("one password line")
            << voll << QByteArray("nur eins\n") << QStringLiteral("fehlen die Passwörter");
        QTest::newRow("empty password") << voll << QByteArray("\nDaten\n") << QStringLiteral("nicht leer");
        QTest::newRow("password as argument")
            << voll + QStringList{QStringLiteral("--password"), QStringLiteral("x")} << QByteArray("a\nb\n")
            << QStringLiteral("Unerwartetes Argument: --password");
        QTest::newRow("bad address") << QStringList{QStringLiteral("--server"), QStringLiteral("ho st"),
                                                    QStringLiteral("--key"),    QStringLiteral("K"),
                                                    QStringLiteral("--user"),   QStringLiteral("anna")}
                                     << QByteArray("a\nb\n") << QStringLiteral("keine gültige Adresse");
    }
    void setupRefusesWhatIsMissing()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, eingabe);
        QFETCH(QString, text);
        const QString ordner = datenordner(QStringLiteral("abgelehnt"));
        const Lauf l =
            cli(QStringList{QStringLiteral("--data"), ordner, QStringLiteral("sync-setup")} + args, eingabe);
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

        ScopedManualClock uhr(QDateTime(QDate(2026, 12, 1), QTime(8, 15)));
        const Lauf commit = cli({QStringLiteral("--data"), a, QStringLiteral("sync")});
        QCOMPARE(commit.status, 0);
        QVERIFY2(commit.out.startsWith(QStringLiteral("Commit..........\n")), qPrintable(kombiniert(commit)));
        QVERIFY(commit.out.contains(QStringLiteral("Termin [Weihnachtsmarkt] aktualisiert\n")));
        QVERIFY(commit.out.endsWith(QStringLiteral("        .... fertig.\n")));
        const SettingsStore settingsA(a + QStringLiteral("/settings41.ini"));
        QCOMPARE(SyncStatus::gespeicherterHint(settingsA),
                 QString::number(SyncStatus::lastSyncMinutesNow(Clock::instance())));

        const Lauf update =
            cli({QStringLiteral("--data"), b, QStringLiteral("sync"), QStringLiteral("--update-only")});
        QCOMPARE(update.status, 0);
        QVERIFY(update.out.startsWith(QStringLiteral("Update..........\n")));
        QVERIFY(update.out.contains(QStringLiteral("Termin [Weihnachtsmarkt] hinzugefügt\n")));
        TerminListe liste;
        QVERIFY(TerminStore(b + u'/').TermineLaden(liste));
        QCOMPARE(liste.size(), 1);
        QCOMPARE(liste.first()->Text, QStringLiteral("Weihnachtsmarkt"));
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
        const QString ordner = datenordner(QStringLiteral("fehler-") + fall);
        QStringList args{QStringLiteral("--data"), ordner, QStringLiteral("sync")};
        if (fall == QStringLiteral("down")) {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            const quint16 frei = probe.serverPort();
            probe.close();
            QCOMPARE(einrichten(ordner, QStringLiteral("K"), frei).status, 0);
        } else if (fall == QStringLiteral("option")) {
            args << QStringLiteral("--alles");
        }
        const Lauf l = cli(args);
        QCOMPARE(l.status, 1);
        QVERIFY2(kombiniert(l).contains(text), qPrintable(kombiniert(l)));
        const QString ini = ordner + QStringLiteral("/settings41.ini");
        QVERIFY(!QFileInfo::exists(ini) || SyncStatus::gespeicherterHint(SettingsStore(ini)).isEmpty());
    }

    void helpNamesBothCommands()
    {
        QVERIFY(cli({QStringLiteral("--help")}).out.contains(QStringLiteral("sync-setup")));
        const Lauf l = cli({QStringLiteral("sync-setup"), QStringLiteral("--help")});
        QCOMPARE(l.status, 0);
        QVERIFY(l.out.contains(
            QStringLiteral("zuerst das Benutzerpasswort, dann das Datenverschlüsselungspasswort")));
    }
};

QTEST_GUILESS_MAIN(TestCliSync)
#include "TestCliSync.moc"
