// From nothing to the first painted main window on a calendar of 30000 and 100000 entries:
// reading the designs, the categories, the to-do note and the entry store, building
// the day list around today and painting it.
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "support/BeispielTermine.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

QString g_programmordner;

void BM_StartBisErstesBild(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString daten = dir.path() + u'/';
    DataFolder::setupnewuser(g_programmordner, daten);
    TerminListe termine = bench::beispielTermine(static_cast<int>(state.range(0)), QDate::currentDate());
    TerminStore(daten).TermineSpeichern(termine);
    for (auto _ : state) {
        CalendarProgram program(g_programmordner, daten, daten + QStringLiteral("settings41.ini"));
        MainWindow& main = program.mainWindow();
        main.resize(1280, 860);
        main.start();
        const QPixmap bild = main.grab();
        benchmark::DoNotOptimize(bild.cacheKey());
        state.PauseTiming();
        main.hooks().storeWindowSettings = {};
        main.hide();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartBisErstesBild)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_programmordner = QCoreApplication::applicationDirPath() + u'/';
    UserDialogs::setInstance(std::make_unique<HeadlessDialogs>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
