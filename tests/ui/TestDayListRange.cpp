// The rows of the day list: endless scrolling at both ends and refills keep the same days
// on screen; a list that fits the screen whole never moves its range.

#include "TestDayListFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

class TestDayListRange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAroundToday();
    void endlessScrolling_data();
    void endlessScrolling();
    void listThatFitsDoesNotScroll();
    void refillKeepsDaysAndSelection();
    void refillFromElsewhereRefetchesCurrentDay();
    void largestRangeScrollsByRows();
    void heldPageDownKeepsShifting();
};

void TestDayListRange::startsAroundToday()
{
    DayListFixture f(30);
    QCOMPARE(f.liste->rowCount(), 61);
    QCOMPARE(f.liste->currentRow(), 30);
    QCOMPARE(f.liste->dateOfRow(30), kHeute);
    QCOMPARE(f.liste->topRow(), 30 - 3 + 1); // today is the third row from the top
    QCOMPARE(f.liste->selectedRows(), QList<int>{30});
}

// Reaching an end moves the range; every day on screen stays at its place, and the list
// does not go on moving by itself. Rows are 40 pixels high; the ranges are those of 1, 2,
// 10 and 240 months, the heights a small list, the 1060-pixel window of a full-HD screen
// and one that shows all but one row of the smallest range.
void TestDayListRange::endlessScrolling_data()
{
    QTest::addColumn<int>("halbbreite");
    QTest::addColumn<int>("hoehe");
    QTest::addColumn<bool>("amEnde");
    QTest::addColumn<int>("verschiebung");
    const struct
    {
        int monate;
        int hoehe;
        int zurueck; // days moved at the first row
        int vor;     // days moved at the last row
    } faelle[] = {
        {1, 400, -20, 20},   // 31 rows, 10 on screen: the top row stays above row 0
        {1, 1060, -3, 4},    // 27 on screen: only what is left beside them
        {1, 1200, 0, 0},     // 30 of 31 on screen: no room to move at all
        {2, 400, -50, 37},   // 61 rows
        {2, 1060, -33, 34},  // a full-HD window: 37 days would drop the top rows
        {10, 400, -50, 37},  // 301 rows
        {10, 1060, -50, 37}, //
        {240, 1060, -50, 37} // 7201 rows
    };
    for (const auto& f : faelle) {
        const QByteArray name =
            QByteArray::number(f.monate) + " months, " + QByteArray::number(f.hoehe) + " px";
        QTest::newRow(QByteArray(name + ", first row").constData())
            << f.monate * 15 << f.hoehe << false << f.zurueck;
        QTest::newRow(QByteArray(name + ", last row").constData())
            << f.monate * 15 << f.hoehe << true << f.vor;
    }
}

void TestDayListRange::endlessScrolling()
{
    QFETCH(int, halbbreite);
    QFETCH(int, hoehe);
    QFETCH(bool, amEnde);
    QFETCH(int, verschiebung);
    DayListFixture f(halbbreite);
    f.liste->resize(600, hoehe);
    QTest::keyClick(f.liste.get(), amEnde ? Qt::Key_End : Qt::Key_Home);
    const int top = f.liste->topRow();
    QList<QPair<QDate, QRect>> vorher;
    for (int r = top; f.liste->rowRect(r).isValid(); ++r)
        vorher.append({f.liste->dateOfRow(r), f.liste->rowRect(r)});
    const QDate fokusTag = f.liste->aktuellesDatum();
    f.malen();
    QVERIFY(f.liste->scrollTimer()->isActive());
    QTRY_VERIFY(!f.liste->scrollTimer()->isActive());

    QCOMPARE(f.liste->bereich().Verschiebung, verschiebung);
    QCOMPARE(f.liste->topRow(), top - verschiebung);
    for (const auto& [tag, rect] : vorher)
        QCOMPARE(f.liste->rowRect(f.liste->rowOfDay(f.nr(tag))), rect);
    QCOMPARE(f.liste->dateOfRow(f.liste->currentRow()), fokusTag);
    QCOMPARE(f.liste->aktuellesDatum(), fokusTag);
    QVERIFY(f.liste->isRowSelected(f.liste->currentRow()));
    // Once moved, neither end is on screen: nothing more happens until the user reaches one.
    if (verschiebung != 0) {
        f.malen();
        QVERIFY(!f.liste->scrollTimer()->isActive());
    }
}

void TestDayListRange::listThatFitsDoesNotScroll()
{
    DayListFixture f(2); // five rows of 40 pixels on a 400-pixel list
    f.liste->setTopRow(0);
    f.malen();
    QVERIFY(!f.liste->scrollTimer()->isActive());
    QCOMPARE(f.liste->bereich().Verschiebung, 0);
}

void TestDayListRange::refillKeepsDaysAndSelection()
{
    DayListFixture f(30);
    auto a = f.add(kHeute, "A");
    auto b = f.add(kHeute, "B");
    f.liste->CneuFuellenClick();
    f.liste->setTopRow(20);
    f.liste->setAusgewaehlterTermin(1);
    QSignalSpy gefuellt(f.liste.get(), &DayList::neuGefuellt);
    f.liste->CneuFuellenClick();
    QCOMPARE(gefuellt.size(), 1);
    QCOMPARE(f.liste->topRow(), 20);
    QCOMPARE(f.liste->aktuellesDatum(), kHeute);
    // The day record is a fresh one and still has B selected.
    QCOMPARE(f.liste->aktuellerTag(), f.kalender.GetTag(kHeute));
    QCOMPARE(f.liste->ausgewaehlterTermin(), b);
    Q_UNUSED(a);
}

void TestDayListRange::refillFromElsewhereRefetchesCurrentDay()
{
    DayListFixture f(30);
    f.add(kHeute, "A");
    f.liste->CneuFuellenClick();
    const TagPtr alt = f.liste->aktuellerTag();
    f.add(kHeute, "B"); // refills the days without the list
    QVERIFY(f.liste->aktuellerTag() != alt);
    QCOMPARE(f.liste->aktuellerTag()->termine.size(), 2);
}

void TestDayListRange::largestRangeScrollsByRows()
{
    DayListFixture f(3600);
    QCOMPARE(f.liste->rowCount(), 7201);
    QCOMPARE(f.liste->dateOfRow(3600), kHeute);
    QTest::keyClick(f.liste.get(), Qt::Key_PageDown);
    QVERIFY(f.liste->currentRow() > 3600);
    QVERIFY(f.liste->rowRect(f.liste->currentRow()).isValid()); // kept on screen
}

// PageDown held down: the key repeats and the list repaints far more often than the
// shift's interval, and still the range moves on again and again while the key is held.
void TestDayListRange::heldPageDownKeepsShifting()
{
    DayListFixture f(30);
    f.liste->resize(600, 400);
    QList<qint64> verschiebungen;
    QElapsedTimer gehalten;
    gehalten.start();
    while (gehalten.elapsed() < 2000) {
        QKeyEvent druck(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.liste.get(), &druck);
        f.malen();
        QTest::qWait(20);
        const qint64 v = f.liste->bereich().Verschiebung;
        if (verschiebungen.isEmpty() || verschiebungen.last() != v)
            verschiebungen.append(v);
    }
    QVERIFY2(verschiebungen.size() >= 3, qPrintable(QString::number(verschiebungen.size())));
    QVERIFY(verschiebungen.last() > 0);
}

QTEST_MAIN(TestDayListRange)
#include "TestDayListRange.moc"
