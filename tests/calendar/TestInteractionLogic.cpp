// The widget-free rules behind the calendar's gestures and navigation: hit areas, the
// keyboard walk, the right drag, the screen edge, jump targets, the date panel step,
// the month strip and the year overview's grid.

#include "calendar/InteraktionLogik.h"
#include "calendar/JahresuebersichtLogik.h"
#include "calendar/NavigationLogik.h"
#include "calendar/Sichtbarkeit.h"

#include <QtTest>

using namespace tirsanel;
namespace ju = tirsanel::jahresuebersicht;

class TestInteractionLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitTest_data();
    void hitTest();
    void walkSkipsHidden();
    void onlyCheckable_data();
    void onlyCheckable();
    void selectionAfterDelete_data();
    void selectionAfterDelete();
    void rightDrag_data();
    void rightDrag();
    void screenEdge_data();
    void screenEdge();
    void mouseRestoreStep();
    void jumpTarget_data();
    void jumpTarget();
    void scrollStep_data();
    void scrollStep();
    void datePanelStep_data();
    void datePanelStep();
    void stripMonthAndPosition();
    void monthMenuSteps();
    void yearGrid();
    void yearPointer_data();
    void yearPointer();
};

// Each row gives the entry's flags, a point, and the index and zone that trefferTest is expected
// to return for that point. The rows pin the borders to one pixel: the rectangle's edges count as
// outside, the check zone runs to the left edge plus 12, and the link zone starts past the right
// edge minus 12.
void TestInteractionLogic::hitTest_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("link");
    QTest::addColumn<QPoint>("punkt");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("zone");
    // The entry spans left 100, top 10, right 200, bottom 30.
    const int keine = int(TrefferZone::Keine), eintrag = int(TrefferZone::Eintrag);
    const int haken = int(TrefferZone::Haken), link = int(TrefferZone::Link);
    QTest::newRow("inside") << false << false << QPoint(150, 20) << 0 << eintrag;
    QTest::newRow("left edge is outside") << false << false << QPoint(100, 20) << -1 << keine;
    QTest::newRow("right edge is outside") << false << false << QPoint(200, 20) << -1 << keine;
    QTest::newRow("top edge is outside") << false << false << QPoint(150, 10) << -1 << keine;
    QTest::newRow("bottom edge is outside") << false << false << QPoint(150, 30) << -1 << keine;
    QTest::newRow("just inside the corner") << false << false << QPoint(101, 11) << 0 << eintrag;
    // With a check box, x 111 lies in the check zone. At x 112, which is the left edge 100 plus
    // 12, the point is back on the plain entry.
    QTest::newRow("check zone") << true << false << QPoint(111, 20) << 0 << haken;
    QTest::newRow("check zone ends at 12") << true << false << QPoint(112, 20) << 0 << eintrag;
    QTest::newRow("no check zone without a check box") << false << false << QPoint(105, 20) << 0 << eintrag;
    // With a link, x 189 is link and x 188 is entry. So the link zone covers the last eleven
    // columns inside the right edge 200.
    QTest::newRow("link zone") << false << true << QPoint(189, 20) << 0 << link;
    QTest::newRow("link zone starts after 12") << false << true << QPoint(188, 20) << 0 << eintrag;
    QTest::newRow("no link zone without a link") << false << false << QPoint(195, 20) << 0 << eintrag;
}

void TestInteractionLogic::hitTest()
{
    QFETCH(bool, checkable);
    QFETCH(bool, link);
    QFETCH(QPoint, punkt);
    QFETCH(int, index);
    QFETCH(int, zone);
    // The second area lies at -1,-1, and none of the tested points reaches it. Every hit must
    // therefore report index 0, and a miss must report -1 rather than the next index.
    const std::vector<EintragsFlaeche> f{
        {0, QRect(QPoint(100, 10), QPoint(200, 30)), checkable, link},
        {1, QRect(QPoint(-1, -1), QPoint(-1, -1)), true, true}, // not drawn
    };
    const Treffer t = trefferTest(f, punkt);
    QCOMPARE(t.index, index);
    QCOMPARE(int(t.zone), zone);
}

// Four entries alternate k between 0 and 1. With ShowR off, the expected indices 0 and 2 show that
// the entries with k 1 are skipped in both directions, and -1 marks the end of the walk.
void TestInteractionLogic::walkSkipsHidden()
{
    TTag tag;
    for (int k : {0, 1, 0, 1}) {
        auto t = std::make_shared<TTermin>();
        t->k = k;
        tag.termine.append(t);
    }
    Sichtbarkeit sicht;
    sicht.ShowR = false;
    // A start of -1 walks forward from before the first entry, so it finds index 0.
    QCOMPARE(naechsterSichtbarerTermin(tag, -1, sicht), 0);
    QCOMPARE(naechsterSichtbarerTermin(tag, 0, sicht), 2);
    QCOMPARE(naechsterSichtbarerTermin(tag, 2, sicht), -1);
    QCOMPARE(vorherigerSichtbarerTermin(tag, 2, sicht), 0);
    QCOMPARE(vorherigerSichtbarerTermin(tag, 0, sicht), -1);
    // A start past the end, here 99, walks back from the end. The walk accepts it and finds the
    // last visible entry, 2.
    QCOMPARE(vorherigerSichtbarerTermin(tag, 99, sicht), 2);
}

// An index comes back only when exactly one entry on the day has a check box. No such entry, two
// of them, or an empty day all give -1.
void TestInteractionLogic::onlyCheckable_data()
{
    QTest::addColumn<QList<bool>>("checkable");
    QTest::addColumn<int>("index");
    QTest::newRow("none") << QList<bool>{false, false} << -1;
    QTest::newRow("exactly one") << QList<bool>{false, true} << 1;
    QTest::newRow("two") << QList<bool>{true, false, true} << -1;
    QTest::newRow("empty day") << QList<bool>{} << -1;
}

void TestInteractionLogic::onlyCheckable()
{
    QFETCH(QList<bool>, checkable);
    QFETCH(int, index);
    TTag tag;
    for (bool c : checkable) {
        auto t = std::make_shared<TTermin>();
        t->checkable = c;
        tag.termine.append(t);
    }
    QCOMPARE(einzigerAbhakbarerTermin(tag), index);
}

// The old selection is kept while it still exists. An index at or past the new count falls back to
// the last entry, for example 2 with 2 left gives 1, and an empty day gives -1.
void TestInteractionLogic::selectionAfterDelete_data()
{
    QTest::addColumn<int>("alt");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<int>("neu");
    QTest::newRow("same place") << 1 << 3 << 1;
    QTest::newRow("past the end: the last") << 2 << 2 << 1;
    QTest::newRow("empty day: none") << 0 << 0 << -1;
}

void TestInteractionLogic::selectionAfterDelete()
{
    QFETCH(int, alt);
    QFETCH(int, anzahl);
    QFETCH(int, neu);
    QCOMPARE(auswahlNachLoeschen(alt, anzahl), neu);
}

// A right drag opens the year overview only when it is quick enough, its horizontal travel lies
// strictly between 100 and 500, and its vertical travel stays under 70 in either direction. A 600
// ms drag passes and a 1200 ms drag does not.
void TestInteractionLogic::rightDrag_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<QPoint>("los");
    QTest::addColumn<bool>("oeffnet");
    QTest::newRow("150 right in 600 ms") << 600 << QPoint(150, 0) << true;
    QTest::newRow("after 1200 ms") << 1200 << QPoint(150, 0) << false;
    QTest::newRow("exactly 100 is too short") << 500 << QPoint(100, 0) << false;
    QTest::newRow("exactly 500 is too long") << 500 << QPoint(500, 0) << false;
    QTest::newRow("69 down still counts") << 500 << QPoint(200, 69) << true;
    QTest::newRow("70 up does not") << 500 << QPoint(200, -70) << false;
}

void TestInteractionLogic::rightDrag()
{
    QFETCH(int, ms);
    QFETCH(QPoint, los);
    QFETCH(bool, oeffnet);
    // Both points are shifted by 10,10, so only the difference between them matters, not where the
    // drag starts.
    QCOMPARE(rechtsZugOeffnetJahresuebersicht(ms, QPoint(10, 10), QPoint(10, 10) + los), oeffnet);
}

// On a 1920 × 1080 screen, the left edge takes x up to 1, the right edge takes x from 1918, the
// top edge takes y 0, and the bottom edge takes y 1079 but not 1077.
void TestInteractionLogic::screenEdge_data()
{
    QTest::addColumn<int>("rand");
    QTest::addColumn<QPoint>("maus");
    QTest::addColumn<bool>("am");
    const QRect s(0, 0, 1920, 1080);
    QTest::newRow("left at 1") << int(Bildschirmrand::Links) << QPoint(1, 500) << true;
    QTest::newRow("left at 2") << int(Bildschirmrand::Links) << QPoint(2, 500) << false;
    QTest::newRow("right at width-2") << int(Bildschirmrand::Rechts) << QPoint(1918, 500) << true;
    QTest::newRow("right at width-3") << int(Bildschirmrand::Rechts) << QPoint(1917, 500) << false;
    QTest::newRow("top") << int(Bildschirmrand::Oben) << QPoint(900, 0) << true;
    QTest::newRow("bottom at height-3") << int(Bildschirmrand::Unten) << QPoint(900, 1077) << false;
    QTest::newRow("bottom at height-1") << int(Bildschirmrand::Unten) << QPoint(900, 1079) << true;
}

void TestInteractionLogic::screenEdge()
{
    QFETCH(int, rand);
    QFETCH(QPoint, maus);
    QFETCH(bool, am);
    // The column holds the edge as an int, because the data rows store it that way; it is cast
    // back here.
    QCOMPARE(mausAmRand(maus, QRect(0, 0, 1920, 1080), static_cast<Bildschirmrand>(rand)), am);
}

// When the first argument is false, nothing happens and the timer keeps running. When it is true,
// the second argument decides whether the main window is shown. The third argument keeps the timer
// running while the main window is shown, and it shows the egg timer instead when the main window
// is not shown.
void TestInteractionLogic::mouseRestoreStep()
{
    MausRandAktion a = mouseRestoreSchritt(false, true, false);
    QVERIFY(!a.hauptfensterZeigen && !a.timerStoppen);
    a = mouseRestoreSchritt(true, true, false);
    QVERIFY(a.hauptfensterZeigen && a.timerStoppen && !a.eieruhrZeigen);
    a = mouseRestoreSchritt(true, true, true); // keeps watching for the hidden egg timer
    QVERIFY(a.hauptfensterZeigen && !a.timerStoppen);
    a = mouseRestoreSchritt(true, false, true);
    QVERIFY(!a.hauptfensterZeigen && a.eieruhrZeigen && a.timerStoppen);
}

void TestInteractionLogic::jumpTarget_data()
{
    QTest::addColumn<int>("art");
    QTest::addColumn<int>("tagVersatz"); // from Startdatum
    QTest::addColumn<bool>("verschoben");
    QTest::addColumn<int>("fokus");
    QTest::addColumn<int>("oben");
    // Halbbreite 30, no shift: row 30 is Startdatum; today's place is the 3rd row.
    QTest::newRow("inside, JumpToDate") << int(Sprungart::JumpToDate) << 5 << false << 35 << 33;
    // With the month strip, the same day inside the range gives the same focus row 35, but the top
    // row is 30 instead of 33.
    QTest::newRow("inside, strip") << int(Sprungart::Monatsleiste) << 5 << false << 35 << 30;
    // Day -28 sits in row 2. Placing it third from the top gives top row 0, so the list is not
    // shifted.
    QTest::newRow("inside near the top is kept in the list")
        << int(Sprungart::GeheZu) << -28 << false << 2 << 0;
    // A day outside the range moves the range by the full offset, so the day lands in the middle
    // row 30. JumpToDate then reports -1 as the top row, while a go-to reports 25.
    QTest::newRow("outside, JumpToDate keeps the top")
        << int(Sprungart::JumpToDate) << 400 << true << 30 << -1;
    QTest::newRow("outside, go-to") << int(Sprungart::GeheZu) << 400 << true << 30 << 25;
    // Rows 0 to 60 hold offsets -30 to 30 around Startdatum, so offset 31 already forces a shift.
    QTest::newRow("just past the last row") << int(Sprungart::Datumsfeld) << 31 << true << 30 << 25;
}

void TestInteractionLogic::jumpTarget()
{
    QFETCH(int, art);
    QFETCH(int, tagVersatz);
    QFETCH(bool, verschoben);
    QFETCH(int, fokus);
    QFETCH(int, oben);
    // The half-day fraction on Startdatum must not change the day: dayNumber of it is taken as
    // today's day number.
    ShownRange b;
    b.Startdatum = toDateValue(QDate(2025, 5, 14)) + 0.5;
    b.Halbbreite = 30;
    const qint64 heute = dayNumber(b.Startdatum);
    // The last argument, 3, places the target day in the third row from the top. For example,
    // focus row 35 minus 2 gives top row 33.
    const SprungZiel z = sprungZiel(b, heute + tagVersatz, static_cast<Sprungart>(art), 3);
    QCOMPARE(z.bereichVerschoben, verschoben);
    QCOMPARE(z.fokusZeile, fokus);
    QCOMPARE(z.obersteZeile, oben);
    QCOMPARE(z.verschiebung, verschoben ? qint64(tagVersatz) : 0);
    // After a shift, applying verschiebung to the range must put the target day exactly in the
    // focus row. This ties sprungZiel to dayOfRow.
    if (verschoben) {
        b.Verschiebung = z.verschiebung;
        QCOMPARE(b.dayOfRow(z.fokusZeile), heute + tagVersatz);
    }
}

// Endless scrolling over ranges of 1, 2 and 10 months and screens of 10 to 60 rows: the days
// on screen keep their rows' places, row 0 counts as a row, and neither end stays on screen.
void TestInteractionLogic::scrollStep_data()
{
    QTest::addColumn<int>("richtung");
    QTest::addColumn<int>("zeilen");
    QTest::addColumn<int>("oben");
    QTest::addColumn<int>("letzte"); // last row on screen
    QTest::addColumn<int>("tage");
    QTest::newRow("long range, last row: 37 ahead") << 1 << 301 << 275 << 300 << 37;
    QTest::newRow("long range, first row: 50 back") << -1 << 301 << 0 << 26 << -50;
    QTest::newRow("2 months, 27 rows on screen, last row") << 1 << 61 << 34 << 60 << 33;
    QTest::newRow("2 months, 27 rows on screen, first row") << -1 << 61 << 0 << 26 << -33;
    QTest::newRow("top row 37 would become row 0") << 1 << 61 << 37 << 60 << 36;
    QTest::newRow("top row 38 moves the full 37") << 1 << 61 << 38 << 60 << 37;
    QTest::newRow("1 month, 10 rows on screen") << 1 << 31 << 21 << 30 << 20;
    QTest::newRow("list one row longer than the screen, last row") << 1 << 31 << 1 << 30 << 0;
    QTest::newRow("list one row longer than the screen, first row") << -1 << 31 << 0 << 29 << 0;
    QTest::newRow("list two rows longer, first row") << -1 << 31 << 0 << 28 << -1;
    QTest::newRow("no direction") << 0 << 301 << 0 << 26 << 0;
}

// The step must keep every visible day in its row's place: row r moves to r minus the step and is
// never lost. After a non-zero step, neither the first nor the last row of the list may stay on
// screen.
void TestInteractionLogic::scrollStep()
{
    QFETCH(int, richtung);
    QFETCH(int, zeilen);
    QFETCH(int, oben);
    QFETCH(int, letzte);
    QFETCH(int, tage);
    const qint64 t = scrollVerschiebung(richtung, zeilen, oben, letzte);
    QCOMPARE(t, qint64(tage));
    // Every row on screen is found again, row 0 included, and the same day stands in it.
    for (int r = oben; r <= letzte; ++r) {
        const int neu = zeileNachVerschiebung(r, t, zeilen);
        QVERIFY2(neu >= 0, qPrintable(QStringLiteral("row %1 lost").arg(r)));
        QCOMPARE(neu, int(r - t));
    }
    // For example, with 61 rows, top 38 and a step of 37, the top moves to row 1 and the last row
    // 60 moves to row 23. Both are away from the ends.
    if (t != 0) {
        QVERIFY(zeileNachVerschiebung(oben, t, zeilen) > 0);
        QVERIFY(zeileNachVerschiebung(letzte, t, zeilen) < zeilen - 1);
    }
    // Rows that would fall before row 0 or past the last row come back as -1. Row 0 itself is a
    // valid result.
    QCOMPARE(zeileNachVerschiebung(37, 37, 61), 0);
    QCOMPARE(zeileNachVerschiebung(36, 37, 61), -1);
    QCOMPARE(zeileNachVerschiebung(60, -1, 61), -1);
}

// The x position picks the field. An x of 0 to 64 steps the month, 66 and above steps the year,
// and 65 steps neither and yields an invalid date. The bool gives the direction: true moves
// forward and false moves back, by the given number of steps.
void TestInteractionLogic::datePanelStep_data()
{
    QTest::addColumn<QDate>("von");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("links");
    QTest::addColumn<int>("schritt");
    QTest::addColumn<QDate>("ziel");
    // A day past the end of the target month is clipped to that month's last day, so 31 January
    // plus one month gives 28 February.
    QTest::newRow("31 Jan + month") << QDate(2025, 1, 31) << 10 << true << 1 << QDate(2025, 2, 28);
    QTest::newRow("31 Jan + month in a leap year")
        << QDate(2024, 1, 31) << 64 << true << 1 << QDate(2024, 2, 28);
    QTest::newRow("January - month") << QDate(2025, 1, 15) << 0 << false << 1 << QDate(2024, 12, 15);
    QTest::newRow("December + month") << QDate(2025, 12, 15) << 30 << true << 1 << QDate(2026, 1, 15);
    QTest::newRow("29 Feb + year") << QDate(2024, 2, 29) << 66 << true << 1 << QDate(2025, 2, 28);
    QTest::newRow("year - 2") << QDate(2025, 5, 14) << 100 << false << 2 << QDate(2023, 5, 14);
    QTest::newRow("month + 14") << QDate(2025, 5, 31) << 10 << true << 14 << QDate(2026, 7, 31);
    QTest::newRow("x 65 does nothing") << QDate(2025, 5, 14) << 65 << true << 1 << QDate();
}

void TestInteractionLogic::datePanelStep()
{
    QFETCH(QDate, von);
    QFETCH(int, x);
    QFETCH(bool, links);
    QFETCH(int, schritt);
    QFETCH(QDate, ziel);
    QCOMPARE(datumsPanelZiel(von, x, links, schritt), ziel);
}

void TestInteractionLogic::stripMonthAndPosition()
{
    QCOMPARE(datumsPanelText(QDate(2025, 12, 14)), QString("14.12±2025±"));
    // On a 480-pixel strip each month takes 40 pixels: y 39 is still January and y 40 is February.
    // A y at or past the height is held at December.
    QCOMPARE(monatsleisteMonat(0, 480), 1);
    QCOMPARE(monatsleisteMonat(39, 480), 1);
    QCOMPARE(monatsleisteMonat(40, 480), 2);
    QCOMPARE(monatsleisteMonat(479, 480), 12);
    QCOMPARE(monatsleisteMonat(480, 480), 12); // the last pixel line stays December
    // The position is the day of the year, counted from 1: 1 January gives 1 and 31 December gives
    // 365.
    QCOMPARE(monatsleistePosition(QDate(2025, 1, 1), 365), 1);
    QCOMPARE(monatsleistePosition(QDate(2025, 12, 31), 365), 365);
    // The expected values show a subtraction that stops at zero: 99 minus 17 gives 82, while 3
    // minus 17 gives 0.
    QCOMPARE(FixerMonatHack(99, 17), 82);
    QCOMPARE(FixerMonatHack(3, 17), 0);
}

void TestInteractionLogic::monthMenuSteps()
{
    // Steps of 30 days, not months: from 31 January, March follows January directly.
    const QList<MonatsMenuePunkt> m = monatsMenue(toDateValue(QDate(2025, 1, 31)), 30);
    QCOMPARE(m.size(), 3);
    QCOMPARE(m.at(0).text, QString("Januar  2025")); // 1 January
    QCOMPARE(m.at(1).text, QString("Januar  2025"));
    QVERIFY(m.at(1).aktuell);
    // Adding 30 days to 31 January lands in March, and the menu item holds the first day of that
    // month, so February never appears.
    QCOMPARE(m.at(2).text, QString("März"));
    QCOMPARE(m.at(2).tag, qint64(toDateValue(QDate(2025, 3, 1))));
}

// A start on 20 May 2025 gives a grid that begins in March 2025 and shows twelve months, through
// 28 February 2026.
void TestInteractionLogic::yearGrid()
{
    const int start = ju::startMonatFuer(QDate(2025, 5, 20));
    QCOMPARE(ju::ersterGezeigterTag(start), QDate(2025, 3, 1));
    QCOMPARE(ju::letzterGezeigterTag(start), QDate(2026, 2, 28));
    QCOMPARE(ju::jahrKurz(2025), QString("'25"));
    QCOMPARE(ju::jahrKurz(2005), QString("'05"));
    QCOMPARE(ju::monatsname(3), QString("März"));
    // On a 1584-pixel-wide area each of the twelve columns is 132 wide. The expected height of a
    // row is 29.
    const ju::Raster r = ju::raster(QSize(1584, 962));
    QCOMPARE(r.W, 132);
    QCOMPARE(r.H, 29);
    // April is the second column, from x 132 to 263. Day 3 is the third row, below a 35-pixel
    // header, so the cell spans from 2 × 29 + 35 to 3 × 29 + 35.
    const QRect z = ju::zelle(QDate(2025, 4, 3), start, r);
    QCOMPARE(z, QRect(QPoint(132, 2 * 29 + 35), QPoint(263, 3 * 29 + 35)));
    QCOMPARE(ju::monatsSchritt(Qt::Key_PageDown), 12);
    QCOMPARE(ju::monatsSchritt(Qt::Key_Left), -1);
    // For column 5 the magnifier sits to the right of the column, half a cell past its right edge.
    // For column 6 it moves to the left of the column.
    QCOMPARE(ju::lupeLinks(5, r), 5 * 132 + 132 + 66);
    QCOMPARE(ju::lupeLinks(6, r), 6 * 132 - 66 - 500);
    // Month index -1 resolves to December of year -1, with no year 0 in between.
    QCOMPARE(ju::ersterTag(-1), QDate(-1, 12, 1)); // months before year 0 do not crash
}

// Each row gives a point, the day expected under it, and whether the point lies in the grid.
void TestInteractionLogic::yearPointer_data()
{
    QTest::addColumn<QPoint>("punkt");
    QTest::addColumn<QDate>("tag");
    QTest::addColumn<bool>("imRaster");
    // Start month March 2025, cells 132 × 29.
    QTest::newRow("header") << QPoint(50, 34) << QDate() << false;
    QTest::newRow("first cell") << QPoint(0, 35) << QDate(2025, 3, 1) << true;
    // Row 31 of April is inside the grid, but April has only 30 days, so no day is returned.
    QTest::newRow("row 31 of April") << QPoint(140, 35 + 30 * 29 + 3) << QDate() << true;
    QTest::newRow("row 31 of May") << QPoint(270, 35 + 30 * 29 + 3) << QDate(2025, 5, 31) << true;
    // Column 10 counts ten months on from March 2025, which gives January 2026.
    QTest::newRow("January in the eleventh column") << QPoint(10 * 132 + 1, 36) << QDate(2026, 1, 1) << true;
}

void TestInteractionLogic::yearPointer()
{
    QFETCH(QPoint, punkt);
    QFETCH(QDate, tag);
    QFETCH(bool, imRaster);
    // The start month is year × 12 plus the zero-based month, so 2025 × 12 + 2 is March 2025.
    const ju::Zeiger z = ju::zeigerAuf(punkt, 2025 * 12 + 2, ju::Raster{132, 29});
    QCOMPARE(z.imRaster, imRaster);
    QCOMPARE(z.tag, tag);
}

// The tests run without a GUI application, because none of the functions under test needs widgets.
QTEST_GUILESS_MAIN(TestInteractionLogic)
#include "TestInteractionLogic.moc"
