// The rows of the day list: endless scrolling at both ends and refills keep the same days
// on screen; a list that fits the screen whole never moves its range.

#include "TestDayListFixture.h"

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

void TestDayListRange::endlessScrolling_data()
{
    QTest::addColumn<bool>("amEnde");
    QTest::addColumn<int>("verschiebung");
    QTest::newRow("first row: 50 days back") << false << -50;
    QTest::newRow("last row: 37 days ahead") << true << 37;
}

void TestDayListRange::endlessScrolling()
{
    QFETCH(bool, amEnde);
    QFETCH(int, verschiebung);
    DayListFixture f(30);
    QTest::keyClick(f.liste.get(), amEnde ? Qt::Key_End : Qt::Key_Home);
    const int top = f.liste->topRow();
    const QDate topTag = f.liste->dateOfRow(top);
    const QDate fokusTag = f.liste->aktuellesDatum();
    f.malen();
    QVERIFY(f.liste->scrollTimer()->isActive());
    QTRY_VERIFY(!f.liste->scrollTimer()->isActive());

    QCOMPARE(f.liste->bereich().Verschiebung, verschiebung);
    QCOMPARE(f.liste->topRow(), top - verschiebung);
    QCOMPARE(f.liste->dateOfRow(f.liste->topRow()), topTag);
    QCOMPARE(f.liste->dateOfRow(f.liste->currentRow()), fokusTag);
    QCOMPARE(f.liste->aktuellesDatum(), fokusTag);
    QVERIFY(f.liste->isRowSelected(f.liste->currentRow()));
    // Nothing more happens until the user reaches an end again.
    f.malen();
    QVERIFY(!f.liste->scrollTimer()->isActive());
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

QTEST_MAIN(TestDayListRange)
#include "TestDayListRange.moc"
