// The whole process of "tirsanel-cli agenda --days 30" on a store of 30000 entries:
// start, read the store, assemble 30 days, print. This is what a status bar or a
// cron job pays per call.
#include "model/TerminStore.h"
#include "support/BeispielTermine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

QString g_cli;

void BM_AgendaProcess(benchmark::State& state)
{
    QTemporaryDir dir;
    // TIRSANEL_BENCH_KEEP=folder leaves the generated store there for a closer look.
    const QString behalten = qEnvironmentVariable("TIRSANEL_BENCH_KEEP");
    const QString ordner = (behalten.isEmpty() ? dir.path() : behalten) + u'/';
    TerminListe termine = bench::beispielTermine(static_cast<int>(state.range(0)), QDate::currentDate());
    // The benchmark runs this function more than once: a kept store from the run before
    // would be merged with the new entries instead of being replaced.
    QFile::remove(ordner + QStringLiteral("termine.dat"));
    TerminStore(ordner).TermineSpeichern(termine);
    const QStringList args{QStringLiteral("--data"),    ordner,
                           QStringLiteral("--country"), QStringLiteral("-"),
                           QStringLiteral("agenda"),    QStringLiteral("--days"),
                           QStringLiteral("30")};
    for (auto _ : state) {
        QProcess p;
        p.start(g_cli, args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            state.SkipWithError("tirsanel-cli failed");
            break;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
}
BENCHMARK(BM_AgendaProcess)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/tirsanel-cli");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
