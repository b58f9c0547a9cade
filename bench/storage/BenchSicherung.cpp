// Backing up a data folder far larger than a typical one, and unpacking the archive as
// taking it over does.
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "storage/Sicherung.h"
#include "storage/ZipArchiv.h"
#include "support/BeispielTermine.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

// A data folder with `eintraege` entries, `notizen` day notes and the usual side files.
class Datenordner
{
public:
    // The folder lives under "daten/" inside its own temporary directory, with a trailing slash
    // because every file name below is appended straight to m_pfad; all of it goes away with the
    // object.
    Datenordner(int eintraege, int notizen)
    {
        ScopedHeadlessDialogs dialoge;
        m_pfad = m_dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(m_pfad);
        TerminListe liste = bench::beispielTermine(eintraege);
        // A failed store write is only recorded in m_fehler, which stays null otherwise; the
        // benchmarks skip on it.
        if (!TerminStore(m_pfad).TermineSpeichern(liste))
            m_fehler = "store not written";
        const QDate erster(2020, 1, 1);
        // One note per day from 2020-01-01 on, named by date, so 365 notes end at 2020-12-30, 2020
        // being a leap year.
        for (int i = 0; i < notizen; ++i) {
            QFile f(m_pfad + erster.addDays(i).toString(QStringLiteral("yyyy-MM-dd")) +
                    QStringLiteral(".txt"));
            f.open(QIODevice::WriteOnly);
            f.write("Einkaufen: Brot, K\xE4se, \xC4pfel\r\nAnruf bei Oma wegen Geburtstag\r\n");
        }
        // Six side files of 2000 bytes each, the same whatever the arguments.
        for (const char* name : {"Todo.txt", "MeineHilfe.txt", "Kategorien.dat", "KategorienFarben.dat",
                                 "Farben.ini", "settings41.ini"}) {
            QFile f(m_pfad + QString::fromLatin1(name));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(2000, 'x'));
        }
    }

    const QString& pfad() const { return m_pfad; }
    // Places a file beside the data folder, not in it, so an archive written there is not taken
    // into the backup of that folder.
    QString ziel(const char* name) const { return m_dir.path() + u'/' + QString::fromLatin1(name); }
    const char* fehler() const { return m_fehler; }

private:
    QTemporaryDir m_dir;
    QString m_pfad;
    const char* m_fehler = nullptr;
};

void BM_CreateBackup(benchmark::State& state)
{
    const Datenordner ordner(int(state.range(0)), int(state.range(1)));
    if (ordner.fehler())
        state.SkipWithError(ordner.fehler());
    const QString ziel = ordner.ziel("sicherung.zip");
    Sicherung::Ergebnis r;
    for (auto _ : state) {
        r = Sicherung::CreateBackup(ordner.pfad(), ziel);
        if (!r.ok)
            state.SkipWithError("backup failed");
    }
    // The counters come from the last iteration's result, since r is overwritten each time.
    state.counters["files"] = r.dateien;
    state.counters["archive_MB"] = double(r.bytes) / (1024 * 1024);
    state.counters["store_MB"] =
        double(QFileInfo(ordner.pfad() + QStringLiteral("termine.dat")).size()) / (1024 * 1024);
}

void BM_Entpacken(benchmark::State& state)
{
    const Datenordner ordner(int(state.range(0)), int(state.range(1)));
    const QString archiv = ordner.ziel("sicherung.zip");
    if (!Sicherung::CreateBackup(ordner.pfad(), archiv).ok)
        state.SkipWithError("backup failed");
    // The archive is made once before the loop; each pass unpacks into a fresh temporary directory
    // whose removal at the end of the pass falls inside the timing.
    for (auto _ : state) {
        QTemporaryDir ziel;
        if (!ZipArchiv::entpacken(archiv, ziel.path(), {}, nullptr))
            state.SkipWithError("unpacking failed");
    }
}

} // namespace

BENCHMARK(BM_CreateBackup)->Args({100000, 2000})->Args({30000, 365})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entpacken)->Args({100000, 2000})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
