// Writing and reading the entry store at sizes well beyond a typical calendar.
#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

const QStringList kWords = {
    QStringLiteral("Zahnarzt"),    QStringLiteral("Geburtstag"),  QStringLiteral("Besprechung"),
    QStringLiteral("Grüße"),       QStringLiteral("Müller"),      QStringLiteral("Straße"),
    QStringLiteral("Übergabe"),    QStringLiteral("Öl wechseln"), QStringLiteral("Äpfel"),
    QStringLiteral("Chorprobe"),   QStringLiteral("\"Kino\""),    QStringLiteral("50 €"),
    QStringLiteral("Elternabend"), QStringLiteral("Steuer"),      QStringLiteral("Urlaub"),
};

QString sentence(QRandomGenerator& rng)
{
    QString s;
    const int words = 2 + rng.bounded(5);
    for (int i = 0; i < words; ++i) {
        if (i)
            s += u' ';
        s += kWords[rng.bounded(kWords.size())];
    }
    return s;
}

TerminListe makeEntries(int count)
{
    QRandomGenerator rng(4711);
    TerminListe liste;
    liste.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<TTermin>();
        const int roll = rng.bounded(100);
        const double day = 40000 + rng.bounded(8000);
        t->Text = sentence(rng);
        t->Timestamp = 44000 + rng.bounded(3000) + rng.bounded(86400000) / 86400000.0;
        t->Rev = rng.bounded(4) == 0 ? 0 : rng.bounded(200000);
        t->k = rng.bounded(3) == 0 ? rng.bounded(1, 8) : 0;
        t->del = rng.bounded(20) == 0 ? 1 : 0;
        if (roll < 55) {
            t->Typ = TerminTyp::Termin;
            t->DatumZeit = rng.bounded(3) ? day + rng.bounded(96) / 96.0 : day;
            t->checkable = rng.bounded(4) == 0;
        } else if (roll < 65) {
            t->Typ = TerminTyp::Jaehrlich;
            t->DatumZeit = day;
        } else if (roll < 70) {
            t->Typ = TerminTyp::Mehrtaegig;
            t->DatumZeit = day;
            t->DatumZeitEnde = day + rng.bounded(1, 14);
            t->TFcolor = static_cast<qint32>(rng.bounded(0x1000000));
        } else if (roll < 77) {
            t->Typ = TerminTyp::Serie;
            t->DatumZeit = day + rng.bounded(96) / 96.0;
            t->STconfi = rng.bounded(8);
            t->STconfiNumber = rng.bounded(1, 5);
            t->STException = QStringLiteral("01.02.2021;15.03.2021;");
            t->checkable = rng.bounded(2);
            t->DatumZeitEnde = day + 365;
        } else if (roll < 80) {
            t->Typ = TerminTyp::Tagesfarbe;
            t->DatumZeit = day;
            t->DatumZeitEnde = day + rng.bounded(5);
            t->TFcolor = static_cast<qint32>(rng.bounded(0x1000000));
        } else if (roll < 82) {
            t->Typ = TerminTyp::Feiertag;
            t->DatumZeit = day;
        } else {
            t->Typ = TerminTyp::Aufgabe;
            t->DatumZeit = day;
            t->checkable = rng.bounded(2);
            t->checked = rng.bounded(3) == 0;
            if (rng.bounded(2))
                t->Liste = QStringLiteral("Einkäufe");
        }
        if (rng.bounded(10) == 0)
            t->Links = QStringLiteral("C:\\Dokumente\\Übersicht %1.pdf").arg(i);
        liste << t;
    }
    return liste;
}

void BM_TermineSpeichern(benchmark::State& state)
{
    ScopedHeadlessDialogs dialogs;
    QTemporaryDir dir;
    TerminStore store(dir.path());
    const TerminListe liste = makeEntries(static_cast<int>(state.range(0)));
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
    store.TermineSpeichern(makeEntries(static_cast<int>(state.range(0))));
    TerminListe liste;
    for (auto _ : state) {
        if (!store.TermineLaden(liste))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(liste.data());
    }
    state.counters["entries"] = static_cast<double>(liste.size());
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

} // namespace

BENCHMARK(BM_TermineSpeichern)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Serialisieren)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TermineLaden)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOnly)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
