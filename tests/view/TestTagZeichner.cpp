/*
 * Tests TagZeichner, which paints one day's row, by drawing single rows into white images and
 * reading back pixels and the rectangles and levels the drawer stores on entries (DisplayRect,
 * MTTiefe, TFtiefe). Umgebung holds everything a ZeichenKontext points to: days from test::Tage, a
 * design cut down by leeresDesign, a palette with a distinct colour per slot, categories,
 * visibility settings and the selected day. Each zeichne call builds a new TagZeichner from the
 * current members, so a test can change the design, options or days between calls and compare the
 * images. Several tests load shipped designs and measure text contrast with kontrast against
 * kMindestKontrast.
 */
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "support/TestSupport.h"
#include "view/DesignVerwaltung.h"
#include "view/Farben.h"
#include "view/Schrift.h"
#include "view/Symbole.h"
#include "view/TagZeichner.h"
#include "view/ViewFixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace tirsanel;

namespace {

// Default row size. leeresDesign uses kHoehe as the standard height, and the counts of entries
// that fit in moreMark depend on both values.
constexpr int kBreite = 400;
constexpr int kHoehe = 60;

// The day number that tage.get and CDrawItem take, derived from toDateValue.
qint64 nummer(const QDate& d)
{
    return static_cast<qint64>(toDateValue(d));
}

// Turns a pixel into a TColor through tcolor, so it can be compared directly with palette and
// design colours.
TColor pixel(const QImage& bild, int x, int y)
{
    const QRgb c = bild.pixel(x, y);
    return tcolor(qRed(c), qGreen(c), qBlue(c));
}

// Scans the rectangle including its edges and stops at the first exact match; an empty rectangle
// yields false.
bool hatFarbe(const QImage& bild, const QRect& bereich, TColor farbe)
{
    for (int y = bereich.top(); y <= bereich.bottom(); ++y) {
        for (int x = bereich.left(); x <= bereich.right(); ++x) {
            if (pixel(bild, x, y) == farbe)
                return true;
        }
    }
    return false;
}

// The 9-point test font used by every text element here. textBreite and textHoehe measure with it
// at 96 dpi, and the expected entry rectangles below are built from those measurements.
TFont2 schrift(TColor farbe = 0)
{
    TFont2 f;
    f.size = 9;
    f.name = QStringLiteral("DejaVu Sans");
    f.color = farbe;
    return f;
}

int textBreite(const QString& text)
{
    return QFontMetrics(schriftFuer(schrift(), 96)).horizontalAdvance(text);
}

int textHoehe()
{
    return QFontMetrics(schriftFuer(schrift(), 96)).height();
}

// A design that draws only what a test turns on: no day elements, entry lists
// from the top left with a step of 15, bars 5 wide with a gap of 2.
GesamtDesign leeresDesign()
{
    GesamtDesign d;
    NDEinzelTagInfoListe& e = d.EinzelTagInfos;
    for (NDEinzelTagInfos* el :
         {&e.ETI_TageszahlMoFr, &e.ETI_TageszahlSa, &e.ETI_TageszahlSo, &e.ETI_TageszahlFt,
          &e.ETI_WochentagMoFr, &e.ETI_WochentagSa, &e.ETI_WochentagSo, &e.ETI_WochentagFt, &e.ETI_Monatsname,
          &e.ETI_WochenNummer, &e.ETI_WochenNummerJahr, &e.ETI_TagImJahrNummer, &e.ETI_Mond,
          &e.ETI_BerechneteFeiertage, &e.ETI_MonatsUeberschrift, &e.ETI_MonatsUeberschriftJahreszahl}) {
        // These day elements are hidden but given the test font, so a test only has to set
        // B_Sichtbar to show one of them.
        el->B_Sichtbar = false;
        el->F_Font = schrift();
    }
    for (NDTermineInfos* l : {&d.TermineInfos.TI_NormaleTermine, &d.TermineInfos.TI_JaehrlicheTermine,
                              &d.TermineInfos.TI_Serientermine}) {
        l->F_Font = schrift();
        l->F_FontMarkiert = schrift();
        // Entries start at (70, 2), the origin of every expected entry DisplayRect in these tests,
        // and following entries step by 15.
        l->I_randX = 70;
        l->I_randY = 2;
        l->I_AbstandZumNaechsten = 15;
    }
    for (NDMehrtaegigeTermineInfos* m :
         {&d.TermineInfos.MTI_MehrtaegigeTermine, &d.TermineInfos.MTI_Tagesfarben}) {
        // Bars are 5 wide with 2 between them; multi-day bars begin at x = 10, so level n starts
        // at 10 + 7n.
        m->I_BalkenBreite = 5;
        m->I_AbstandZumNaechsten = 2;
        m->I_randX = 10;
        m->I_NurAndeuten = 2; // no labels
        m->F_Font = schrift();
    }
    d.TagGenerell.I_Standardhoehe = kHoehe;
    // The today and marked-day colours are distinct from every palette slot, so todayAndSelection
    // can tell them apart by pixel.
    d.TagGenerell.C_HeutemarkierungHG = tcolor(250, 200, 40);
    d.TagGenerell.C_MarkierterTagHG = tcolor(180, 210, 250);
    return d;
}

struct Umgebung
{
    test::Tage tage;
    GesamtDesign design = leeresDesign();
    Hintergrundpalette palette{};
    Kategorien kategorien;
    Sichtbarkeit sicht;
    TagPtr auswahl;
    ZeichenOptionen optionen;
    // 0 marks no day as today, which todayAndSelection relies on.
    qint64 heute = 0;

    // Slot i gets (100 + 3i, 120 + i, 140 + 2i). For example slot 2, used by June weekdays, is
    // (106, 122, 144).
    Umgebung()
    {
        // Every slot its own colour, so the chosen slot can be read from a pixel.
        for (int i = 0; i < 40; ++i)
            palette[static_cast<size_t>(i)] = tcolor(100 + i * 3, 120 + i, 140 + i * 2);
        // Week numbers and year numbers are switched off so they add no text to the rows.
        optionen.ShowKWNummern = false;
        optionen.ShowJahresZahlen = false;
    }

    TagZeichner zeichner()
    {
        // The context points into this Umgebung, which must outlive the returned drawer. The
        // drawer can write the selected day back through ausgewaehlterTag, as
        // firstPaintedDayBecomesSelected checks.
        ZeichenKontext k;
        k.design = &design;
        k.palette = &palette;
        k.kategorien = &kategorien;
        k.sicht = &sicht;
        k.getTag = [this](qint64 d) { return tage.get(d); };
        k.heute = heute;
        k.ausgewaehlterTag = &auswahl;
        k.optionen = optionen;
        return TagZeichner(k);
    }

    QImage zeichne(const QDate& tag, const ZeilenZustand& zustand = {}, int hoehe = kHoehe,
                   int breite = kBreite)
    {
        QImage bild(breite, hoehe, QImage::Format_RGB32);
        // The white fill lets tests tell painted pixels from untouched ones.
        bild.fill(Qt::white);
        QPainter p(&bild);
        TagZeichner z = zeichner();
        z.CDrawItem(p, QRect(0, 0, breite, hoehe), nummer(tag), zustand);
        return bild;
    }

    // Paints the days from `von` to `bis` one under another, as the list does.
    void zeichneFolge(const QDate& von, const QDate& bis)
    {
        // The image serves only as a canvas: multiDayLevels reads the levels the drawer assigns
        // while it paints the days in order, 20 pixels per row.
        QImage bild(kBreite, 20 * static_cast<int>(von.daysTo(bis) + 1), QImage::Format_RGB32);
        QPainter p(&bild);
        TagZeichner z = zeichner();
        int y = 0;
        for (QDate d = von; d <= bis; d = d.addDays(1), y += 20)
            z.CDrawItem(p, QRect(0, y, kBreite, 20), nummer(d), ZeilenZustand{});
    }
};

// One fixed week in June 2025, so every test sees the same day kinds and the same June palette
// slots.
const QDate kMittwoch(2025, 6, 11);
const QDate kSamstag(2025, 6, 14);
const QDate kSonntag(2025, 6, 15);
const QDate kMontag(2025, 6, 16);

} // namespace

class TestTagZeichner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gradient_data()
    {
        // Each row holds the start colour, the k passed to FarbVerlaufPinseln, grey mode and the
        // expected colour of the last line.
        QTest::addColumn<int>("farbe");
        QTest::addColumn<int>("k");
        QTest::addColumn<bool>("grau");
        QTest::addColumn<int>("letzteZeile"); // colour of line h - 1 of 10
        // step per line = -16 / 10; line 9 = start - 14.4, truncated
        QTest::newRow("hell") << tcolor(200, 150, 100) << 16 << false << tcolor(185, 135, 85);
        QTest::newRow("dunkel bleibt bei 0") << tcolor(10, 150, 0) << 16 << false << tcolor(1, 135, 0);
        // In grey mode (200, 100, 0) first becomes 100 in each channel; 100 - 14.4 is then
        // truncated to 85.
        QTest::newRow("grau") << tcolor(200, 100, 0) << 16 << true << tcolor(85, 85, 85);
    }
    void gradient()
    {
        QFETCH(int, farbe);
        QFETCH(int, k);
        QFETCH(bool, grau);
        QFETCH(int, letzteZeile);
        Umgebung u;
        u.optionen.Graustufenmodus = grau;
        QImage bild(20, 12, QImage::Format_RGB32);
        bild.fill(Qt::white);
        {
            QPainter p(&bild);
            u.zeichner().FarbVerlaufPinseln(p, farbe, QRect(2, 0, 10, 10), k);
        }
        // The first line of the 10 × 10 rectangle at x = 2 keeps the start colour, converted to
        // grey when grey mode is on.
        QCOMPARE(pixel(bild, 2, 0), Farbe(farbe, grau));
        // (11, 9) is the bottom-right pixel of the rectangle, on its last line.
        QCOMPARE(pixel(bild, 11, 9), letzteZeile);
        // Nothing outside the rectangle: neither the next row nor beside it.
        QCOMPARE(pixel(bild, 2, 10), tcolor(255, 255, 255));
        QCOMPARE(pixel(bild, 12, 5), tcolor(255, 255, 255));
    }

    void separatorLine_data()
    {
        QTest::addColumn<QDate>("tag");
        QTest::addColumn<bool>("ausgewaehlt");
        QTest::addColumn<bool>("verschieben");
        QTest::addColumn<int>("farbe");
        QTest::newRow("Wochentag") << kMittwoch << false << false << 12500670;
        QTest::newRow("Sonntag") << kSonntag << false << false << 8882055;
        QTest::newRow("ausgewählter Sonntag") << kSonntag << true << false << 9029630;
        QTest::newRow("ausgewählt beim Verschieben") << kMittwoch << true << true << 12500670;
    }
    void separatorLine()
    {
        QFETCH(QDate, tag);
        QFETCH(bool, ausgewaehlt);
        QFETCH(bool, verschieben);
        QFETCH(int, farbe);
        Umgebung u;
        ZeilenZustand z;
        z.ausgewaehlt = ausgewaehlt;
        z.verschiebemodus = verschieben;
        const QImage bild = u.zeichne(tag, z);
        // The bottom line of the row, checked at both ends, takes a colour that depends on the day
        // kind and on selection; while entries are being moved, a selected weekday keeps the plain
        // weekday colour.
        QCOMPARE(pixel(bild, 0, kHoehe - 1), farbe);
        QCOMPARE(pixel(bild, kBreite - 1, kHoehe - 1), farbe);
    }

    void backgroundByDayKind_data()
    {
        QTest::addColumn<QDate>("tag");
        QTest::addColumn<QString>("feiertag");
        QTest::addColumn<int>("slot");
        QTest::newRow("Mittwoch im Juni") << kMittwoch << "" << 2;
        QTest::newRow("Samstag") << kSamstag << "" << 22;
        QTest::newRow("Sonntag") << kSonntag << "" << 12;
        // Each slot has its own colour, so the pixel at (200, 0) identifies the slot. A leading
        // "#" gives the Saturday slot 32 instead of 22, a Monday whose text starts with "*" gets
        // 22 like a Saturday, and text without a mark leaves the weekday slot 2; January and May
        // weekdays use slots 0 and 1.
        QTest::newRow("Samstag mit #") << kSamstag << "#Fest" << 32;
        QTest::newRow("Montag mit * und #") << kMontag << "*Heiligabend, #Weihnachten" << 22;
        QTest::newRow("Mittwoch mit Gedenktag") << kMittwoch << "Gedenktag" << 2;
        QTest::newRow("Januar") << QDate(2025, 1, 8) << "" << 0;
        QTest::newRow("Mai") << QDate(2025, 5, 7) << "" << 1;
    }
    void backgroundByDayKind()
    {
        QFETCH(QDate, tag);
        QFETCH(QString, feiertag);
        QFETCH(int, slot);
        Umgebung u;
        u.tage.feiertag(tag, feiertag);
        const QImage bild = u.zeichne(tag);
        QCOMPARE(pixel(bild, 200, 0), u.palette[static_cast<size_t>(slot)]);
    }

    // The number style follows the public holiday mark, not the "*" background.
    void dayNumberStyle_data()
    {
        QTest::addColumn<QDate>("tag");
        QTest::addColumn<QString>("feiertag");
        QTest::addColumn<int>("farbe");
        QTest::newRow("Samstag mit #") << kSamstag << "#Fest" << tcolor(160, 0, 0);
        // With "*" first and "#" further on, the Monday keeps the Monday-to-Friday style.
        QTest::newRow("Montag mit * und #") << kMontag << "*Heiligabend, #Weihnachten" << tcolor(0, 0, 160);
        QTest::newRow("Samstag") << kSamstag << "" << tcolor(0, 100, 0);
    }
    void dayNumberStyle()
    {
        QFETCH(QDate, tag);
        QFETCH(QString, feiertag);
        QFETCH(int, farbe);
        Umgebung u;
        // Light rows, on which the styles' dark colours are drawn as they are (day texts too
        // faint for their row are made readable).
        u.palette.fill(tcolor(255, 255, 255));
        u.tage.feiertag(tag, feiertag);
        NDEinzelTagInfoListe& e = u.design.EinzelTagInfos;
        // The three number styles get different colours and are all drawn 20-point bold at x = 70;
        // exactly one of those colours may appear in the area (70, 0, 60, 40).
        const std::pair<NDEinzelTagInfos*, TColor> stile[] = {{&e.ETI_TageszahlFt, tcolor(160, 0, 0)},
                                                              {&e.ETI_TageszahlMoFr, tcolor(0, 0, 160)},
                                                              {&e.ETI_TageszahlSa, tcolor(0, 100, 0)}};
        for (const auto& [el, f] : stile) {
            el->B_Sichtbar = true;
            el->F_Font = schrift(f);
            el->F_Font.size = 20;
            el->F_Font.bold = true;
            el->I_randX = 70;
        }
        const QImage bild = u.zeichne(tag);
        for (const auto& [el, f] : stile)
            QCOMPARE(hatFarbe(bild, QRect(70, 0, 60, 40), f), f == farbe);
    }

    void todayAndSelection_data()
    {
        QTest::addColumn<bool>("heute");
        QTest::addColumn<bool>("ausgewaehlt");
        QTest::addColumn<int>("links");
        QTest::addColumn<int>("bei60");
        QTest::addColumn<int>("rechts");
        const TColor b = tcolor(100 + 2 * 3, 120 + 2, 140 + 2 * 2); // June weekday slot
        const TColor heute = tcolor(250, 200, 40);
        const TColor markiert = tcolor(180, 210, 250);
        // Today colours the left edge, and x = 60 is a border column that takes a colour of its
        // own only for today alone. Selection paints the marked colour from x = 60 rightwards,
        // over today's border as well.
        QTest::newRow("heute") << true << false << heute << tcolor(98, 114, 136) << b;
        QTest::newRow("heute ausgewählt") << true << true << heute << markiert << markiert;
        QTest::newRow("ausgewählt") << false << true << b << markiert << markiert;
        QTest::newRow("weder noch") << false << false << b << b << b;
    }
    void todayAndSelection()
    {
        QFETCH(bool, heute);
        QFETCH(bool, ausgewaehlt);
        QFETCH(int, links);
        QFETCH(int, bei60);
        QFETCH(int, rechts);
        Umgebung u;
        // heute = 0 leaves no day marked as today.
        u.heute = heute ? nummer(kMittwoch) : 0;
        ZeilenZustand z;
        z.ausgewaehlt = ausgewaehlt;
        const QImage bild = u.zeichne(kMittwoch, z);
        // Four pixels along the top line: the left edge, border column 60, its right neighbour and
        // one far to the right.
        QCOMPARE(pixel(bild, 0, 0), links);
        QCOMPARE(pixel(bild, 60, 0), bei60);
        QCOMPARE(pixel(bild, 61, 0), rechts);
        QCOMPARE(pixel(bild, 300, 0), rechts);
    }

    void dropTargetRow()
    {
        Umgebung u;
        ZeilenZustand z;
        z.verschiebemodus = true;
        z.zielzeile = true;
        const QImage bild = u.zeichne(kMittwoch, z);
        // With verschiebemodus and zielzeile the row takes a fixed drop-target colour from x = 60,
        // while the part to its left keeps the weekday slot.
        QCOMPARE(pixel(bild, 60, 5), 9819124);
        QCOMPARE(pixel(bild, 59, 0), u.palette[2]);
    }

    void greyOutputTurnsEverythingGrey()
    {
        Umgebung u;
        u.palette[2] = tcolor(200, 100, 0);
        u.optionen.Graustufenmodus = true;
        u.optionen.mondphasen = {true, true, true, true};
        // mond gives the day a moon phase, and mondphasen turns all four phases on so the moon is
        // drawn.
        u.tage.mond(kMittwoch, 1);
        u.tage.notiz(kMittwoch);
        u.design.EinzelTagInfos.ETI_Mond.B_Sichtbar = true;
        u.design.EinzelTagInfos.ETI_TageszahlMoFr.B_Sichtbar = true;
        u.design.EinzelTagInfos.ETI_TageszahlMoFr.F_Font = schrift(tcolor(255, 0, 0));
        u.design.TermineInfos.TI_NormaleTermine.F_Font = schrift(tcolor(0, 0, 255));
        u.kategorien.setListe({{QStringLiteral("Rot"), 255}});
        auto t = u.tage.add(TerminTyp::Termin, kMittwoch, QStringLiteral("Termin"));
        t->k = 1;
        t->checkable = true;
        t->checked = true;
        t->Links = QStringLiteral("https://example.org");
        u.tage.add(TerminTyp::Mehrtaegig, kMittwoch, QStringLiteral("Reise"), kMittwoch);
        u.tage.add(TerminTyp::Tagesfarbe, kMittwoch, QStringLiteral("Ferien"), kMittwoch)->TFcolor = 0x00FF00;
        ZeilenZustand z;
        z.ausgewaehlt = true;
        u.heute = nummer(kMittwoch);
        u.auswahl = u.tage.get(nummer(kMittwoch));
        u.auswahl->selectedTermin = 0;
        const QImage bild = u.zeichne(kMittwoch, z);
        // Every coloured element is on at once (red day number, blue entry text, coloured
        // category, checked box, link, moon, note, multi-day bar, green day colour, selection and
        // today); red, green and blue of each pixel must then lie within 1 of each other, which
        // allows for rounding.
        for (int y = 0; y < bild.height(); ++y) {
            for (int x = 0; x < bild.width(); ++x) {
                const QRgb c = bild.pixel(x, y);
                QVERIFY2(qAbs(qRed(c) - qGreen(c)) <= 1 && qAbs(qGreen(c) - qBlue(c)) <= 1,
                         qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(c, 0, 16)));
            }
        }
        // Without selection or today, the background at (200, 0) is slot 2, set to (200, 100, 0)
        // above, and grey mode turns it into 100 in each channel.
        u.auswahl.reset();
        z.ausgewaehlt = false;
        u.heute = 0;
        QCOMPARE(pixel(u.zeichne(kMittwoch, z), 200, 0), tcolor(100, 100, 100));
    }

    // The note symbol never touches the selection box of the entry beside it: placed by
    // the design onto or right against the entry it moves left; further away it stays.
    void noteSymbolKeepsClearOfTheSelection_data()
    {
        QTest::addColumn<int>("abstand"); // symbol's right edge to the entry's left, by the design
        QTest::addColumn<bool>("bleibt");
        QTest::newRow("over the entry") << -4 << false;
        QTest::newRow("right against it") << 0 << false;
        QTest::newRow("far enough") << 20 << true;
    }
    void noteSymbolKeepsClearOfTheSelection()
    {
        QFETCH(int, abstand);
        QFETCH(bool, bleibt);
        Umgebung u;
        auto t = u.tage.add(TerminTyp::Termin, kMittwoch, QStringLiteral("Termin"));
        u.tage.notiz(kMittwoch);
        ZeilenZustand z;
        z.ausgewaehlt = true;
        u.auswahl = u.tage.get(nummer(kMittwoch));
        u.auswahl->selectedTermin = 0;
        // This first drawing only finds where the entry lies; the symbol is then placed so that
        // its right edge ends abstand pixels left of the entry.
        u.zeichne(kMittwoch, z);
        const int links = t->DisplayRect.left();
        QVERIFY(links > 30);
        const int breite = notizSymbol(false).width();
        u.design.TagGenerell.I_NotizsymbolX = links - abstand - breite;
        u.design.TagGenerell.I_NotizsymbolY = 0;

        // Drawings with and without the note differ only where the symbol is, so the rightmost
        // differing column is the symbol's right edge.
        const QImage mit = u.zeichne(kMittwoch, z);
        u.tage.get(nummer(kMittwoch))->notizfileavailable = false;
        const QImage ohne = u.zeichne(kMittwoch, z);
        int rechts = -1;
        for (int x = 0; x < mit.width(); ++x)
            for (int y = 0; y < mit.height(); ++y)
                if (mit.pixel(x, y) != ohne.pixel(x, y))
                    rechts = std::max(rechts, x);
        QVERIFY(rechts >= 0);
        // The box starts two pixels left of the entry; at least two free pixels before it.
        QVERIFY2(rechts < links - 4, qPrintable(QStringLiteral("%1 / %2").arg(rechts).arg(links)));
        // Far enough away, the symbol stays where the design put it. With abstand 20 and an entry
        // at 100, its rightmost column must lie above 76 and below 96.
        if (bleibt)
            QVERIFY(rechts > links - abstand - 4);
    }

    // A, B, C, D painted from the 1st down: levels 0, 1, 1 and 2 (C: B has ended, D holds 2).
    void multiDayLevels()
    {
        Umgebung u;
        const QDate m(2025, 9, 1);
        // A covers the 1st to the 10th, B the 5th to the 7th, C the 8th to the 12th and D the 6th
        // to the 9th.
        auto a = u.tage.add(TerminTyp::Mehrtaegig, m, QStringLiteral("A"), m.addDays(9));
        auto b = u.tage.add(TerminTyp::Mehrtaegig, m.addDays(4), QStringLiteral("B"), m.addDays(6));
        auto c = u.tage.add(TerminTyp::Mehrtaegig, m.addDays(7), QStringLiteral("C"), m.addDays(11));
        auto d = u.tage.add(TerminTyp::Mehrtaegig, m.addDays(5), QStringLiteral("D"), m.addDays(8));
        // The levels are assigned while the twelve days are painted in order from the 1st.
        u.zeichneFolge(m, m.addDays(11));
        QCOMPARE(a->MTTiefe, 0);
        QCOMPARE(b->MTTiefe, 1);
        QCOMPARE(d->MTTiefe, 2);
        QCOMPARE(c->MTTiefe, 1);
        // On the 6th the day record holds 2, the highest of the levels 0, 1 and 2 used by A, B and
        // D on that day.
        QCOMPARE(u.tage.get(nummer(m.addDays(5)))->MTTiefe, 2);

        // Bars stand at randX + level x (width + gap), in their own colour.
        const QImage bild = u.zeichne(m.addDays(5));
        for (const TerminPtr& t : {a, b, d}) {
            // Level 2, for example, starts at 10 + 2 × 7 = 24; each rectangle is 5 pixels wide and
            // spans from y = -1 down to the row height.
            const int x = 10 + t->MTTiefe * 7;
            QCOMPARE(pixel(bild, x + 2, 30), get_D_MT_Color(*t));
            QCOMPARE(t->DisplayRect, QRect(QPoint(x, -1), QPoint(x + 5, kHoehe)));
        }
    }

    void twelfthBarSharesLastLevel()
    {
        Umgebung u;
        const QDate m(2025, 9, 1);
        QList<TerminPtr> balken;
        // Thirteen bars cover the same days: the first eleven take levels 0 to 10, and the twelfth
        // and thirteenth both share level 11.
        for (int i = 0; i < 13; ++i)
            balken << u.tage.add(TerminTyp::Mehrtaegig, m, QStringLiteral("B%1").arg(i), m.addDays(2));
        u.zeichne(m);
        for (int i = 0; i < 11; ++i)
            QCOMPARE(balken[i]->MTTiefe, i);
        QCOMPARE(balken[11]->MTTiefe, 11);
        QCOMPARE(balken[12]->MTTiefe, 11);
    }

    void hiddenBarsNeitherDrawnNorBlocking()
    {
        Umgebung u;
        const QDate m(2025, 9, 1);
        auto versteckt = u.tage.add(TerminTyp::Mehrtaegig, m, QStringLiteral("privat"), m.addDays(3));
        // With sicht.ShowG off, this entry with k = 2 is hidden; its old level 0 must not keep the
        // visible bar from taking level 0.
        versteckt->k = 2;
        versteckt->MTTiefe = 0; // assigned while it was shown
        auto sichtbar = u.tage.add(TerminTyp::Mehrtaegig, m, QStringLiteral("Arbeit"), m.addDays(3));
        u.sicht.ShowG = false;
        u.zeichne(m);
        QCOMPARE(sichtbar->MTTiefe, 0);
        // The hidden bar gets the one-point rectangle at (-1, -1).
        QCOMPARE(versteckt->DisplayRect, QRect(QPoint(-1, -1), QPoint(-1, -1)));
    }

    void dayColourBarsGrowLeftwards()
    {
        Umgebung u;
        auto eins = u.tage.add(TerminTyp::Tagesfarbe, kMittwoch, QStringLiteral("eins"), kMittwoch);
        eins->TFcolor = tcolor(0, 200, 0);
        auto zwei = u.tage.add(TerminTyp::Tagesfarbe, kMittwoch, QStringLiteral("zwei"), kMittwoch);
        zwei->TFcolor = tcolor(0, 0, 200);
        const QImage bild = u.zeichne(kMittwoch);
        // Day-colour bars count TFtiefe from the right edge: level 0 covers the last 5 columns,
        // level 1 starts 5 + 2 further left at kBreite - 12, and the column at kBreite - 6 between
        // them keeps the row's slot.
        QCOMPARE(eins->TFtiefe, 0);
        QCOMPARE(zwei->TFtiefe, 1);
        QCOMPARE(pixel(bild, kBreite - 5, 30), eins->TFcolor);
        QCOMPARE(pixel(bild, kBreite - 1, 30), eins->TFcolor);
        QCOMPARE(pixel(bild, kBreite - 12, 30), zwei->TFcolor); // 5 + 2 further left
        QCOMPARE(pixel(bild, kBreite - 6, 0), u.palette[2]);    // the gap
        QCOMPARE(zwei->DisplayRect, QRect(QPoint(kBreite - 12, 0), QPoint(kBreite - 7, kHoehe)));
    }

    void selectedDayColourIsRed()
    {
        Umgebung u;
        auto t = u.tage.add(TerminTyp::Tagesfarbe, kMittwoch, QStringLiteral("eins"), kMittwoch);
        t->TFcolor = tcolor(0, 200, 0);
        u.auswahl = u.tage.get(nummer(kMittwoch));
        u.auswahl->selectedTermin = 0;
        // With the day selected and its entry 0 chosen, the day-colour bar is drawn red instead of
        // green, even though the row state is not marked selected here.
        QCOMPARE(pixel(u.zeichne(kMittwoch), kBreite - 3, 30), tcolor(255, 0, 0));
    }

    void holidayHintText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kurz");
        QTest::newRow("7 Zeichen") << "Ostern!"
                                   << "";
        QTest::newRow("8 Zeichen") << "Pfingstn"
                                   << "";
        // Texts of 8 characters or fewer get no hint. Longer texts keep their first 8 characters
        // and add "…", so "Tag der Einheit 3.X" becomes "Tag der …" with its space kept.
        QTest::newRow("9 Zeichen") << "Pfingsten" << QStringLiteral("Pfingste…");
        QTest::newRow("19 Zeichen") << "Tag der Einheit 3.X" << QStringLiteral("Tag der …");
    }
    void holidayHintText()
    {
        QFETCH(QString, text);
        QFETCH(QString, kurz);
        QCOMPARE(feiertagKurztext(text), kurz);

        Umgebung u;
        // With I_NurAndeuten = 1 on the computed holidays, the image changes only when
        // feiertagKurztext is non-empty.
        u.design.EinzelTagInfos.ETI_BerechneteFeiertage.I_NurAndeuten = 1;
        const QImage ohne = u.zeichne(kMittwoch);
        u.tage.feiertag(kMittwoch, text);
        const QImage mit = u.zeichne(kMittwoch);
        QCOMPARE(mit == ohne, kurz.isEmpty());
        // Drawn in its fixed colour at the right edge, ending 4 pixels before it.
        if (!kurz.isEmpty()) {
            // The fixed colour must not appear only to the left of the right-hand 80 columns: it
            // is either inside that area at the top or absent from the part to its left.
            QVERIFY(hatFarbe(mit, QRect(kBreite - 80, 0, 76, 15), 8388608) ||
                    !hatFarbe(mit, QRect(0, 0, kBreite - 80, 15), 8388608));
            // The last 4 columns stay untouched.
            QVERIFY(mit.copy(kBreite - 4, 0, 4, 15) == ohne.copy(kBreite - 4, 0, 4, 15));
        }
    }

    void holidayHintKeepsClearOfTheDayTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("kurzer Anfang") << QStringLiteral("Tag der Deutschen Einheit");
        QTest::newRow("langes Wort") << QStringLiteral("Reformationstag");
    }
    // Narrow cells, as in the year overview with large text: the hint gets shorter, then
    // goes, but never runs into the day's number and weekday at the left.
    void holidayHintKeepsClearOfTheDayTexts()
    {
        QFETCH(QString, text);
        Umgebung u;
        u.design.EinzelTagInfos.ETI_BerechneteFeiertage.I_NurAndeuten = 1;
        for (NDEinzelTagInfos* e :
             {&u.design.EinzelTagInfos.ETI_TageszahlMoFr, &u.design.EinzelTagInfos.ETI_WochentagMoFr}) {
            e->B_Sichtbar = true;
            e->I_randY = 0;
        }
        u.design.EinzelTagInfos.ETI_TageszahlMoFr.I_randX = 2;
        // The weekday starts 2 pixels after the width of "30", so the day number and the weekday
        // sit side by side from x = 2.
        u.design.EinzelTagInfos.ETI_WochentagMoFr.I_randX = 2 + textBreite(QStringLiteral("30")) + 2;
        const int hoehe = 20;
        bool einmalGezeigt = false;
        bool einmalWeggelassen = false;
        // Widths from 40 to 240 in steps of 4 cover both cases: too narrow for any hint, and wide
        // enough for one.
        for (int breite = 40; breite <= 240; breite += 4) {
            const QImage ohne = u.zeichne(kMittwoch, {}, hoehe, breite);
            u.tage.feiertag(kMittwoch, text);
            const QImage mit = u.zeichne(kMittwoch, {}, hoehe, breite);
            // Clearing the days after each width makes the next plain drawing free of the holiday
            // again.
            u.tage = test::Tage();
            // The day texts end where the row's plain colour begins.
            int tintenEnde = -1;
            int hinweisAnfang = breite;
            for (int y = 0; y < hoehe; ++y) {
                for (int x = 0; x < breite; ++x) {
                    // Ink is any pixel that differs from the row's rightmost pixel in the plain
                    // image; hinweisAnfang stays at breite when no hint is drawn.
                    if (ohne.pixel(x, y) != ohne.pixel(breite - 1, y))
                        tintenEnde = std::max(tintenEnde, x);
                    if (mit.pixel(x, y) != ohne.pixel(x, y))
                        hinweisAnfang = std::min(hinweisAnfang, x);
                }
            }
            QVERIFY(tintenEnde > 0);
            QVERIFY2(hinweisAnfang > tintenEnde,
                     qPrintable(QStringLiteral("Breite %1: Hinweis ab %2, Tagestexte bis %3")
                                    .arg(breite)
                                    .arg(hinweisAnfang)
                                    .arg(tintenEnde)));
            (hinweisAnfang < breite ? einmalGezeigt : einmalWeggelassen) = true;
        }
        // Both outcomes must occur across the widths; otherwise the range missed either the narrow
        // case or the wide one.
        QVERIFY(einmalGezeigt);
        QVERIFY(einmalWeggelassen);
    }

    void holidayHintShortens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("platz");
        QTest::addColumn<QString>("kurz");
        const QFontMetrics fm(schriftFuer(schrift(), 96));
        const QString voll = QStringLiteral("Tag der …");
        // The space is given in pixels of the test font: exactly the width of "Tag der …" keeps
        // it, and one pixel less drops the space before "…".
        QTest::newRow("genug Platz") << "Tag der Deutschen Einheit" << fm.horizontalAdvance(voll) << voll;
        QTest::newRow("Leerzeichen am Ende fällt weg")
            << "Tag der Deutschen Einheit" << fm.horizontalAdvance(voll) - 1 << QStringLiteral("Tag der…");
        QTest::newRow("drei Zeichen")
            << "Reformationstag" << fm.horizontalAdvance(QStringLiteral("Ref…")) << QStringLiteral("Ref…");
        // Three characters plus "…" is the shortest hint kept; one pixel less than that gives no
        // hint at all.
        QTest::newRow("zu eng") << "Reformationstag" << fm.horizontalAdvance(QStringLiteral("Ref…")) - 1
                                << QString();
        // A name of 8 characters or fewer gets no hint, however much room there is.
        QTest::newRow("kurzer Name bleibt ohne Hinweis") << "Ostern" << 500 << QString();
    }
    void holidayHintShortens()
    {
        QFETCH(QString, text);
        QFETCH(int, platz);
        QFETCH(QString, kurz);
        QCOMPARE(feiertagKurztext(text, QFontMetrics(schriftFuer(schrift(), 96)), platz), kurz);
    }

    void moonHidesDayOfYear()
    {
        Umgebung u;
        u.tage.mond(kMittwoch, 0);
        u.design.EinzelTagInfos.ETI_Mond.B_Sichtbar = true;
        NDEinzelTagInfos& nr = u.design.EinzelTagInfos.ETI_TagImJahrNummer;
        nr.B_Sichtbar = true;
        nr.I_NurAndeuten = 1;
        // The day-of-year number is aligned to the end of the row, with I_randX 40.
        nr.I_Xrandausrichtung = Ausrichtung::Ende;
        nr.I_TextAusrichtungX = Ausrichtung::Ende;
        nr.I_randX = 40;
        u.optionen.mondphasen = {true, false, false, false};
        const QImage mitMond = u.zeichne(kMittwoch);
        // The moon is looked for in the top-right 14 × 14 area, in either of two colours.
        QVERIFY(hatFarbe(mitMond, QRect(kBreite - 15, 0, 14, 14), 65535) ||
                hatFarbe(mitMond, QRect(kBreite - 15, 0, 14, 14), tcolor(255, 255, 0)));
        u.optionen.ShowTagesnummern = true;
        // While the moon is shown, turning day numbers on leaves the image unchanged, so the
        // number is not drawn.
        QVERIFY(u.zeichne(kMittwoch) == mitMond);
        u.optionen.mondphasen = {false, false, false, false}; // full moon not ticked: no moon
        const QImage ohneMond = u.zeichne(kMittwoch);
        u.optionen.ShowTagesnummern = false;
        // Without the moon the same switch does change the image, which shows that the unchanged
        // image above is due to the moon.
        QVERIFY(u.zeichne(kMittwoch) != ohneMond);
    }

    void entryText_data()
    {
        QTest::addColumn<double>("zeit"); // fraction of the day
        QTest::addColumn<int>("rev");
        QTest::addColumn<bool>("sync");
        QTest::addColumn<bool>("andeuten");
        QTest::addColumn<QString>("text");
        // 14:30 as a fraction of the day: 870 / 1440 = 0.604.
        const double halb3 = (14 * 60 + 30) / 1440.0;
        // The "²" mark appears only with a sync account set and Rev 0. Rev 7 or no account leaves
        // it off, a time of 0 drops the time prefix, and andeuten replaces everything with "●".
        QTest::newRow("Zeit und Marke") << halb3 << 0 << true << false << QStringLiteral("14:30 Arzt²");
        QTest::newRow("ohne Konto") << halb3 << 0 << false << false << QStringLiteral("14:30 Arzt");
        QTest::newRow("synchronisiert") << halb3 << 7 << true << false << QStringLiteral("14:30 Arzt");
        QTest::newRow("ohne Zeit") << 0.0 << 0 << true << false << QStringLiteral("Arzt²");
        QTest::newRow("nur Punkt") << halb3 << 0 << true << true << QStringLiteral("●");
    }
    void entryText()
    {
        QFETCH(double, zeit);
        QFETCH(int, rev);
        QFETCH(bool, sync);
        QFETCH(bool, andeuten);
        QFETCH(QString, text);
        TTermin t;
        t.DatumZeit = toDateValue(kMittwoch) + zeit;
        t.Rev = rev;
        QCOMPARE(eintragsText(t, QStringLiteral("Arzt"), sync, andeuten), text);

        // The drawn entry is as wide as that text.
        Umgebung u;
        u.optionen.syncKontoGesetzt = sync;
        u.design.TermineInfos.TI_NormaleTermine.I_NurAndeuten = andeuten ? 1 : 0;
        auto e = u.tage.add(TerminTyp::Termin, kMittwoch, QStringLiteral("Arzt"));
        e->DatumZeit = t.DatumZeit;
        e->Rev = rev;
        u.zeichne(kMittwoch);
        // The rectangle starts at (70, 2) from leeresDesign and is exactly as wide as the text and
        // as high as one line.
        QCOMPARE(e->DisplayRect, QRect(QPoint(70, 2), QPoint(70 + textBreite(text), 2 + textHoehe())));
    }

    void checkBoxes_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("link");
        QTest::addColumn<int>("kasten");
        QTest::addColumn<int>("rechtsDazu");
        // typ is a raw TerminTyp value. Types 0 and 10 add a 15-pixel box before the text and type
        // 4 none; each rectangle reaches 20 pixels past text and box, 37 with a link.
        QTest::newRow("Termin mit Kasten") << 0 << false << false << 15 << 20;
        QTest::newRow("Termin erledigt") << 0 << true << false << 15 << 20;
        QTest::newRow("Serie ohne Kasten") << 4 << false << false << 0 << 20;
        QTest::newRow("Aufgabe mit Link") << 10 << true << true << 15 << 37;
    }
    void checkBoxes()
    {
        QFETCH(int, typ);
        QFETCH(bool, checked);
        QFETCH(bool, link);
        QFETCH(int, kasten);
        QFETCH(int, rechtsDazu);
        Umgebung u;
        auto e = u.tage.add(static_cast<quint8>(typ), kMittwoch, QStringLiteral("Wäsche"));
        e->checkable = true;
        e->checked = checked;
        if (link)
            e->Links = QStringLiteral("/home/a/Rechnung.pdf");
        const QImage bild = u.zeichne(kMittwoch);
        const int w = textBreite(QStringLiteral("Wäsche")) + kasten;
        QCOMPARE(e->DisplayRect, QRect(QPoint(70, 2), QPoint(70 + w + rechtsDazu, 2 + textHoehe())));
        // The box lies at (70, 5), 12 × 12. Its grey frame colour appears only when there is a
        // box, and green tick pixels only when the entry is also checked.
        const QRect kastenBereich(70, 2 + 3, 12, 12);
        QCOMPARE(hatFarbe(bild, kastenBereich, 8421504), kasten > 0);
        bool gruen = false;
        for (int y = kastenBereich.top(); y <= kastenBereich.bottom(); ++y) {
            for (int x = kastenBereich.left(); x <= kastenBereich.right(); ++x) {
                const QRgb c = bild.pixel(x, y);
                // A pixel counts as green when green exceeds 90 and red and blue stay below 60.
                gruen |= qGreen(c) > 90 && qRed(c) < 60 && qBlue(c) < 60;
            }
        }
        QCOMPARE(gruen, kasten > 0 && checked);
    }

    void listColumns_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("balken");
        QTest::addColumn<QList<QPoint>>("stellen"); // column, row of the five entries
        // With two entries per column or row and 100 pixels between columns, mode 0 fills each
        // column with two entries before starting the next; mode 1 splits five entries into
        // columns of three and two.
        const QList<QPoint> zuZweit{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}};
        QTest::newRow("je zwei") << 0 << false << zuZweit;
        QTest::newRow("zwei Spalten") << 1 << false << QList<QPoint>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
        QTest::newRow("je zwei mit Balken") << 0 << true << zuZweit;
    }
    void listColumns()
    {
        QFETCH(int, modus);
        QFETCH(bool, balken);
        QFETCH(QList<QPoint>, stellen);
        Umgebung u;
        NDTermineInfos& l = u.design.TermineInfos.TI_NormaleTermine;
        l.I_AnzahlZeilenBzwSpalten = 2;
        l.I_HintereinanderOderUntereinander = modus;
        l.I_AbstandZumNaechstenSpalteZeile = 100;
        if (balken)
            u.tage.add(TerminTyp::Mehrtaegig, kMittwoch, QStringLiteral("Reise"), kMittwoch.addDays(2));
        QList<TerminPtr> e;
        for (int i = 0; i < 5; ++i)
            e << u.tage.add(TerminTyp::Termin, kMittwoch, QStringLiteral("E%1").arg(i));
        u.zeichne(kMittwoch);
        // A bar at level 0 pushes only the first column to the right, by (0 + 1) × (5 + 2 + 1) = 8
        // pixels.
        const int einzug = balken ? (0 + 1) * (5 + 2 + 1) : 0; // only the first column
        for (int i = 0; i < 5; ++i) {
            const QPoint s = stellen[i];
            // Column s.x() starts at 70 + 100 × s.x() and row s.y() at 2 + 15 × s.y().
            const int x = (s.x() == 0 ? einzug : 0) + 70 + s.x() * 100;
            QCOMPARE(e[i]->DisplayRect.topLeft(), QPoint(x, 2 + s.y() * 15));
        }
    }

    // Entries that do not fit their row leave a "+N" at its bottom right instead of
    // vanishing: one under another in a 60-pixel row four fit, side by side from x = 70
    // with a step of 100 four fit into 400 pixels.
    void moreMark_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("verborgen");
        QTest::newRow("four under another fit") << 0 << 4 << 0;
        // From y = 2 in steps of 15 the entries start at 2, 17, 32 and 47; the fifth would start
        // at 62, past the 60-pixel row.
        QTest::newRow("the fifth does not") << 0 << 5 << 1;
        QTest::newRow("eight") << 0 << 8 << 4;
        QTest::newRow("side by side, four fit") << int(Listenmodus::Nebeneinander) << 4 << 0;
        QTest::newRow("side by side, six") << int(Listenmodus::Nebeneinander) << 6 << 2;
    }
    void moreMark()
    {
        QFETCH(int, modus);
        QFETCH(int, anzahl);
        QFETCH(int, verborgen);
        Umgebung u;
        NDTermineInfos& l = u.design.TermineInfos.TI_NormaleTermine;
        l.I_HintereinanderOderUntereinander = modus;
        // Side by side the step becomes 100, so entries start at x = 70, 170, 270 and 370.
        if (modus == Listenmodus::Nebeneinander)
            l.I_AbstandZumNaechsten = 100;
        for (int i = 0; i < anzahl; ++i)
            u.tage.add(TerminTyp::Termin, kMittwoch, QStringLiteral("E%1").arg(i));
        QImage bild(kBreite, kHoehe, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QPainter p(&bild);
        TagZeichner z = u.zeichner();
        z.CDrawItem(p, QRect(0, 0, kBreite, kHoehe), nummer(kMittwoch), ZeilenZustand{});
        // The painter is ended before the image is read, so all of its drawing has reached the
        // image.
        p.end();
        // verborgeneEintraege reports how many entries the last CDrawItem could not fit.
        QCOMPARE(z.verborgeneEintraege(), verborgen);
        QCOMPARE(mehrMarkeText(verborgen), verborgen ? QStringLiteral("+%1").arg(verborgen) : QString());
        // Drawn in the weekday's font, ending 3 pixels from the right edge above the bottom line.
        const int breite = textBreite(mehrMarkeText(verborgen));
        const QRect ecke(kBreite - 3 - breite, kHoehe - 2 - textHoehe(), breite, textHoehe());
        // Contrast starts at 1, the lowest ratio, so with nothing drawn in the corner it stays
        // below kMindestKontrast; the background is read 60 pixels from the right edge on the same
        // line.
        double staerkster = 1;
        for (int y = ecke.top(); y <= ecke.bottom(); ++y) {
            const TColor grund = pixel(bild, kBreite - 60, y);
            for (int x = ecke.left(); x <= ecke.right(); ++x)
                staerkster = std::max(staerkster, kontrast(pixel(bild, x, y), grund));
        }
        QCOMPARE(staerkster >= kMindestKontrast, verborgen > 0);
    }

    // Category colours and the selected entry stay readable (contrast at least 4.5:1) on
    // every row kind of every shipped design: the strongest pixel of the text against the
    // background beside it.
    void categoryTextIsReadable_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("k");
        QTest::addColumn<QDate>("tag");
        QTest::addColumn<bool>("markiert");
        for (const QString& d :
             {QStringLiteral("Standard"), QStringLiteral("Dunkel"), QStringLiteral("Kompakt")}) {
            for (int k = 1; k <= 4; ++k) {
                const QByteArray name = d.toUtf8() + ", category " + QByteArray::number(k);
                // Three designs, four k values and three row kinds give 36 rows.
                QTest::newRow(QByteArray(name + ", weekday").constData()) << d << k << kMittwoch << false;
                QTest::newRow(QByteArray(name + ", Sunday").constData()) << d << k << kSonntag << false;
                QTest::newRow(QByteArray(name + ", selected entry").constData())
                    << d << k << kMittwoch << true;
            }
        }
    }
    void categoryTextIsReadable()
    {
        QFETCH(QString, design);
        QFETCH(int, k);
        QFETCH(QDate, tag);
        QFETCH(bool, markiert);
        DesignVerwaltung designs(test::programDir() + u'/');
        // The design and its palette come from the .des files beside the test program.
        QVERIFY(designs.setDesignFromFile(design, designs.hauptDesign()));
        Umgebung u;
        u.design = designs.hauptDesign();
        u.palette = designs.hintergrundpalette();
        // Eight letters "W" make the entry wide enough for the width check below.
        TerminPtr t = u.tage.add(TerminTyp::Termin, tag, QStringLiteral("WWWWWWWW"));
        t->k = k;
        ZeilenZustand zustand;
        if (markiert) {
            u.auswahl = u.tage.get(nummer(tag));
            u.auswahl->selectedTermin = 0;
            zustand.ausgewaehlt = true;
        }
        const QImage bild = u.zeichne(tag, zustand);
        // The entry's rectangle, shrunk by one pixel at the right and bottom and clipped to the
        // image, must be more than 10 columns wide.
        const QRect r = t->DisplayRect.adjusted(0, 0, -1, -1).intersected(bild.rect());
        QVERIFY(r.width() > 10);
        double bester = 1;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            // Beside the text: the selection box above the letters, or the row right of the entry.
            const TColor grund =
                markiert ? pixel(bild, r.center().x(), r.top() + 1) : pixel(bild, r.right() + 30, y);
            for (int x = r.left(); x <= r.right(); ++x)
                bester = std::max(bester, kontrast(pixel(bild, x, y), grund));
        }
        QVERIFY2(bester >= kMindestKontrast, qPrintable(QString::number(bester)));
    }

    // The turned label of a multi-day bar is wider than its bar; it reads against the bar on
    // every design, level and category: the part beside the bar is the bar's colour, never the
    // row's, and the strongest pixel of the letters stands out from the bar by 4.5:1.
    void barLabelIsReadable_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("ebene");
        QTest::addColumn<int>("k");
        // Two designs, levels 0 and 7 to 9, and k from 0 to 4 give 40 rows.
        for (const QString& d : {QStringLiteral("Standard"), QStringLiteral("Dunkel")}) {
            for (int ebene : {0, 7, 8, 9}) {
                for (int k = 0; k <= 4; ++k)
                    QTest::newRow(
                        qPrintable(QStringLiteral("%1, Ebene %2, Kategorie %3").arg(d).arg(ebene).arg(k)))
                        << d << ebene << k;
            }
        }
    }
    void barLabelIsReadable()
    {
        QFETCH(QString, design);
        QFETCH(int, ebene);
        QFETCH(int, k);
        DesignVerwaltung designs(test::programDir() + u'/');
        QVERIFY(designs.setDesignFromFile(design, designs.hauptDesign()));
        Umgebung u;
        u.design = designs.hauptDesign();
        u.palette = designs.hintergrundpalette();
        // Category font colours are switched on only for k above 0.
        u.optionen.ModifyFontColor = k > 0;
        TerminPtr t =
            u.tage.add(TerminTyp::Mehrtaegig, kMittwoch, QStringLiteral("Ferien"), kMittwoch.addDays(2));
        t->k = k;
        t->MTTiefe = ebene;
        const QImage bild = u.zeichne(kMittwoch);
        const TColor balken = get_D_MT_Color(*t);
        const int w = u.design.TermineInfos.MTI_MehrtaegigeTermine.I_BalkenBreite;
        const int x = t->DisplayRect.left();
        // Near the bottom of the row, two pixels into the bar, the pixel must be the bar's colour.
        QCOMPARE(pixel(bild, x + 2, kHoehe - 4), balken);
        // The letters' rows: from below the top line down to the end of the word.
        const int oben = t->DisplayRect.top() + 4;
        // The scan stops before MTdisplaytop or 3 pixels above the bottom of the row, whichever
        // comes first, and more than 10 lines must remain.
        const int unten = std::min(t->MTdisplaytop - 1, kHoehe - 3);
        QVERIFY(unten - oben > 10);
        double bester = 1;
        for (int y = oben; y <= unten; ++y) {
            const TColor zeile = pixel(bild, kBreite - 30, y);
            // Columns run from the bar's left edge to 3 past its width. Each column right of the
            // bar must differ from the row background read at kBreite - 30, and any of them may
            // supply the strongest contrast against the bar colour.
            for (int spalte = x; spalte <= x + w + 3; ++spalte) {
                const TColor p = pixel(bild, spalte, y);
                bester = std::max(bester, kontrast(p, balken));
                if (spalte > x + w)
                    QVERIFY2(
                        p != zeile,
                        qPrintable(
                            QStringLiteral("Zeilengrund neben dem Balken bei %1,%2").arg(spalte).arg(y)));
            }
        }
        QVERIFY2(bester >= kMindestKontrast, qPrintable(QString::number(bester)));
    }

    void yearlyEntries()
    {
        Umgebung u;
        const QDate tag(2024, 3, 5);
        auto erster =
            u.tage.add(TerminTyp::Jaehrlich, QDate(1980, 3, 5), QStringLiteral("Geburtstag Anna [1980]"));
        auto zweiter = u.tage.add(TerminTyp::Jaehrlich, QDate(1990, 3, 5), QStringLiteral("Hochzeit"));
        u.zeichne(tag);
        // The "[1980]" in the text is drawn as the age in the drawn year, 2024 - 1980 = 44, so the
        // width is that of the text with "(44)" in its place.
        QCOMPARE(erster->DisplayRect.right() - erster->DisplayRect.left(),
                 textBreite(QStringLiteral("Geburtstag Anna (44)")));
        QCOMPARE(erster->DisplayRect.top(), 2 + 15); // counting down: the first takes the last row
        QCOMPARE(zweiter->DisplayRect.top(), 2);

        u.design.TermineInfos.TI_JaehrlicheTermine.I_NurAndeuten = 1; // counting up, drawn as dots
        u.zeichne(tag);
        QCOMPARE(erster->DisplayRect.top(), 2);
        QCOMPARE(zweiter->DisplayRect.top(), 2 + 15);

        // The rectangle is cleared first, so an untouched rectangle shows that nothing was drawn;
        // hidden yearly entries are not given the (-1, -1) point that hidden series entries get.
        u.sicht.ShowJ = false;
        erster->DisplayRect = QRect();
        u.zeichne(tag);
        QCOMPARE(erster->DisplayRect, QRect());
    }

    void categoryColours_data()
    {
        QTest::addColumn<bool>("anpassen");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("eintrag");
        QTest::addColumn<int>("balken");
        const TColor schrift = 0x333333;
        // Each row holds the option, k, the expected entry colour and the expected bar colour,
        // where 0 means no bar colour; 0x333333 is the font colour passed in.
        QTest::newRow("aus") << false << 1 << schrift << 0;
        QTest::newRow("keine Kategorie") << true << 0 << schrift << 0;
        QTest::newRow("eigene Farbe") << true << 2 << 0x00AA00 << 0x00AA00;
        // A category whose stored colour is 0 gets a substitute colour, here 255, for both the
        // entry and the bar.
        QTest::newRow("ohne eigene Farbe: Ersatz") << true << 1 << 255 << 255;
        QTest::newRow("letzte Kategorie") << true << 5 << 0x123456 << 0x123456;
        // A k past the end of the list falls back to the font colour and no bar colour.
        QTest::newRow("jenseits der Liste") << true << 6 << schrift << 0;
        QTest::newRow("Farbkategorie ohne Listeneintrag") << true << 4 << 32896 << 32896;
    }
    void categoryColours()
    {
        QFETCH(bool, anpassen);
        QFETCH(int, k);
        QFETCH(int, eintrag);
        QFETCH(int, balken);
        Umgebung u;
        u.kategorien.setListe(
            {{"Rot", 0}, {"Grün", 0x00AA00}, {"Blau", 0}, {"Gelb", 0}, {"Arbeit", 0x123456}});
        u.optionen.ModifyFontColor = anpassen;
        TTermin t;
        t.k = k;
        // For k = 4 the list is cut to one entry before the drawer is built; k 4 still gets the
        // colour 32896, while k 6 past the full list does not get one.
        if (k == 4)
            u.kategorien.setListe({{"Rot", 0}});
        const TagZeichner z = u.zeichner();
        QCOMPARE(z.KategorieFarbeEintrag(t, 0x333333), eintrag);
        QCOMPARE(z.KategorieFarbeBalken(t), balken);
    }

    void entrySelectionNeedsSelectedRecord()
    {
        Umgebung u;
        u.tage.add(TerminTyp::Termin, kMittwoch, QStringLiteral("Termin"));
        const TagPtr tag = u.tage.get(nummer(kMittwoch));
        tag->selectedTermin = 0;
        const QRect box(60, 0, 100, 20);

        // selectedTermin is set on this day, but with another day selected no entry box is drawn.
        u.auswahl = u.tage.get(nummer(kMontag)); // another day is selected
        QVERIFY(!hatFarbe(u.zeichne(kMittwoch), box, 6602749));

        u.auswahl = tag;
        ZeilenZustand z;
        z.ausgewaehlt = true;
        const QImage bild = u.zeichne(kMittwoch, z);
        QVERIFY(hatFarbe(bild, box, 6602749));
        // A day with a selected entry also gets a frame, read here at (2, 30).
        QCOMPARE(pixel(bild, 2, 30), 4483323); // frame of a day with a selected entry

        // With the search window open, the entry box is left out again.
        z.suchfensterOffen = true;
        QVERIFY(!hatFarbe(u.zeichne(kMittwoch, z), box, 6602749));
    }

    void firstPaintedDayBecomesSelected()
    {
        Umgebung u;
        // auswahl starts empty; the first painted day fills it through ausgewaehlterTag, and a day
        // painted later does not replace it.
        u.zeichne(kMittwoch);
        QVERIFY(u.auswahl);
        QCOMPARE(u.auswahl.get(), u.tage.get(nummer(kMittwoch)).get());
        u.zeichne(kMontag);
        QCOMPARE(u.auswahl.get(), u.tage.get(nummer(kMittwoch)).get());
    }

    void hiddenEntriesNotDrawn()
    {
        Umgebung u;
        auto e = u.tage.add(TerminTyp::Serie, kMittwoch, QStringLiteral("Chor"));
        // With ShowST off, the series entry is skipped and its rectangle set to the point (-1,
        // -1); turning it back on must change the image.
        u.sicht.ShowST = false;
        const QImage bild = u.zeichne(kMittwoch);
        QCOMPARE(e->DisplayRect, QRect(QPoint(-1, -1), QPoint(-1, -1)));
        u.sicht.ShowST = true;
        QVERIFY(u.zeichne(kMittwoch) != bild);
    }

    void userHolidaysRightAligned()
    {
        Umgebung u;
        u.design.EinzelTagInfos.ETI_BerechneteFeiertage.F_Font = schrift();
        auto a = u.tage.add(TerminTyp::Feiertag, kMittwoch, QStringLiteral("Betriebsfest"));
        auto b = u.tage.add(TerminTyp::Feiertag, kMittwoch, QStringLiteral("Hoffest"));
        u.zeichne(kMittwoch);
        const int wa = textBreite(QStringLiteral("Betriebsfest"));
        const int wb = textBreite(QStringLiteral("Hoffest"));
        // User holidays are right-aligned from kBreite + 1 at y = -1: the first one added ends
        // there, and the next ends 10 pixels left of the first one's left edge.
        QCOMPARE(a->DisplayRect, QRect(QPoint(kBreite + 1 - wa, -1), QPoint(kBreite + 1, -1 + textHoehe())));
        QCOMPARE(b->DisplayRect.right(), kBreite + 1 - wa - 10);
        QCOMPARE(b->DisplayRect.left(), kBreite + 1 - wa - 10 - wb);

        u.tage.feiertag(kMittwoch, QStringLiteral("Gedenktag")); // below the holiday text
        u.zeichne(kMittwoch);
        // With a computed holiday text above them, the user holidays move down to y = 14.
        QCOMPARE(a->DisplayRect.top(), 14);
    }

    void monthHeaderOnFirst()
    {
        Umgebung u;
        u.design.EinzelTagInfos.ETI_MonatsUeberschrift.B_Sichtbar = true;
        u.design.TagGenerell.I_MonatsUeberschriftsBalkenHoehe = 20;
        u.design.TagGenerell.C_MonatsUeberschriftsBalken = tcolor(40, 80, 160);
        // A row height of 80 leaves room below the 20-pixel bar; 1 June 2025 is a Sunday, so the
        // row uses slot 12.
        const QImage bild = u.zeichne(QDate(2025, 6, 1), {}, 80);
        QCOMPARE(pixel(bild, 200, 0), tcolor(40, 80, 160));
        QCOMPARE(pixel(bild, 200, 20), u.palette[12]); // the row starts below the bar
        ZeilenZustand ohneKopf;
        ohneKopf.monatsUeberschrift = false; // year overview, search list
        // With monatsUeberschrift off, the row's own colour starts at the top and no bar is drawn.
        QCOMPARE(pixel(u.zeichne(QDate(2025, 6, 1), ohneKopf, 80), 200, 0), u.palette[12]);
    }

    void noteSymbol()
    {
        Umgebung u;
        u.design.TagGenerell.I_NotizsymbolX = 30;
        u.design.TagGenerell.I_NotizsymbolY = 10;
        const QImage ohne = u.zeichne(kMittwoch);
        u.tage.notiz(kMittwoch);
        const QImage mit = u.zeichne(kMittwoch);
        // The note changes the 12 × 15 area at the design's (30, 10), and everything from x = 42
        // rightwards stays unchanged.
        QVERIFY(mit.copy(30, 10, 12, 15) != ohne.copy(30, 10, 12, 15));
        QVERIFY(mit.copy(42, 0, kBreite - 42, kHoehe) == ohne.copy(42, 0, kBreite - 42, kHoehe));
    }
};

QTEST_MAIN(TestTagZeichner)
#include "TestTagZeichner.moc"
