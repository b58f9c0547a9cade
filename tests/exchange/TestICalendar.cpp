// iCalendar export and import: what other calendars read from us, what we take from
// them, and that everything that cannot be carried over is said.
#include "calendar/SerienRegel.h"
#include "exchange/ICalendar.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <libical/ical.h>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Every export and import below uses this zone; initTestCase stops the run if the system lacks its
// data.
const QTimeZone kBerlin("Europe/Berlin");

// Applies the setter to the entry and returns the same pointer, so a changed entry can be built in
// one expression.
TerminPtr mit(TerminPtr t, const std::function<void(TTermin&)>& setzen)
{
    setzen(*t);
    return t;
}

// One entry of every kind the calendar has, as a user would make them.
TerminListe alleArten()
{
    // The order fixes the indices the checks use: 0 timed appointment, 1 checked all-day
    // appointment, 2 yearly, 3 multi-day, 4 holiday, 5 day colour, 6 dated task, 7 undated task.
    TerminListe l;
    // Comma, semicolon and backslash must be escaped in iCalendar text; the quotes and umlaut must
    // pass through unchanged.
    l << eintrag(TerminTyp::Termin, QDateTime(QDate(2026, 7, 3), QTime(18, 30)),
                 QStringLiteral("Grillen, \"Gäste\"; 1\\2"));
    l << mit(eintrag(TerminTyp::Termin, QDate(2026, 1, 20), QStringLiteral("Müll")), [](TTermin& t) {
        t.checkable = true;
        t.checked = true;
        t.k = 2;
        // The link path contains a comma and an umlaut; the round trip compares it exactly.
        t.Links = QStringLiteral("/home/u/Müll, Plan.pdf");
    });
    l << eintrag(TerminTyp::Jaehrlich, QDate(1980, 3, 15), QStringLiteral("Anna [1980]"));
    l << mit(eintrag(TerminTyp::Mehrtaegig, QDate(2026, 8, 1), QStringLiteral("Urlaub")), [](TTermin& t) {
        t.DatumZeitEnde = toDateValue(QDate(2026, 8, 14));
        t.TFcolor = 0x00FF00;
    });
    l << eintrag(TerminTyp::Feiertag, QDate(2026, 6, 6), QStringLiteral("Stadtfest"));
    l << mit(eintrag(TerminTyp::Tagesfarbe, QDate(2026, 2, 2), QStringLiteral("Messe")), [](TTermin& t) {
        t.DatumZeitEnde = toDateValue(QDate(2026, 2, 4));
        t.TFcolor = 255;
    });
    l << mit(eintrag(TerminTyp::Aufgabe, QDate(2026, 5, 1), QStringLiteral("Steuer")), [](TTermin& t) {
        t.checkable = true;
        t.Liste = QStringLiteral("Büro");
    });
    // The undated task is checked but not checkable; the reader sees it as COMPLETED with no date.
    l << mit(eintrag(TerminTyp::Aufgabe, QDate(), QStringLiteral("Lesen")),
             [](TTermin& t) { t.checked = true; });
    return l;
}

// Builds a series from the given rule fields; it is bounded, and has an end value, only when an
// end date is given, otherwise the end is 0.
TerminPtr serie(int stconfi, int n, const QDateTime& start, const QString& ausnahmen = {},
                const QDate& ende = {})
{
    return mit(eintrag(TerminTyp::Serie, start, QStringLiteral("Serie")), [&](TTermin& t) {
        t.STconfi = stconfi;
        t.STconfiNumber = n;
        t.STException = ausnahmen;
        t.checkable = ende.isValid();
        t.DatumZeitEnde = ende.isValid() ? toDateValue(ende) : 0;
    });
}

// Collects the days from von on, over the given number of days, on which IstSerienTag says the
// series falls.
QList<QDate> tageDerSerie(const TTermin& t, const QDate& von, int tage)
{
    QList<QDate> out;
    for (int i = 0; i < tage; ++i) {
        if (IstSerienTag(t, toDateValue(von.addDays(i))))
            out << von.addDays(i);
    }
    return out;
}

// Tries the system Python first, then python3 from the search path, and keeps the first one that
// can import the module within 20 seconds; an empty result makes the calling test skip.
QString pythonMit(const QString& module = QStringLiteral("icalendar"))
{
    for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess proc;
        proc.start(p, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (proc.waitForFinished(20000) && proc.exitStatus() == QProcess::NormalExit && proc.exitCode() == 0)
            return p;
    }
    return {};
}

// The occurrences the calendar shows of the entries between `von` and `bis` (exclusive), as
// "yyyy-MM-dd HH:mm" or, without a time, "yyyy-MM-dd". Yearly entries count from their
// own year on: before it they have no meaning that another calendar could take over.
QStringList tageImKalender(const TerminListe& termine, const QDate& von, const QDate& bis)
{
    QStringList out;
    for (const TerminPtr& t : termine) {
        // The time is appended only for entries with a time of day, so all-day occurrences appear
        // as the bare date.
        const QString zeit = hasTimeOfDay(t->DatumZeit)
                                 ? u' ' + timeOf(t->DatumZeit).toString(QStringLiteral("HH:mm"))
                                 : QString();
        const QDate start = dateOf(t->DatumZeit);
        // Each day from von up to, but not including, bis is tested.
        for (QDate d = von; d < bis; d = d.addDays(1)) {
            bool trifft = false;
            if (t->Typ == TerminTyp::Serie)
                trifft = IstSerienTag(*t, toDateValue(d));
            else if (t->Typ == TerminTyp::Jaehrlich)
                trifft = d.year() >= start.year() && d.month() == start.month() && d.day() == start.day();
            else
                trifft = d == start;
            if (trifft)
                out << d.toString(QStringLiteral("yyyy-MM-dd")) + zeit;
        }
    }
    // Sorting makes the comparison independent of entry order.
    out.sort();
    return out;
}

// The same as an outside reader finds it: Python's icalendar with recurring_ical_events,
// which expands rules through dateutil's rrule as most readers do.
QStringList tageDesLesers(const QString& python, const QByteArray& ics, const QDate& von, const QDate& bis)
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("s.ics"));
    QFile f(pfad);
    // If the file cannot be written, a one-line message comes back instead of days, which then
    // fails the comparison.
    if (!f.open(QIODevice::WriteOnly) || f.write(ics) != ics.size())
        return {QStringLiteral("nicht geschrieben")};
    f.close();
    // The script expands every event between the two dates and prints each start as a date, or a
    // date and hours and minutes when the start carries a time.
    const QString skript = QStringLiteral(R"(
import sys, datetime, icalendar, recurring_ical_events
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
von, bis = (datetime.date.fromisoformat(a) for a in sys.argv[2:4])
for e in recurring_ical_events.of(cal).between(von, bis):
    v = e['DTSTART'].dt
    t = '%04d-%02d-%02d' % (v.year, v.month, v.day)
    if isinstance(v, datetime.datetime):
        t += ' %02d:%02d' % (v.hour, v.minute)
    print(t)
)");
    QProcess proc;
    proc.start(python,
               {QStringLiteral("-c"), skript, pfad, von.toString(Qt::ISODate), bis.toString(Qt::ISODate)});
    // On a timeout or a failing script, the error output comes back as the list, so the comparison
    // fails and shows it.
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0)
        return {QString::fromUtf8(proc.readAllStandardError())};
    QStringList out = QString::fromUtf8(proc.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}

} // namespace

// Registers TerminPtr with the meta-type system so data rows can carry entries through QFETCH.
Q_DECLARE_METATYPE(TerminPtr)

class TestICalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test uses the Berlin zone; an invalid zone would turn every timed check into noise.
    void initTestCase() { QVERIFY(kBerlin.isValid()); }

    // libical reads back what we write: one component per entry, times with the zone's
    // TZID and its VTIMEZONE, dates as dates, the TUID inside the UID.
    void exportIsReadBackByLibical()
    {
        const TerminListe termine = alleArten();
        // The export gives the text, the number of entries written and any hints about what could
        // not be said.
        const ICalendar::Export e = ICalendar::exportieren(termine, kBerlin);
        QCOMPARE(e.geschrieben, termine.size());
        QVERIFY2(e.hinweise.isEmpty(), qPrintable(e.hinweise.join('\n')));
        // iCalendar lines end with CR LF.
        QVERIFY(e.text.contains("\r\n"));

        icalcomponent* cal = icalparser_parse_string(e.text.constData());
        QVERIFY(cal);
        // libical reports errors as components inside the tree; zero means it found nothing wrong.
        QCOMPARE(icalcomponent_count_errors(cal), 0);
        // The six dated kinds become events and the two tasks to-dos, eight in all.
        QCOMPARE(icalcomponent_count_components(cal, ICAL_VEVENT_COMPONENT), 6);
        QCOMPARE(icalcomponent_count_components(cal, ICAL_VTODO_COMPONENT), 2);
        icalcomponent* vtz = icalcomponent_get_first_component(cal, ICAL_VTIMEZONE_COMPONENT);
        QVERIFY(vtz);
        QCOMPARE(QByteArray(icalproperty_get_tzid(icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))),
                 QByteArray("Europe/Berlin"));

        icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
        // The UID is the TUID with a fixed suffix, so the entry can be found again from the UID.
        QCOMPARE(QString::fromUtf8(icalcomponent_get_uid(ev)), termine[0]->TUID + "@tirsanel");
        QCOMPARE(QString::fromUtf8(icalcomponent_get_summary(ev)), termine[0]->Text);
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        // A timed start is not a date value and keeps its local hour, 18.
        QVERIFY(!icaltime_is_date(start));
        QCOMPARE(start.hour, 18);
        // 18:30 summer time in Berlin is 16:30 UTC.
        QCOMPARE(
            QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(start, start.zone), QTimeZone::utc()),
            QDateTime(QDate(2026, 7, 3), QTime(16, 30), QTimeZone::utc()));
        // The parsed tree is owned by the caller and must be freed.
        icalcomponent_free(cal);
    }

    // A real outside reader: the Python icalendar package.
    void exportIsReadByPythonIcalendar()
    {
        const QString python = pythonMit();
        if (python.isEmpty())
            QSKIP("python3 with the icalendar package is not installed");
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("t.ics"));
        QString fehler;
        // schreiben writes the export to a file and fills fehler if it cannot.
        QVERIFY2(ICalendar::schreiben(pfad, alleArten(), &fehler, nullptr, kBerlin), qPrintable(fehler));
        // For each event or to-do the script prints name, summary, start or due in ISO form, UTC
        // offset, rule and status, separated by bars; a dash marks what is missing.
        const QString skript = QStringLiteral(R"(
import sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for c in cal.walk():
    if c.name in ('VEVENT', 'VTODO'):
        s = c.get('dtstart') or c.get('due')
        v = s.dt if s else None
        tz = getattr(v, 'tzinfo', None)
        rr = c.get('rrule')
        print(c.name, '|', str(c.get('summary')), '|', v.isoformat() if v else '-', '|',
              str(tz.utcoffset(v.replace(tzinfo=None))) if tz else '-', '|',
              rr.to_ical().decode() if rr else '-', '|', str(c.get('status', '-')), sep='')
)");
        QProcess proc;
        proc.start(python, {QStringLiteral("-c"), skript, pfad});
        QVERIFY(proc.waitForFinished(30000));
        QVERIFY2(proc.exitCode() == 0, proc.readAllStandardError().constData());
        const QStringList zeilen =
            QString::fromUtf8(proc.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // One line per entry, in the order of alleArten.
        QCOMPARE(zeilen.size(), 8);
        QCOMPARE(zeilen[0],
                 QStringLiteral("VEVENT|Grillen, \"Gäste\"; 1\\2|2026-07-03T18:30:00+02:00|2:00:00|-|-"));
        // A yearly entry goes out as an all-day start in its first year with a yearly rule.
        QCOMPARE(zeilen[2], QStringLiteral("VEVENT|Anna [1980]|1980-03-15|-|FREQ=YEARLY|-"));
        // The multi-day entry starts on 1 August as a date, without a rule.
        QCOMPARE(zeilen[3], QStringLiteral("VEVENT|Urlaub|2026-08-01|-|-|-"));
        QCOMPARE(zeilen[6], QStringLiteral("VTODO|Steuer|2026-05-01|-|-|NEEDS-ACTION"));
        // The undated task has neither start nor due and goes out as COMPLETED.
        QCOMPARE(zeilen[7], QStringLiteral("VTODO|Lesen|-|-|-|COMPLETED"));
    }

    // Every kind comes back as it went out, identity included.
    void roundTripKeepsEveryKind()
    {
        const TerminListe termine = alleArten();
        // Exports and imports again in one step, with the same zone at both ends.
        const ICalendar::Import i =
            ICalendar::importieren(ICalendar::exportieren(termine, kBerlin).text, "t.ics", kBerlin);
        QVERIFY2(i.ok(), qPrintable(i.fehler));
        // No hints: every kind goes out and comes back without loss.
        QVERIFY2(i.hinweise.isEmpty(), qPrintable(i.hinweise.join('\n')));
        QCOMPARE(i.termine.size(), termine.size());
        // Entries are compared by index, so the import must keep the order of the export.
        for (int n = 0; n < termine.size(); ++n) {
            const TTermin& a = *termine[n];
            const TTermin& b = *i.termine[n];
            QCOMPARE(b.TUID, a.TUID);
            QCOMPARE(b.Typ, a.Typ);
            QCOMPARE(b.Text, a.Text);
            QCOMPARE(b.DatumZeit, a.DatumZeit);
            QCOMPARE(b.DatumZeitEnde, a.DatumZeitEnde);
            QCOMPARE(b.TFcolor, a.TFcolor);
            QCOMPARE(b.k, a.k);
            QCOMPARE(b.Links, a.Links);
            QCOMPARE(b.Liste, a.Liste);
            QCOMPARE(b.checkable, a.checkable);
            QCOMPARE(b.checked, a.checked);
        }
    }

    // Every rule iCalendar can say comes back falling on the same days.
    void seriesRulesRoundTrip_data()
    {
        // Each row is one series built by serie; the label names the rule it stands for.
        QTest::addColumn<TerminPtr>("termin");
        // The start is Monday 5 January 2026 at 9:15.
        const QDateTime mo(QDate(2026, 1, 5), QTime(9, 15)); // a Monday
        QTest::newRow("every 3 days") << serie(0, 3, mo);
        QTest::newRow("every 2 weeks, exception") << serie(1, 2, mo, QStringLiteral("-2026.01.19"));
        QTest::newRow("every month on the 31st") << serie(2, 1, QDateTime(QDate(2026, 1, 31), QTime()));
        QTest::newRow("2nd Tuesday of every month") << serie(1000 + 200, 2, mo);
        QTest::newRow("last Friday in March") << serie(2000 + 500 + 3, 1, mo);
        QTest::newRow("2nd last day of the month") << serie(2000, 2, mo);
        QTest::newRow("15th of June") << serie(1000 + 6, 15, mo);
        QTest::newRow("every Wednesday, until") << serie(3002, 0, mo, {}, QDate(2026, 3, 4));
        QTest::newRow("workdays, added day") << serie(3007, 0, mo, QStringLiteral("+2026.01.10-2026.01.07"));
        QTest::newRow("weekends, all day") << serie(3008, 0, QDateTime(QDate(2026, 1, 5), QTime()));
    }
    void seriesRulesRoundTrip()
    {
        QFETCH(TerminPtr, termin);
        const ICalendar::Export e = ICalendar::exportieren({termin}, kBerlin);
        // Every rule in these rows can be said in iCalendar, so the export gives no hint.
        QVERIFY2(e.hinweise.isEmpty(), qPrintable(e.hinweise.join('\n')));
        const ICalendar::Import i = ICalendar::importieren(e.text, "s.ics", kBerlin);
        QVERIFY2(i.hinweise.isEmpty(), qPrintable(i.hinweise.join('\n') + "\n" + e.text));
        QCOMPARE(i.termine.size(), 1);
        const TTermin& b = *i.termine[0];
        QCOMPARE(b.Typ, TerminTyp::Serie);
        // The time of day must come back as well as the days.
        QCOMPARE(timeOf(b.DatumZeit), timeOf(termin->DatumZeit));
        const QDate von(2025, 12, 1);
        // The rules are compared by the days they yield over 800 days from 1 December 2025, not by
        // the values of their fields.
        QCOMPARE(tageDerSerie(b, von, 800), tageDerSerie(*termin, von, 800));
    }

    // What we write, an outside reader expands to the days the calendar shows.
    void outsideReaderFindsTheSameDays_data()
    {
        // Each row gives entries and a day range; the calendar's own days in that range are the
        // reference.
        QTest::addColumn<TerminListe>("termine");
        QTest::addColumn<QDate>("von");
        QTest::addColumn<QDate>("bis");
        const QDateTime mo(QDate(2026, 1, 5), QTime(9, 15)); // a Monday
        const QDate a(2025, 12, 1);
        const QDate b(2028, 3, 1);
        QTest::newRow("every 3 days") << TerminListe{serie(0, 3, mo)} << a << b;
        QTest::newRow("every 2 weeks, exception")
            << TerminListe{serie(1, 2, mo, QStringLiteral("-2026.01.19"))} << a << b;
        QTest::newRow("every month on the 31st")
            << TerminListe{serie(2, 1, QDateTime(QDate(2026, 1, 31), QTime()))} << a << b;
        // From 29 February every 12 months, across nine years with non-leap ones, both must agree
        // on which days come out.
        QTest::newRow("every 12 months from 29 February")
            << TerminListe{serie(2, 12, QDateTime(QDate(2024, 2, 29), QTime(8, 0)))} << QDate(2024, 1, 1)
            << QDate(2033, 1, 1);
        QTest::newRow("2nd Tuesday") << TerminListe{serie(1200, 2, mo)} << a << b;
        QTest::newRow("last Friday in March") << TerminListe{serie(2503, 1, mo)} << a << b;
        QTest::newRow("2nd last day of the month") << TerminListe{serie(2000, 2, mo)} << a << b;
        QTest::newRow("15th of June") << TerminListe{serie(1006, 15, mo)} << a << b;
        QTest::newRow("Wednesdays until, start on no rule day")
            << TerminListe{serie(3002, 0, mo, {}, QDate(2026, 3, 4))} << a << b;
        // The same day is both removed and added, and a Saturday is added to a workday rule.
        QTest::newRow("workdays, a day both removed and added, an added Saturday")
            << TerminListe{serie(3007, 0, mo, QStringLiteral("-2026.01.07+2026.01.07+2026.01.10"))} << a << b;
        QTest::newRow("added day before the start, all day")
            << TerminListe{serie(3000, 0, QDateTime(QDate(2026, 1, 5), QTime()),
                                 QStringLiteral("+2025.12.24"))}
            << a << b;
        QTest::newRow("weekends, all day")
            << TerminListe{serie(3008, 0, QDateTime(QDate(2026, 1, 5), QTime()))} << a << b;
        QTest::newRow("yearly on 29 February")
            << TerminListe{eintrag(TerminTyp::Jaehrlich, QDate(1980, 2, 29),
                                   QStringLiteral("Schaltjahr [1980]"))}
            << QDate(1979, 1, 1) << QDate(2030, 1, 1);
        // Dates before 1900, with and without a time of day, must expand the same way outside.
        QTest::newRow("yearly before 1900")
            << TerminListe{eintrag(TerminTyp::Jaehrlich, QDate(1850, 3, 15), QStringLiteral("Urahn [1850]"))}
            << QDate(1849, 1, 1) << QDate(1910, 1, 1);
        QTest::newRow("weekly before 1900, with a time")
            << TerminListe{serie(1, 1, QDateTime(QDate(1885, 1, 5), QTime(9, 15)),
                                 QStringLiteral("-1885.01.19"), QDate(1885, 6, 1))}
            << QDate(1884, 12, 1) << QDate(1885, 7, 1);
        // A weekly series with two cancelled days and an end; one of the two comes back as a
        // single appointment.
        TerminPtr runde = serie(3002, 0, QDateTime(QDate(2026, 1, 7), QTime(10, 0)),
                                QStringLiteral("-2026.01.14-2026.01.21"), QDate(2026, 2, 25));
        TerminPtr verschoben =
            eintrag(TerminTyp::Termin, QDateTime(QDate(2026, 1, 15), QTime(14, 0)), QStringLiteral("Runde"));
        // tuidDerAenderung derives the TUID of a moved occurrence from the series' TUID and the
        // day it replaces, which ties it to 14 January; 21 January stays cancelled.
        verschoben->TUID = ICalendar::tuidDerAenderung(runde->TUID, QDate(2026, 1, 14));
        QTest::newRow("one occurrence moved, one cancelled") << TerminListe{runde, verschoben} << a << b;
    }
    void outsideReaderFindsTheSameDays()
    {
        QFETCH(TerminListe, termine);
        QFETCH(QDate, von);
        QFETCH(QDate, bis);
        // This test needs the package that expands rules, not just the parser.
        const QString python = pythonMit(QStringLiteral("recurring_ical_events"));
        if (python.isEmpty())
            QSKIP("python3 with recurring_ical_events is not installed");
        const ICalendar::Export e = ICalendar::exportieren(termine, kBerlin);
        QVERIFY2(e.hinweise.isEmpty(), qPrintable(e.hinweise.join('\n')));
        const QStringList kalender = tageImKalender(termine, von, bis);
        // Without at least one day, two empty lists would compare equal and prove nothing.
        QVERIFY(!kalender.isEmpty());
        // The outside reader's expanded starts, sorted, must equal the calendar's own.
        QCOMPARE(tageDesLesers(python, e.text, von, bis), kalender);
        // And our own import reads it back to the same days.
        const ICalendar::Import i = ICalendar::importieren(e.text, "s.ics", kBerlin);
        QVERIFY2(i.hinweise.isEmpty(), qPrintable(i.hinweise.join('\n')));
        // The imported entries must yield the same days as those exported.
        QCOMPARE(tageImKalender(i.termine, von, bis), kalender);
    }

    // One object per entry for calendar servers: a series carries its moved occurrence,
    // deleted entries and the occurrence itself get none.
    void oneObjectPerEntry()
    {
        TerminPtr runde =
            serie(3002, 0, QDateTime(QDate(2026, 1, 7), QTime(10, 0)), QStringLiteral("-2026.01.14"));
        TerminPtr verschoben =
            eintrag(TerminTyp::Termin, QDateTime(QDate(2026, 1, 15), QTime(14, 0)), QStringLiteral("Runde"));
        verschoben->TUID = ICalendar::tuidDerAenderung(runde->TUID, QDate(2026, 1, 14));
        TerminPtr einzeln = eintrag(TerminTyp::Termin, QDate(2026, 3, 1), QStringLiteral("Einzeln"));
        TerminPtr weg = eintrag(TerminTyp::Termin, QDate(2026, 3, 2), QStringLiteral("Weg"));
        // The deleted entry is expected to be left out of the objects.
        weg->del = 1;
        // objekte builds one calendar text per entry; the moved occurrence joins its series'
        // object, and the deleted entry gets none.
        const QList<ICalendar::Objekt> objekte =
            ICalendar::objekte({runde, verschoben, einzeln, weg}, kBerlin);
        QCOMPARE(objekte.size(), 2);
        QCOMPARE(objekte[0].tuid, runde->TUID);
        // An object lists every TUID it carries, the series first and then its moved occurrence.
        QCOMPARE(objekte[0].tuids, (QStringList{runde->TUID, verschoben->TUID}));
        // Both events share one VCALENDAR, with its time zone definition.
        QCOMPARE(objekte[0].text.count("BEGIN:VEVENT"), 2);
        QCOMPARE(objekte[0].text.count("BEGIN:VCALENDAR"), 1);
        QVERIFY(objekte[0].text.contains("BEGIN:VTIMEZONE"));
        QCOMPARE(objekte[1].tuids, QStringList{einzeln->TUID});
        QVERIFY(!objekte[1].text.contains("Runde"));
        // Each object reads back on its own to its entries.
        const ICalendar::Import i = ICalendar::importieren(objekte[0].text, "o.ics", kBerlin);
        // The series object read on its own gives its two entries back.
        QCOMPARE(i.termine.size(), 2);
        // Written again later: only DTSTAMP differs, and the fingerprint does not.
        einzeln->Timestamp += 1;
        const QList<ICalendar::Objekt> wieder = ICalendar::objekte({runde, verschoben, einzeln}, kBerlin);
        QVERIFY(wieder[1].text != objekte[1].text);
        QCOMPARE(ICalendar::fingerabdruck(wieder[1].text), ICalendar::fingerabdruck(objekte[1].text));
        einzeln->Text = QStringLiteral("Anders");
        const QList<ICalendar::Objekt> geaendert = ICalendar::objekte({einzeln}, kBerlin);
        QVERIFY(ICalendar::fingerabdruck(geaendert[0].text) != ICalendar::fingerabdruck(objekte[1].text));
    }

    // A server's object changed by us: what we map is ours, everything else stays.
    void mergeKeepsWhatIsNotMapped_data()
    {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<TerminPtr>("termin");
        QTest::addColumn<QStringList>("drin");
        QTest::addColumn<QStringList>("nichtDrin");
        // A server's object with properties the calendar does not map: location, two attendees, a
        // private X- property, an alarm, a sequence, and an end given as DTEND.
        const QByteArray termin =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nX-WR-CALNAME:Familie\r\n"
            "BEGIN:VEVENT\r\nUID:abc-123@peer\r\nDTSTAMP:20261101T100000Z\r\nSEQUENCE:4\r\n"
            "DTSTART:20261210T140000Z\r\nDTEND:20261210T153000Z\r\nSUMMARY:Alt\r\n"
            "LOCATION:Rathaus\r\nATTENDEE:mailto:a@example.org\r\nATTENDEE:mailto:b@example.org\r\n"
            "X-PEER:1\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nDESCRIPTION:x\r\n"
            "END:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        // The new start and summary replace the old ones. The original's length of 14:00 to 15:30
        // stays as a 1 h 30 min DURATION instead of DTEND, SEQUENCE goes up from 4 to 5, and
        // everything unmapped is kept.
        QTest::newRow("appointment") << termin
                                     << eintrag(TerminTyp::Termin,
                                                QDateTime(QDate(2026, 12, 11), QTime(9, 0)),
                                                QStringLiteral("Neu"))
                                     << QStringList{"UID:abc-123@peer",
                                                    "SUMMARY:Neu",
                                                    "DTSTART;TZID=Europe/Berlin:20261211T090000",
                                                    "DURATION:PT1H30M",
                                                    "LOCATION:Rathaus",
                                                    "ATTENDEE:mailto:a@example.org",
                                                    "ATTENDEE:mailto:b@example.org",
                                                    "X-PEER:1",
                                                    "TRIGGER:-PT10M",
                                                    "SEQUENCE:5",
                                                    "X-WR-CALNAME:Familie"}
                                     << QStringList{"SUMMARY:Alt", "DTEND:", "20261210", "SEQUENCE:4"};
        // All day now: no length of the timed one carried over.
        QTest::newRow("appointment becomes all-day")
            << termin << eintrag(TerminTyp::Termin, QDate(2026, 12, 12), QStringLiteral("Neu"))
            << QStringList{"DTSTART;VALUE=DATE:20261212", "DTEND;VALUE=DATE:20261213", "LOCATION:Rathaus"}
            << QStringList{"DURATION"};
        // A completed to-do with completion time, percentage, a priority and a category.
        const QByteArray aufgabe =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nBEGIN:VTODO\r\n"
            "UID:t-1@peer\r\nDTSTAMP:20261101T100000Z\r\nSUMMARY:Steuer\r\nSTATUS:COMPLETED\r\n"
            "COMPLETED:20261120T100000Z\r\nPERCENT-COMPLETE:100\r\nPRIORITY:2\r\n"
            "CATEGORIES:Alt\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
        TerminPtr offen = eintrag(TerminTyp::Aufgabe, QDate(), QStringLiteral("Steuer"));
        offen->Liste = QStringLiteral("Büro");
        // Reopened, the status becomes NEEDS-ACTION, completion time and percentage go, the
        // category becomes the entry's list, and the priority stays.
        QTest::newRow("task opened again")
            << aufgabe << offen
            << QStringList{"STATUS:NEEDS-ACTION", "PRIORITY:2", "CATEGORIES:Büro", "UID:t-1@peer"}
            << QStringList{"COMPLETED:", "PERCENT-COMPLETE", "CATEGORIES:Alt"};
    }
    void mergeKeepsWhatIsNotMapped()
    {
        QFETCH(QByteArray, original);
        QFETCH(TerminPtr, termin);
        QFETCH(QStringList, drin);
        QFETCH(QStringList, nichtDrin);
        const QList<ICalendar::Objekt> neu = ICalendar::objekte({termin}, kBerlin);
        QCOMPARE(neu.size(), 1);
        // zusammenfuehren takes our newly written object and the server's original and returns the
        // merged text.
        const QByteArray ergebnis = ICalendar::zusammenfuehren(neu[0].text, original);
        for (const QString& d : drin)
            QVERIFY2(ergebnis.contains(d.toUtf8()), qPrintable(d + u'\n' + QString::fromUtf8(ergebnis)));
        for (const QString& d : nichtDrin)
            QVERIFY2(!ergebnis.contains(d.toUtf8()), qPrintable(d + u'\n' + QString::fromUtf8(ergebnis)));
        // The merged object keeps the server's UID, so it replaces the original there.
        QCOMPARE(ICalendar::uidVon(ergebnis), ICalendar::uidVon(original));
        // And it still reads as the entry we wrote.
        const ICalendar::Import i = ICalendar::importieren(ergebnis, "m.ics", kBerlin);
        // Reading the merge gives one entry with our text and start.
        QCOMPARE(i.termine.size(), 1);
        QCOMPARE(i.termine[0]->Text, termin->Text);
        QCOMPARE(i.termine[0]->DatumZeit, termin->DatumZeit);
    }

    // A RECURRENCE-ID goes out with the series' UID and comes back as the same two entries.
    void movedOccurrenceRoundTrips()
    {
        TerminPtr runde =
            serie(3002, 0, QDateTime(QDate(2026, 1, 7), QTime(10, 0)), QStringLiteral("-2026.01.14"));
        TerminPtr verschoben =
            eintrag(TerminTyp::Termin, QDateTime(QDate(2026, 1, 15), QTime(14, 0)), QStringLiteral("Runde"));
        verschoben->TUID = ICalendar::tuidDerAenderung(runde->TUID, QDate(2026, 1, 14));
        // The moved occurrence is passed before its series; the check on the import shows they
        // still come back series first.
        const ICalendar::Export e = ICalendar::exportieren({verschoben, runde}, kBerlin);
        QCOMPARE(e.geschrieben, 2);
        // The moved occurrence goes out as an override of the series' 10:00 slot on 14 January, in
        // Berlin time.
        QVERIFY2(e.text.contains("RECURRENCE-ID;TZID=Europe/Berlin:20260114T100000"), e.text.constData());
        // No EXDATE is written for 14 January, since the override already takes its place.
        QVERIFY(!e.text.contains("EXDATE"));
        // The series and its override share the series' UID.
        QCOMPARE(e.text.count(("UID:" + runde->TUID + "@tirsanel").toUtf8()), 2);

        const ICalendar::Import i = ICalendar::importieren(e.text, "r.ics", kBerlin);
        QVERIFY2(i.hinweise.isEmpty(), qPrintable(i.hinweise.join('\n')));
        QCOMPARE(i.termine.size(), 2);
        QCOMPARE(i.termine[0]->TUID, runde->TUID);
        // On import the override turns back into an exception of the series.
        QCOMPARE(i.termine[0]->STException, QStringLiteral("-2026.01.14"));
        QCOMPARE(i.termine[1]->TUID, verschoben->TUID);
        QCOMPARE(i.termine[1]->Typ, TerminTyp::Termin);
        // The moved occurrence comes back as a single appointment at 14:00 on 15 January.
        QCOMPARE(dateTimeOf(i.termine[1]->DatumZeit), QDateTime(QDate(2026, 1, 15), QTime(14, 0)));
    }

    // A rule beyond the table goes out as its first day, with a message.
    void unsayableRuleIsReported()
    {
        const ICalendar::Export e =
            ICalendar::exportieren({serie(7000, 1, QDateTime(QDate(2026, 1, 5), QTime()))});
        // The entry is still written, only its first day, with one hint.
        QCOMPARE(e.geschrieben, 1);
        QCOMPARE(e.hinweise.size(), 1);
        QVERIFY(e.hinweise[0].contains(QStringLiteral("nur der erste Tag")));
    }

    // A file as other calendars write it: a time zone, an all-day event, a weekly rule
    // with an exception, a task, and things Tirsanel has no place for.
    void importsHandWrittenFile()
    {
        const QByteArray ics = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Hand//DE
BEGIN:VTIMEZONE
TZID:America/New_York
BEGIN:STANDARD
DTSTART:19701101T020000
RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU
TZOFFSETFROM:-0400
TZOFFSETTO:-0500
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:19700308T020000
RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU
TZOFFSETFROM:-0500
TZOFFSETTO:-0400
END:DAYLIGHT
END:VTIMEZONE
BEGIN:VEVENT
UID:call-1@example.org
DTSTAMP:20260101T000000Z
DTSTART;TZID=America/New_York:20260310T090000
DTEND;TZID=America/New_York:20260310T100000
SUMMARY:Telefonat NY
END:VEVENT
BEGIN:VEVENT
UID:feier@example.org
DTSTAMP:20260101T000000Z
DTSTART;VALUE=DATE:20260501
DTEND;VALUE=DATE:20260502
SUMMARY:Maifeier
END:VEVENT
BEGIN:VEVENT
UID:kurs@example.org
DTSTAMP:20260101T000000Z
DTSTART:20260105T170000Z
RRULE:FREQ=WEEKLY;UNTIL=20260202T235959Z
EXDATE:20260119T170000Z
SUMMARY:Kurs
DESCRIPTION:Raum 4
BEGIN:VALARM
ACTION:DISPLAY
TRIGGER:-PT15M
END:VALARM
END:VEVENT
BEGIN:VEVENT
UID:komisch@example.org
DTSTAMP:20260101T000000Z
DTSTART;VALUE=DATE:20260105
RRULE:FREQ=WEEKLY;BYDAY=TU,TH
SUMMARY:Zweimal die Woche
END:VEVENT
BEGIN:VTODO
UID:todo-1@example.org
DTSTAMP:20260101T000000Z
DUE;VALUE=DATE:20260115
SUMMARY:Rechnung zahlen
CATEGORIES:Haushalt
STATUS:COMPLETED
END:VTODO
BEGIN:VJOURNAL
UID:j@example.org
DTSTAMP:20260101T000000Z
SUMMARY:Tagebuch
END:VJOURNAL
END:VCALENDAR
)";
        QByteArray crlf = ics;
        // The raw string has bare line feeds; iCalendar lines end with CR LF.
        crlf.replace("\n", "\r\n");
        const ICalendar::Import i = ICalendar::importieren(crlf, QStringLiteral("hand.ics"), kBerlin);
        QVERIFY2(i.ok(), qPrintable(i.fehler));
        // Five of the six components are taken: the four events and the to-do; the journal is only
        // named in a hint.
        QCOMPARE(i.termine.size(), 5);

        const TTermin& ny = *i.termine[0];
        QCOMPARE(ny.Typ, TerminTyp::Termin);
        // 09:00 in New York on 10 March 2026 (summer time there, not yet in Berlin) is 14:00 here.
        QCOMPARE(dateTimeOf(ny.DatumZeit), QDateTime(QDate(2026, 3, 10), QTime(14, 0)));
        // tuidAusUid turns a foreign UID into an 8-character TUID, and the same UID gives the same
        // TUID each time.
        QCOMPARE(ny.TUID, ICalendar::tuidAusUid(QStringLiteral("call-1@example.org")));
        QCOMPARE(ny.TUID.size(), 8);

        const TTermin& mai = *i.termine[1];
        QCOMPARE(mai.Typ, TerminTyp::Termin);
        // An all-day event whose DTEND is the following day becomes an appointment on 1 May with
        // no time.
        QCOMPARE(mai.DatumZeit, toDateValue(QDate(2026, 5, 1)));

        const TTermin& kurs = *i.termine[2];
        QCOMPARE(kurs.Typ, TerminTyp::Serie);
        // 17:00 UTC in January is 18:00 in Berlin, an hour ahead in winter.
        QCOMPARE(timeOf(kurs.DatumZeit), QTime(18, 0));
        // The weekly rule until 2 February, without the excluded 19 January, leaves 5, 12 and 26
        // January and 2 February.
        QCOMPARE(
            tageDerSerie(kurs, QDate(2026, 1, 1), 60),
            (QList<QDate>{QDate(2026, 1, 5), QDate(2026, 1, 12), QDate(2026, 1, 26), QDate(2026, 2, 2)}));

        const TTermin& zweimal = *i.termine[3];
        // A weekly rule on two weekdays has no place in the calendar; the event comes in as one
        // appointment on its start day, with a hint.
        QCOMPARE(zweimal.Typ, TerminTyp::Termin);
        QCOMPARE(zweimal.Text, QStringLiteral("Zweimal die Woche"));

        const TTermin& todo = *i.termine[4];
        // The to-do becomes a task: its due date is the date, COMPLETED makes it checkable and
        // checked, and the category becomes its list.
        QCOMPARE(todo.Typ, TerminTyp::Aufgabe);
        QVERIFY(todo.checkable);
        QVERIFY(todo.checked);
        QCOMPARE(todo.DatumZeit, toDateValue(QDate(2026, 1, 15)));
        QCOMPARE(todo.Liste, QStringLiteral("Haushalt"));

        const QString alles = i.hinweise.join(u'\n');
        // Hints are expected for the rule that cannot be kept, the New York call's end time, the
        // alarm, the description, and the journal.
        for (const char* erwartet :
             {"„Zweimal die Woche“: Die Wiederholung", "Endzeit", "VALARM", "Beschreibung", "VJOURNAL"})
            QVERIFY2(alles.contains(QString::fromUtf8(erwartet)), qPrintable(alles));
        // Exactly these five; the all-day event's DTEND on the following day gives none.
        QCOMPARE(i.hinweise.size(), 5);

        // The same file again gives the same identities: the import offers updates.
        const ICalendar::Import nochmal = ICalendar::importieren(crlf, QStringLiteral("hand.ics"), kBerlin);
        // A second import gives the same identities, so entries already taken can be recognised
        // and updated.
        for (int n = 0; n < i.termine.size(); ++n)
            QCOMPARE(nochmal.termine[n]->TUID, i.termine[n]->TUID);
    }

    // libical takes the digits of a date as they are, month 13 and year 0 included.
    void datesThatAreNoDay_data()
    {
        QTest::addColumn<QByteArray>("komponente");
        QTest::addColumn<int>("termine");
        QTest::addColumn<QString>("hinweis");
        // Month 13, day 45: the event is dropped and the hint names the start date.
        QTest::newRow("start") << QByteArray("BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20261345\nSUMMARY:A\n"
                                             "END:VEVENT\n")
                               << 0 << QStringLiteral("„A“: Das Datum (DTSTART) ist kein gültiger Tag");
        // A broken end drops only the end; the entry stays on its start day.
        QTest::newRow("end") << QByteArray("BEGIN:VEVENT\nUID:b\nDTSTART;VALUE=DATE:20260310\n"
                                           "DTEND;VALUE=DATE:20262699\nSUMMARY:B\nEND:VEVENT\n")
                             << 1 << QString();
        // Year 0 in DUE: the task is kept without that date, and a hint names the due date.
        QTest::newRow("due") << QByteArray("BEGIN:VTODO\nUID:c\nDUE;VALUE=DATE:00000101\nSUMMARY:C\n"
                                           "END:VTODO\n")
                             << 1 << QStringLiteral("„C“: Das Fälligkeitsdatum ist kein gültiger Tag");
        // 30 February as an exception is ignored; the series stays with no exception.
        QTest::newRow("exception") << QByteArray("BEGIN:VEVENT\nUID:d\nDTSTART;VALUE=DATE:20260310\n"
                                                 "RRULE:FREQ=WEEKLY;COUNT=3\nEXDATE;VALUE=DATE:20260230\n"
                                                 "SUMMARY:D\nEND:VEVENT\n")
                                   << 1 << QString();
    }
    void datesThatAreNoDay()
    {
        QFETCH(QByteArray, komponente);
        QFETCH(int, termine);
        QFETCH(QString, hinweis);
        const QByteArray ics =
            "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Hand//DE\n" + komponente + "END:VCALENDAR\n";
        const ICalendar::Import i = ICalendar::importieren(ics, QStringLiteral("x.ics"), kBerlin);
        QVERIFY2(i.ok(), qPrintable(i.fehler));
        QCOMPARE(i.termine.size(), termine);
        for (const TerminPtr& t : i.termine) {
            // What was taken lies on the day it starts, and on no day that does not exist.
            QCOMPARE(dateOf(t->DatumZeit), t->Typ == TerminTyp::Aufgabe ? dateOf(0) : QDate(2026, 3, 10));
            QVERIFY(t->STException.isEmpty());
            // An end, if any is set, must be a day the calendar can show.
            QVERIFY(t->DatumZeitEnde == 0 || istDarstellbar(t->DatumZeitEnde));
        }
        if (!hinweis.isEmpty())
            QVERIFY2(i.hinweise.join(u'\n').contains(hinweis), qPrintable(i.hinweise.join(u'\n')));
    }

    void notAnIcalendarFile_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        // No content, the content of an empty exchange file, and plain text: none is iCalendar.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("exchange file") << QByteArray("\xEF\xBB\xBF[]\r\n");
        QTest::newRow("text") << QByteArray("Hallo");
    }
    void notAnIcalendarFile()
    {
        QFETCH(QByteArray, inhalt);
        // Without a zone argument the import uses its default zone.
        const ICalendar::Import i = ICalendar::importieren(inhalt, QStringLiteral("x.ics"));
        QVERIFY(!i.ok());
        QVERIFY(i.termine.isEmpty());
        // The message quotes the file name in low and high quotation marks.
        QVERIFY(i.fehler.contains(QStringLiteral("„x.ics“")));
    }

    // libical would hold a large file many times over; beyond the limit it is refused by
    // its size, before it is read.
    void oversizedFileIsRefused()
    {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("gross.ics"));
        // A 200 MB file that opens like a calendar, so only its size can refuse it.
        QVERIFY(tirsanel::test::sparseFile(pfad, qint64(200) << 20, "BEGIN:VCALENDAR\r\n"));
        const tirsanel::test::PeakMemoryGrowth memory;
        const ICalendar::Import i = ICalendar::lesen(pfad, kBerlin);
        QVERIFY(i.termine.isEmpty());
        QVERIFY2(i.fehler.contains(QStringLiteral("„%1“").arg(pfad)), qPrintable(i.fehler));
        // The message gives the file's size in MB and the limit of 32 MB.
        QVERIFY2(i.fehler.contains(
                     QStringLiteral("die Datei ist mit 200 MB zu groß; gelesen werden Dateien bis 32 MB")),
                 qPrintable(i.fehler));
        // Growth under 16 MB shows the file was refused without being loaded.
        if (memory.isKnown())
            QVERIFY2(memory.bytes() < (qint64(16) << 20), qPrintable(QString::number(memory.bytes())));
    }

    void deletedEntriesAreNotExported()
    {
        TerminPtr t = eintrag(TerminTyp::Termin, QDate(2026, 1, 1), QStringLiteral("weg"));
        t->del = 1;
        // A deleted entry is counted out: zero written, and its text appears nowhere.
        const ICalendar::Export e = ICalendar::exportieren({t});
        QCOMPARE(e.geschrieben, 0);
        QVERIFY(!e.text.contains("weg"));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs the slots without a GUI.
QTEST_GUILESS_MAIN(TestICalendar)
#include "TestICalendar.moc"
