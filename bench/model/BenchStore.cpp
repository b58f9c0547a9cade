// Writing and reading the entry store at sizes well beyond a typical calendar.
#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "support/BeispielTermine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <simdjson.h>

using namespace tirsanel;

namespace {

TerminListe makeEntries(int count)
{
    return bench::beispielTermine(count);
}

void BM_TermineSpeichern(benchmark::State& state)
{
    ScopedHeadlessDialogs dialogs;
    QTemporaryDir dir;
    TerminStore store(dir.path());
    TerminListe liste = makeEntries(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!store.TermineSpeichern(liste))
            state.SkipWithError("save failed");
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(store.filePath()).size());
}

void BM_Serialisieren(benchmark::State& state)
{
    const TerminListe liste = makeEntries(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TerminStore::serialize(liste));
}

void BM_TermineLaden(benchmark::State& state)
{
    ScopedHeadlessDialogs dialogs;
    QTemporaryDir dir;
    TerminStore store(dir.path());
    TerminListe geschrieben = makeEntries(static_cast<int>(state.range(0)));
    store.TermineSpeichern(geschrieben);
    TerminListe liste;
    for (auto _ : state) {
        if (!store.TermineLaden(liste))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(liste.data());
        // Freeing the previous entries is the next load's first step; it is timed there.
    }
    state.counters["entries"] = static_cast<double>(liste.size());
}

// Reading and building the entries alone, with the previous list freed outside the
// measurement: the figure to compare with a plain DOM parse.
void BM_TermineLadenOhneFreigabe(benchmark::State& state)
{
    ScopedHeadlessDialogs dialogs;
    QTemporaryDir dir;
    TerminStore store(dir.path());
    TerminListe geschrieben = makeEntries(static_cast<int>(state.range(0)));
    store.TermineSpeichern(geschrieben);
    for (auto _ : state) {
        TerminListe liste;
        if (!store.TermineLaden(liste))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(liste.data());
        state.PauseTiming();
        liste.clear();
        state.ResumeTiming();
    }
}

void BM_ParseOnly(benchmark::State& state)
{
    const QByteArray bytes = TerminStore::serialize(makeEntries(static_cast<int>(state.range(0))));
    TerminParser parser;
    for (auto _ : state) {
        auto result = parser.parse(bytes);
        benchmark::DoNotOptimize(result.termine.data());
    }
}

// simdjson's DOM parser alone on the same text, taking no value: the floor that
// reading the store (BM_TermineLadenOhneFreigabe) is measured against.
void BM_SimdjsonParse(benchmark::State& state)
{
    const QByteArray bytes = TerminStore::serialize(makeEntries(static_cast<int>(state.range(0))));
    const simdjson::padded_string text(bytes.constData() + 3, static_cast<size_t>(bytes.size() - 3));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(root);
    }
    state.SetLabel(simdjson::get_active_implementation()->name());
}

} // namespace

BENCHMARK(BM_TermineSpeichern)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialisieren)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TermineLaden)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TermineLadenOhneFreigabe)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonParse)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
