// Painting a screenful of busy day rows into a picture, with every shipped design.
// A screenful must stay well below one frame (16 ms).

#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "view/DesignVerwaltung.h"
#include "view/TagZeichner.h"
#include "view/ViewFixture.h"
#include "view/ZeilenHoehe.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace tirsanel;

namespace {

// Design files come from the folder named by TIRSANEL_PROGRAM_DIR when it is set, otherwise from
// the folder of the benchmark's own executable.
QString programmordner()
{
    const QString env = qEnvironmentVariable("TIRSANEL_PROGRAM_DIR");
    return env.isEmpty() ? QCoreApplication::applicationDirPath() : env;
}

// Rows painted per iteration; it is also the "rows" counter, and the picture's height is the sum
// of these rows' measured heights.
constexpr int kZeilen = 40;
const QDate kStart(2025, 3, 1);

// About forty days with four to six entries each, bars and holidays in between.
void fuellen(test::Tage& tage)
{
    for (int i = 0; i < kZeilen; ++i) {
        const QDate d = kStart.addDays(i);
        // Start hours cycle through 8 to 12, so for example i = 7 gives 10:30.
        tage.addZeit(d, QTime(8 + i % 5, 30), QStringLiteral("Besprechung Projekt %1").arg(i));
        tage.addZeit(d, QTime(13, 0), QStringLiteral("Mittagessen mit Kollegen"));
        auto t = tage.add(TerminTyp::Termin, d, QStringLiteral("Einkaufen: Milch, Brot, Äpfel"));
        t->checkable = true;
        t->checked = i % 2 == 0;
        // Every other row is checked, and every fourth row gets Rev 0.
        t->Rev = i % 4 == 0 ? 0 : 1;
        // k cycles through 1 to 6, as many values as the six categories set up in the benchmark.
        t->k = 1 + i % 6;
        auto a = tage.add(TerminTyp::Aufgabe, d, QStringLiteral("Steuererklärung"));
        a->Links = QStringLiteral("https://example.org");
        if (i % 3 == 0)
            tage.add(TerminTyp::Jaehrlich, QDate(1980, d.month(), d.day()),
                     QStringLiteral("Geburtstag Anna [1980]"));
        // Each ten-day bar (d to d+9) starts every seventh day, so neighbouring bars overlap by
        // three days.
        if (i % 7 == 0)
            tage.add(TerminTyp::Mehrtaegig, d, QStringLiteral("Urlaub Ostsee"), d.addDays(9));
        if (i % 11 == 0)
            tage.add(TerminTyp::Tagesfarbe, d, QStringLiteral("Ferien"), d.addDays(4))->TFcolor = 0x80C0FF;
        if (i % 13 == 0)
            tage.feiertag(d, QStringLiteral("#Tag der Arbeit"));
        // Moon days fall on i = 3, 10, 17, 24, 31 and 38, with phases 0, 1, 2, 3, 0, 1 from (i /
        // 7) % 4.
        if (i % 7 == 3)
            tage.mond(d, (i / 7) % 4);
        if (i % 9 == 4)
            tage.notiz(d);
    }
}

// Everything before the loop over state runs once and is not timed; only painting the screenful is
// measured.
void BM_Bildschirmseite(benchmark::State& state, const QString& designName)
{
    DesignVerwaltung designs(programmordner());
    // A missing design skips the run instead of timing some other design.
    if (!designs.designLesen(designName, designs.hauptDesign(), nullptr)) {
        state.SkipWithError("design file missing");
        return;
    }
    test::Tage tage;
    fuellen(tage);
    Kategorien kategorien({{QStringLiteral("Rot"), 255},
                           {QStringLiteral("Grün"), 32768},
                           {QStringLiteral("Blau"), 16711680},
                           {QStringLiteral("Gelb"), 32896},
                           {QStringLiteral("Arbeit"), 0},
                           {QStringLiteral("Privat"), 0}});
    Sichtbarkeit sicht;
    sicht.weitereNeuAufbauen(kategorien.anzahl());
    TagPtr auswahl;

    ZeichenKontext k;
    k.design = &designs.hauptDesign();
    k.palette = &designs.hintergrundpalette();
    k.kategorien = &kategorien;
    k.sicht = &sicht;
    k.getTag = [&tage](qint64 d) { return tage.get(d); };
    k.heute = static_cast<qint64>(toDateValue(kStart.addDays(5)));
    k.ausgewaehlterTag = &auswahl;
    k.optionen.syncKontoGesetzt = true;
    k.optionen.mondphasen = {true, true, true, true};
    TagZeichner zeichner(k);

    // Heights are measured once, with the design's standard row height, so the loop paints rows
    // stacked at fixed offsets.
    const qint64 erster = static_cast<qint64>(toDateValue(kStart));
    std::vector<int> hoehen;
    int gesamt = 0;
    for (int i = 0; i < kZeilen; ++i) {
        hoehen.push_back(
            CMeasureItem(erster + i, k.getTag, designs.hauptDesign(), sicht, designs.standardZeilenhoehe()));
        gesamt += hoehen.back();
    }
    QImage bild(900, gesamt, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        tage.neuFuellen(); // levels are assigned afresh, as after a refill
        // A new painter each iteration, ended before DoNotOptimize, so every pixel write is
        // finished and cannot be dropped.
        QPainter p(&bild);
        int y = 0;
        for (int i = 0; i < kZeilen; ++i) {
            ZeilenZustand z;
            z.ausgewaehlt = i == 5;
            zeichner.CDrawItem(p, QRect(0, y, bild.width(), hoehen[static_cast<size_t>(i)]), erster + i, z);
            y += hoehen[static_cast<size_t>(i)];
        }
        p.end();
        benchmark::DoNotOptimize(bild.constBits());
    }
    state.counters["rows"] = kZeilen;
    // After timing, the last painted picture can be saved whole and as its top 420 pixels.
    if (const QString ziel = qEnvironmentVariable("TIRSANEL_BENCH_PNG"); !ziel.isEmpty()) {
        bild.save(QDir(ziel).filePath(designName + QStringLiteral(".png")));
        bild.copy(0, 0, bild.width(), std::min(bild.height(), 420))
            .save(QDir(ziel).filePath(designName + QStringLiteral("-oben.png")));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // One benchmark per design, named "Bildschirmseite/<design>", reported in milliseconds.
    for (const char* name : {"Standard", "Kompakt", "Dunkel", "Jahresuebersicht"}) {
        benchmark::RegisterBenchmark((std::string("Bildschirmseite/") + name).c_str(), BM_Bildschirmseite,
                                     QString::fromLatin1(name))
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
