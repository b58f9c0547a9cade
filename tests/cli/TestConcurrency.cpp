/*
 * Starts many separate command-line processes at once, each adding one entry to the same data
 * folder. Each process's printed TUID is collected and then compared with what the store holds
 * afterwards. The test also checks that every text arrived and that the lock file is gone once all
 * processes have finished.
 */
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace tirsanel;

// Several tirsanel-cli processes on one data folder at the same moment, as a script,
// a timer and a second user of a shared folder produce them.
class TestConcurrency : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void concurrentAddsLoseNothing_data()
    {
        // Number of processes started together.
        QTest::addColumn<int>("prozesse");
        QTest::newRow("one pair") << 2;
        QTest::newRow("twenty pairs") << 40;
    }

    void concurrentAddsLoseNothing()
    {
        QFETCH(int, prozesse);
        QTemporaryDir dir;
        const QString daten = dir.path() + QStringLiteral("/daten");
        QVERIFY(QDir().mkpath(daten));

        // All processes are created first and then started in a tight loop, so that their runs
        // overlap.
        std::vector<std::unique_ptr<QProcess>> laeufe;
        for (int i = 0; i < prozesse; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProgram(QStringLiteral(TIRSANEL_CLI));
            p->setArguments({QStringLiteral("--data"), daten, QStringLiteral("--country"),
                             QStringLiteral("-"), QStringLiteral("add"), QStringLiteral("24.12.2026"),
                             QStringLiteral("Eintrag %1").arg(i)});
            laeufe.push_back(std::move(p));
        }
        for (auto& p : laeufe)
            p->start();

        QSet<QString> gemeldet;
        // Each process must exit normally with code 0 within a minute; on failure its stderr is
        // shown.
        for (auto& p : laeufe) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            // add prints the new entry's TUID, so a repeated TUID would shrink the set.
            gemeldet.insert(QString::fromUtf8(p->readAllStandardOutput()).trimmed());
        }
        QCOMPARE(gemeldet.size(), prozesse);

        ScopedHeadlessDialogs dialogs;
        TerminListe gespeichert;
        // Headless dialogs are in place before loading, so any message from the store is caught
        // rather than shown.
        QVERIFY(TerminStore(daten).TermineLaden(gespeichert));
        QSet<QString> vorhanden;
        QSet<QString> texte;
        for (const TerminPtr& t : gespeichert) {
            vorhanden.insert(t->TUID);
            texte.insert(t->Text);
        }
        // Every reported TUID was stored, and no other entry exists.
        QCOMPARE(vorhanden, gemeldet);
        QCOMPARE(texte.size(), prozesse);
        // No process left its lock file behind.
        QVERIFY(!QFile::exists(daten + QStringLiteral("/tirsanel.lock")));
    }
};

QTEST_GUILESS_MAIN(TestConcurrency)
#include "TestConcurrency.moc"
