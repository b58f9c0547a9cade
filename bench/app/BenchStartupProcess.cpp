// The whole process from exec to the first painted main window, the calendar on a data
// folder of 30000 and 100000 entries against a Qt hello world (bench_hello_window),
// both under QT_QPA_PLATFORM=offscreen and ended by TIRSANEL_EXIT_AFTER_FIRST_PAINT.
// Prints the median wall time and the median processor time (user + system) of each;
// the processor time is the steadier figure on a machine shared with other work.
//
//   bench_startup_process [runs]      (default 15 runs of each program and size)
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "support/BeispielTermine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace tirsanel;

namespace {

struct Lauf
{
    double wandMs = 0;
    double cpuMs = 0;
};

double kinderCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
           (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
}

bool starten(const QString& programm, const QProcessEnvironment& env, Lauf& lauf)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuVorher = kinderCpuMs();
    QElapsedTimer uhr;
    uhr.start();
    p.start(programm, {});
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    lauf.wandMs = static_cast<double>(uhr.nsecsElapsed()) / 1e6;
    lauf.cpuMs = kinderCpuMs() - cpuVorher;
    if (!ok)
        std::fprintf(stderr, "%s did not end after its first paint\n", qPrintable(programm));
    return ok;
}

double median(std::vector<double> werte)
{
    std::sort(werte.begin(), werte.end());
    return werte.empty() ? 0 : werte[werte.size() / 2];
}

struct Messung
{
    std::vector<double> wand, cpu;
    void add(const Lauf& l)
    {
        wand.push_back(l.wandMs);
        cpu.push_back(l.cpuMs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int laeufe = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const QString bin = QCoreApplication::applicationDirPath();
    QTemporaryDir temporaer;
    // TIRSANEL_BENCH_KEEP=folder sets the home up there and leaves it for a closer look.
    const QString behalten = qEnvironmentVariable("TIRSANEL_BENCH_KEEP");
    const QDir home(behalten.isEmpty() ? temporaer.path() : behalten);
    const QString run = home.filePath(QStringLiteral("run"));
    QDir().mkpath(run);
    QFile::setPermissions(run, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QList<std::pair<const char*, QString>> umgebung{
        {"HOME", home.absolutePath()},
        {"XDG_DATA_HOME", home.filePath(QStringLiteral("data"))},
        {"XDG_CONFIG_HOME", home.filePath(QStringLiteral("config"))},
        {"XDG_CACHE_HOME", home.filePath(QStringLiteral("cache"))},
        {"XDG_RUNTIME_DIR", run},
        {"QT_QPA_PLATFORM", QStringLiteral("offscreen")},
        {"TIRSANEL_EXIT_AFTER_FIRST_PAINT", QStringLiteral("1")},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, wert] : umgebung) {
        env.insert(QString::fromLatin1(name), wert);
        qputenv(name, wert.toUtf8());
    }
    // The data folder the program finds, set up here so that its start is no first run.
    ScopedHeadlessDialogs dialoge;
    DataFolder ordner;
    if (!ordner.determine()) {
        std::fprintf(stderr, "no data folder\n");
        return 1;
    }

    std::printf("%-28s %12s %12s\n", "", "wall ms", "cpu ms");
    Messung hallo;
    for (const int eintraege : {30000, 100000}) {
        QFile::remove(ordner.dataFolder() + QStringLiteral("termine.dat"));
        TerminListe termine = bench::beispielTermine(eintraege, QDate::currentDate());
        if (!TerminStore(ordner.dataFolder()).TermineSpeichern(termine))
            return 1;
        Messung kalender;
        for (int i = 0; i < laeufe; ++i) {
            Lauf l;
            if (!starten(bin + QStringLiteral("/bench_hello_window"), env, l))
                return 1;
            hallo.add(l);
            if (!starten(bin + QStringLiteral("/tirsanel"), env, l))
                return 1;
            kalender.add(l);
        }
        const double hw = median(hallo.wand), hc = median(hallo.cpu);
        const double kw = median(kalender.wand), kc = median(kalender.cpu);
        std::printf("%-28s %12.1f %12.1f\n", "hello world", hw, hc);
        std::printf("tirsanel, %6d entries     %12.1f %12.1f\n", eintraege, kw, kc);
        std::printf("  minus hello                %12.1f %12.1f\n", kw - hw, kc - hc);
        std::fflush(stdout);
    }
    return 0;
}
