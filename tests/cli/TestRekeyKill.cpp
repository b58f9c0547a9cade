#include "SyncdHarness.h"
#include "cli/CliBefehle.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/KeyringBackend.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// More than one commit of 1000: the change of the data password needs several.
constexpr int kEintraege = 1500;

} // namespace

// "tirsanel-cli sync-rekey" killed while the service holds one of its commits, against a
// build of tirsanel-syncd that holds each commit open for a moment: the same change
// started again, or a plain sync once the new password is stored, finishes it without
// losing an entry, and a new device with the new password reads the whole account.
class TestRekeyKill : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_db;
    SyncdInstance m_dienst;
    std::shared_ptr<MemoryKeyring> m_keyring = std::make_shared<MemoryKeyring>();
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;

    struct Lauf
    {
        int status = 0;
        QString text;
    };

    Lauf cli(const QString& ordner, const QStringList& args, const QByteArray& eingabe = {})
    {
        Lauf l;
        QTextStream out(&l.text);
        QByteArray puffer = eingabe;
        QTextStream ein(&puffer);
        CliBefehle befehle(out, out);
        befehle.setKeyring(m_keyring);
        befehle.setEingabe(&ein);
        l.status = befehle.run(QStringList{QStringLiteral("--data"), ordner} + args);
        out.flush();
        l.text += m_dialoge->dialogs().messages.join(u'\n');
        m_dialoge->dialogs().messages.clear();
        return l;
    }

    QString einrichten(const QString& name, const QString& key, const QByteArray& datenpasswort)
    {
        const QString ordner = m_dir.filePath(name);
        QDir().mkpath(ordner);
        const Lauf l = cli(ordner,
                           {QStringLiteral("sync-setup"), QStringLiteral("--server"),
                            QStringLiteral("127.0.0.1:%1").arg(m_dienst.port()), QStringLiteral("--key"), key,
                            QStringLiteral("--user"), QStringLiteral("anna"), QStringLiteral("--no-ssl")},
                           "geheim\n" + datenpasswort + '\n');
        [&] { QVERIFY2(l.status == 0, qPrintable(l.text)); }();
        return ordner;
    }

    static TerminListe gespeichert(const QString& ordner)
    {
        TerminListe liste;
        TerminStore(ordner + u'/').TermineLaden(liste);
        return liste;
    }

    // Syncs until nothing waits; a commit takes 1000 entries at a time.
    Lauf syncBisFertig(const QString& ordner)
    {
        Lauf l;
        for (int i = 0; i < 5; ++i) {
            l = cli(ordner, {QStringLiteral("sync")});
            const TerminListe liste = gespeichert(ordner);
            if (l.status != 0 ||
                std::none_of(liste.cbegin(), liste.cend(), [](const TerminPtr& t) { return t->Rev <= 0; }))
                break;
        }
        return l;
    }

    QString datenpasswort(const QString& ordner)
    {
        SettingsStore settings(ordner + QStringLiteral("/settings41.ini"));
        QString passwort;
        PasswordStore(settings, m_keyring).load(PasswortArt::Datenpasswort, passwort);
        return passwort;
    }

    int angehalten() { return static_cast<int>(m_dienst.messages().count("Commit angehalten")); }
    int commitsFertig() { return static_cast<int>(m_dienst.accessLog().count("/commit.php")); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("syncd.sqlite"));
        m_dienst.setProgram(syncdSeamsProgram());
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        umgebung.insert(QStringLiteral("TIRSANEL_SYNCD_COMMIT_PAUSE_MS"), QStringLiteral("700"));
        QString problem;
        QVERIFY2(m_dienst.start(m_db, problem, {}, umgebung), qPrintable(problem));
        // The command-line process finds no keyring: both keep the passwords in the settings.
        m_keyring->available = false;
    }
    void cleanupTestCase() { m_dienst.stop(); }
    void init() { m_dialoge = std::make_unique<ScopedHeadlessDialogs>(); }
    void cleanup() { m_dialoge.reset(); }

    void killedRekeyIsFinishedLater_data()
    {
        QTest::addColumn<bool>("wartet");         // a change made here waits for the sync
        QTest::addColumn<int>("getoetetBei");     // the held commit of the change it is killed in
        QTest::addColumn<bool>("neuGespeichert"); // the new password reached the settings
        QTest::addColumn<bool>("nurSync");        // finished by a plain sync instead of the change again
        QTest::newRow("sending what waits") << true << 1 << false << false;
        QTest::newRow("taking the new password") << false << 1 << false << false;
        QTest::newRow("sending the rest, then the change again") << false << 2 << true << false;
        QTest::newRow("sending the rest, then a sync") << false << 2 << true << true;
    }

    void killedRekeyIsFinishedLater()
    {
        QFETCH(bool, wartet);
        QFETCH(int, getoetetBei);
        QFETCH(bool, neuGespeichert);
        QFETCH(bool, nurSync);
        const QString key = createAccount(m_db, {{QStringLiteral("anna"), "geheim"}});
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString a = einrichten(name + QStringLiteral("-a"), key, "Alt-1");
        const QString b = einrichten(name + QStringLiteral("-b"), key, "Alt-1");
        {
            TerminStore store(a + u'/');
            TerminListe liste;
            for (int i = 0; i < kEintraege; ++i) {
                auto t = std::make_shared<TTermin>();
                t->DatumZeit = 46000 + i % 300;
                t->Text = QStringLiteral("Termin %1").arg(i);
                t->Rev = 0;
                liste.append(t);
            }
            QVERIFY(store.TermineSpeichern(liste));
        }
        Lauf l = syncBisFertig(a);
        QVERIFY2(l.status == 0, qPrintable(l.text));
        if (wartet) {
            const QString tuid = gespeichert(a).first()->TUID;
            QCOMPARE(
                cli(a, {QStringLiteral("edit"), tuid, QStringLiteral("--text"), QStringLiteral("Geändert")})
                    .status,
                0);
        }

        QProcess rekey;
        QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
        // No session bus: the keyring is given up at once.
        umgebung.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        rekey.setProcessEnvironment(umgebung);
        rekey.setProgram(QStringLiteral(TIRSANEL_CLI));
        rekey.setArguments({QStringLiteral("--data"), a, QStringLiteral("sync-rekey")});
        const int vorher = angehalten();
        rekey.start();
        QVERIFY(rekey.waitForStarted());
        rekey.write("Alt-1\nNeu-2\n");
        rekey.closeWriteChannel();
        const bool erreicht = QTest::qWaitFor(
            [&] { return angehalten() >= vorher + getoetetBei || rekey.state() == QProcess::NotRunning; },
            120000);
        rekey.kill();
        rekey.waitForFinished();
        QVERIFY2(erreicht && rekey.exitStatus() == QProcess::CrashExit,
                 rekey.readAllStandardError().constData());
        // The held commit goes through after the client is gone.
        QTRY_VERIFY_WITH_TIMEOUT(commitsFertig() >= angehalten(), 60000);

        QCOMPARE(datenpasswort(a), neuGespeichert ? QStringLiteral("Neu-2") : QStringLiteral("Alt-1"));
        if (nurSync) {
            l = syncBisFertig(a);
            QVERIFY2(l.status == 0, qPrintable(l.text));
        } else {
            if (getoetetBei == 1 && !wartet) {
                // The service may hold the new password now: the old one is told so, and nothing is lost.
                l = cli(a, {QStringLiteral("sync")});
                if (l.status != 0)
                    QVERIFY2(l.text.contains(QStringLiteral("wurde auf einem anderen Gerät geändert")),
                             qPrintable(l.text));
            }
            l = cli(a, {QStringLiteral("sync-rekey")}, "Alt-1\nNeu-2\n");
            QVERIFY2(l.status == 0, qPrintable(l.text));
            QCOMPARE(datenpasswort(a), QStringLiteral("Neu-2"));
        }

        const TerminListe beiA = gespeichert(a);
        QCOMPARE(beiA.size(), kEintraege);
        QVERIFY(std::none_of(beiA.cbegin(), beiA.cend(), [](const TerminPtr& t) { return t->Rev <= 0; }));
        // All or nothing: a new device takes no answer with a text under another password.
        const QString c = einrichten(name + QStringLiteral("-c"), key, "Neu-2");
        l = cli(c, {QStringLiteral("sync")});
        QVERIFY2(l.status == 0, qPrintable(l.text));
        const TerminListe beiC = gespeichert(c);
        QCOMPARE(beiC.size(), kEintraege);
        QStringList texteA;
        QStringList texteC;
        for (const TerminPtr& t : beiA)
            texteA << t->Text;
        for (const TerminPtr& t : beiC)
            texteC << t->Text;
        texteA.sort();
        texteC.sort();
        QCOMPARE(texteC, texteA);
        QCOMPARE(texteA.contains(QStringLiteral("Geändert")), wartet);

        l = cli(b, {QStringLiteral("sync")});
        QCOMPARE(l.status, 1);
        QVERIFY2(l.text.contains(QStringLiteral("wurde auf einem anderen Gerät geändert")),
                 qPrintable(l.text));
    }
};

QTEST_GUILESS_MAIN(TestRekeyKill)
#include "TestRekeyKill.moc"
