/*
 * Tests how an entry is created, marked as changed, given an identity, sorted within a day and
 * described as text. A manual clock fixes the current time, so creation and change timestamps can
 * be compared exactly. Sort keys are checked one kind at a time and then through a day's sorted
 * insert. The text form is checked for each kind code in the rows. The helper make sets only kind,
 * date, text and category on a new entry.
 */
#include "model/TTag.h"
#include "model/TTermin.h"
#include "platform/Clock.h"

#include <QSet>
#include <QTest>

using namespace tirsanel;

namespace {

// The 62 characters an identity may use.
const QString kAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

TerminPtr make(quint8 typ, DateValue datum, const QString& text = QString(), qint32 k = 0)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = datum;
    t->Text = text;
    t->k = k;
    return t;
}

// 10.05.2018 = 43230
constexpr DateValue kDay = 43230;

} // namespace

class TestTTermin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creationValues()
    {
        // The manual clock stays in force until this object leaves scope, so both entries below
        // see 18:00 local time.
        ScopedManualClock clock(QDateTime(QDate(2018, 5, 10), QTime(18, 0)));
        const TTermin t;
        QCOMPARE(t.Typ, 0);
        QCOMPARE(t.Rev, 0);
        QCOMPARE(t.del, 0);
        QCOMPARE(t.MTTiefe, -1);
        QCOMPARE(t.TFtiefe, -1);
        QCOMPARE(t.DisplayRect.left(), -1);
        QCOMPARE(t.DisplayRect.top(), -1);
        QCOMPARE(t.DisplayRect.right(), -1);
        QCOMPARE(t.DisplayRect.bottom(), -1);
        QVERIFY(!t.checked && !t.checkable);
        // A normal entry gets an 8-character identity and a UTC timestamp taken from the clock.
        QCOMPARE(t.TUID.size(), 8);
        // 18:00 in Berlin summer time is 16:00 UTC.
        QCOMPARE(t.Timestamp, kDay + 16.0 / 24);

        // The Blank form leaves the identity empty and the timestamp at 0, but still sets the
        // depth to -1.
        const TTermin blank{TTermin::Blank{}};
        QVERIFY(blank.TUID.isEmpty());
        QCOMPARE(blank.Timestamp, 0.0);
        QCOMPARE(blank.MTTiefe, -1);
    }

    void changedMarksForSync()
    {
        ScopedManualClock clock(QDateTime(QDate(2018, 5, 10), QTime(18, 0)));
        TTermin t;
        t.Rev = 42;
        // After 1.5 s the stamp must read 16:00:01.500 UTC. So changed() takes the clock's current
        // time, and it also resets Rev to 0.
        clock.clock().advanceMs(1500);
        t.changed();
        QCOMPARE(t.Rev, 0);
        QCOMPARE(t.Timestamp, JetztUTC());
        QCOMPARE(dateTimeOf(t.Timestamp).time(), QTime(16, 0, 1, 500));
    }

    void neueUid()
    {
        QSet<QString> seen;
        QSet<QChar> used;
        // 16000 characters are drawn in all, about 258 per character on average, so all 62 are
        // expected to appear.
        for (int i = 0; i < 2000; ++i) {
            const QString uid = NeueUID();
            QCOMPARE(uid.size(), 8);
            for (QChar c : uid) {
                QVERIFY2(kAlphabet.contains(c), qPrintable(uid));
                used.insert(c);
            }
            seen.insert(uid);
        }
        // Independent draws: no repeats, and every one of the 62 characters turns up.
        QCOMPARE(seen.size(), 2000);
        QCOMPARE(used.size(), 62);
        // Entries created in the same millisecond still differ.
        ScopedManualClock clock(QDateTime(QDate(2018, 5, 10), QTime(18, 0)));
        // Two entries made at one frozen instant must still differ, so identities do not come from
        // the clock alone.
        QVERIFY(TTermin().TUID != TTermin().TUID);
    }

    void sortKey_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<double>("datum");
        QTest::addColumn<int>("key");
        // Timed appointments and series get 10000 plus the minutes past midnight. 00:01 gives
        // 10001, 09:00 gives 10540, 18:00 gives 11080, and 23:59:59 gives 11439 with its seconds
        // dropped. Exactly 00:00 counts as untimed at 25000. The other kinds get fixed keys, and
        // an unknown code gets 9999, ahead of all the others.
        QTest::newRow("appointment 00:00 counts as untimed") << 0 << kDay << 25000;
        QTest::newRow("appointment 00:01") << 0 << kDay + 1.0 / 1440 << 10001;
        QTest::newRow("appointment 09:00") << 0 << kDay + 9.0 / 24 << 10540;
        QTest::newRow("appointment 23:59:59 ignores seconds") << 0 << kDay + 86399.0 / 86400 << 11439;
        QTest::newRow("series 18:00") << 4 << kDay + 0.75 << 11080;
        QTest::newRow("series untimed") << 4 << kDay << 25000;
        QTest::newRow("task") << 10 << kDay + 0.5 << 70000;
        QTest::newRow("multi-day") << 2 << kDay << 300000;
        QTest::newRow("yearly") << 1 << kDay << 400000;
        QTest::newRow("day colour") << 5 << kDay << 500000;
        QTest::newRow("holiday") << 3 << kDay << 600000;
        QTest::newRow("unknown code") << 7 << kDay + 0.5 << 9999;
    }

    void sortKey()
    {
        QFETCH(int, typ);
        QFETCH(double, datum);
        QFETCH(int, key);
        QCOMPARE(SortSchluessel(*make(static_cast<quint8>(typ), datum)), key);
    }

    void sortedInsert()
    {
        TTag tag;
        const auto untimedFirst = make(TerminTyp::Termin, kDay, QStringLiteral("erster"));
        const auto timed = make(TerminTyp::Termin, kDay + 9.0 / 24);
        const auto untimedSecond = make(TerminTyp::Termin, kDay, QStringLiteral("zweiter"));
        // The entries go in untimed, timed, untimed. The timed one (10540) moves ahead of both
        // untimed ones (25000), and the two equal keys keep their insertion order.
        tag.sortiertEinfuegen(untimedFirst);
        tag.sortiertEinfuegen(timed);
        tag.sortiertEinfuegen(untimedSecond);
        QCOMPARE(tag.termine, (QList<TerminPtr>{timed, untimedFirst, untimedSecond}));

        const auto holiday = make(TerminTyp::Feiertag, kDay);
        const auto task = make(TerminTyp::Aufgabe, kDay);
        const auto unknown = make(9, kDay);
        // The unknown code (9999) goes to the front, the task (70000) goes after the appointments,
        // and the holiday (600000) goes last.
        tag.sortiertEinfuegen(holiday);
        tag.sortiertEinfuegen(task);
        tag.sortiertEinfuegen(unknown);
        QCOMPARE(tag.termine, (QList<TerminPtr>{unknown, timed, untimedFirst, untimedSecond, task, holiday}));
    }

    void describe_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<double>("datum");
        QTest::addColumn<double>("ende");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("text");
        // Labels are padded to one width. A time appears only when it is not 00:00, and a series
        // shows no date at all. A non-zero category adds " (Kategorie k)" after two spaces, and an
        // unknown code has no label.
        QTest::newRow("appointment at 00:00 shows no time")
            << 0 << kDay << 0.0 << 0 << QStringLiteral("normaler Termin: 10.05.2018 Party ");
        QTest::newRow("appointment with time") << 0 << kDay + 20.0 / 24 << 0.0 << 0
                                               << QStringLiteral("normaler Termin: 10.05.2018 20:00 Party ");
        QTest::newRow("yearly") << 1 << kDay << 0.0 << 1
                                << QStringLiteral("jährl. Termin:   10.05.2018 Party  (Kategorie 1)");
        // An end at kDay + 2.25 is shown by its day alone, with no time.
        QTest::newRow("multi-day") << 2 << kDay + 0.75 << kDay + 2.25 << 0
                                   << QStringLiteral("mehrtäg. Termin: 10.05.2018-12.05.2018 Party ");
        QTest::newRow("holiday") << 3 << kDay << 0.0 << 0
                                 << QStringLiteral("Feiertag:        10.05.2018 Party ");
        QTest::newRow("series shows no date")
            << 4 << kDay + 0.5 << 0.0 << 0 << QStringLiteral("Serientermin:    Party ");
        QTest::newRow("day colour") << 5 << kDay << kDay + 1 << 0
                                    << QStringLiteral("Tagesfarbe:      10.05.2018-11.05.2018 Party ");
        QTest::newRow("task in category 3: two spaces before the bracket")
            << 10 << kDay << 0.0 << 3 << QStringLiteral("Aufgabe:         Party  (Kategorie 3)");
        QTest::newRow("unknown code has no label")
            << 8 << kDay << 0.0 << 12 << QStringLiteral("Party  (Kategorie 12)");
    }

    void describe()
    {
        QFETCH(int, typ);
        QFETCH(double, datum);
        QFETCH(double, ende);
        QFETCH(int, k);
        QFETCH(QString, text);
        auto t = make(static_cast<quint8>(typ), datum, QStringLiteral("Party"), k);
        // The end is set here because make leaves it at its default.
        t->DatumZeitEnde = ende;
        QCOMPARE(t->toString(), text);
    }
};

QTEST_GUILESS_MAIN(TestTTermin)
#include "TestTTermin.moc"
