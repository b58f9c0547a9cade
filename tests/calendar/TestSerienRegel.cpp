/*
 * Tests the series-rule functions IstSerienTag, STregeltext, SerienTagEntfernen and
 * SerienTagVerschieben, and the SerienSeite editor page, against TTermin values built by serie.
 * Most cases are Qt data-driven rows with a fixed expected answer. The sweep test also checks
 * IstSerienTag on every day from 2000 to 2040 against ruleOccurrences, a separate generator, and
 * oracle, which applies exception tokens, the first day and the end day. STconfi is read as a
 * thousands digit for the kind and a remainder for the detail. For kinds 1 and 2 the detail's
 * hundreds digit is a weekday and its last two digits are a month. The sweep relies on
 * initTestCase having filled m_sweepDays first.
 */
#include "calendar/SerienRegel.h"

#include <QSet>
#include <QTest>
#include <cmath>

using namespace tirsanel;

namespace {

// Builds a series appointment whose first occurrence is at 18:30 on start; checkable marks it as
// limited, and an invalid end is stored as 0.
TTermin serie(int stconfi, int n, const QDate& start, bool limited = false, const QDate& end = {},
              const QString& exceptions = {})
{
    TTermin t;
    t.Typ = TerminTyp::Serie;
    t.STconfi = stconfi;
    t.STconfiNumber = n;
    t.DatumZeit = toDateValue(start, QTime(18, 30));
    t.checkable = limited;
    t.DatumZeitEnde = end.isValid() ? toDateValue(end) : 0;
    t.STException = exceptions;
    return t;
}

// The rule as its description reads, generating the occurrences month by month rather
// than testing a given day.
QSet<QDate> ruleOccurrences(const TTermin& t, const QDate& from, const QDate& to)
{
    // Integer division splits the code, e.g. 2512 gives kind 2 and detail 512; a negative code
    // such as -1 gives kind 0 and detail -1, which matches no branch and yields nothing.
    const int kind = t.STconfi / 1000;
    const int detail = t.STconfi % 1000;
    const int n = t.STconfiNumber;
    const QDate start = dateOf(t.DatumZeit);
    QSet<QDate> out;
    // Kind 0 counts forward from the first day and ignores from; an N of 0 or less gives no days,
    // as the "N 0 never" row expects.
    if (kind == 0) {
        if (n <= 0)
            return out;
        if (detail == 0 || detail == 1) {
            // Detail 0 steps N days and detail 1 steps 7·N days, e.g. every 2 weeks from Monday
            // 06.01.2025 gives 20.01. and 03.02.
            const int step = detail == 0 ? n : 7 * n;
            for (QDate d = start; d <= to; d = d.addDays(step))
                out.insert(d);
        } else if (detail == 2) {
            // Month k counts from the start month in steps of N and only keeps months that have
            // the start's day of month; from 31.01. monthly, February and April are skipped and
            // March 31 is kept.
            for (int k = 0;; k += n) {
                const QDate firstOfMonth = QDate(start.year(), start.month(), 1).addMonths(k);
                // Comparing the first of the month, not the occurrence, ends the loop even when
                // the target day does not exist in that month.
                if (firstOfMonth > to)
                    break;
                if (start.day() <= firstOfMonth.daysInMonth())
                    out.insert(QDate(firstOfMonth.year(), firstOfMonth.month(), start.day()));
            }
        }
        return out;
    }
    // Kinds 1 to 3 scan every month in the range whatever the first day is; oracle applies the
    // first and last day separately.
    for (QDate month(from.year(), from.month(), 1); month <= to; month = month.addMonths(1)) {
        if (kind == 1 || kind == 2) {
            const int weekday = detail / 100;
            const int onlyMonth = detail % 100;
            // Weekday 0 means any day, month 0 means every month; weekday 8 or month 13 match
            // nothing.
            if (weekday > 7 || onlyMonth > 12 || (onlyMonth > 0 && onlyMonth != month.month()))
                continue;
            QList<QDate> days;
            // With weekday 0 the list holds every day of the month, so 1003 with N 15 means the
            // 15th of March.
            for (QDate d = month; d.month() == month.month(); d = d.addDays(1)) {
                if (weekday == 0 || d.dayOfWeek() == weekday)
                    days.append(d);
            }
            // Kind 2 reverses the list so N counts back from the month's end: 2000 with N 1 is the
            // last day, with N 2 the second last.
            if (kind == 2)
                std::reverse(days.begin(), days.end());
            // An N beyond the month's matches gives no day; March 2025 has Mondays 3, 10, 17, 24
            // and 31, so N 5 yields the 31st, but a four-Monday month yields nothing.
            if (n >= 1 && n <= days.size())
                out.insert(days[n - 1]);
        } else if (kind == 3) {
            for (QDate d = month; d.month() == month.month(); d = d.addDays(1)) {
                const int dow = d.dayOfWeek();
                // Qt numbers Monday as 1, so details 0 to 6 are Monday to Sunday, 7 is Monday to
                // Friday, 8 is Saturday and Sunday, and 9 or more matches nothing.
                if ((detail <= 6 && dow == detail + 1) || (detail == 7 && dow <= 5) ||
                    (detail == 8 && dow >= 6))
                    out.insert(d);
            }
        }
    }
    return out;
}

// Holds each swept date with its zero-padded plus and minus tokens, built once in initTestCase so
// the sweep does not format text for every series.
struct SweepDay
{
    QDate date;
    QString plus;  // "+yyyy.mm.dd"
    QString minus; // "-yyyy.mm.dd"
};

// Decides a day in priority order: a plus token beats everything, including the first day and the
// end; a minus token beats the rule; then the first day, then the end for limited series, then the
// rule.
bool oracle(const TTermin& t, const QSet<QDate>& ruleDays, const SweepDay& day)
{
    const QDate& d = day.date;
    // Matching is by substring, so a token counts even inside other text, and an unpadded token
    // like "-2020.2.2" never matches a padded date.
    if (!t.STException.isEmpty() && t.STException.contains(day.plus))
        return true;
    if (!t.STException.isEmpty() && t.STException.contains(day.minus))
        return false;
    if (d < dateOf(t.DatumZeit))
        return false;
    // The end applies only when checkable is set, so an unlimited series with an end before its
    // start keeps all its days.
    if (t.checkable && d > dateOf(t.DatumZeitEnde))
        return false;
    return ruleDays.contains(d);
}

} // namespace

class TestSerienRegel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void occurrence_data()
    {
        QTest::addColumn<int>("stconfi");
        QTest::addColumn<int>("n");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("exceptions");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("expected");

        const QDate mon(2025, 1, 6);
        // The lambda takes the optional exceptions, limited flag and end last, but streams values
        // in the column order declared above.
        auto row = [](const char* name, int stconfi, int n, QDate start, QDate day, bool expected,
                      const QString& exceptions = {}, bool limited = false, QDate end = {}) {
            QTest::newRow(name) << stconfi << n << start << limited << end << exceptions << day << expected;
        };
        row("2 weeks: first day", 1, 2, mon, mon, true);
        row("2 weeks: 20.01.", 1, 2, mon, QDate(2025, 1, 20), true);
        row("2 weeks: 03.02.", 1, 2, mon, QDate(2025, 2, 3), true);
        row("2 weeks: not 13.01.", 1, 2, mon, QDate(2025, 1, 13), false);
        row("2 weeks: not before the first day", 1, 2, mon, QDate(2024, 12, 23), false);
        row("3 days", 0, 3, mon, QDate(2025, 1, 9), true);
        row("3 days: not the day after", 0, 3, mon, QDate(2025, 1, 7), false);
        row("N 0 never", 0, 0, mon, mon, false);
        // With N at the largest int, only the first day matches; the next step lands far beyond
        // any date in the rows.
        row("weeks with the largest N", 1, 2147483647, mon, QDate(2025, 1, 13), false);
        row("weeks with the largest N: first day", 1, 2147483647, mon, mon, true);

        const QDate jan31(2025, 1, 31);
        row("monthly from the 31st: March", 2, 1, jan31, QDate(2025, 3, 31), true);
        row("monthly from the 31st: May", 2, 1, jan31, QDate(2025, 5, 31), true);
        row("monthly from the 31st: none in February", 2, 1, jan31, QDate(2025, 2, 28), false);
        row("monthly from the 31st: none in April", 2, 1, jan31, QDate(2025, 4, 30), false);
        // Every 2 months from January gives January, March and May, so 31.03. is an occurrence.
        row("every 2 months: skipped month", 2, 2, jan31, QDate(2025, 3, 31), true);
        row("every 2 months: odd month", 2, 2, QDate(2025, 1, 15), QDate(2025, 2, 15), false);

        // 1100 is kind 1, weekday 1 (Monday), month 0 (every month).
        row("5th Monday: March 2025", 1100, 5, QDate(2025, 1, 1), QDate(2025, 3, 31), true);
        row("5th Monday: 4th is not", 1100, 5, QDate(2025, 1, 1), QDate(2025, 3, 24), false);
        row("2nd Monday", 1100, 2, QDate(2025, 1, 1), QDate(2025, 1, 13), true);
        row("15th day of March", 1003, 15, QDate(2025, 1, 1), QDate(2025, 3, 15), true);
        row("15th day of March: not April", 1003, 15, QDate(2025, 1, 1), QDate(2025, 4, 15), false);
        row("month 13 matches nothing", 1013, 15, QDate(2025, 1, 1), QDate(2025, 3, 15), false);
        row("weekday 8 matches nothing", 1800, 1, QDate(2025, 1, 1), QDate(2025, 1, 6), false);

        // 2500 is the last Friday of every month; 31.01.2025 is a Friday.
        row("last Friday: January", 2500, 1, QDate(2025, 1, 1), jan31, true);
        row("last Friday: week before", 2500, 1, QDate(2025, 1, 1), QDate(2025, 1, 24), false);
        row("last Friday: February", 2500, 1, QDate(2025, 1, 1), QDate(2025, 2, 28), true);
        row("last Friday in December", 2512, 1, QDate(2025, 1, 1), QDate(2025, 12, 26), true);
        row("last day: leap February", 2000, 1, QDate(2024, 1, 1), QDate(2024, 2, 29), true);
        row("last day: not 28.02. of a leap year", 2000, 1, QDate(2024, 1, 1), QDate(2024, 2, 28), false);
        row("last day: common February", 2000, 1, QDate(2024, 1, 1), QDate(2025, 2, 28), true);
        row("last day: April", 2000, 1, QDate(2024, 1, 1), QDate(2025, 4, 30), true);
        row("second last day", 2000, 2, QDate(2024, 1, 1), QDate(2025, 1, 30), true);

        row("workdays: Monday", 3007, 0, mon, mon, true);
        row("workdays: Friday", 3007, 0, mon, QDate(2025, 1, 10), true);
        row("workdays: not Saturday", 3007, 0, mon, QDate(2025, 1, 11), false);
        row("workdays: removed Wednesday", 3007, 0, mon, QDate(2025, 1, 8), false, "-2025.01.08");
        row("workdays: next Wednesday stays", 3007, 0, mon, QDate(2025, 1, 15), true, "-2025.01.08");
        // The unpadded token is not a substring of "-2025.01.08", so the Wednesday stays.
        row("workdays: malformed token is never found", 3007, 0, mon, QDate(2025, 1, 8), true, "-2025.1.8");
        row("every Monday", 3000, 0, mon, QDate(2025, 1, 13), true);
        row("every Sunday", 3006, 0, mon, QDate(2025, 1, 12), true);
        row("every Sunday: not Saturday", 3006, 0, mon, QDate(2025, 1, 11), false);
        row("weekend", 3008, 0, mon, QDate(2025, 1, 11), true);
        row("weekend: not Friday", 3008, 0, mon, QDate(2025, 1, 10), false);
        row("kind 3 detail 9", 3009, 0, mon, QDate(2025, 1, 11), false);
        row("unknown kind", 5000, 1, mon, mon, false);
        row("negative rule", -1, 1, mon, mon, false);

        // A plus token adds a day even before the series' first day.
        row("added day before the first day", 3000, 0, mon, QDate(2024, 12, 25), true, "+2024.12.25");
        row("added day outside the rule", 3000, 0, mon, QDate(2025, 1, 7), true, "+2025.01.07");
        row("added day after the end", 3000, 0, mon, QDate(2025, 3, 1), true, "+2025.03.01", true,
            QDate(2025, 2, 1));
        row("plus wins over minus", 3000, 0, mon, QDate(2025, 1, 13), true, "-2025.01.13+2025.01.13");
        // The minus token is found inside surrounding text, so the Monday is removed.
        row("token inside other text", 3000, 0, mon, QDate(2025, 1, 13), false, "x-2025.01.13y");
        row("unlimited: end before start ignored", 3000, 0, mon, QDate(2030, 1, 7), true, "", false,
            QDate(2020, 1, 1));
        // The end day itself is still an occurrence in a limited series.
        row("limited: end day included", 1, 2, mon, QDate(2025, 1, 20), true, "", true, QDate(2025, 1, 20));
        row("limited: after the end", 1, 2, mon, QDate(2025, 2, 3), false, "", true, QDate(2025, 1, 20));
    }
    // Each row builds a series with serie and asks once at midnight and once at 07:15, so the time
    // part of the queried value must not change the answer even though the series starts at 18:30.
    void occurrence()
    {
        QFETCH(int, stconfi);
        QFETCH(int, n);
        QFETCH(QDate, start);
        QFETCH(bool, limited);
        QFETCH(QDate, end);
        QFETCH(QString, exceptions);
        QFETCH(QDate, day);
        QFETCH(bool, expected);
        const TTermin t = serie(stconfi, n, start, limited, end, exceptions);
        QCOMPARE(IstSerienTag(t, toDateValue(day)), expected);
        QCOMPARE(IstSerienTag(t, toDateValue(day, QTime(7, 15))), expected);
    }

    // Dates outside 01.01.0100 to 31.12.9999 from a damaged store: a series with such a
    // first or last day has no occurrence at all, and no series has one on such a day.
    void impossibleDates_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end"); // the series is limited when this is not 0
        QTest::addColumn<double>("day");
        QTest::addColumn<bool>("expected");
        // The series is every day with a plus token on this Monday, so every "false" row here
        // means the bad value overrode both the rule and the added day.
        const double montag = toDateValue(QDate(2025, 1, 6));
        QTest::newRow("sane series on its first day") << montag << 0.0 << montag << true;
        // The day after the first day would match the every-day rule, but an end of 5e18 in a
        // limited series removes every occurrence.
        QTest::newRow("absurd end") << montag << 5e18 << montag + 1 << false;
        // Even the added day is not reported when the stored first day is outside the usable
        // range.
        QTest::newRow("absurd first day, added day") << 1e300 << 0.0 << montag << false;
        QTest::newRow("NaN first day, added day") << std::nan("") << 0.0 << montag << false;
        QTest::newRow("asking for day 1e300") << montag << 0.0 << 1e300 << false;
        QTest::newRow("asking for NaN") << montag << 0.0 << double(std::nan("")) << false;
        QTest::newRow("asking for 01.01.10000") << montag << 0.0 << toDateValue(QDate(10000, 1, 1)) << false;
    }
    // Builds the series with valid dates, then overwrites the raw stored values, so the bad
    // numbers reach IstSerienTag unchanged.
    void impossibleDates()
    {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, day);
        QFETCH(bool, expected);
        TTermin t = serie(0, 1, QDate(2025, 1, 6), end != 0, {}, QStringLiteral("+2025.01.06"));
        t.DatumZeit = start;
        t.DatumZeitEnde = end;
        QCOMPARE(IstSerienTag(t, day), expected);
    }

    // QtTest runs this before any test function; it fills m_sweepDays with every day from 2000 to
    // 2040, 14976 entries.
    void initTestCase()
    {
        for (QDate d(2000, 1, 1); d <= QDate(2040, 12, 31); d = d.addDays(1)) {
            // The zero-padded yyyy.MM.dd text matches the token format used in STException.
            const QString text = d.toString(QStringLiteral("yyyy.MM.dd"));
            m_sweepDays.push_back({d, u'+' + text, u'-' + text});
        }
    }

    void sweep_data()
    {
        QTest::addColumn<int>("stconfi");
        QTest::addColumn<QList<int>>("numbers");

        QTest::newRow("every N days") << 0 << QList<int>{0, 1, 2, 3, 7, 13};
        QTest::newRow("every N weeks") << 1 << QList<int>{0, 1, 2, 5};
        QTest::newRow("every N months") << 2 << QList<int>{0, 1, 2, 3, 12};
        // Kinds 1 and 2 are swept for weekdays 0 to 8 and months 0, 2, 12 and 13, so both valid
        // and invalid weekdays and months are covered.
        for (int weekday = 0; weekday <= 8; ++weekday) {
            for (int month : {0, 2, 12, 13}) {
                QList<int> ns =
                    weekday == 0 ? QList<int>{0, 1, 15, 29, 30, 31, 32} : QList<int>{0, 1, 2, 4, 5, 6};
                if (weekday == 8 || month == 13)
                    ns = {1}; // outside the tables: one N shows it matches nothing
                // For weekday 4 and month 12 the detail is 412, giving codes 1412 and 2412.
                const int detail = weekday * 100 + month;
                QTest::addRow("N-th, weekday %d, month %d", weekday, month) << 1000 + detail << ns;
                QTest::addRow("N-th last, weekday %d, month %d", weekday, month) << 2000 + detail << ns;
            }
        }
        // Details 0 to 9 include 9, which must match nothing.
        for (int detail = 0; detail <= 9; ++detail)
            QTest::addRow("every weekday %d", detail) << 3000 + detail << QList<int>{0};
        QTest::newRow("unknown detail of kind 0") << 3 << QList<int>{1};
    }
    // For each N and each of three series shapes, compares IstSerienTag with oracle on every swept
    // day and fails at the first differing day, naming N, the first day and the day.
    void sweep()
    {
        QFETCH(int, stconfi);
        QFETCH(QList<int>, numbers);
        const QDate from(2000, 1, 1);
        const QDate to(2040, 12, 31);
        // Mixes a removed day, an added day, a malformed unpadded token, an added day before the
        // sweep range and a removed day after the second shape's end.
        const QString exceptions = QStringLiteral("-2010.05.03+2010.05.04x-2020.2.2+1999.12.31-2031.01.31");
        struct Shape
        {
            QDate start;
            bool limited;
            QDate end;
            QString exceptions;
        };
        // The shapes are a 31st start with an unlimited series and an end before its start, a
        // leap-day start limited to 30.06.2033, and a start on a day its own exceptions remove
        // with the next day added.
        const Shape shapes[] = {
            {QDate(2001, 1, 31), false, QDate(1990, 1, 1), {}},
            {QDate(2004, 2, 29), true, QDate(2033, 6, 30), exceptions},
            {QDate(2010, 5, 3), false, {}, exceptions},
        };
        for (const int n : numbers) {
            for (const Shape& shape : shapes) {
                const TTermin t = serie(stconfi, n, shape.start, shape.limited, shape.end, shape.exceptions);
                // Rule days are generated over the whole sweep range; oracle then applies the
                // first day, end and tokens.
                const QSet<QDate> ruleDays = ruleOccurrences(t, from, to);
                int count = 0;
                int expectedCount = 0;
                for (const SweepDay& day : m_sweepDays) {
                    const bool want = oracle(t, ruleDays, day);
                    const bool got = IstSerienTag(t, toDateValue(day.date));
                    if (got != want)
                        QFAIL(qPrintable(
                            QStringLiteral("N %1, start %2: %3")
                                .arg(n)
                                .arg(shape.start.toString(Qt::ISODate), day.date.toString(Qt::ISODate))));
                    count += got;
                    expectedCount += want;
                }
                // The totals of matching days must also agree.
                QCOMPARE(count, expectedCount);
            }
        }
    }

    // Expected German rule texts; codes outside the known kinds, weekdays, months or kind-3
    // details expect an empty string.
    void ruleText_data()
    {
        QTest::addColumn<int>("stconfi");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("days") << 0 << 3 << "alle 3 Tage";
        QTest::newRow("weeks") << 1 << 2 << "alle 2 Wochen";
        QTest::newRow("months") << 2 << 12 << "alle 12 Monate";
        QTest::newRow("2nd Monday") << 1100 << 2 << "an jedem 2. Montag im Monat";
        QTest::newRow("15th day of March") << 1003 << 15 << "an jedem 15. Tag im März";
        QTest::newRow("Sunday in December") << 1712 << 1 << "an jedem 1. Sonntag im Dezember";
        QTest::newRow("last Friday in December") << 2512 << 1 << "an jedem 1. letzten Freitag im Dezember";
        QTest::newRow("last day") << 2000 << 1 << "an jedem 1. letzten Tag im Monat";
        QTest::newRow("Monday") << 3000 << 0 << "jeden Montag";
        QTest::newRow("Sunday") << 3006 << 0 << "jeden Sonntag";
        QTest::newRow("workdays") << 3007 << 0 << "jeden Werktag: Mo-Fr";
        QTest::newRow("weekend") << 3008 << 0 << "jeden Wochenende: Sa+So";
        QTest::newRow("kind 0 detail 3") << 3 << 1 << "";
        QTest::newRow("month 13") << 1013 << 1 << "";
        QTest::newRow("weekday 8") << 2800 << 1 << "";
        QTest::newRow("kind 3 detail 9") << 3009 << 0 << "";
        QTest::newRow("unknown kind") << 5000 << 1 << "";
        QTest::newRow("negative") << -1 << 1 << "";
    }
    void ruleText()
    {
        QFETCH(int, stconfi);
        QFETCH(int, n);
        QFETCH(QString, text);
        // Only STconfi and N vary; the first day is fixed because the expected texts do not
        // contain it.
        QCOMPARE(STregeltext(serie(stconfi, n, QDate(2025, 1, 1))), text);
    }

    // Removing one occurrence is expected to append a minus token, reset Rev to 0, and leave the
    // following Monday as an occurrence.
    void deleteOneOccurrence()
    {
        TTermin t = serie(3000, 0, QDate(2025, 1, 6));
        // A nonzero Rev shows that SerienTagEntfernen resets it.
        t.Rev = 12;
        SerienTagEntfernen(t, QDate(2025, 3, 3));
        QCOMPARE(t.STException, QStringLiteral("-2025.03.03"));
        QCOMPARE(t.Rev, 0);
        QVERIFY(!IstSerienTag(t, toDateValue(QDate(2025, 3, 3))));
        QVERIFY(IstSerienTag(t, toDateValue(QDate(2025, 3, 10))));
    }

    // With code 3002 the rule day is Wednesday; 13.03.2024 is a rule day and 14.03. is only an
    // added day.
    void moveOccurrence_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("after");
        // The series falls on Wednesdays only.
        QTest::newRow("first move") << "" << QDate(2024, 3, 13) << QDate(2024, 3, 14)
                                    << "-2024.03.13+2024.03.14";
        // Moving a day that exists only through a plus token rewrites that token instead of adding
        // a minus token.
        QTest::newRow("moved again") << "-2024.03.13+2024.03.14" << QDate(2024, 3, 14) << QDate(2024, 3, 15)
                                     << "-2024.03.13+2024.03.15";
        // Every plus token for the old day is rewritten, and the text between tokens is kept.
        QTest::newRow("every plus token moves") << "+2024.03.14x+2024.03.14" << QDate(2024, 3, 14)
                                                << QDate(2024, 3, 16) << "+2024.03.16x+2024.03.16";
        // Moving a day onto itself writes both tokens, and since plus beats minus the day still
        // occurs.
        QTest::newRow("back to its own day")
            << "" << QDate(2024, 3, 13) << QDate(2024, 3, 13) << "-2024.03.13+2024.03.13";
        QTest::newRow("appended to other tokens") << "-2024.01.03" << QDate(2024, 3, 13) << QDate(2024, 3, 18)
                                                  << "-2024.01.03-2024.03.13+2024.03.18";
    }
    // After each move the new day must occur, the old day must not unless it equals the new day,
    // and Rev must be reset from 7 to 0.
    void moveOccurrence()
    {
        QFETCH(QString, before);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, after);
        TTermin t = serie(3002, 0, QDate(2024, 1, 1), false, {}, before);
        t.Rev = 7;
        SerienTagVerschieben(t, from, to);
        QCOMPARE(t.STException, after);
        QCOMPARE(t.Rev, 0);
        QVERIFY(IstSerienTag(t, toDateValue(to)));
        QCOMPARE(IstSerienTag(t, toDateValue(from)), from == to);
    }

    void editorPageRoundTrip_data()
    {
        QTest::addColumn<int>("stconfi");
        QTest::addColumn<int>("n");
        QTest::newRow("every 3 days") << 0 << 3;
        QTest::newRow("every 2 weeks") << 1 << 2;
        QTest::newRow("monthly") << 2 << 1;
        QTest::newRow("2nd Monday in May") << 1105 << 2;
        QTest::newRow("day 31 of every month") << 1000 << 31;
        QTest::newRow("last Sunday") << 2700 << 1;
        QTest::newRow("weekend") << 3008 << 4;
    }
    // Loads a limited series with a removed day into the page with ausTermin, writes it into an
    // empty TTermin with inTermin, and expects every series field and the text back unchanged.
    void editorPageRoundTrip()
    {
        QFETCH(int, stconfi);
        QFETCH(int, n);
        TTermin source = serie(stconfi, n, QDate(2025, 4, 7), true, QDate(2026, 1, 1), "-2025.05.05");
        source.Text = QStringLiteral("Chorprobe");
        SerienSeite page;
        page.ausTermin(source);
        // The page's art holds the kind, the code's thousands digit.
        QCOMPARE(page.art, stconfi / 1000);
        QCOMPARE(page.zeit, QTime(18, 30));

        TTermin copy;
        copy.STconfiNumber = n; // kind 3 has no number on the page and leaves it alone
        page.inTermin(copy);
        QCOMPARE(copy.STconfi, source.STconfi);
        QCOMPARE(copy.STconfiNumber, source.STconfiNumber);
        QCOMPARE(copy.DatumZeit, source.DatumZeit);
        QCOMPARE(copy.DatumZeitEnde, source.DatumZeitEnde);
        QCOMPARE(copy.checkable, true);
        QCOMPARE(copy.Text, source.Text);
        QCOMPARE(copy.STException, source.STException);
    }

    // Fills fields of other kinds with distinct values to show that inTermin builds the code only
    // from the chosen kind's fields.
    void editorPageReadsOnlyTheChosenKind()
    {
        SerienSeite page;
        page.art = SerienArt::AmNten;
        page.alleTageZahl = 9;
        page.tageWochen = 2;
        page.jederAnz = 3;
        page.jederWochentag = 4;
        page.imMonate = 11;
        page.startdatum = QDate(2025, 1, 1);
        page.enddatum = QDate(2025, 1, 1);
        page.zeit = QTime(9, 45, 30);
        TTermin t;
        page.inTermin(t);
        // 1411 is kind 1 plus weekday 4 times 100 plus month 11, and N 3 comes from jederAnz,
        // while alleTageZahl and tageWochen are ignored.
        QCOMPARE(t.STconfi, 1411);
        QCOMPARE(t.STconfiNumber, 3);
        QCOMPARE(timeOf(t.DatumZeit), QTime(9, 45)); // the page shows minutes only
    }

    // Resets a page loaded with a limited last-Friday series that has exceptions and a time.
    void editorPageReset()
    {
        SerienSeite page;
        page.ausTermin(serie(2512, 1, QDate(2025, 4, 7), true, QDate(2026, 1, 1), "+2025.01.01"));
        page.zeit = QTime(18, 30);
        // Passes a first date and a second date that become the start and the end.
        page.leeren(QDate(2025, 6, 1), QDate(2025, 5, 20));
        QCOMPARE(page.zeit, QTime(0, 0)); // a new series starts without a time
        QCOMPARE(page.art, 0);
        QCOMPARE(page.alleTageZahl, 0);
        QCOMPARE(page.jederAnz, 0);
        QCOMPARE(page.tageWochen, 0);
        QCOMPARE(page.jederWochentag, 0);
        QCOMPARE(page.imMonate, 0);
        QCOMPARE(page.startdatum, QDate(2025, 6, 1));
        QCOMPARE(page.enddatum, QDate(2025, 5, 20));
        QCOMPARE(page.mitEnde, false);
        QCOMPARE(page.text, QString());
        QCOMPARE(page.ausnahmen, QString());
        QCOMPARE(page.amLetztenTag, 5); // the other rows keep what they show

        // An invalid first date makes the start fall back to the second date.
        page.leeren(QDate(), QDate(2025, 5, 20));
        QCOMPARE(page.startdatum, QDate(2025, 5, 20));
    }

private:
    // Every day from 2000 to 2040 with its tokens, filled once by initTestCase and read by each
    // sweep row.
    std::vector<SweepDay> m_sweepDays;
};

// Runs the test class with a core application, since no widgets are needed.
QTEST_GUILESS_MAIN(TestSerienRegel)
#include "TestSerienRegel.moc"
