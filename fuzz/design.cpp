// Design files ".des": the reader with its encodings and the JSON filler, a round trip
// of what was read, and day rows of every kind measured and drawn with the design.
#include "FuzzSupport.h"
#include "calendar/DayAssembler.h"
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "model/DateValue.h"
#include "model/TerminListe.h"
#include "view/DesignDatei.h"
#include "view/DesignVerwaltung.h"
#include "view/TagZeichner.h"
#include "view/ZeilenHoehe.h"

#include <QImage>
#include <QJsonDocument>
#include <QPainter>

using namespace tirsanel;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Drawing needs fonts and image painting, so the harness runs a GUI application on the
    // offscreen platform.
    fuzz::initialize(argc, argv, fuzz::App::Gui);
    return 0;
}

namespace {

// The same day as the fixed clock that fuzz::initialize installs.
const QDate kHeute(2026, 3, 15);

// The end lies tage days after the start at the same uhrzeit; for example, tage 3 from the day
// before today ends two days after today.
TerminPtr termin(quint8 typ, const QDate& tag, double uhrzeit, int tage, int k, const QString& text)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = toDateValue(tag) + uhrzeit;
    t->DatumZeitEnde = toDateValue(tag.addDays(tage)) + uhrzeit;
    t->k = k;
    t->Text = text;
    return t;
}

// One row of each kind around today, with texts long enough to be cut.
TerminListe beispielTermine()
{
    // The spans reach from one day before today to two days after, and from two days before to
    // three days after, so every drawn day from -2 to 3 meets at least one.
    return {
        termin(0, kHeute, 0.5, 0, 1, QStringLiteral("Zahnarzt mit einem sehr langen Text, der nicht passt")),
        termin(0, kHeute, 0, 0, 0, QStringLiteral("ohne Uhrzeit")),
        termin(1, kHeute.addYears(-30), 0, 0, 2, QStringLiteral("Geburtstag")),
        termin(2, kHeute.addDays(-1), 0, 3, 3, QStringLiteral("Urlaub")),
        termin(3, kHeute.addDays(1), 0, 0, 0, QStringLiteral("#Eigener Feiertag")),
        termin(5, kHeute.addDays(-2), 0, 5, 4, QStringLiteral("Farbe")),
        termin(10, kHeute, 0, 0, 0, QStringLiteral("Aufgabe"))};
}

void zeichnen(const DesignVerwaltung& designs)
{
    // Static because it does not depend on the input, so it is built once per process.
    static const TerminListe termine = beispielTermine();
    DayAssembler tage(termine);
    tage.setFeiertagsQuelle(
        [](const QDate& d) { return d == kHeute.addDays(2) ? QStringLiteral("#Ostermontag") : QString(); });
    Kategorien kategorien;
    Sichtbarkeit sicht;
    TagPtr auswahl;
    ZeichenKontext k;
    k.design = &designs.hauptDesign();
    k.palette = &designs.hintergrundpalette();
    k.kategorien = &kategorien;
    k.sicht = &sicht;
    k.getTag = [&tage](qint64 d) { return tage.GetTag(static_cast<DateValue>(d)); };
    k.heute = dayNumber(toDateValue(kHeute));
    k.ausgewaehlterTag = &auswahl;
    TagZeichner zeichner(k);
    // All rows are drawn over one another at the top of one picture; the pixels are never checked,
    // only that measuring and drawing survive the design.
    QImage bild(300, 200, QImage::Format_RGB32);
    QPainter p(&bild);
    for (int i = -2; i <= 3; ++i) {
        const qint64 tag = k.heute + i;
        const int hoehe = CMeasureItem(tag, k.getTag, designs.hauptDesign(), sicht, 40);
        ZeilenZustand zustand;
        zustand.ausgewaehlt = i == 0;
        // The clamp keeps the rectangle inside the picture and at least one pixel tall, even when
        // a design measures zero or a huge height.
        zeichner.CDrawItem(p, QRect(0, 0, 300, std::clamp(hoehe, 1, 200)), tag, zustand);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    // The input becomes Probe.des in the process folder, which DesignVerwaltung then uses as its
    // program folder.
    fuzz::writeFile(QStringLiteral("Probe.des"), bytes);
    DesignVerwaltung designs(fuzz::folder());
    QString meldung;
    // A design that was read must reach JSON, load from that JSON into a fresh GesamtDesign with
    // no error text, and produce the same JSON again.
    if (designs.designLesen(QStringLiteral("Probe"), designs.hauptDesign(), &meldung)) {
        const QJsonObject json = designZuJson(designs.hauptDesign());
        GesamtDesign wieder;
        FUZZ_CHECK(designAusJson(json, wieder).isEmpty(), QString::fromUtf8(QJsonDocument(json).toJson()));
        FUZZ_CHECK(designZuJson(wieder) == json, QString::fromUtf8(QJsonDocument(json).toJson()));
        zeichnen(designs);
    } else {
        // A refused file must come with a message that says why.
        FUZZ_CHECK(!meldung.isEmpty(), QStringLiteral("refused without a word"));
    }
    fuzz::forgetMessages();
    return 0;
}
