/*
 * Tests the two maintenance actions, resetting sync information and deleting all entries, each
 * guarded by a confirmation callback. init builds a fresh fixture holding three saved entries, one
 * of them a tombstone with the highest Rev. The scripted callback records each question and
 * answers it from m_antworten. The tests check the result object, the questions asked, the
 * calendar in memory, and the store on disk afterwards.
 */
#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "model/TerminStore.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

using namespace tirsanel;

namespace {

// Plain entry on a fixed day with the given Rev; del 1 makes it a tombstone.
TerminPtr termin(const QString& text, qint32 rev, qint32 del = 0)
{
    TerminPtr t = test::eintrag(TerminTyp::Termin, QDate(2025, 3, 3), text);
    t->Rev = rev;
    t->del = del;
    return t;
}

} // namespace

class TestWartung : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::KalenderFixture> m_f;

    Kalender& kalender() { return m_f->kalender; }

    // The confirmation as the user gives it: the questions asked, answered from the script.
    QStringList m_fragen;
    QList<bool> m_antworten; // taken from the front; empty means "Ja"
    // The returned callback captures this, so it must not outlive the test object. Answers are
    // consumed front to back, one per question.
    Wartung::Bestaetigung bestaetigen()
    {
        return [this](const QString& frage) {
            m_fragen.append(frage);
            // Once the script is empty, every further question is answered yes.
            return m_antworten.isEmpty() || m_antworten.takeFirst();
        };
    }

private Q_SLOTS:
    void init()
    {
        // A new fixture for each test, so no test sees another's files.
        m_f = std::make_unique<test::KalenderFixture>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        m_fragen.clear();
        m_antworten.clear();
        // Rev 41 of the tombstone is the highest, which is what CurrentRev reports when nothing is
        // reset.
        kalender().termine() = {termin(QStringLiteral("Zahnarzt"), 12), termin(QStringLiteral("Kino"), 40),
                                termin(QStringLiteral("gelöscht"), 41, 1)};
        QVERIFY(kalender().TermineSpeichern());
    }

    void cleanup() { m_f.reset(); }

    void resetSyncInformation_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("done");
        QTest::newRow("yes") << true << true;
        QTest::newRow("no") << false << false;
    }

    void resetSyncInformation()
    {
        QFETCH(bool, answer);
        QFETCH(bool, done);
        // A single scripted answer; the reset must ask exactly once.
        m_antworten = {answer};
        const DateValue stempel = kalender().termine().first()->Timestamp;

        const Result r = Wartung::SyncInformationZuruecksetzen(kalender(), bestaetigen());
        QCOMPARE(r.ok(), done);
        QCOMPARE(m_fragen.size(), 1);
        QVERIFY(m_fragen.first().startsWith(QStringLiteral("Achtung! Wollen Sie wirklich")));

        TerminListe gelesen;
        // A separate store reads the file, so this checks what was written, not the calendar's
        // memory.
        TerminStore store(m_f->ordner());
        QVERIFY(store.TermineLaden(gelesen));
        QCOMPARE(gelesen.size(), 3);
        // After a confirmed reset every entry, tombstone included, is at Rev 0; after a refusal
        // none is.
        for (const TerminPtr& t : gelesen)
            QCOMPARE(t->Rev == 0, done);
        QCOMPARE(store.CurrentRev(), done ? 0 : 41);
        // The change time stays: the sync must not see the entries as edited now.
        QCOMPARE(kalender().termine().first()->Timestamp, stempel);
        QCOMPARE(r.texts(), done
                                ? QStringList{QStringLiteral(
                                      "OK, Synchronisations-Information der Termine und Aufgaben angepasst.")}
                                : QStringList{});
    }

    void deleteAll()
    {
        const Result r = Wartung::AlleTermineLoeschen(kalender(), bestaetigen());
        QVERIFY(r);
        // Tombstones are counted too.
        QCOMPARE(
            m_fragen.first(),
            QStringLiteral("Derzeit sind 3 Termine und Aufgaben gespeichert.\r\nWollen Sie diese Termine und "
                           "Aufgaben wirklich ALLE löschen?"));
        QVERIFY(kalender().termine().isEmpty());
        // The file must hold exactly what serialize writes for an empty list.
        QCOMPARE(TerminStore::serialize({}), test::readAll(m_f->pfad(QStringLiteral("termine.dat"))));
        QCOMPARE(r.texts().last(),
                 QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet."));
    }

    void deleteAllDeclined()
    {
        m_antworten = {false};
        const Result r = Wartung::AlleTermineLoeschen(kalender(), bestaetigen());
        // A refusal leaves the calendar as it was and produces no message text.
        QVERIFY(!r);
        QCOMPARE(kalender().termine().size(), 3);
        QVERIFY(r.texts().isEmpty());
    }

    // When the empty store cannot be written the entries are still on disk; they must
    // stay in memory and the user must not hear that they are gone.
    void deleteAllWriteFails()
    {
        // The store file is replaced by a folder of the same name, so writing the empty store must
        // fail.
        const QString datei = m_f->pfad(QStringLiteral("termine.dat"));
        QVERIFY(QFile::remove(datei));
        QVERIFY(QDir().mkdir(datei)); // a folder in the way: nothing can replace it
        const Result r = Wartung::AlleTermineLoeschen(kalender(), bestaetigen());
        QVERIFY(!r);
        QCOMPARE(kalender().termine().size(), 3);
        QVERIFY(!r.texts().contains(
            QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet.")));
        // The store told why instead.
        QCOMPARE(m_f->gemeldet.size(), 1);
        QVERIFY(
            m_f->gemeldet.first().startsWith(QStringLiteral("Die Termine konnten nicht gespeichert werden")));
    }
};

QTEST_GUILESS_MAIN(TestWartung)
#include "TestWartung.moc"
