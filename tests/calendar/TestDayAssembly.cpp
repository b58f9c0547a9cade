/*
 * Checks DayAssembler, which builds a day record (TagPtr) holding the entries (TerminPtr) of the
 * caller's list that fall on a date, against referenceDay, a plain walk that restates the day
 * rules and the order by SortSchluessel. Most tests run each case twice, once with the lookup
 * index and once with setUseIndex(false), and expect identical results. The assembler reads the
 * caller's list when a day is first asked for and keeps that record in a cache until
 * TagCacheLeeren or neuFuellen drops it, so tests that edit the list in place must clear or refill
 * before older days show the change. Random lists from fixed seeds give broad, repeatable
 * coverage, table-driven cases pin single rules, and ShownRange is checked for its row arithmetic.
 */
#include "calendar/CalendarMath.h"
#include "calendar/DayAssembler.h"
#include "calendar/SerienRegel.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using namespace tirsanel;

namespace {

// An invalid (default) end stores 0 as DatumZeitEnde; span kinds pass a real end date.
TerminPtr entry(quint8 typ, const QDate& start, const QString& text, const QDate& end = {})
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = toDateValue(start);
    t->DatumZeitEnde = end.isValid() ? toDateValue(end) : 0;
    t->Text = text;
    return t;
}

// Like entry() with kind TerminTyp::Termin, but the start carries a time of day, which
// displayOrder needs to rank timed appointments before the untimed one.
TerminPtr timed(const QDate& day, const QTime& time, const QString& text)
{
    auto t = entry(TerminTyp::Termin, day, text);
    t->DatumZeit = toDateValue(day, time);
    return t;
}

// Collects the texts in record order, so a failing QCOMPARE shows which entries are missing or out
// of order.
QStringList texts(const TagPtr& tag)
{
    QStringList out;
    for (const TerminPtr& t : tag->termine)
        out << t->Text;
    return out;
}

// The day as the plain rule reads: walk the whole list, keep what falls on the day, then
// order by sort key with list order among equal keys.
QList<TerminPtr> referenceDay(const QList<TerminPtr>& list, const QDate& day)
{
    // Whole day numbers are compared, so a time fraction in DatumZeit or DatumZeitEnde never moves
    // an entry to another day.
    const qint64 d = dayNumber(toDateValue(day));
    QList<TerminPtr> out;
    for (const TerminPtr& t : list) {
        // Only del == 1 hides an entry; other nonzero values such as 17 keep it on its days.
        if (t->del == 1)
            continue;
        const qint64 s = dayNumber(t->DatumZeit);
        const qint64 e = dayNumber(t->DatumZeitEnde);
        bool on = false;
        // Kinds as the rows of whichEntriesFallOnADay name them: 0 and 3 match their start day; 1
        // matches month and day in any year, so a 29 February entry shows only in leap years; 2
        // and 5 cover start to end inclusive and match nothing when the end lies before the start;
        // 4 asks IstSerienTag; 10 needs checkable; every other kind is dropped.
        switch (t->Typ) {
        case 0:
        case 3:
            on = s == d;
            break;
        case 1:
            on = dateOf(t->DatumZeit).month() == day.month() && dateOf(t->DatumZeit).day() == day.day();
            break;
        case 2:
        case 5:
            on = s <= d && d <= e;
            break;
        case 4:
            on = IstSerienTag(*t, toDateValue(day));
            break;
        case 10:
            on = t->checkable && s == d;
            break;
        default:
            break;
        }
        if (on)
            out.append(t);
    }
    // stable_sort keeps list order among entries with equal SortSchluessel, the order the
    // assembler must reproduce for ties such as the two 9:00 appointments in displayOrder.
    std::stable_sort(out.begin(), out.end(), [](const TerminPtr& a, const TerminPtr& b) {
        return SortSchluessel(*a) < SortSchluessel(*b);
    });
    return out;
}

QList<TerminPtr> randomEntries(QRandomGenerator& rng, int count)
{
    // Start days lie in the 20 × 365 days from 1 January 2010, that is up to late 2029.
    const qint64 first = dayNumber(toDateValue(QDate(2010, 1, 1)));
    const int spread = 365 * 20;
    auto day = [&] { return dateOfDay(first + rng.bounded(spread)); };
    const int rules[] = {0, 1, 2, 1100, 1312, 1000, 2000, 2500, 2703, 3000, 3004, 3007, 3008, 5000};
    QList<TerminPtr> list;
    for (int i = 0; i < count; ++i) {
        // Shares by pick: 40 % appointments, 10 % yearly, 10 % spans, 5 % day colours, 3 %
        // holidays, 5 % series, 17 % tasks, 3 % unknown kinds and 7 % plain appointments.
        const int pick = rng.bounded(100);
        TerminPtr t;
        const QString text = QString::number(i);
        if (pick < 40) {
            // Half of the appointments get a time on a quarter hour between 0:00 and 23:45.
            t = rng.bounded(2) ? timed(day(), QTime(rng.bounded(24), rng.bounded(4) * 15), text)
                               : entry(TerminTyp::Termin, day(), text);
        } else if (pick < 50) {
            // One yearly entry in ten starts on 29 February of 2012, 2016, 2020 or 2024, the leap
            // years 2012 + 4 × 0..3.
            t = entry(TerminTyp::Jaehrlich, rng.bounded(10) ? day() : QDate(2012 + 4 * rng.bounded(4), 2, 29),
                      text);
        } else if (pick < 60) {
            const QDate s = day();
            // bounded(-3, 40) gives −3 to 39 days, so some spans end before they start and must
            // appear on no day.
            t = entry(TerminTyp::Mehrtaegig, s, text, s.addDays(rng.bounded(-3, 40)));
            t->DatumZeit += 0.75; // times on spans count for nothing
        } else if (pick < 65) {
            const QDate s = day();
            // One day colour in twenty lasts 36500 days, reaching far past every compared range;
            // the others last −2 to 14 days.
            const int length = rng.bounded(20) == 0 ? 36500 : rng.bounded(-2, 15);
            t = entry(TerminTyp::Tagesfarbe, s, text, s.addDays(length));
        } else if (pick < 68) {
            t = entry(TerminTyp::Feiertag, day(), text);
        } else if (pick < 73) {
            // The end is drawn independently of the start, so it can lie before it.
            t = entry(TerminTyp::Serie, day(), text, day());
            t->STconfi = rules[rng.bounded(int(std::size(rules)))];
            t->STconfiNumber = rng.bounded(0, 6);
            t->checkable = rng.bounded(2);
            // Half of the series starts carry a half-day time, which must not change the days they
            // fall on.
            t->DatumZeit += rng.bounded(2) ? 0.5 : 0.0;
            // Adds zero to three exception dates, each marked '+' or '-' and written with
            // SerienDatumText.
            for (int x = rng.bounded(4); x > 0; --x)
                t->STException += (rng.bounded(2) ? u'+' : u'-') + SerienDatumText(day());
        } else if (pick < 90) {
            t = entry(TerminTyp::Aufgabe, day(), text);
            t->checkable = rng.bounded(3) > 0;
            t->checked = rng.bounded(2);
        } else if (pick < 93) {
            // Kinds 7 and 200 fall on no day in referenceDay, so both lookups must drop them.
            t = entry(quint8(rng.bounded(2) ? 7 : 200), day(), text, day());
        } else {
            t = entry(TerminTyp::Termin, day(), text);
        }
        // One entry in twenty gets del 1, which hides it, or 17, which must not.
        if (rng.bounded(20) == 0)
            t->del = rng.bounded(2) ? 1 : 17;
        list.append(t);
    }
    return list;
}

} // namespace

// Each private slot is one QtTest case; a slot with a _data partner runs once per row added there.
class TestDayAssembly : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whichEntriesFallOnADay_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<int>("del");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("expected");

        const QDate d(2025, 3, 15);
        QTest::newRow("appointment on its day") << 0 << d << QDate() << false << 0 << d << true;
        QTest::newRow("appointment next day") << 0 << d << QDate() << false << 0 << d.addDays(1) << false;
        QTest::newRow("deleted appointment") << 0 << d << QDate() << false << 1 << d << false;
        QTest::newRow("rejected by the sync stays") << 0 << d << QDate() << false << 17 << d << true;
        QTest::newRow("holiday entry") << 3 << d << QDate() << false << 0 << d << true;
        QTest::newRow("yearly in an earlier year")
            << 1 << QDate(2030, 3, 15) << QDate() << false << 0 << QDate(2020, 3, 15) << true;
        QTest::newRow("yearly other day")
            << 1 << QDate(2030, 3, 15) << QDate() << false << 0 << QDate(2020, 3, 16) << false;
        QTest::newRow("yearly 29.02. in a leap year")
            << 1 << QDate(2024, 2, 29) << QDate() << false << 0 << QDate(2028, 2, 29) << true;
        QTest::newRow("yearly 29.02. not on 28.02.")
            << 1 << QDate(2024, 2, 29) << QDate() << false << 0 << QDate(2025, 2, 28) << false;
        QTest::newRow("yearly 29.02. not on 01.03.")
            << 1 << QDate(2024, 2, 29) << QDate() << false << 0 << QDate(2025, 3, 1) << false;
        QTest::newRow("span first day")
            << 2 << QDate(2025, 12, 30) << QDate(2026, 1, 2) << false << 0 << QDate(2025, 12, 30) << true;
        QTest::newRow("span over new year")
            << 2 << QDate(2025, 12, 30) << QDate(2026, 1, 2) << false << 0 << QDate(2026, 1, 1) << true;
        QTest::newRow("span last day")
            << 2 << QDate(2025, 12, 30) << QDate(2026, 1, 2) << false << 0 << QDate(2026, 1, 2) << true;
        QTest::newRow("span day before")
            << 2 << QDate(2025, 12, 30) << QDate(2026, 1, 2) << false << 0 << QDate(2025, 12, 29) << false;
        QTest::newRow("span day after")
            << 2 << QDate(2025, 12, 30) << QDate(2026, 1, 2) << false << 0 << QDate(2026, 1, 3) << false;
        QTest::newRow("span ending before its start") << 2 << d << d.addDays(-1) << false << 0 << d << false;
        QTest::newRow("day colour of 100 years")
            << 5 << QDate(1950, 1, 1) << QDate(2049, 12, 31) << false << 0 << d << true;
        QTest::newRow("day colour ending before its start")
            << 5 << d << d.addDays(-5) << false << 0 << d.addDays(-2) << false;
        QTest::newRow("task with due day") << 10 << d << QDate() << true << 0 << d << true;
        QTest::newRow("task without due day") << 10 << d << QDate() << false << 0 << d << false;
        QTest::newRow("series") << 4 << d << QDate() << false << 0 << d.addDays(7) << true;
        QTest::newRow("unknown kind") << 7 << d << d << false << 0 << d << false;
    }
    void whichEntriesFallOnADay()
    {
        QFETCH(int, typ);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, checkable);
        QFETCH(int, del);
        QFETCH(QDate, day);
        QFETCH(bool, expected);

        // One-entry list built from the row; the end column is invalid for one-day kinds and so
        // stored as 0.
        QList<TerminPtr> list{entry(quint8(typ), start, QStringLiteral("x"), end)};
        list[0]->DatumZeit += 0.4; // a time of day never moves an entry to another day
        list[0]->checkable = checkable;
        list[0]->del = del;
        list[0]->STconfi = 3000 + start.dayOfWeek() - 1; // series: every such weekday
        // Each row goes through the index and through the plain walk; a new DayAssembler per pass
        // keeps cached days from carrying over.
        for (const bool useIndex : {true, false}) {
            DayAssembler days(list);
            days.setUseIndex(useIndex);
            QCOMPARE(days.GetTag(day)->termine.size(), expected ? 1 : 0);
        }
    }

    // Days centuries apart take another way through the lookup than a lived-in calendar.
    void singleDayEntriesCenturiesApart()
    {
        // The list is out of date order and reaches years 100 and 9999, and the two entries on 15
        // March 2025 must come back in list order.
        const QList<TerminPtr> list{entry(TerminTyp::Termin, QDate(9999, 12, 31), QStringLiteral("Ende")),
                                    entry(TerminTyp::Feiertag, QDate(1850, 3, 15), QStringLiteral("alt")),
                                    entry(TerminTyp::Termin, QDate(2025, 3, 15), QStringLiteral("erster")),
                                    entry(TerminTyp::Termin, QDate(100, 1, 1), QStringLiteral("Anfang")),
                                    entry(TerminTyp::Termin, QDate(2025, 3, 15), QStringLiteral("zweiter"))};
        for (const bool useIndex : {true, false}) {
            DayAssembler days(list);
            days.setUseIndex(useIndex);
            QCOMPARE(texts(days.GetTag(QDate(2025, 3, 15))),
                     (QStringList{QStringLiteral("erster"), QStringLiteral("zweiter")}));
            QCOMPARE(texts(days.GetTag(QDate(9999, 12, 31))), QStringList{QStringLiteral("Ende")});
            QCOMPARE(texts(days.GetTag(QDate(100, 1, 1))), QStringList{QStringLiteral("Anfang")});
            QCOMPARE(texts(days.GetTag(QDate(1850, 3, 15))), QStringList{QStringLiteral("alt")});
            // The day right after a lone old entry must stay empty.
            QVERIFY(days.GetTag(QDate(1850, 3, 16))->termine.isEmpty());
        }
    }

    void yearlyOn29FebruaryNowhereInACommonYear()
    {
        QList<TerminPtr> list{entry(TerminTyp::Jaehrlich, QDate(2024, 2, 29), QStringLiteral("Schalttag"))};
        DayAssembler days(list);
        // Walks every day of 2025, a common year, so the 29 February entry must appear neither on
        // 28 February nor on 1 March nor anywhere else.
        for (QDate d(2025, 1, 1); d.year() == 2025; d = d.addDays(1))
            QVERIFY(days.GetTag(d)->termine.isEmpty());
    }

    void displayOrder()
    {
        const QDate d(2025, 3, 15);
        auto task = entry(TerminTyp::Aufgabe, d, QStringLiteral("Aufgabe"));
        task->checkable = true;
        const QList<TerminPtr> list{
            entry(TerminTyp::Feiertag, d, QStringLiteral("Feiertag")),
            entry(TerminTyp::Tagesfarbe, d, QStringLiteral("Farbe"), d),
            entry(TerminTyp::Jaehrlich, QDate(1990, 3, 15), QStringLiteral("Geburtstag")),
            entry(TerminTyp::Mehrtaegig, d.addDays(-1), QStringLiteral("Urlaub"), d.addDays(1)),
            task,
            entry(TerminTyp::Termin, d, QStringLiteral("ohne Zeit")),
            timed(d, QTime(9, 0), QStringLiteral("9 Uhr erster")),
            timed(d, QTime(7, 30), QStringLiteral("7:30")),
            timed(d, QTime(9, 0), QStringLiteral("9 Uhr zweiter")),
        };
        // Timed appointments come first by time, with list order for the equal 9:00 pair, then the
        // untimed appointment, the checkable task, the span, the yearly entry, the day colour and
        // the holiday last; the list holds these later kinds the other way round, so the order
        // must come from the sort key.
        const QStringList expected{
            QStringLiteral("7:30"),       QStringLiteral("9 Uhr erster"), QStringLiteral("9 Uhr zweiter"),
            QStringLiteral("ohne Zeit"),  QStringLiteral("Aufgabe"),      QStringLiteral("Urlaub"),
            QStringLiteral("Geburtstag"), QStringLiteral("Farbe"),        QStringLiteral("Feiertag")};
        for (const bool useIndex : {true, false}) {
            DayAssembler days(list);
            days.setUseIndex(useIndex);
            QCOMPARE(texts(days.GetTag(d)), expected);
        }
    }

    void dayRecordFields()
    {
        // With an empty list, every field checked below comes from the date, the note file names
        // or the holiday source.
        const QList<TerminPtr> list;
        DayAssembler days(list);
        days.setNotizdateien({QStringLiteral("2025-03-15.txt"), QStringLiteral("Todo.txt")});
        days.setFeiertagsQuelle([](const QDate& date) {
            return date == QDate(2025, 3, 15) ? QStringLiteral("Testtag") : QString();
        });
        // Asking with a time of 17:45 still yields a record dated midnight of that day.
        const TagPtr tag = days.GetTag(toDateValue(QDate(2025, 3, 15), QTime(17, 45)));
        QCOMPARE(tag->date, toDateValue(QDate(2025, 3, 15)));
        QCOMPARE(tag->feiertagstext, QStringLiteral("Testtag"));
        // A holiday text alone leaves feiertag false.
        QCOMPARE(tag->feiertag, false);
        // 15 March 2025 is day 31 + 28 + 15 = 74 of the year and lies in calendar week 11.
        QCOMPARE(tag->jahrestag, 74);
        QCOMPARE(tag->kalenderwoche, 11);
        QCOMPARE(tag->mondphase, BerechneMondphase(toDateValue(QDate(2025, 3, 15))));
        QCOMPARE(tag->notizfileavailable, true);
        // Without a selection or bar layout, selectedTermin, MTTiefe and TFtiefe start at -1.
        QCOMPARE(tag->selectedTermin, -1);
        QCOMPARE(tag->MTTiefe, -1);
        QCOMPARE(tag->TFtiefe, -1);

        const TagPtr other = days.GetTag(QDate(2025, 3, 16));
        QCOMPARE(other->feiertagstext, QString());
        QCOMPARE(other->notizfileavailable, false);
    }

    void cacheKeepsRecordsUntilCleared()
    {
        QList<TerminPtr> list{entry(TerminTyp::Termin, QDate(2025, 3, 15), QStringLiteral("alt"))};
        DayAssembler days(list);
        const TagPtr first = days.GetTag(QDate(2025, 3, 15));
        // Another time on the same day hits the same cached record, so only one day is cached.
        QCOMPARE(days.GetTag(toDateValue(QDate(2025, 3, 15), QTime(23, 0))), first);
        QCOMPARE(days.cachedDays(), 1);

        // A change without clearing leaves the cached day as it was.
        list[0]->Text = QStringLiteral("neu");
        list.append(entry(TerminTyp::Termin, QDate(2025, 3, 15), QStringLiteral("dazu")));
        // The cached record still holds one entry, though it shares that entry object with the
        // list, so its Text did change, as checked at the end of this test.
        QCOMPARE(days.GetTag(QDate(2025, 3, 15))->termine.size(), 1);
        // A day not asked for before reads the list as it is now.
        QCOMPARE(days.GetTag(QDate(2025, 3, 16))->termine.size(), 0);

        // Moves the added entry to 16 March; only after TagCacheLeeren do both days show it.
        list[1]->DatumZeit = toDateValue(QDate(2025, 3, 16));
        days.TagCacheLeeren();
        QCOMPARE(days.cachedDays(), 0);
        const TagPtr fresh = days.GetTag(QDate(2025, 3, 15));
        // Clearing yields a new record object instead of refreshing the old one.
        QVERIFY(fresh != first);
        QCOMPARE(fresh->termine.size(), 1);
        QCOMPARE(days.GetTag(QDate(2025, 3, 16))->termine.size(), 1);
        // The dropped record stays usable for whoever still holds it.
        QCOMPARE(first->date, toDateValue(QDate(2025, 3, 15)));
        QCOMPARE(first->termine.size(), 1);

        // Entries that left the list stay alive while an old record lists them.
        list.clear();
        days.TagCacheLeeren();
        // The old record keeps its shared pointer, so the entry outlives the cleared list and
        // still reads "neu".
        QCOMPARE(first->termine[0]->Text, QStringLiteral("neu"));
        QVERIFY(days.GetTag(QDate(2025, 3, 15))->termine.isEmpty());
    }

    void newEntriesAppearOnUncachedDays()
    {
        // No neuFuellen or TagCacheLeeren runs between the edits, so the lookup must follow
        // appended and removed entries for days it has not built yet.
        QList<TerminPtr> list{entry(TerminTyp::Termin, QDate(2025, 3, 15), QStringLiteral("a"))};
        DayAssembler days(list);
        QCOMPARE(days.GetTag(QDate(2025, 3, 15))->termine.size(), 1);
        list.append(
            entry(TerminTyp::Mehrtaegig, QDate(2025, 3, 10), QStringLiteral("b"), QDate(2025, 3, 20)));
        // 14 March holds only the new span b, since a lies on 15 March.
        QCOMPARE(days.GetTag(QDate(2025, 3, 14))->termine.size(), 1);
        list.removeFirst();
        // After a is removed, b sits at list position 0 and must still be found for 13 March.
        QCOMPARE(texts(days.GetTag(QDate(2025, 3, 13))), QStringList{QStringLiteral("b")});
    }

    void refillResetsBarLevels()
    {
        QList<TerminPtr> list{
            entry(TerminTyp::Mehrtaegig, QDate(2025, 3, 1), QStringLiteral("a"), QDate(2025, 3, 5)),
            entry(TerminTyp::Tagesfarbe, QDate(2025, 3, 1), QStringLiteral("b"), QDate(2025, 3, 5))};
        // Bar levels set as a layout would leave them; neuFuellen must reset both to -1 on the
        // entries themselves and empty the cache.
        list[0]->MTTiefe = 3;
        list[1]->TFtiefe = 2;
        DayAssembler days(list);
        const TagPtr before = days.GetTag(QDate(2025, 3, 2));
        days.neuFuellen();
        QCOMPARE(list[0]->MTTiefe, -1);
        QCOMPARE(list[1]->TFtiefe, -1);
        QCOMPARE(days.cachedDays(), 0);
        QVERIFY(days.GetTag(QDate(2025, 3, 2)) != before);
    }

    void shownRange_data()
    {
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("rows");
        // rowCount is 2 × Halbbreite + 1 with today in the middle row: 10 months give Halbbreite
        // 150 and 301 rows, 1 month gives 15 and 31 rows, 240 months give 3600 and 7201 rows.
        QTest::newRow("default 10 months") << 10 << 301;
        QTest::newRow("1 month") << 1 << 31;
        QTest::newRow("240 months") << 240 << 7201;
        // Month counts outside 1 to 240 give the row counts of those limits.
        QTest::newRow("below the slider") << 0 << 31;
        QTest::newRow("above the slider") << 500 << 7201;
    }
    void shownRange()
    {
        QFETCH(int, months);
        QFETCH(int, rows);
        ShownRange range;
        // Startdatum carries a time; dayNumber drops it, so the row math works on whole days.
        range.Startdatum = toDateValue(QDate(2025, 3, 17), QTime(10, 0));
        range.Halbbreite = ShownRange::halbbreiteFuer(months);
        QCOMPARE(range.rowCount(), rows);
        const qint64 today = dayNumber(range.Startdatum);
        QCOMPARE(range.dayOfRow(range.Halbbreite), today);
        QCOMPARE(range.dayOfRow(0), today - range.Halbbreite);
        QCOMPARE(range.rowOfDay(today), range.Halbbreite);
        // Days one past either end of the shown rows map to -1.
        QCOMPARE(range.rowOfDay(today - range.Halbbreite - 1), -1);
        QCOMPARE(range.rowOfDay(today + range.Halbbreite + 1), -1);

        // Verschiebung moves the middle row that many days later, so today's row moves up by the
        // same number.
        range.Verschiebung = range.Halbbreite / 2;
        QCOMPARE(range.dayOfRow(range.Halbbreite), today + range.Verschiebung);
        QCOMPARE(range.rowOfDay(today), range.Halbbreite - range.Verschiebung);
    }

    void topRowForToday_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<int>("top");
        // With Halbbreite 150 today is row 150; offset 3 puts it on the third visible row, so top
        // = 150 − 2 = 148, and offset 1 gives 150.
        QTest::newRow("today third visible row") << 3 << 17 << 148;
        QTest::newRow("today at the top") << 1 << 17 << 150;
        // The value 99 puts the first of the month at the top instead: day 17 lies 16 rows below
        // it, so 150 − 16 = 134.
        QTest::newRow("first of the month at the top") << 99 << 17 << 134;
        // Far offsets clamp the top row to 0..300, the first and last row for Halbbreite 150.
        QTest::newRow("far above the list") << -10000 << 17 << 300;
        QTest::newRow("far below the list") << 10000 << 17 << 0;
    }
    void topRowForToday()
    {
        QFETCH(int, offset);
        QFETCH(int, dayOfMonth);
        QFETCH(int, top);
        ShownRange range;
        range.Halbbreite = 150;
        QCOMPARE(range.topRowForToday(offset, dayOfMonth), top);
    }

    // The lookup structure, the plain walk and the reference must give the same days.
    void randomListAgainstReference()
    {
        // A fixed seed makes a failure repeat with the same list.
        QRandomGenerator rng(20250315);
        QList<TerminPtr> list = randomEntries(rng, 2000);
        DayAssembler indexed(list);
        DayAssembler walked(list);
        walked.setUseIndex(false);
        // Returns the first day where either assembler differs from the reference, or an invalid
        // QDate when all agree, so a failing QCOMPARE names the day.
        auto compareRange = [&](const QDate& from, const QDate& to) {
            for (QDate d = from; d <= to; d = d.addDays(1)) {
                const QList<TerminPtr> want = referenceDay(list, d);
                if (indexed.GetTag(d)->termine != want || walked.GetTag(d)->termine != want)
                    return d;
            }
            return QDate();
        };
        // The range brackets the 2010 to 2029 start days by a month before and about a year after,
        // covering spans and series that reach past them.
        QCOMPARE(compareRange(QDate(2009, 12, 1), QDate(2031, 1, 31)), QDate());

        // Change entries in place, then refill as the commands do.
        for (int i = 0; i < list.size(); i += 7) {
            // Shifts start and end by whole days, keeping the time fractions, and brings back
            // entries hidden by del 1.
            list[i]->DatumZeit += rng.bounded(-30, 30);
            list[i]->DatumZeitEnde += rng.bounded(-30, 30);
            list[i]->del = list[i]->del == 1 ? 0 : list[i]->del;
        }
        // Without neuFuellen the cached days would still show the list as it was before these
        // edits.
        list.append(randomEntries(rng, 500));
        indexed.neuFuellen();
        walked.neuFuellen();
        QCOMPARE(compareRange(QDate(2014, 1, 1), QDate(2020, 12, 31)), QDate());
    }

    // Subscribed entries join each day as if they stood behind the entry list, whichever
    // way the own entries are found, and leave the days again when they are dropped.
    void subscribedEntriesStandBehindTheList()
    {
        QRandomGenerator rng(4711);
        const QList<TerminPtr> list = randomEntries(rng, 800);
        const QList<TerminPtr> abos = randomEntries(rng, 300);
        // The reference reads subscriptions after the own list, so on equal sort keys own entries
        // come first.
        const QList<TerminPtr> both = list + abos;
        DayAssembler indexed(list);
        DayAssembler walked(list);
        walked.setUseIndex(false);
        for (DayAssembler* days : {&indexed, &walked})
            days->setAbonnierte(abos);
        for (QDate d(2014, 1, 1); d <= QDate(2020, 12, 31); d = d.addDays(1)) {
            const QList<TerminPtr> want = referenceDay(both, d);
            QVERIFY2(indexed.GetTag(d)->termine == want && walked.GetTag(d)->termine == want,
                     qPrintable(d.toString(Qt::ISODate)));
        }
        // Days of 2016 were cached with subscriptions above, so setAbonnierte must also drop those
        // records for the check below to pass.
        indexed.setAbonnierte({});
        for (QDate d(2016, 1, 1); d.year() == 2016; d = d.addDays(1))
            QVERIFY2(indexed.GetTag(d)->termine == referenceDay(list, d),
                     qPrintable(d.toString(Qt::ISODate)));
    }

    void entriesOfADayComeInListOrder()
    {
        QRandomGenerator rng(7);
        const QList<TerminPtr> list = randomEntries(rng, 2000);
        DayAssembler days(list);
        for (QDate d(2015, 1, 1); d.year() == 2015; d = d.addDays(1)) {
            // termineAmTag gives the list positions of a day's entries; sorted with no equal
            // neighbours means strictly ascending, so no entry is listed twice.
            const std::vector<qsizetype> positions = days.termineAmTag(dayNumber(toDateValue(d)));
            QVERIFY(std::is_sorted(positions.begin(), positions.end()));
            QVERIFY(std::adjacent_find(positions.begin(), positions.end()) == positions.end());
        }
    }
};

QTEST_GUILESS_MAIN(TestDayAssembly)
#include "TestDayAssembly.moc"
