// The mouse in the day list: presses on entries and their zones, moving entries, the right
// drag, double clicks, the day-note symbol.

#include "TestDayListFixture.h"

#include <QApplication>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Sends a move event straight to the widget with no button changing and the given buttons reported
// as held, so the list sees a drag still in progress; the global position comes from the widget's
// own mapping of pos.
void ziehen(QWidget* w, const QPoint& pos, Qt::MouseButtons gehalten)
{
    QMouseEvent ev(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, gehalten, Qt::NoModifier);
    QApplication::sendEvent(w, &ev);
}

// Each test builds its own list holding A and B today and T tomorrow, with a recording link opener
// and a signal log attached after the fill.
struct MausFixture : DayListFixture
{
    MausFixture()
    {
        a = add(kHeute, "A", true);
        a->Links = "https://example.org/plan";
        b = add(kHeute, "B");
        t = add(kHeute.addDays(1), "T");
        // The fill comes after all three entries are added, so today's row holds two hit areas and
        // tomorrow's one, as hitZonesAreWhereDrawn checks.
        liste->CneuFuellenClick();
        // The opener records each link it is asked to open and answers with linkGelingt, read at
        // call time, so a test can set it to false after construction.
        liste->setLinkOeffner([this](const QString& l) {
            geoeffnet.append(l);
            return linkGelingt;
        });
        // Signals land in log as entries that the tests compare joined with '|'; an empty log
        // joins to an empty string.
        log = signalProtokoll(*liste, &kontext);
    }

    // "check" lies 5 px in from the left edge of today's first hit area and "link" 5 px in from
    // its right edge, both on its vertical centre; "empty" lies 3 px from the viewport's right
    // edge, 20 px below the row top; any other word, such as "body", gives the area's centre.
    QPoint punkt(const QString& wo)
    {
        const QRect r = flaeche(kHeute, 0);
        if (wo == "check")
            return QPoint(r.left() + 5, r.center().y());
        if (wo == "link")
            return QPoint(r.right() - 5, r.center().y());
        if (wo == "empty")
            return QPoint(liste->viewport()->width() - 3, liste->rowRect(zeile(kHeute)).top() + 20);
        return mitte(kHeute, 0);
    }

    TerminPtr a, b, t;
    QStringList geoeffnet;
    bool linkGelingt = true;
    QObject kontext;
    QStringList* log = nullptr;
};

} // namespace

class TestDayListMouse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitZonesAreWhereDrawn();
    void pressOnEntry_data();
    void pressOnEntry();
    void linkFailureIsReported();
    void pressOnAnotherDaysEntry();
    void mouseMove_data();
    void mouseMove();
    void rightDrag_data();
    void rightDrag();
    void rightPressKeepsSeveralRows();
    void doubleClick_data();
    void doubleClick();
    void noteSymbol_data();
    void noteSymbol();
    void sharedEntryHitOnItsOwnDay();
};

// Today's first area must be wider than 30 px and lie within today's row, its bottom right corner
// taken one pixel in; the counts 2 and 1 match A and B today and T tomorrow.
void TestDayListMouse::hitZonesAreWhereDrawn()
{
    MausFixture f;
    const QRect r = f.flaeche(kHeute, 0);
    const QRect zeile = f.liste->rowRect(f.zeile(kHeute));
    QVERIFY(r.width() > 30);
    QVERIFY(zeile.contains(r.topLeft()) && zeile.contains(r.bottomRight() - QPoint(1, 1)));
    // The rectangles belong to today's row, not to whatever row was painted last.
    QCOMPARE(f.liste->flaechen(f.nr(kHeute)).size(), size_t(2));
    QCOMPARE(f.liste->flaechen(f.nr(kHeute.addDays(1))).size(), size_t(1));
}

// startSel and sel are indices into today's entries, -1 meaning none, so 0 is A and 1 is B;
// bewegt, abgehakt and linkAuf are read right after the press, log only after the release.
void TestDayListMouse::pressOnEntry_data()
{
    QTest::addColumn<QString>("wo");
    QTest::addColumn<bool>("rechts");
    QTest::addColumn<int>("startSel");
    QTest::addColumn<int>("sel");
    QTest::addColumn<bool>("bewegt");
    QTest::addColumn<bool>("abgehakt");
    QTest::addColumn<bool>("linkAuf");
    QTest::addColumn<QString>("log");

    QTest::newRow("left on an entry selects it")
        << "body" << false << -1 << 0 << false << false << false << "";
    QTest::newRow("left on the selected entry starts a move")
        << "body" << false << 0 << 0 << true << false << false << "";
    QTest::newRow("check zone of an unselected entry toggles")
        << "check" << false << -1 << 0 << false << true << false << "terminAbgehakt A";
    QTest::newRow("check zone of the selected entry moves instead")
        << "check" << false << 0 << 0 << true << false << false << "";
    QTest::newRow("link zone opens the link") << "link" << false << -1 << 0 << false << false << true << "";
    QTest::newRow("link zone of the selected entry opens too, no move")
        << "link" << false << 0 << 0 << false << false << true << "";
    QTest::newRow("left on an empty spot drops the selection")
        << "empty" << false << 1 << -1 << false << false << false << "";
    QTest::newRow("right on an entry opens the entry popup once")
        << "body" << true << -1 << 0 << false << false << false << "terminKontextMenue A";
    QTest::newRow("right on the empty spot opens the day menu")
        << "empty" << true << -1 << -1 << false << false << false << "tagesKontextMenue";
    // With B selected, a right press beside the entries keeps B and opens B's menu rather than the
    // day menu.
    QTest::newRow("right on an empty spot keeps a selected entry's popup")
        << "empty" << true << 1 << 1 << false << false << false << "terminKontextMenue B";
}

void TestDayListMouse::pressOnEntry()
{
    QFETCH(QString, wo);
    QFETCH(bool, rechts);
    QFETCH(int, startSel);
    QFETCH(int, sel);
    QFETCH(bool, bewegt);
    QFETCH(bool, abgehakt);
    QFETCH(bool, linkAuf);
    QFETCH(QString, log);

    MausFixture f;
    f.liste->setAusgewaehlterTermin(startSel);
    const QPoint p = f.punkt(wo);
    const Qt::MouseButton taste = rechts ? Qt::RightButton : Qt::LeftButton;
    QTest::mousePress(f.vp(), taste, {}, p);
    QCOMPARE(f.sel(), sel);
    QCOMPARE(f.liste->verschiebungLaeuft(), bewegt);
    QCOMPARE(f.a->checked, abgehakt);
    QCOMPARE(f.geoeffnet, linkAuf ? QStringList{"https://example.org/plan"} : QStringList{});
    // Releasing where the press began ends any move without a move signal, so the date stays today
    // in every row.
    QTest::mouseRelease(f.vp(), taste, {}, p);
    QCOMPARE(f.log->join('|'), log);
    QVERIFY(!f.liste->verschiebungLaeuft()); // released on the start row
    QCOMPARE(f.liste->aktuellesDatum(), kHeute);
}

// With the opener reporting failure, one click on A's link zone must leave exactly this message in
// the fixture's dialog record.
void TestDayListMouse::linkFailureIsReported()
{
    MausFixture f;
    f.linkGelingt = false;
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, f.punkt("link"));
    QCOMPARE(f.dialoge->messages, QStringList{"Fehler e5953"});
}

// Tomorrow's only entry is T, so a click on its area must make tomorrow the current day, select T
// and leave tomorrow's row as the only selected row.
void TestDayListMouse::pressOnAnotherDaysEntry()
{
    MausFixture f;
    const QDate morgen = kHeute.addDays(1);
    const QPoint p = f.mitte(morgen, 0);
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, p);
    QCOMPARE(f.liste->aktuellesDatum(), morgen);
    QCOMPARE(f.liste->ausgewaehlterTermin(), f.t);
    QCOMPARE(f.liste->selectedRows(), QList<int>{f.zeile(morgen)});
}

// zielDelta counts rows from today's row; the logs show today as 14.05.2025, so 2 rows down gives
// 16.05.2025 and 1 up gives 13.05.2025, while 0 sends no move signal.
void TestDayListMouse::mouseMove_data()
{
    QTest::addColumn<int>("zielDelta");
    QTest::addColumn<QString>("log");
    QTest::newRow("onto a later row") << 2 << "terminVerschieben A 14.05.2025 16.05.2025";
    QTest::newRow("onto an earlier row") << -1 << "terminVerschieben A 14.05.2025 13.05.2025";
    QTest::newRow("back onto the start row") << 0 << "";
}

void TestDayListMouse::mouseMove()
{
    QFETCH(int, zielDelta);
    QFETCH(QString, log);
    MausFixture f;
    // With A selected first, the left press on its body starts a move instead of selecting.
    f.liste->setAusgewaehlterTermin(0);
    const QPoint start = f.punkt("body");
    QTest::mousePress(f.vp(), Qt::LeftButton, {}, start);
    QVERIFY(f.liste->verschiebungLaeuft());
    // The target keeps the press's x and takes the vertical centre of the row zielDelta rows away.
    const QPoint ziel(start.x(), f.liste->rowRect(f.zeile(kHeute) + zielDelta).center().y());
    ziehen(f.vp(), ziel, Qt::LeftButton);
    QCOMPARE(f.liste->Zielzeile(), f.zeile(kHeute) + zielDelta);
    QVERIFY(f.liste->moveHint()->isVisible());
    QCOMPARE(f.liste->moveHint()->text(), QString("A"));
    QTest::mouseRelease(f.vp(), Qt::LeftButton, {}, ziel);
    QVERIFY(!f.liste->moveHint()->isVisible());
    QVERIFY(!f.liste->verschiebungLaeuft());
    QCOMPARE(f.log->join('|'), log);
}

// ms is the time from press to release and dx, dy the drag; only a flat 150 px drag to the right
// within 600 ms opens the year, and a 50 px one still counts as a click.
void TestDayListMouse::rightDrag_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("log");
    QTest::newRow("150 px right within 600 ms") << 600 << 150 << 0 << "jahresuebersichtOeffnen";
    QTest::newRow("the same after 1200 ms") << 1200 << 150 << 0 << "";
    QTest::newRow("too short a drag is a click") << 600 << 50 << 0 << "tagesKontextMenue";
    QTest::newRow("too far") << 600 << 520 << 0 << "";
    QTest::newRow("too steep") << 600 << 150 << 80 << "";
    QTest::newRow("to the left") << 600 << -150 << 0 << "";
}

void TestDayListMouse::rightDrag()
{
    QFETCH(int, ms);
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QString, log);
    MausFixture f;
    // Widened so that the press at x 560 plus the longest drag, 520 px, ends at x 1080, within the
    // widened list.
    f.liste->resize(1200, 400);
    const QPoint start(560, f.liste->rowRect(f.zeile(kHeute)).top() + 3);
    const QPoint ende = start + QPoint(dx, dy);
    QTest::mousePress(f.vp(), Qt::RightButton, {}, start);
    // The fixture's clock is advanced instead of waiting: the move comes 100 ms after the press
    // and the release ms after it.
    f.uhr.clock().advanceMs(100);
    ziehen(f.vp(), ende, Qt::RightButton);
    f.uhr.clock().advanceMs(ms - 100);
    QTest::mouseRelease(f.vp(), Qt::RightButton, {}, ende);
    QCOMPARE(f.log->join('|'), log);
}

// Shift+Down marks today's row and the next; a right press four rows down keeps both marked and
// opens the day menu.
void TestDayListMouse::rightPressKeepsSeveralRows()
{
    MausFixture f;
    const int r = f.zeile(kHeute);
    QTest::keyClick(f.liste.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.liste->selectedCount(), 2);
    const QPoint p(590, f.liste->rowRect(r + 4).center().y());
    QTest::mouseClick(f.vp(), Qt::RightButton, {}, p);
    QCOMPARE(f.liste->selectedRows(), (QList<int>{r, r + 1}));
    QCOMPARE(f.log->join('|'), QString("tagesKontextMenue"));
    // With a single selected row the pressed row takes over.
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, p);
    // After the left click only one row is marked, so this right press moves both the mark and the
    // current row to r + 2.
    QTest::mouseClick(f.vp(), Qt::RightButton, {}, QPoint(590, f.liste->rowRect(r + 2).center().y()));
    QCOMPARE(f.liste->selectedRows(), QList<int>{r + 2});
    QCOMPARE(f.liste->currentRow(), r + 2);
}

// log holds the signal with the day, 14.05.2025 being today; in duplicate mode a double click on
// an entry copies instead of editing.
void TestDayListMouse::doubleClick_data()
{
    QTest::addColumn<QString>("wo");
    QTest::addColumn<bool>("duplizieren");
    QTest::addColumn<QString>("log");
    QTest::newRow("on an empty spot: new appointment") << "empty" << false << "neuerTermin 14.05.2025";
    QTest::newRow("on an entry: edit it") << "body" << false << "terminAendern A 14.05.2025";
    QTest::newRow("duplicate mode copies onto the day") << "body" << true << "duplikatAnlegen 14.05.2025";
}

void TestDayListMouse::doubleClick()
{
    QFETCH(QString, wo);
    QFETCH(bool, duplizieren);
    QFETCH(QString, log);
    MausFixture f;
    f.liste->setDuplizierModus(duplizieren);
    QTest::mouseDClick(f.vp(), Qt::LeftButton, {}, f.punkt(wo));
    QCOMPARE(f.log->join('|'), log);
    // A double click never leaves a move running; outside duplicate mode no entry stays selected
    // afterwards, even after a double click on A.
    QVERIFY(!f.liste->verschiebungLaeuft());
    if (!duplizieren)
        QCOMPARE(f.sel(), -1);
}

// versatz is measured from (300, today's row top + 2): x offsets 0 through 12 hit and 13 misses,
// while y offsets 0 and 15 miss and 5 hits.
void TestDayListMouse::noteSymbol_data()
{
    QTest::addColumn<bool>("notiz");
    QTest::addColumn<QPoint>("versatz"); // from (I_NotizsymbolX, row top + I_NotizsymbolY)
    QTest::addColumn<bool>("oeffnet");
    QTest::newRow("inside") << true << QPoint(5, 5) << true;
    QTest::newRow("left edge counts") << true << QPoint(0, 5) << true;
    QTest::newRow("right edge counts") << true << QPoint(12, 5) << true;
    QTest::newRow("past the right edge") << true << QPoint(13, 5) << false;
    QTest::newRow("top edge does not") << true << QPoint(5, 0) << false;
    QTest::newRow("bottom edge does not") << true << QPoint(5, 15) << false;
    QTest::newRow("no note file") << false << QPoint(5, 5) << false;
}

void TestDayListMouse::noteSymbol()
{
    QFETCH(bool, notiz);
    QFETCH(QPoint, versatz);
    QFETCH(bool, oeffnet);
    MausFixture f;
    // A note file named for today is registered only in the note cases, and the list is refilled
    // in every case so today's row reflects it.
    if (notiz)
        f.kalender.tage().setNotizdateien({"2025-05-14.txt"});
    f.liste->CneuFuellenClick();
    // x 300 and the 2 below the row top match the design origin that the decision test passes to
    // notizsymbol.
    const QPoint p = QPoint(300, f.liste->rowRect(f.zeile(kHeute)).top() + 2) + versatz;
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, p);
    QCOMPARE(f.log->join('|'), oeffnet ? QString("notizOeffnen 14.05.2025") : QString());
}

void TestDayListMouse::sharedEntryHitOnItsOwnDay()
{
    // A multi-day entry is drawn on every row of its span; the press on today's bar must
    // hit it although later rows drew it after today's.
    DayListFixture f;
    // The entry runs from yesterday to three days ahead, so its span covers five rows including
    // today's.
    auto m = std::make_shared<TTermin>();
    m->Typ = TerminTyp::Mehrtaegig;
    m->DatumZeit = toDateValue(kHeute.addDays(-1));
    m->DatumZeitEnde = toDateValue(kHeute.addDays(3));
    m->Text = "Urlaub";
    f.kalender.termine().append(m);
    f.liste->CneuFuellenClick();
    const QRect r = f.flaeche(kHeute, 0);
    QVERIFY(!r.isEmpty());
    QVERIFY(m->DisplayRect != r); // the entry itself holds the last row's place
    QTest::mouseClick(f.vp(), Qt::LeftButton, {}, r.center());
    QCOMPARE(f.liste->ausgewaehlterTermin(), m);
}

QTEST_MAIN(TestDayListMouse)
#include "TestDayListMouse.moc"
