// Filling every row of the largest day list (7201 days) from a large entry list.
#include "support/BeispielTermine.h"
#include "calendar/DayAssembler.h"
#include "calendar/SerienRegel.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

constexpr int kHalbbreite = 240 * 15;
const QDate kHeute(2026, 6, 15);

QList<TerminPtr> generate(int count)
{
    return bench::beispielTermine(count, kHeute);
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
