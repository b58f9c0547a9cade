// The year overview window: which months it shows, moving through them, the magnified
// strip, the jump back into the calendar and the stored first month.

#include "TestDayListFixture.h"
#include "storage/SettingsStore.h"
#include "ui/main/YearOverviewWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;
namespace ju = tirsanel::jahresuebersicht;

namespace {

// Builds a shown YearOverviewWindow on top of the day-list fixture. The base class is initialised
// before the members, so kalender, designs, kategorien and sicht already exist when fenster is
// constructed from them.
struct JahrFixture : DayListFixture
{
    JahrFixture() : fenster(kalender, designs, kategorien, sicht)
    {
        // strip_data assumes exactly this size when it builds its grid as 1584 / 12 columns and
        // (962 - 35) / 31 rows, so the two must change together.
        fenster.resize(1584, 962);
        // The window is shown because strip and doubleClickJumpsAndCloses check isVisible() on the
        // window and on its strip.
        fenster.show();
    }
    // Centre of the cell of a day.
    QPoint zelle(const QDate& d) const
    {
        // Uses the window's current start month and the grid for its current size, so the cell
        // follows any move or resize of the window.
        return ju::zelle(d, fenster.startMonat(), ju::raster(fenster.size())).center();
    }
    void malen()
    {
        // Paints through the window's own zeichnen into an off-screen image, so the pixel checks
        // do not wait for paint events; the new image then replaces letztesBild.
        QImage bild(fenster.size(), QImage::Format_RGB32);
        QPainter p(&bild);
        fenster.zeichnen(p);
        bild.swap(letztesBild);
    }
    YearOverviewWindow fenster;
    QImage letztesBild;
};

} // namespace

class TestYearOverview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensTwoMonthsBack();
    void cellsShowTheDaysEntries();
    void moving_data();
    void moving();
    void strip_data();
    void strip();
    void doubleClickJumpsAndCloses_data();
    void doubleClickJumpsAndCloses();
    void storedFirstMonth_data();
    void storedFirstMonth();
};

void TestYearOverview::opensTwoMonthsBack()
{
    JahrFixture f; // 14 May 2025
    QCOMPARE(f.fenster.windowTitle(), YearOverviewWindow::titel);
    // Twelve months starting two months before the current one: 1 March 2025 to 28 February 2026.
    QCOMPARE(ju::ersterTag(f.fenster.startMonat()), QDate(2025, 3, 1));
    QCOMPARE(ju::letzterGezeigterTag(f.fenster.startMonat()), QDate(2026, 2, 28));
    f.malen();
    // Header band and the current month's header cell.
    QCOMPARE(f.letztesBild.pixelColor(131 * 2 + 60, 33), QColor(241, 188, 116)); // May
    // With March in column 0, column 2 is May and column 5 is August, another month's header,
    // which must show a different colour. x = column × 131 + 60 falls inside a 132-pixel column,
    // and y = 33 lies in the header band, which ends at 35 in strip_data's geometry.
    QCOMPARE(f.letztesBild.pixelColor(131 * 5 + 60, 33), QColor(116, 159, 224));
    // The black line behind 31 December, at the right edge of the December column.
    const QRect dez = ju::zelle(QDate(2025, 12, 31), f.fenster.startMonat(), ju::raster(f.fenster.size()));
    QCOMPARE(f.letztesBild.pixelColor(dez.right() - 1, dez.center().y()), QColor(Qt::black));
    // The frame around today.
    const QRect heute = ju::zelle(kHeute, f.fenster.startMonat(), ju::raster(f.fenster.size()));
    // The frame is checked on the left edge of today's cell, halfway down.
    QCOMPARE(f.letztesBild.pixelColor(heute.left(), heute.center().y()), QColor(251, 104, 68));
}

void TestYearOverview::cellsShowTheDaysEntries()
{
    JahrFixture f;
    auto t = f.add(QDate(2025, 8, 20), "Sommerfest");
    f.malen();
    const QRect zelle = ju::zelle(QDate(2025, 8, 20), f.fenster.startMonat(), ju::raster(f.fenster.size()));
    // The entry's DisplayRect, set while painting, must start inside its day's cell; its top may
    // lie one pixel above the cell.
    QVERIFY2(t->DisplayRect.left() >= zelle.left() && t->DisplayRect.top() >= zelle.top() - 1 &&
                 t->DisplayRect.top() <= zelle.bottom(),
             "the entry is drawn in its own cell");
}

void TestYearOverview::moving_data()
{
    // Each row holds space-separated inputs and the expected net change of startMonat in months;
    // Page Up and Page Down move a whole year of 12.
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<int>("aenderung");
    QTest::newRow("Left") << "Left" << -1;
    QTest::newRow("Right") << "Right" << 1;
    QTest::newRow("Page Up") << "PgUp" << -12;
    QTest::newRow("Page Down") << "PgDown" << 12;
    QTest::newRow("wheel up") << "wheelUp" << -1;
    QTest::newRow("wheel down") << "wheelDown" << 1;
    QTest::newRow("button <") << "<" << -1;
    QTest::newRow("button >") << ">" << 1;
    // F5 after a year forward brings back the start month the window opened with, so the net
    // change is 0.
    QTest::newRow("F5 after moving") << "PgDown F5" << 0;
}

void TestYearOverview::moving()
{
    QFETCH(QString, eingabe);
    QFETCH(int, aenderung);
    JahrFixture f;
    const int start = f.fenster.startMonat();
    // The inputs run in order, so each one acts on the state the earlier ones left behind.
    for (const QString& e : eingabe.split(' ')) {
        if (e == "Left")
            QTest::keyClick(&f.fenster, Qt::Key_Left);
        else if (e == "Right")
            QTest::keyClick(&f.fenster, Qt::Key_Right);
        else if (e == "PgUp")
            QTest::keyClick(&f.fenster, Qt::Key_PageUp);
        else if (e == "PgDown")
            QTest::keyClick(&f.fenster, Qt::Key_PageDown);
        else if (e == "F5")
            QTest::keyClick(&f.fenster, Qt::Key_F5);
        else if (e == "<")
            f.fenster.zurueckButton()->click();
        else if (e == ">")
            f.fenster.vorButton()->click();
        else {
            // Any other token becomes a wheel event. Only "wheelUp" gets a positive angle delta of
            // 120, one notch, which must move one month back; every other token scrolls down.
            QWheelEvent rad(QPointF(100, 100), f.fenster.mapToGlobal(QPointF(100, 100)), QPoint(),
                            QPoint(0, e == "wheelUp" ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                            Qt::NoScrollPhase, false);
            // sendEvent delivers the event at once, so startMonat has changed before the
            // comparison.
            QApplication::sendEvent(&f.fenster, &rad);
        }
    }
    QCOMPARE(f.fenster.startMonat() - start, aenderung);
}

void TestYearOverview::strip_data()
{
    QTest::addColumn<QPoint>("punkt");
    QTest::addColumn<QDate>("zoom");
    // The fixture window's grid: 132-pixel columns and (962 - 35) / 31 = 29-pixel rows below a
    // 35-pixel header. For "a day", y = 35 + 9 × 29 + 2 lies in row 9, the 10th day of April.
    const ju::Raster r{1584 / 12, (962 - 35) / 31};
    // Start month March 2025: April is column 1, January 2026 column 10.
    QTest::newRow("a day") << QPoint(r.W + 5, 35 + 9 * r.H + 2) << QDate(2025, 4, 10);
    QTest::newRow("1 January") << QPoint(10 * r.W + 5, 35 + 2) << QDate(2026, 1, 1);
    // Row 30 would be the 31st day, which April lacks, so no day is zoomed and an invalid date is
    // expected.
    QTest::newRow("row 31 of a 30-day month") << QPoint(r.W + 5, 35 + 30 * r.H + 2) << QDate();
    // y = 20 lies above the end of the 35-pixel header, so no day is zoomed here either.
    QTest::newRow("the header") << QPoint(r.W + 5, 20) << QDate();
}

void TestYearOverview::strip()
{
    QFETCH(QPoint, punkt);
    QFETCH(QDate, zoom);
    JahrFixture f;
    QTest::mousePress(&f.fenster, Qt::LeftButton, {}, punkt);
    // A press anywhere shows the strip, even where no day lies; zoomTag then reads 0 instead of a
    // day number.
    QVERIFY(f.fenster.lupe()->isVisible());
    QCOMPARE(f.fenster.zoomTag(), zoom.isValid() ? f.nr(zoom) : 0);
    if (zoom.isValid()) {
        QCOMPARE(f.fenster.lupe()->width(), ju::kLupenBreite);
        // The strip is a fixed width wide and as high as five day-list rows plus 4 pixels.
        QCOMPARE(f.fenster.lupe()->height(), 5 * DayListFixture::kZeile + 4);
        // Placed beside the column: to the right in the first half, to the left from column 6.
        const int spalte = punkt.x() / (1584 / 12);
        QCOMPARE(f.fenster.lupe()->x(), ju::lupeLinks(spalte, ju::raster(f.fenster.size())));
    }
    QTest::mouseRelease(&f.fenster, Qt::LeftButton, {}, punkt);
    // Releasing the button hides the strip again in every row of the table.
    QVERIFY(!f.fenster.lupe()->isVisible());
}

void TestYearOverview::doubleClickJumpsAndCloses_data()
{
    QTest::addColumn<bool>("vorherGezoomt");
    QTest::newRow("in the header, after a day was zoomed") << true;
    QTest::newRow("in the header, nothing zoomed yet") << false;
}

void TestYearOverview::doubleClickJumpsAndCloses()
{
    QFETCH(bool, vorherGezoomt);
    JahrFixture f;
    QObject::connect(&f.fenster, &YearOverviewWindow::tagAnspringen, f.liste.get(),
                     [&](qint64 tag) { f.liste->JumpToDate(tag); });
    QSignalSpy sprung(&f.fenster, &YearOverviewWindow::tagAnspringen);
    if (vorherGezoomt)
        QTest::mouseClick(&f.fenster, Qt::LeftButton, {}, f.zelle(QDate(2025, 9, 3)));
    // (400, 10) lies in the header band, where no day is under the cursor. The window still
    // closes; it emits tagAnspringen once only if a day was zoomed before, and otherwise the list
    // stays on today.
    QTest::mouseDClick(&f.fenster, Qt::LeftButton, {}, QPoint(400, 10));
    QVERIFY(!f.fenster.isVisible());
    QCOMPARE(sprung.size(), vorherGezoomt ? 1 : 0);
    QCOMPARE(f.liste->aktuellesDatum(), vorherGezoomt ? QDate(2025, 9, 3) : kHeute);
}

void TestYearOverview::storedFirstMonth_data()
{
    QTest::addColumn<QString>("gespeichert");
    QTest::addColumn<int>("start");
    QTest::newRow("a stored month wins") << "24290" << 24290;
    // A stored 0 counts as nothing stored: the start stays at 2025 × 12 + 2, the value that
    // opensTwoMonthsBack shows as 1 March 2025.
    QTest::newRow("0 keeps two months back") << "0" << 2025 * 12 + 2;
    // An empty string means the key is never written at all.
    QTest::newRow("nothing stored") << "" << 2025 * 12 + 2;
}

void TestYearOverview::storedFirstMonth()
{
    QFETCH(QString, gespeichert);
    QFETCH(int, start);
    JahrFixture f;
    // The settings are kept in an ini file inside the fixture's directory, under section "Form1"
    // and key "BtnJUe.Tag".
    SettingsStore settings(f.dir.filePath("settings41.ini"));
    if (!gespeichert.isEmpty())
        settings.setValue("Form1", "BtnJUe.Tag", gespeichert);
    // The window is already built with its default start; loading replaces that start only with a
    // stored non-zero value.
    f.fenster.einstellungenLaden(settings, "Form1");
    QCOMPARE(f.fenster.startMonat(), start);
    // Moving three months before saving shows that einstellungenSpeichern writes the current start
    // month, not the loaded one: start + 3.
    f.fenster.monateVerschieben(3);
    f.fenster.einstellungenSpeichern(settings, "Form1");
    QCOMPARE(settings.intValue("Form1", "BtnJUe.Tag", -1), start + 3);
}

QTEST_MAIN(TestYearOverview)
#include "TestYearOverview.moc"
