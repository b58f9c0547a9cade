// Merging a large sync answer into a large calendar. The merge alone (entries already
// decrypted) must stay well under 100 ms for 30000 into 30000; the whole UpdateDB
// (parse, decrypt, merge) is measured beside it.
#include "model/TerminJson.h"
#include "support/BeispielTermine.h"
#include "sync/SyncMerge.h"

#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

const QString kPasswort = QStringLiteral("Daten-Passwort");

// What the service sends back: every second stored entry with a newer revision, the
// others new to this calendar.
TerminListe antwortFuer(const TerminListe& gespeichert, qsizetype anzahl)
{
    TerminListe empfangen;
    empfangen.reserve(anzahl);
    for (qsizetype i = 0; i < anzahl; ++i) {
        auto t = std::make_shared<TTermin>(*gespeichert[i % gespeichert.size()]);
        if (i % 2)
            t->TUID = NeueUID();
        t->Rev = 100000 + static_cast<qint32>(i);
        empfangen.append(std::move(t));
    }
    return empfangen;
}

void BM_MergeHash(benchmark::State& state)
{
    const TerminListe gespeichert = bench::beispielTermine(static_cast<int>(state.range(0)));
    const TerminListe empfangen = antwortFuer(gespeichert, state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        TerminListe liste = gespeichert;
        state.ResumeTiming();
        SyncMerge::einfuegen(liste, empfangen);
        benchmark::DoNotOptimize(liste.data());
        state.PauseTiming();
        liste.clear(); // freeing is not part of the merge
        state.ResumeTiming();
    }
}

// The rule as written, a search from the start per received entry, for comparison.
void BM_MergeLinear(benchmark::State& state)
{
    const TerminListe gespeichert = bench::beispielTermine(static_cast<int>(state.range(0)));
    const TerminListe empfangen = antwortFuer(gespeichert, state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        TerminListe liste = gespeichert;
        state.ResumeTiming();
        for (const TerminPtr& e : empfangen) {
            const auto it = std::find_if(liste.begin(), liste.end(),
                                         [&](const TerminPtr& t) { return t->TUID == e->TUID; });
            if (it == liste.end()) {
                liste.append(e);
            } else if (e->Rev > (*it)->Rev) {
                liste.erase(it);
                liste.append(e);
            }
        }
        benchmark::DoNotOptimize(liste.data());
        state.PauseTiming();
        liste.clear();
        state.ResumeTiming();
    }
}

void BM_UpdateDB(benchmark::State& state)
{
    const TerminListe gespeichert = bench::beispielTermine(static_cast<int>(state.range(0)));
    const QByteArray antwort = TermineToJSONArray(antwortFuer(gespeichert, state.range(1)), true, kPasswort);
    for (auto _ : state) {
        SyncMerge::Bericht b = SyncMerge::UpdateDB(gespeichert, antwort, kPasswort);
        if (b.ergebnis != SyncMerge::Ergebnis::Ok)
            state.SkipWithError("merge failed");
        benchmark::DoNotOptimize(b.termine.data());
    }
    state.counters["bytes"] = static_cast<double>(antwort.size());
}

} // namespace

BENCHMARK(BM_MergeHash)->Args({30000, 30000})->Args({30000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeLinear)->Args({3000, 3000})->Args({10000, 10000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateDB)->Args({30000, 30000})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
