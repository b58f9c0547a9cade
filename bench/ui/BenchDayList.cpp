// The day list with 30000 entries and the widest range (7201 rows), in a shipped design:
// building the list and painting it the first time (the part of the start up to the first
// painted list), repainting a screenful and scrolling by a screenful. A frame is 16 ms.

#include "calendar/Kalender.h"
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "platform/Clock.h"
#include "ui/main/DayList.h"
#include "view/DesignVerwaltung.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

using namespace tirsanel;

namespace {

QString programmordner()
{
    const QString env = qEnvironmentVariable("TIRSANEL_PROGRAM_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
}

const QDate kHeute(2025, 5, 14);
constexpr int kTermine = 30000;
constexpr int kMonate = 240;

// Entries spread over twenty years around today, of every kind, as a long-time user has them.
void fuellen(Kalender& k)
{
    std::mt19937 zufall(42);
    std::uniform_int_distribution<int> tage(-3650, 3650);
    std::uniform_int_distribution<int> art(0, 99);
    TerminListe& liste = k.termine();
    liste.reserve(kTermine);
    for (int i = 0; i < kTermine; ++i) {
        auto t = std::make_shared<TTermin>(TTermin::Blank{});
        const QDate d = kHeute.addDays(tage(zufall));
        const int a = art(zufall);
        t->DatumZeit = toDateValue(d, QTime(8 + i % 10, (i % 4) * 15));
        t->DatumZeitEnde = t->DatumZeit;
        t->Text = QStringLiteral("Termin Nummer %1 mit etwas Text").arg(i);
        t->k = i % 6;
        t->Rev = 1;
        if (a < 3) {
            t->Typ = TerminTyp::Jaehrlich;
            t->DatumZeit = toDateValue(d);
        } else if (a < 5) {
            t->Typ = TerminTyp::Mehrtaegig;
            t->DatumZeitEnde = toDateValue(d.addDays(1 + i % 9));
        } else if (a < 6) {
            t->Typ = TerminTyp::Tagesfarbe;
            t->DatumZeitEnde = toDateValue(d.addDays(i % 5));
            t->TFcolor = 0x80C0FF;
        } else if (a < 10) {
            t->Typ = TerminTyp::Aufgabe;
            t->checkable = true;
        } else {
            t->Typ = TerminTyp::Termin;
            t->checkable = a % 3 == 0;
        }
        liste.append(t);
    }
    k.tage().setTermine(liste);
}

struct Umgebung
{
    Umgebung() : uhr(QDateTime(kHeute, QTime(10, 0))), designs(programmordner() + QLatin1Char('/'))
    {
        ok = designs.designLesen(QStringLiteral("Standard"), designs.hauptDesign(), nullptr);
        kategorien = Kategorien({{QStringLiteral("Rot"), 255},
                                 {QStringLiteral("Grün"), 32768},
                                 {QStringLiteral("Blau"), 16711680},
                                 {QStringLiteral("Gelb"), 32896},
                                 {QStringLiteral("Arbeit"), 0}});
        sicht.weitereNeuAufbauen(kategorien.anzahl());
        fuellen(kalender);
    }
    QTemporaryDir dir;
    ScopedManualClock uhr;
    Kalender kalender{dir.path() + QLatin1Char('/'), nullptr};
    DesignVerwaltung designs;
    Kategorien kategorien;
    Sichtbarkeit sicht;
    bool ok = false;
};

Umgebung& umgebung()
{
    static Umgebung u;
    return u;
}

// The shared calendar, or null (and the benchmark marked skipped) without a design file.
Umgebung* umgebungOderAbbruch(benchmark::State& state)
{
    Umgebung& u = umgebung();
    if (u.ok)
        return &u;
    state.SkipWithError("design file missing");
    return nullptr;
}

std::unique_ptr<DayList> neueListe(Umgebung& u)
{
    auto l = std::make_unique<DayList>(u.kalender, u.designs, u.kategorien, u.sicht);
    l->resize(900, 1000);
    l->umHeuteAufbauen(kMonate);
    l->BitBtn2Click();
    return l;
}

// Start: the day records are built afresh (the store was just loaded), the list is built
// and painted once.
void BM_ErsteDarstellung(benchmark::State& state)
{
    Umgebung* umg = umgebungOderAbbruch(state);
    if (!umg)
        return;
    Umgebung& u = *umg;
    QImage bild(900, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        u.kalender.CneuFuellen();
        auto l = neueListe(u);
        l->render(&bild);
        benchmark::DoNotOptimize(bild.constBits());
        state.PauseTiming();
        l.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = 2 * kMonate * 15 + 1;
}

void BM_Neuzeichnen(benchmark::State& state)
{
    Umgebung* umg = umgebungOderAbbruch(state);
    if (!umg)
        return;
    Umgebung& u = *umg;
    auto l = neueListe(u);
    QImage bild(l->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&bild);
        l->zeilenMalen(p, bild.rect());
        p.end();
        benchmark::DoNotOptimize(bild.constBits());
    }
}

// Scrolling a screenful at a time into days never shown before, so each step builds its days.
void BM_SeiteBlaettern(benchmark::State& state)
{
    Umgebung* umg = umgebungOderAbbruch(state);
    if (!umg)
        return;
    Umgebung& u = *umg;
    auto l = neueListe(u);
    QImage bild(l->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int top = 0;
    for (auto _ : state) {
        top += 25;
        if (top > l->rowCount() - 100) {
            state.PauseTiming();
            top = 0;
            u.kalender.CneuFuellen();
            state.ResumeTiming();
        }
        l->verticalScrollBar()->setValue(top);
        QPainter p(&bild);
        l->zeilenMalen(p, bild.rect());
        p.end();
        benchmark::DoNotOptimize(bild.constBits());
    }
    l->scrollTimer()->stop();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("DayList/ErsteDarstellung", BM_ErsteDarstellung)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DayList/Neuzeichnen", BM_Neuzeichnen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DayList/SeiteBlaettern", BM_SeiteBlaettern)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
