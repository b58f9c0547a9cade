/*
 * Checks the calendar arithmetic helpers against fixed dates and against QDate's own results. The
 * helpers cover ISO week number, weekday and day of year from day numbers, days per month, moon
 * phase per day, zodiac sign from a day.month text, and replacing bracketed years by ages. Most
 * checks go through dayOf(), which turns a QDate into the day number the helpers take. Days
 * outside 01.01.0100 to 31.12.9999 give week and day of year 0, while the weekday still falls in 1
 * to 7.
 */
#include "calendar/CalendarMath.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <map>

using namespace tirsanel;

namespace {

// Goes through the date value first, so the helpers are tested with the same numbers dayNumber
// derives from stored date values.
qint64 dayOf(const QDate& d)
{
    return dayNumber(toDateValue(d));
}

} // namespace

class TestCalendarMath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows cover ISO weeks that cross a year's end: late December days may belong to week 1 of
    // the next year, and early January days to week 52 or 53 of the previous year. The last two
    // rows show that dates outside the supported range give week 0.
    void weekNumber_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        QTest::newRow("late December in week 1 of next year") << QDate(2025, 12, 29) << 1;
        QTest::newRow("early January in week 53 of last year") << QDate(2021, 1, 1) << 53;
        QTest::newRow("Sunday closing week 53") << QDate(2021, 1, 3) << 53;
        QTest::newRow("Monday opening week 1") << QDate(2021, 1, 4) << 1;
        QTest::newRow("early January in week 52") << QDate(2023, 1, 1) << 52;
        QTest::newRow("New Year's Eve in week 1") << QDate(2024, 12, 31) << 1;
        QTest::newRow("Thursday 1 January") << QDate(2026, 1, 1) << 1;
        QTest::newRow("before 1899") << QDate(1899, 12, 29) << 52;
        QTest::newRow("first day of the calendar") << QDate(100, 1, 1) << 53;
        QTest::newRow("last day of the calendar") << QDate(9999, 12, 31) << 52;
        QTest::newRow("before the calendar: none") << QDate(99, 12, 31) << 0;
        QTest::newRow("after the calendar: none") << QDate(10000, 1, 1) << 0;
    }
    // Both overloads, by QDate and by day number, must give the same week for each row.
    void weekNumber()
    {
        QFETCH(QDate, date);
        QFETCH(int, week);
        QCOMPARE(Kalenderwoche(date), week);
        QCOMPARE(Kalenderwoche(dayOf(date)), week);
    }

    // Compares every day from 1890 to 2040 with QDate's weekday, ISO week and day of year, and
    // fails naming the first date that differs.
    void weekdayWeekAndDayOfYearSweep()
    {
        // 1890 reaches below day 0, where the day numbers turn negative.
        for (QDate d(1890, 1, 1); d <= QDate(2040, 12, 31); d = d.addDays(1)) {
            const qint64 t = dayOf(d);
            if (Wochentag(t) != d.dayOfWeek() || Kalenderwoche(t) != d.weekNumber() ||
                Jahrestag(t) != d.dayOfYear())
                QFAIL(qPrintable(d.toString(Qt::ISODate)));
        }
    }

    // Day numbers from a damaged store must not overflow on their way into QDate.
    void daysFarOutside_data()
    {
        QTest::addColumn<qint64>("tag");
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min();
        QTest::newRow("largest") << std::numeric_limits<qint64>::max();
        QTest::newRow("5e18") << qint64(5000000000000000000);
        QTest::newRow("day before 01.01.0100") << kErsterDarstellbarerTag - 1;
    }
    // Extreme day numbers give week 0 and day of year 0, while the weekday is still a value from 1
    // to 7.
    void daysFarOutside()
    {
        QFETCH(qint64, tag);
        QCOMPARE(Kalenderwoche(tag), 0);
        QCOMPARE(Jahrestag(tag), 0);
        QVERIFY(Wochentag(tag) >= 1 && Wochentag(tag) <= 7);
    }

    void dayOfYear_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("expected");
        QTest::newRow("last day of a leap year") << QDate(2024, 12, 31) << 366;
        QTest::newRow("last day of a common year") << QDate(2025, 12, 31) << 365;
        QTest::newRow("1 January") << QDate(2025, 1, 1) << 1;
        // 31 days of January plus 29 of February plus 1 gives 61.
        QTest::newRow("1 March in a leap year") << QDate(2024, 3, 1) << 61;
    }
    void dayOfYear()
    {
        QFETCH(QDate, date);
        QFETCH(int, expected);
        QCOMPARE(Jahrestag(dayOf(date)), expected);
    }

    // February follows the Gregorian rule. 1900 is a century year not divisible by 400 and has 28
    // days, while 2000 is divisible by 400 and has 29. Month numbers outside 1 to 12 give 0.
    void daysInMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("expected");
        QTest::newRow("February leap year") << 2 << 2024 << 29;
        QTest::newRow("February common year") << 2 << 2025 << 28;
        QTest::newRow("February century") << 2 << 1900 << 28;
        QTest::newRow("February 400 years") << 2 << 2000 << 29;
        QTest::newRow("April") << 4 << 2025 << 30;
        QTest::newRow("December") << 12 << 2025 << 31;
        QTest::newRow("month 0") << 0 << 2025 << 0;
        QTest::newRow("month 13") << 13 << 2025 << 0;
    }
    void daysInMonth()
    {
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(int, expected);
        QCOMPARE(TageImMonat(month, year), expected);
    }

    // Each phase is expected on the calendar day that holds its moment, whatever the hour, and the
    // days next to that day give Keine.
    void moonPhase_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("phase");
        // Full moon 19.01.2011 22:21:29; quarters 7.382647 days apart.
        QTest::newRow("full moon day") << QDate(2011, 1, 19) << int(Mondphase::Vollmond);
        QTest::newRow("day before full moon") << QDate(2011, 1, 18) << int(Mondphase::Keine);
        QTest::newRow("day after full moon") << QDate(2011, 1, 20) << int(Mondphase::Keine);
        QTest::newRow("last quarter 27.01. 07:33") << QDate(2011, 1, 27) << int(Mondphase::LetztesViertel);
        QTest::newRow("new moon 03.02. 16:43") << QDate(2011, 2, 3) << int(Mondphase::Neumond);
        QTest::newRow("first quarter 12.01. 13:10") << QDate(2011, 1, 12) << int(Mondphase::ErstesViertel);
        QTest::newRow("next full moon 18.02. 11:05") << QDate(2011, 2, 18) << int(Mondphase::Vollmond);
    }
    void moonPhase()
    {
        QFETCH(QDate, date);
        QFETCH(int, phase);
        QCOMPARE(BerechneMondphase(toDateValue(date)), phase);
        // The time of day does not matter.
        QCOMPARE(BerechneMondphase(toDateValue(date, QTime(23, 59))), phase);
    }

    // Each phase event falls on the day that holds it, since that day's noon is nearest.
    void moonPhaseSweep()
    {
        // Builds the expected phases from the reference full moon: the moments of phase k are ref
        // + offsets[k] + m × p. With m from -200 to 400 they span about 1995 to 2043, which covers
        // the checked years. The quarter offset 7.382647 is p / 4. Phase 1 is one quarter after
        // full moon, phase 2 half a cycle after it, and phase 3 one quarter before it, matching
        // the numbers MondphasenName uses. Each moment's floor is taken as its day number.
        const double ref = toDateValue(QDate(2011, 1, 19), QTime(22, 21, 29));
        const double p = 29.530588;
        const double offsets[4] = {0, 7.382647, 14.765294, -7.382647};
        std::map<qint64, int> expected;
        const qint64 first = dayOf(QDate(2000, 1, 1));
        const qint64 last = dayOf(QDate(2040, 12, 31));
        for (int k = 0; k < 4; ++k) {
            for (int m = -200; m <= 400; ++m) {
                const double t = ref + offsets[k] + m * p;
                expected[static_cast<qint64>(std::floor(t))] = k;
            }
        }
        // Counts the full-moon days met, so a map that is empty or built wrong cannot pass without
        // notice.
        int full = 0;
        // Every day from 2000 to 2040 is passed as a bare day number; a day missing from the map
        // must give Keine.
        for (qint64 d = first; d <= last; ++d) {
            const auto it = expected.find(d);
            const int want = it == expected.end() ? Mondphase::Keine : it->second;
            if (BerechneMondphase(static_cast<double>(d)) != want)
                QFAIL(qPrintable(dateOfDay(d).toString(Qt::ISODate)));
            full += want == Mondphase::Vollmond;
        }
        QVERIFY(full > 500); // the oracle really holds 41 years of full moons
    }

    // Phase numbers 0 to 3 map to their names, and -1 gives an empty text.
    void moonPhaseNames()
    {
        QCOMPARE(MondphasenName(0), QStringLiteral("Vollmond"));
        QCOMPARE(MondphasenName(1), QStringLiteral("Letztes Viertel"));
        QCOMPARE(MondphasenName(2), QStringLiteral("Neumond"));
        QCOMPARE(MondphasenName(3), QStringLiteral("Erstes Viertel"));
        QCOMPARE(MondphasenName(-1), QString());
    }

    // The rows test each sign's first and last day and the leap day. They also test day and month
    // without leading zeros, and texts that must give no sign: impossible dates, non-numbers, an
    // empty text and a text with a year.
    void zodiac_data()
    {
        QTest::addColumn<QString>("dayMonth");
        QTest::addColumn<QString>("sign");
        const std::pair<const char*, const char*> rows[] = {
            {"01.01", "Steinbock"},
            {"20.01", "Steinbock"},
            {"21.01", "Wassermann"},
            {"19.02", "Wassermann"},
            {"20.02", "Fische"},
            {"29.02", "Fische"},
            {"20.03", "Fische"},
            {"21.03", "Widder"},
            {"20.04", "Widder"},
            {"21.04", "Stier"},
            {"20.05", "Stier"},
            {"21.05", "Zwillinge"},
            {"21.06", "Zwillinge"},
            {"22.06", "Krebs"},
            {"22.07", "Krebs"},
            {"23.07", "Löwe"},
            {"23.08", "Löwe"},
            {"24.08", "Jungfrau"},
            {"23.09", "Jungfrau"},
            {"24.09", "Waage"},
            {"23.10", "Waage"},
            {"24.10", "Skorpion"},
            {"22.11", "Skorpion"},
            {"23.11", "Schütze"},
            {"21.12", "Schütze"},
            {"22.12", "Steinbock"},
            {"31.12", "Steinbock"},
            {"1.3", "Fische"},
            {"30.02", ""},
            {"32.01", ""},
            {"15.13", ""},
            {"abc", ""},
            {"", ""},
            {"01.01.2020", ""},
        };
        // A row needs a non-empty name, so the empty input's row is called empty.
        for (const auto& [dm, sign] : rows)
            QTest::newRow(dm[0] ? dm : "empty") << QString::fromUtf8(dm) << QString::fromUtf8(sign);
    }
    void zodiac()
    {
        QFETCH(QString, dayMonth);
        QFETCH(QString, sign);
        QCOMPARE(Sternzeichen(dayMonth), sign);
    }

    // CalcAge replaces each [yyyy] mark with (year - yyyy), and CalcAge2 with (age|yyyy); for 2024
    // and [1980] that gives 2024 - 1980 = 44. A mark needs four digits after the bracket plus one
    // more character, which may be any character and is replaced as well. Otherwise the text stays
    // unchanged, as the rows for [1980, [19a0] and [abc] show.
    void calcAge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("ageAndYear");
        QTest::newRow("birthday") << "Geburtstag Anna [1980]" << 2024 << "Geburtstag Anna (44)"
                                  << "Geburtstag Anna (44|1980)";
        QTest::newRow("two marks") << "Hochzeit [2000] und [1970]" << 2020 << "Hochzeit (20) und (50)"
                                   << "Hochzeit (20|2000) und (50|1970)";
        QTest::newRow("mark at the start") << "[1980] Anna" << 2024 << "(44) Anna"
                                           << "(44|1980) Anna";
        QTest::newRow("only a mark") << "[1980]" << 2024 << "(44)"
                                     << "(44|1980)";
        QTest::newRow("future year") << "Taufe [2026]" << 2024 << "Taufe (-2)"
                                     << "Taufe (-2|2026)";
        QTest::newRow("no number") << "[abc] x" << 2024 << "[abc] x"
                                   << "[abc] x";
        QTest::newRow("five characters") << "[1980" << 2024 << "[1980"
                                         << "[1980";
        QTest::newRow("mark without closing character") << "Anna [1980" << 2024 << "Anna [1980"
                                                        << "Anna [1980";
        QTest::newRow("any closing character") << "Anna [1980)x" << 2024 << "Anna (44)x"
                                               << "Anna (44|1980)x";
        QTest::newRow("bracket before a mark") << "[[1980]" << 2024 << "[(44)"
                                               << "[(44|1980)";
        QTest::newRow("no bracket") << "Geburtstag Anna" << 2024 << "Geburtstag Anna"
                                    << "Geburtstag Anna";
        QTest::newRow("digits with letters") << "Anna [19a0]" << 2024 << "Anna [19a0]"
                                             << "Anna [19a0]";
        QTest::newRow("empty") << "" << 2024 << ""
                               << "";
    }
    void calcAge()
    {
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(QString, age);
        QFETCH(QString, ageAndYear);
        QCOMPARE(CalcAge(text, year), age);
        QCOMPARE(CalcAge2(text, year), ageAndYear);
    }
};

QTEST_GUILESS_MAIN(TestCalendarMath)
#include "TestCalendarMath.moc"
