#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "model/TerminStore.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

using namespace tirsanel;

namespace {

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
    HeadlessDialogs& dialoge() { return m_f->dialoge.dialogs(); }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<test::KalenderFixture>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        kalender().termine() = {termin(QStringLiteral("Zahnarzt"), 12), termin(QStringLiteral("Kino"), 40),
                                termin(QStringLiteral("gelöscht"), 41, 1)};
        QVERIFY(kalender().TermineSpeichern());
    }

    void cleanup() { m_f.reset(); }

    void resetSyncInformation_data()
    {
        QTest::addColumn<UserDialogs::Answer>("answer");
        QTest::addColumn<bool>("done");
        QTest::newRow("yes") << UserDialogs::Answer::Yes << true;
        QTest::newRow("no") << UserDialogs::Answer::No << false;
    }

    void resetSyncInformation()
    {
        QFETCH(UserDialogs::Answer, answer);
        QFETCH(bool, done);
        dialoge().scriptedAnswers = {answer};
        const DateValue stempel = kalender().termine().first()->Timestamp;

        QCOMPARE(Wartung::SyncInformationZuruecksetzen(kalender()), done);
        QCOMPARE(dialoge().questions.size(), 1);
        QVERIFY(dialoge().questions.first().startsWith(QStringLiteral("Achtung! Wollen Sie wirklich")));

        TerminListe gelesen;
        TerminStore store(m_f->ordner());
        QVERIFY(store.TermineLaden(gelesen));
        QCOMPARE(gelesen.size(), 3);
        for (const TerminPtr& t : gelesen)
            QCOMPARE(t->Rev == 0, done);
        QCOMPARE(store.CurrentRev(), done ? 0 : 41);
        // The change time stays: the sync must not see the entries as edited now.
        QCOMPARE(kalender().termine().first()->Timestamp, stempel);
        QCOMPARE(dialoge().messages,
                 done ? QStringList{QStringLiteral(
                            "OK, Synchronisations-Information der Termine und Aufgaben angepasst.")}
                      : QStringList{});
    }

    void deleteAll()
    {
        QVERIFY(Wartung::AlleTermineLoeschen(kalender()));
        // Tombstones are counted too.
        QCOMPARE(
            dialoge().questions.first(),
            QStringLiteral("Derzeit sind 3 Termine und Aufgaben gespeichert.\r\nWollen Sie diese Termine und "
                           "Aufgaben wirklich ALLE löschen?"));
        QVERIFY(kalender().termine().isEmpty());
        QCOMPARE(TerminStore::serialize({}), test::readAll(m_f->pfad(QStringLiteral("termine.dat"))));
        QCOMPARE(dialoge().messages.last(),
                 QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet."));
    }

    void deleteAllDeclined()
    {
        dialoge().scriptedAnswers = {UserDialogs::Answer::No};
        QVERIFY(!Wartung::AlleTermineLoeschen(kalender()));
        QCOMPARE(kalender().termine().size(), 3);
        QVERIFY(dialoge().messages.isEmpty());
    }

    // When the empty store cannot be written the entries are still on disk; they must
    // stay in memory and the user must not hear that they are gone.
    void deleteAllWriteFails()
    {
        const QString datei = m_f->pfad(QStringLiteral("termine.dat"));
        QVERIFY(QFile::remove(datei));
        QVERIFY(QDir().mkdir(datei)); // a folder in the way: nothing can replace it
        QVERIFY(!Wartung::AlleTermineLoeschen(kalender()));
        QCOMPARE(kalender().termine().size(), 3);
        QVERIFY(!dialoge().messages.contains(
            QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet.")));
    }
};

QTEST_GUILESS_MAIN(TestWartung)
#include "TestWartung.moc"
