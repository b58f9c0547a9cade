// The keys of the day list: the walk through the entries, the commands they start and the
// keyboard move.

#include "TestDayListFixture.h"

#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// "C+Down S+Up Enter": one key per word, C+ for Ctrl, S+ for Shift.
void tippen(QWidget* w, const QString& folge)
{
    // Only these words are known; any other word fails the test in the QVERIFY2 below.
    static const QHash<QString, Qt::Key> tasten{
        {"Right", Qt::Key_Right},   {"Left", Qt::Key_Left},      {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},     {"Enter", Qt::Key_Return},   {"Space", Qt::Key_Space},
        {"Delete", Qt::Key_Delete}, {"Esc", Qt::Key_Escape},     {"X", Qt::Key_X},
        {"A", Qt::Key_A},           {"PgDown", Qt::Key_PageDown}};
    // Prefixes are stripped as long as the word has a '+' in its second place and is longer than
    // two characters, so "C+S+Down" gives Ctrl and Shift. Any prefix letter other than C counts as
    // Shift.
    for (QString wort : folge.split(' ', Qt::SkipEmptyParts)) {
        Qt::KeyboardModifiers mods;
        while (wort.size() > 2 && wort.at(1) == '+') {
            mods |= wort.at(0) == 'C' ? Qt::ControlModifier : Qt::ShiftModifier;
            wort = wort.mid(2);
        }
        // QVERIFY2 returns from tippen, so the keys after an unknown word are not sent.
        QVERIFY2(tasten.contains(wort), qPrintable(wort));
        QTest::keyClick(w, tasten.value(wort), mods);
    }
}

} // namespace

class TestDayListKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void walkAndCommands_data();
    void walkAndCommands();
    void deleteSelectsSamePlace();
    void ctrlUpDownWithoutEntryKeepsSelection();
    void shiftExtendsAndCtrlASelectsAll();
    void escapeHelpers();
    void lastActivityFollowsKeys();
};

// startSel is the entry selected before the keys (-1 for none), rowDelta is how many rows the
// current row ends from today, sel is the selection afterwards, and log holds the signals joined
// by '|'. hideRed switches off ShowR, which in these rows hides B and V. In "keyboard move drops",
// the two presses of C+Down put the target two rows on and Enter moves A from 14.05 to 16.05. In
// "any other key cancels", the row stays one on and Enter on that empty day does nothing.
void TestDayListKeys::walkAndCommands_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("hideRed");
    QTest::addColumn<int>("startSel");
    QTest::addColumn<int>("rowDelta");
    QTest::addColumn<int>("sel");
    QTest::addColumn<QString>("log");

    // Today holds A (checkable), B (category 1), C (checkable); tomorrow nothing; yesterday V.
    QTest::newRow("Right from no entry selects the first") << "Right" << false << -1 << 0 << 0 << "";
    QTest::newRow("Right past the last goes to the next row") << "Right" << false << 2 << 1 << -1 << "";
    QTest::newRow("Right skips hidden entries") << "Right" << true << 0 << 0 << 2 << "";
    QTest::newRow("Right on an empty day moves on at once") << "Down Right" << false << -1 << 2 << -1 << "";
    QTest::newRow("Down with an entry walks like Right") << "Down" << false << 0 << 0 << 1 << "";
    QTest::newRow("Down without an entry moves the row") << "Down" << false << -1 << 1 << -1 << "";
    QTest::newRow("Left without an entry does nothing") << "Left" << false << -1 << 0 << -1 << "";
    QTest::newRow("Left before the first goes to the previous row") << "Left" << false << 0 << -1 << -1 << "";
    QTest::newRow("Left skips hidden entries") << "Left" << true << 2 << 0 << 0 << "";
    QTest::newRow("Up without an entry moves the row") << "Up" << false << -1 << -1 << -1 << "";
    QTest::newRow("Enter selects the first visible") << "Enter" << true << -1 << 0 << 0 << "";
    QTest::newRow("Enter on an empty day selects nothing") << "Down Enter" << false << -1 << 1 << -1 << "";
    QTest::newRow("Enter edits the selected entry")
        << "Enter" << false << 1 << 0 << -1 << "terminAendern B 14.05.2025";
    QTest::newRow("Ctrl+Enter is a new appointment")
        << "C+Enter" << false << 1 << 0 << 1 << "neuerTermin 14.05.2025";
    QTest::newRow("Ctrl+Space opens the day note")
        << "C+Space" << false << -1 << 0 << -1 << "notizOeffnen 14.05.2025";
    QTest::newRow("Space toggles the selected checkable")
        << "Space" << false << 0 << 0 << 0 << "terminAbgehakt A";
    QTest::newRow("Space on a plain entry does nothing") << "Space" << false << 1 << 0 << 1 << "";
    QTest::newRow("Space with two checkables does nothing") << "Space" << false << -1 << 0 << -1 << "";
    QTest::newRow("Space with one checkable toggles it, hidden too")
        << "Up Space" << true << -1 << -1 << -1 << "terminAbgehakt V";
    QTest::newRow("Delete without selection takes the first visible")
        << "Delete" << true << -1 << 0 << 0 << "terminLoeschen A 14.05.2025";
    QTest::newRow("Delete on an empty day does nothing") << "Down Delete" << false << -1 << 1 << -1 << "";
    QTest::newRow("keyboard move drops on the focused row")
        << "C+Down C+Down Enter" << false << 0 << 2 << -1 << "terminVerschieben A 14.05.2025 16.05.2025";
    QTest::newRow("keyboard move back to the start changes nothing")
        << "C+Down C+Up Enter" << false << 0 << 0 << -1 << "";
    QTest::newRow("any other key cancels the move") << "C+Down X Enter" << false << 0 << 1 << -1 << "";
}

void TestDayListKeys::walkAndCommands()
{
    QFETCH(QString, keys);
    QFETCH(bool, hideRed);
    QFETCH(int, startSel);
    QFETCH(int, rowDelta);
    QFETCH(int, sel);
    QFETCH(QString, log);

    DayListFixture f;
    f.add(kHeute, "A", true);
    f.add(kHeute, "B", false, 1);
    f.add(kHeute, "C", true);
    auto v = f.add(kHeute.addDays(-1), "V", true, 1);
    f.sicht.ShowR = !hideRed;
    // The list is refreshed after ShowR changes, so the hidden entries are already left out when
    // the keys arrive.
    f.liste->CneuFuellenClick();
    QObject kontext;
    QStringList* protokoll = signalProtokoll(*f.liste, &kontext);
    const int start = f.liste->currentRow();
    // Every row's rowDelta is measured from today's row, so the list must start there.
    QCOMPARE(f.liste->dateOfRow(start), kHeute);
    f.liste->setAusgewaehlterTermin(startSel);

    tippen(f.liste.get(), keys);

    QCOMPARE(f.liste->currentRow() - start, rowDelta);
    QCOMPARE(f.liste->aktuellesDatum(), f.liste->dateOfRow(f.liste->currentRow()));
    QCOMPARE(f.sel(), sel);
    QCOMPARE(protokoll->join('|'), log);
    QVERIFY(!f.liste->verschiebungLaeuft());
    // A toggled entry must be checked, have Rev 0 and be written to termine.dat at once. Otherwise
    // it is A, the first entry added.
    if (log.startsWith("terminAbgehakt")) {
        const TerminPtr t = log.endsWith('V') ? v : f.kalender.termine().first();
        QVERIFY(t->checked);
        QCOMPARE(t->Rev, 0);
        QVERIFY(QFile::exists(f.dir.filePath("termine.dat"))); // saved at once
    }
}

// Deleting the last entry moves the selection back to the new last one, and deleting the only
// remaining entry leaves nothing selected.
void TestDayListKeys::deleteSelectsSamePlace()
{
    DayListFixture f;
    f.add(kHeute, "A");
    f.add(kHeute, "B");
    f.liste->CneuFuellenClick();
    // The command behind the signal marks the entry deleted, as the real one does.
    QObject::connect(f.liste.get(), &DayList::terminLoeschen, [&](const TerminPtr& t, const QDate&) {
        t->del = 1;
        f.kalender.CneuFuellen();
    });
    f.liste->setAusgewaehlterTermin(1);
    QTest::keyClick(f.liste.get(), Qt::Key_Delete);
    QCOMPARE(f.sel(), 0); // past the end: the last one
    QCOMPARE(f.liste->ausgewaehlterTermin()->Text, QString("A"));
    QTest::keyClick(f.liste.get(), Qt::Key_Delete);
    QCOMPARE(f.sel(), -1); // the day is empty now
    QCOMPARE(f.liste->aktuellerTag()->termine.size(), 0);
}

// Ctrl+Down without a selected entry only moves the current row. The old row stays selected and no
// keyboard move starts.
void TestDayListKeys::ctrlUpDownWithoutEntryKeepsSelection()
{
    DayListFixture f;
    const int start = f.liste->currentRow();
    QTest::keyClick(f.liste.get(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.liste->currentRow(), start + 1);
    QCOMPARE(f.liste->selectedRows(), QList<int>{start});
    QVERIFY(!f.liste->verschiebungLaeuft());
}

// A smaller shown range keeps the Ctrl+A check on few rows. Each Shift+Down adds the next row to
// the selection.
void TestDayListKeys::shiftExtendsAndCtrlASelectsAll()
{
    DayListFixture f(5);
    const int start = f.liste->currentRow();
    QTest::keyClick(f.liste.get(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(f.liste.get(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.liste->selectedRows(), (QList<int>{start, start + 1, start + 2}));
    QTest::keyClick(f.liste.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.liste->selectedCount(), f.liste->rowCount());
}

// Both helpers report whether they had anything to cancel. terminAuswahlAufheben is false with
// nothing selected, and verschiebungAbbrechen is true once during a move and false after it.
void TestDayListKeys::escapeHelpers()
{
    DayListFixture f;
    f.add(kHeute, "A");
    f.liste->CneuFuellenClick();
    QVERIFY(!f.liste->terminAuswahlAufheben());
    f.liste->setAusgewaehlterTermin(0);
    QTest::keyClick(f.liste.get(), Qt::Key_Down, Qt::ControlModifier);
    QVERIFY(f.liste->verschiebungLaeuft());
    QCOMPARE(f.liste->Zielzeile(), f.liste->currentRow());
    QVERIFY(f.liste->moveHint()->isVisible());
    QVERIFY(f.liste->verschiebungAbbrechen());
    QVERIFY(!f.liste->verschiebungLaeuft());
    QVERIFY(!f.liste->moveHint()->isVisible());
    QVERIFY(!f.liste->verschiebungAbbrechen());
}

// The clock moves 30 seconds first, so the stored time must come from the key press and not from
// when the fixture was built.
void TestDayListKeys::lastActivityFollowsKeys()
{
    DayListFixture f;
    f.uhr.clock().advanceSecs(30);
    QTest::keyClick(f.liste.get(), Qt::Key_Down);
    QCOMPARE(f.liste->letzteAktivitaet(), f.uhr.clock().currentDateTime());
}

QTEST_MAIN(TestDayListKeys)
#include "TestDayListKeys.moc"
