// Filling every row of the largest day list (7201 days) from a large entry list.
#include "calendar/DayAssembler.h"
#include "calendar/SerienRegel.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

constexpr int kHalbbreite = 240 * 15;
const QDate kHeute(2026, 6, 15);

// A lived-in calendar: mostly appointments over 50 years, tasks, spans of up to three weeks,
// 200 series, 500 birthdays and a few day colours that run for a century.
QList<TerminPtr> generate(int count)
{
    QRandomGenerator rng(4711);
    const qint64 first = dayNumber(toDateValue(QDate(2000, 1, 1)));
    const int spread = 365 * 50;
    const int rules[] = {1, 0, 2, 1100, 1312, 2000, 2500, 3000, 3004, 3007};
    const int seriesEvery = count / 200;
    const int yearlyEvery = count / 500;
    QList<TerminPtr> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<TTermin>();
        t->Text = QStringLiteral("Eintrag %1").arg(i);
        const qint64 day = first + rng.bounded(spread);
        t->DatumZeit = static_cast<double>(day);
        if (i % seriesEvery == 0) {
            t->Typ = TerminTyp::Serie;
            t->STconfi = rules[rng.bounded(int(std::size(rules)))];
            t->STconfiNumber = 1 + rng.bounded(4);
            t->checkable = rng.bounded(2);
            t->DatumZeitEnde = t->DatumZeit + rng.bounded(3000);
            t->STException =
                u'-' + SerienDatumText(dateOfDay(day + 7)) + u'+' + SerienDatumText(dateOfDay(day + 8));
        } else if (i % yearlyEvery == 1) {
            t->Typ = TerminTyp::Jaehrlich;
        } else if (i % 30 == 2) {
            t->Typ = TerminTyp::Mehrtaegig;
            t->DatumZeitEnde = t->DatumZeit + rng.bounded(21);
        } else if (i % 100 == 3) {
            t->Typ = TerminTyp::Tagesfarbe;
            t->DatumZeitEnde = t->DatumZeit + (i % 20000 == 3 ? 36500 : rng.bounded(60));
        } else if (i % 20 == 4) {
            t->Typ = TerminTyp::Aufgabe;
            t->checkable = rng.bounded(2);
        } else if (i % 200 == 5) {
            t->Typ = TerminTyp::Feiertag;
        } else {
            t->Typ = TerminTyp::Termin;
            if (rng.bounded(3))
                t->DatumZeit += rng.bounded(96) / 96.0;
        }
        if (i % 40 == 7)
            t->del = 1;
        list.append(t);
    }
    return list;
}

QSet<QString> notes()
{
    QSet<QString> names;
    for (int i = 0; i < 500; ++i)
        names.insert(kHeute.addDays(i * 7 - 1750).toString(QStringLiteral("yyyy-MM-dd")) +
                     QStringLiteral(".txt"));
    return names;
}

void fillAll(DayAssembler& days)
{
    const ShownRange& range = days.bereich();
    for (int row = 0; row < range.rowCount(); ++row)
        benchmark::DoNotOptimize(days.GetTag(static_cast<double>(range.dayOfRow(row))));
}

void setUp(DayAssembler& days)
{
    days.bereich().Startdatum = toDateValue(kHeute);
    days.bereich().Halbbreite = kHalbbreite;
    days.setNotizdateien(notes());
}

// A refill: the cache is cleared and every row asks for its day once.
void BM_FillAllDays(benchmark::State& state)
{
    const QList<TerminPtr> list = generate(static_cast<int>(state.range(0)));
    DayAssembler days(list);
    setUp(days);
    qint64 entries = 0;
    for (auto _ : state) {
        days.neuFuellen();
        fillAll(days);
    }
    for (int row = 0; row < days.bereich().rowCount(); ++row)
        entries += days.GetTag(static_cast<double>(days.bereich().dayOfRow(row)))->termine.size();
    state.counters["days"] = days.bereich().rowCount();
    state.counters["entries_on_days"] = static_cast<double>(entries);
}
BENCHMARK(BM_FillAllDays)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same refill walking the whole list for every day, for comparison.
void BM_FillAllDaysWalkingTheList(benchmark::State& state)
{
    const QList<TerminPtr> list = generate(static_cast<int>(state.range(0)));
    DayAssembler days(list);
    days.setUseIndex(false);
    setUp(days);
    for (auto _ : state) {
        days.neuFuellen();
        fillAll(days);
    }
}
BENCHMARK(BM_FillAllDaysWalkingTheList)->Arg(30000)->Iterations(2)->Unit(benchmark::kMillisecond);

// The lookup structure alone, built on the first ask after a clearing.
void BM_IndexBuild(benchmark::State& state)
{
    const QList<TerminPtr> list = generate(static_cast<int>(state.range(0)));
    EntryDayIndex index;
    for (auto _ : state) {
        index.rebuild(list);
        benchmark::DoNotOptimize(index.termine().size());
    }
}
BENCHMARK(BM_IndexBuild)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Repaints after the fill: every day comes from the cache.
void BM_CachedDays(benchmark::State& state)
{
    const QList<TerminPtr> list = generate(30000);
    DayAssembler days(list);
    setUp(days);
    fillAll(days);
    for (auto _ : state)
        fillAll(days);
}
BENCHMARK(BM_CachedDays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
