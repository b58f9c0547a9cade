// Getting to a date: the month strip, the date panel, "Heute", the go-to window and the
// month menu, inside the list's range and beyond it.

#include "GetippteDaten.h"
#include "TestDayListFixture.h"
#include "ui/main/DatePanel.h"
#include "ui/main/GoToDateDialog.h"
#include "ui/main/MonthStrip.h"

#include <QApplication>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

class TestMonthStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripClick_data();
    void stripClick();
    void stripPaintsMarkedMonthAndRange();
    void todayAfterFarJump();
    void todayWithFirstOfMonthOnTop();
    void jumpToDateVariants_data();
    void jumpToDateVariants();
    void datePanel_data();
    void datePanel();
    void datePanelOnAnotherPage();
    void goToWindow_data();
    void goToWindow();
    void goToTypedDate_data();
    void goToTypedDate();
    void monthMenu();
};

void TestMonthStrip::stripClick_data()
{
    QTest::addColumn<int>("monat");
    QTest::addColumn<QDate>("ziel");
    QTest::addColumn<qint64>("verschiebung");
    // Expected shift is counted in days from 14 May 2025. For 1 December that is 18 days to 1 June
    // plus 183 more, so 201. For January it is −133.
    QTest::newRow("December of the focused row's year, outside the range")
        << 12 << QDate(2025, 12, 1) << qint64(QDate(2025, 5, 14).daysTo(QDate(2025, 12, 1)));
    QTest::newRow("a month inside the range") << 5 << QDate(2025, 5, 1) << qint64(0);
    QTest::newRow("January goes back")
        << 1 << QDate(2025, 1, 1) << qint64(QDate(2025, 5, 14).daysTo(QDate(2025, 1, 1)));
}

// Clicks the strip at the middle of a month's band. It then checks the focused date, the list's
// shift, the selection, the top row and the strip's marked month.
void TestMonthStrip::stripClick()
{
    QFETCH(int, monat);
    QFETCH(QDate, ziel);
    QFETCH(qint64, verschiebung);
    DayListFixture f(30);
    MonthStrip strip(*f.liste);
    strip.resize(MonthStrip::kBreite, 480);
    // With a height of 480, each month gets a 40-pixel band, so December is clicked at y = 11·40 +
    // 20 = 460.
    const int a = 480 / 12;
    QTest::mouseClick(&strip, Qt::LeftButton, {}, QPoint(8, (monat - 1) * a + a / 2));
    QCOMPARE(f.liste->aktuellesDatum(), ziel);
    QCOMPARE(f.liste->bereich().Verschiebung, verschiebung);
    // After a strip click, the focused row sits five rows below the top row.
    QCOMPARE(f.liste->topRow(), f.liste->currentRow() - 5);
    QCOMPARE(f.liste->selectedRows(), QList<int>{f.liste->currentRow()});
    QCOMPARE(strip.markierterMonat(), monat);
    // Outside the range, the list shifts so the target lands on row 30.
    if (verschiebung != 0)
        QCOMPARE(f.liste->currentRow(), 30);
}

void TestMonthStrip::stripPaintsMarkedMonthAndRange()
{
    DayListFixture f(30);
    MonthStrip strip(*f.liste);
    strip.resize(MonthStrip::kBreite, 365);
    // After CClick, the strip is expected to mark May (5).
    f.liste->CClick();
    QCOMPARE(strip.markierterMonat(), 5);
    QImage bild(strip.size(), QImage::Format_RGB32);
    QPainter p(&bild);
    strip.drawQuickMonate(p);
    p.end();
    // 365 / 12 gives 30-pixel bands in integer division, so May starts at y 120 and is sampled at
    // 123. February is sampled at 33.
    const int a = 365 / 12;
    QCOMPARE(bild.pixelColor(14, 4 * a + 3), QColor(116, 159, 224)); // May
    QCOMPARE(bild.pixelColor(14, 1 * a + 3), QColor(231, 231, 237)); // February
    // The days on screen (from 12 May) as a bar at the edge; nothing in February.
    const int y = monatsleistePosition(QDate(2025, 5, 12), 365) + 1;
    QCOMPARE(bild.pixelColor(0, y), QColor(23, 104, 221));
    QCOMPARE(bild.pixelColor(0, 1 * a + 3), QColor(231, 231, 237));
}

void TestMonthStrip::todayAfterFarJump()
{
    DayListFixture f(30);
    f.liste->JumpToDate(QDate(2031, 3, 3));
    QVERIFY(f.liste->bereich().Verschiebung != 0);
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2031, 3, 3));
    // BitBtn2Click must undo the far jump: the shift drops to 0, and today is back on row 30 with
    // the top row at 28.
    f.liste->BitBtn2Click();
    QCOMPARE(f.liste->bereich().Verschiebung, 0);
    QCOMPARE(f.liste->currentRow(), 30);
    QCOMPARE(f.liste->aktuellesDatum(), kHeute);
    QCOMPARE(f.liste->topRow(), 28);
}

void TestMonthStrip::todayWithFirstOfMonthOnTop()
{
    DayListFixture f(30, QDate(2025, 5, 17));
    // With the offset set to 99, the top row must show 1 May while the focus stays on 17 May.
    f.liste->setHeuteYOffset(99);
    f.liste->BitBtn2Click();
    QCOMPARE(f.liste->dateOfRow(f.liste->topRow()), QDate(2025, 5, 1));
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2025, 5, 17));
}

void TestMonthStrip::jumpToDateVariants_data()
{
    QTest::addColumn<int>("art");
    QTest::addColumn<QDate>("ziel");
    QTest::addColumn<int>("topVomFokus"); // focused row − top row; -1: top row unchanged
    QTest::newRow("JumpToDate inside: today's place")
        << int(Sprungart::JumpToDate) << QDate(2025, 5, 30) << 2;
    QTest::newRow("JumpToDate outside: top row kept")
        << int(Sprungart::JumpToDate) << QDate(2026, 5, 30) << -1;
    QTest::newRow("month menu like JumpToDate") << int(Sprungart::Monatsmenue) << QDate(2025, 6, 1) << 2;
    QTest::newRow("go-to inside: five rows above") << int(Sprungart::GeheZu) << QDate(2025, 4, 30) << 5;
    QTest::newRow("date panel outside: five rows above")
        << int(Sprungart::Datumsfeld) << QDate(2024, 4, 30) << 5;
}

// Jumps with each Sprungart and checks the date, that only the focused row is selected, and either
// the unchanged top row or the focus-to-top distance.
void TestMonthStrip::jumpToDateVariants()
{
    QFETCH(int, art);
    QFETCH(QDate, ziel);
    QFETCH(int, topVomFokus);
    DayListFixture f(30);
    // Recorded before the jump for the case where the top row must stay put.
    const int top = f.liste->topRow();
    f.liste->JumpToDate(ziel, static_cast<Sprungart>(art));
    QCOMPARE(f.liste->aktuellesDatum(), ziel);
    QCOMPARE(f.liste->selectedRows(), QList<int>{f.liste->currentRow()});
    if (topVomFokus < 0)
        QCOMPARE(f.liste->topRow(), top);
    else
        QCOMPARE(f.liste->currentRow() - f.liste->topRow(), topVomFokus);
}

// The parts of the panel are found where the used font puts them: the month part left of
// the year, the year part from its first digit, a one-pixel gap between them.
void TestMonthStrip::datePanel_data()
{
    QTest::addColumn<QDate>("von");
    QTest::addColumn<int>("teil"); // -1 month part, 0 the gap, 1 year part
    QTest::addColumn<bool>("links");
    QTest::addColumn<QDate>("ziel");
    // From 31 January a month ahead gives 28 February, so the day is cut to the month's length.
    // Going a month back from 14 January crosses into December 2024.
    QTest::newRow("month ahead from 31 January") << QDate(2025, 1, 31) << -1 << true << QDate(2025, 2, 28);
    QTest::newRow("month back from 14 January") << QDate(2025, 1, 14) << -1 << false << QDate(2024, 12, 14);
    QTest::newRow("year back on the year part") << QDate(2025, 5, 14) << 1 << false << QDate(2024, 5, 14);
    // Part 2 clicks four pixels from the right edge, on the year's last digit, and counts as the
    // year part.
    QTest::newRow("year ahead on its last digit") << QDate(2025, 5, 14) << 2 << true << QDate(2026, 5, 14);
    QTest::newRow("the gap does nothing") << QDate(2025, 5, 14) << 0 << true << QDate(2025, 5, 14);
}

void TestMonthStrip::datePanel()
{
    QFETCH(QDate, von);
    QFETCH(int, teil);
    QFETCH(bool, links);
    QFETCH(QDate, ziel);
    DayListFixture f(30);
    GoToDateDialog geheZu;
    DatePanel panel(*f.liste, &geheZu);
    // The GeheZu jump only sets the starting date, so the panel must already show it.
    f.liste->JumpToDate(von, Sprungart::GeheZu);
    QCOMPARE(panel.text(), datumsPanelText(von));
    // The whole text fits, in whatever font the system gives for Calibri.
    QVERIFY(QFontMetrics(panel.font()).horizontalAdvance(panel.text()) <= panel.contentsRect().width());
    QVERIFY(QFontMetrics(panel.font()).height() <= panel.contentsRect().height());
    // x where the year part starts: month clicks go to grenze − 3, the gap to grenze itself, and
    // the year to grenze + 3.
    const int grenze = panel.jahrBeginn();
    const int x = teil < 0 ? grenze - 3 : teil == 0 ? grenze : teil == 1 ? grenze + 3 : panel.width() - 4;
    QTest::mouseClick(&panel, links ? Qt::LeftButton : Qt::RightButton, {}, QPoint(x, 5));
    QCOMPARE(f.liste->aktuellesDatum(), ziel);
    QCOMPARE(panel.text(), datumsPanelText(ziel));
    // The go-to window is only checked when the date moved, and it must then hold the new date
    // too.
    if (ziel != von)
        QCOMPARE(geheZu.datum(), ziel);
}

void TestMonthStrip::datePanelOnAnotherPage()
{
    DayListFixture f(30);
    DatePanel panel(*f.liste, nullptr);
    // With the calendar page reported inactive, a click must only ask for that page and leave the
    // date at today.
    panel.setKalenderSeiteAktiv([] { return false; });
    QSignalSpy seite(&panel, &DatePanel::kalenderSeiteAnfordern);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(seite.size(), 1);
    QCOMPARE(f.liste->aktuellesDatum(), kHeute);
}

void TestMonthStrip::goToWindow_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("Ok jumps ten years ahead") << true;
    QTest::newRow("Abbrechen leaves the calendar") << false;
}

void TestMonthStrip::goToWindow()
{
    QFETCH(bool, ok);
    DayListFixture f(30);
    GoToDateDialog geheZu;
    QCOMPARE(geheZu.windowTitle(), QString("Gehe zu..."));
    const int top = f.liste->topRow();
    const QDate ziel(2035, 5, 14);
    // dxButton6Click returns only after a button is pressed, so the zero-delay timer does the
    // typing and clicking once its window is open.
    QTimer::singleShot(0, &geheZu, [&] {
        QCOMPARE(geheZu.datum(), kHeute); // preset with the focused row's date
        geheZu.setDatum(ziel);
        (ok ? geheZu.okButton() : geheZu.abbrechenButton())->click();
    });
    // True for Ok and false for Abbrechen.
    QCOMPARE(geheZu.dxButton6Click(*f.liste), ok);
    if (ok) {
        QCOMPARE(f.liste->aktuellesDatum(), ziel);
        // After Ok, the focus is on row 30 and the top row is five above it, at 25.
        QCOMPARE(f.liste->currentRow(), 30); // the middle row
        QCOMPARE(f.liste->topRow(), 25);
    } else {
        QCOMPARE(f.liste->aktuellesDatum(), kHeute);
        QCOMPARE(f.liste->bereich().Verschiebung, 0);
        QCOMPARE(f.liste->topRow(), top);
    }
}

// Typed into the open window, then Enter: the calendar jumps to the typed date.
void TestMonthStrip::goToTypedDate_data()
{
    // Supplies the eingabe and datum columns read by goToTypedDate.
    getippteDaten();
}

void TestMonthStrip::goToTypedDate()
{
    QFETCH(QString, eingabe);
    QFETCH(QDate, datum);
    DayListFixture f(30);
    f.liste->JumpToDate(getippteDatenVorher, Sprungart::GeheZu);
    GoToDateDialog geheZu;
    QTimer::singleShot(0, &geheZu, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&geheZu));
        QVERIFY(QApplication::focusWidget());
        for (QChar c : eingabe) {
            // Digits map to Qt::Key_0..Key_9, and other characters map to their uppercase code.
            // For example, '7' becomes Key_0 + 7 and '.' becomes 0x2E, Qt's Key_Period.
            const int taste = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(taste), c, Qt::NoModifier);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QVERIFY(geheZu.dxButton6Click(*f.liste));
    QCOMPARE(f.liste->aktuellesDatum(), datum);
}

void TestMonthStrip::monthMenu()
{
    // 150 rows around 10 December 2025 for the month menu.
    DayListFixture f(150, QDate(2025, 12, 10));
    MonthStrip strip(*f.liste);
    strip.setPopupMonths();
    const QList<QAction*> punkte = strip.monatePopup()->actions();
    // Eleven months, with the focused December at index 5 checked and set as the default. Months
    // of another year carry the year after two spaces.
    QCOMPARE(punkte.size(), 11);
    QCOMPARE(punkte.at(5)->text(), QString("Dezember"));
    QVERIFY(punkte.at(5)->isChecked());
    QCOMPARE(strip.monatePopup()->defaultAction(), punkte.at(5));
    QCOMPARE(punkte.at(6)->text(), QString("Januar  2026"));
    // Choosing a month must jump to its first day.
    punkte.at(6)->trigger();
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2026, 1, 1));
}

QTEST_MAIN(TestMonthStrip)
#include "TestMonthStrip.moc"
