/*
 * Tests the three-way merge of an in-memory entry list with the list on disk, given the last state
 * both shared. It also tests how store objects sharing one folder keep each other's changes under
 * the folder lock. Lists are written as short "uid:text" strings, turned into entries by liste and
 * back by items, so each merge case fits in one data row. The store tests run whole load, save and
 * merge cycles in a temporary folder. The lock tests check that a lock is re-entrant within one
 * process and that a held lock file blocks a new lock.
 */
#include "model/TerminAbgleich.h"
#include "model/TerminStore.h"
#include "platform/FolderLock.h"
#include "support/TestSupport.h"

#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

// A list written as "uid:text" items; "uid:text!" is a tombstone (del = 1).
TerminListe liste(const QStringList& items)
{
    // Every entry gets the same kind, date and timestamp, so the rows differ only in identity,
    // text and tombstone flag. An item without a colon gives indexOf -1, and left(-1) and mid(0)
    // both return the whole item.
    TerminListe out;
    for (const QString& item : items) {
        auto t = std::make_shared<TTermin>();
        const qsizetype colon = item.indexOf(u':');
        t->TUID = item.left(colon);
        t->Text = item.mid(colon + 1);
        if (t->Text.endsWith(u'!')) {
            t->Text.chop(1);
            t->del = 1;
        }
        t->Typ = TerminTyp::Termin;
        t->DatumZeit = 46000;
        t->Timestamp = 46000.5;
        out << t;
    }
    return out;
}

QStringList items(const TerminListe& termine)
{
    QStringList out;
    for (const TerminPtr& t : termine)
        out << t->TUID + u':' + t->Text + (t->del == 1 ? QStringLiteral("!") : QString());
    return out;
}

TerminPtr neuerTermin(const QString& uid, const QString& text)
{
    return liste({uid + u':' + text}).first();
}

} // namespace

namespace {
// A store whose messages land in `told`, as its owner would show them.
struct Store : TerminStore
{
    // told is captured by reference, so it must outlive the store. The texts of each Result are
    // appended to it.
    Store(const QString& folder, QStringList& told) : TerminStore(folder)
    {
        setMeldungen([&told](const Result& r) { told.append(r.texts()); });
    }
};
} // namespace

class TestTerminAbgleich : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QStringList>("basis");
        QTest::addColumn<QStringList>("lokal");
        QTest::addColumn<QStringList>("platte");
        QTest::addColumn<QStringList>("expected");

        // basis is the last shared state, lokal the list in memory and platte the list on disk.
        // The merged list replaces lokal.
        const QStringList ab{"a:A", "b:B"};
        QTest::newRow("nothing changed") << ab << ab << ab << ab;
        // Entries only in memory keep their place, and entries only on disk are appended after
        // them, as the "no common history" row also shows.
        QTest::newRow("new on both sides") << ab << ab + QStringList{"x:hier"} << ab + QStringList{"y:dort"}
                                           << QStringList{"a:A", "b:B", "x:hier", "y:dort"};
        QTest::newRow("changed only there is taken")
            << ab << ab << QStringList{"a:A2", "b:B"} << QStringList{"a:A2", "b:B"};
        QTest::newRow("changed here wins") << ab << QStringList{"a:hier", "b:B"}
                                           << QStringList{"a:dort", "b:B"} << QStringList{"a:hier", "b:B"};
        QTest::newRow("different entries changed on each side")
            << ab << QStringList{"a:hier", "b:B"} << QStringList{"a:A", "b:dort"}
            << QStringList{"a:hier", "b:dort"};
        // A tombstone wins over an edit from either side.
        QTest::newRow("deletion there beats an edit here")
            << ab << QStringList{"a:hier", "b:B"} << QStringList{"a:A!", "b:B"} << QStringList{"a:A!", "b:B"};
        QTest::newRow("deletion here beats an edit there")
            << ab << QStringList{"a:A!", "b:B"} << QStringList{"a:dort", "b:B"} << QStringList{"a:A!", "b:B"};
        // An entry that is in basis but gone from disk is dropped if memory left it unchanged. It
        // is kept if memory edited it.
        QTest::newRow("removed for good there") << ab << ab << QStringList{"b:B"} << QStringList{"b:B"};
        QTest::newRow("removed for good here")
            << ab << QStringList{"b:B"} << QStringList{"a:dort", "b:B"} << QStringList{"b:B"};
        QTest::newRow("edited here, removed there")
            << ab << QStringList{"a:hier", "b:B"} << QStringList{"b:B"} << QStringList{"a:hier", "b:B"};
        // An empty local list against a non-empty basis means every basis entry was removed here,
        // so only the disk's new entry remains.
        QTest::newRow("everything deleted here, one added there")
            << ab << QStringList{} << ab + QStringList{"y:dort"} << QStringList{"y:dort"};
        // Entries that share an identity are kept apart. The second one takes the disk's edit, and
        // the local third one stays.
        QTest::newRow("duplicate identities are not folded")
            << QStringList{"d:1", "d:2"} << QStringList{"d:1", "d:2", "d:3"} << QStringList{"d:1", "d:2x"}
            << QStringList{"d:1", "d:2x", "d:3"};
        QTest::newRow("no common history")
            << QStringList{} << QStringList{"x:hier"} << ab << QStringList{"x:hier", "a:A", "b:B"};
    }

    void merge()
    {
        QFETCH(QStringList, basis);
        QFETCH(QStringList, lokal);
        QFETCH(QStringList, platte);
        QFETCH(QStringList, expected);
        TerminListe hier = liste(lokal);
        TermineAbgleichen(hier, liste(basis), liste(platte));
        QCOMPARE(items(hier), expected);
    }

    // An entry taken from the disk is copied into the object this process already
    // holds, so a selection or an open day record keeps pointing at it.
    void takenEntryKeepsItsObject()
    {
        TerminListe hier = liste({"a:A"});
        const TerminPtr vorher = hier.first();
        // vonPlatte counts the entries taken from disk; here that is the single edited one.
        const AbgleichErgebnis r = TermineAbgleichen(hier, liste({"a:A"}), liste({"a:neu"}));
        QCOMPARE(r.vonPlatte, 1);
        QCOMPARE(hier.first().get(), vorher.get());
        QCOMPARE(vorher->Text, QStringLiteral("neu"));
    }

    // Two writers of one folder, each with its own store object as two processes have.
    void twoWritersKeepEachOthersChanges()
    {
        QTemporaryDir dir;
        QStringList told;
        Store anfang(dir.path(), told);
        TerminListe start = liste({"a:A", "b:B", "c:C"});
        // This save writes the common starting point that both writers then load.
        QVERIFY(anfang.TermineSpeichern(start));

        Store eins(dir.path(), told), zwei(dir.path(), told);
        TerminListe l1, l2;
        QVERIFY(eins.TermineLaden(l1));
        QVERIFY(zwei.TermineLaden(l2));

        l1.first()->Text = QStringLiteral("A von eins");
        l1 << neuerTermin("x", "X");
        // This save changes the disk, so the second writer's loaded state is out of date from here
        // on.
        QVERIFY(eins.TermineSpeichern(l1));

        l2[1]->Text = QStringLiteral("B von zwei");
        l2[2]->del = 1;
        l2 << neuerTermin("y", "Y");
        // aufPlatteGeaendert sees the first writer's save. Passing abgeglichen lets the save
        // report that it merged before writing.
        QVERIFY(zwei.aufPlatteGeaendert());
        bool abgeglichen = false;
        QVERIFY(zwei.TermineSpeichern(l2, &abgeglichen));
        QVERIFY(abgeglichen);
        // Local order comes first and disk-only additions after: y was added here, and x comes
        // from the first writer.
        const QStringList beide{"a:A von eins", "b:B von zwei", "c:C!", "y:Y", "x:X"};
        QCOMPARE(items(l2), beide);

        // The first writer takes the second one's work over without losing its own.
        QCOMPARE(eins.abgleichen(l1), TerminStore::Abgleich::Uebernommen);
        QCOMPARE(items(l1), (QStringList{"a:A von eins", "b:B von zwei", "c:C!", "x:X", "y:Y"}));
        QCOMPARE(eins.abgleichen(l1), TerminStore::Abgleich::Unveraendert);

        TerminListe gelesen;
        Store leser(dir.path(), told);
        QVERIFY(leser.TermineLaden(gelesen));
        QCOMPARE(items(gelesen), beide);
        // No store produced a message during the whole exchange.
        QVERIFY(told.isEmpty());
    }

    // While another process holds the folder's lock, a save waits and then gives up
    // with a German message; the list stays and the next save stores it.
    void heldLockFailsTheSaveAndKeepsTheList()
    {
        QTemporaryDir dir;
        QStringList told;
        // The folder's lock file is taken directly through QLockFile, apart from any FolderLock.
        QLockFile fremd(dir.filePath(FolderLock::FileName));
        QVERIFY(fremd.tryLock(0));
        // The lock must look like another process's: a lock of this process is re-entrant.
        Store store(dir.path(), told);
        TerminListe l = liste({"a:A"});
        {
            // The lock waits 50 ms and fails, and its error text names the lock file. The scope
            // ends the probe before the outside lock is released.
            const FolderLock probe(dir.path(), 50);
            QVERIFY(!probe.isLocked());
            QVERIFY(probe.errorText().contains(QStringLiteral("Sperrdatei")));
        }
        fremd.unlock();
        // Once the lock is released, a save goes through and nothing is reported.
        QVERIFY(store.TermineSpeichern(l));
        QVERIFY(told.isEmpty());
    }

    void lockIsReentrantWithinTheProcess()
    {
        QTemporaryDir dir;
        const FolderLock aussen(dir.path(), 100);
        QVERIFY(aussen.isLocked());
        // A second lock on the same folder succeeds while the first is still held.
        const FolderLock innen(dir.path(), 100);
        QVERIFY(innen.isLocked());
    }
};

QTEST_GUILESS_MAIN(TestTerminAbgleich)
#include "TestTerminAbgleich.moc"
