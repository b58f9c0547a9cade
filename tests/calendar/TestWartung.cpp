#include "calendar/Kalender.h"
#include "calendar/Wartung.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

TerminPtr termin(const QString& text, qint32 rev, qint32 del = 0)
{
    auto t = std::make_shared<TTermin>();
    t->Text = text;
    t->DatumZeit = toDateValue(QDate(2025, 3, 3));
    t->Rev = rev;
    t->del = del;
    return t;
}

} // namespace

class TestWartung : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Kalender> m_kalender;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_kalender = std::make_unique<Kalender>(m_dir->path() + u'/', nullptr);
        m_kalender->termine() = {termin(QStringLiteral("Zahnarzt"), 12), termin(QStringLiteral("Kino"), 40),
                                 termin(QStringLiteral("gelöscht"), 41, 1)};
        QVERIFY(m_kalender->TermineSpeichern());
    }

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
        ScopedHeadlessDialogs dialoge;
        dialoge->scriptedAnswers = {answer};
        const DateValue stempel = m_kalender->termine().first()->Timestamp;

        QCOMPARE(Wartung::SyncInformationZuruecksetzen(*m_kalender), done);
        QCOMPARE(dialoge->questions.size(), 1);
        QVERIFY(dialoge->questions.first().startsWith(QStringLiteral("Achtung! Wollen Sie wirklich")));

        TerminListe gelesen;
        TerminStore store(m_dir->path() + u'/');
        QVERIFY(store.TermineLaden(gelesen));
        QCOMPARE(gelesen.size(), 3);
        for (const TerminPtr& t : gelesen)
            QCOMPARE(t->Rev == 0, done);
        QCOMPARE(store.CurrentRev(), done ? 0 : 41);
        // The change time stays: the sync must not see the entries as edited now.
        QCOMPARE(m_kalender->termine().first()->Timestamp, stempel);
        QCOMPARE(dialoge->messages,
                 done ? QStringList{QStringLiteral(
                            "OK, Synchronisations-Information der Termine und Aufgaben angepasst.")}
                      : QStringList{});
    }

    void deleteAll()
    {
        ScopedHeadlessDialogs dialoge;
        QVERIFY(Wartung::AlleTermineLoeschen(*m_kalender));
        // Tombstones are counted too.
        QCOMPARE(
            dialoge->questions.first(),
            QStringLiteral("Derzeit sind 3 Termine und Aufgaben gespeichert.\r\nWollen Sie diese Termine und "
                           "Aufgaben wirklich ALLE löschen?"));
        QVERIFY(m_kalender->termine().isEmpty());
        QCOMPARE(TerminStore::serialize({}), test::readAll(m_dir->filePath(QStringLiteral("termine.dat"))));
        QCOMPARE(dialoge->messages.last(),
                 QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet."));
    }

    void deleteAllDeclined()
    {
        ScopedHeadlessDialogs dialoge;
        dialoge->scriptedAnswers = {UserDialogs::Answer::No};
        QVERIFY(!Wartung::AlleTermineLoeschen(*m_kalender));
        QCOMPARE(m_kalender->termine().size(), 3);
        QVERIFY(dialoge->messages.isEmpty());
    }

    // When the empty store cannot be written the entries are still on disk; they must
    // stay in memory and the user must not hear that they are gone.
    void deleteAllWriteFails()
    {
        ScopedHeadlessDialogs dialoge;
        const QString datei = m_dir->filePath(QStringLiteral("termine.dat"));
        QVERIFY(QFile::remove(datei));
        QVERIFY(QDir().mkdir(datei)); // a folder in the way: nothing can replace it
        QVERIFY(!Wartung::AlleTermineLoeschen(*m_kalender));
        QCOMPARE(m_kalender->termine().size(), 3);
        QVERIFY(!dialoge->messages.contains(
            QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet.")));
    }
};

QTEST_GUILESS_MAIN(TestWartung)
#include "TestWartung.moc"
