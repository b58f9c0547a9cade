// The pages of yearly and series appointments driven with keys and mouse: their
// rows, the editor and delete commands, the selection afterwards and the stored width.

#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "ui/main/SeriesListTab.h"
#include "ui/main/YearlyListTab.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace tirsanel;

namespace {

// Drives the yearly and series list tabs with simulated keys and mouse clicks, then checks the
// table texts, the selection, the signals and the stored column width. Fixture owns a temporary
// data directory, a manual clock, headless dialogs and a Kalender rooted in that directory. add()
// and addAll() append entries to the calendar's list. anbinden() replaces the tab's change and
// delete commands with lambdas that log each call and answer as the test chooses, then shows and
// activates the tab. Most tests add entries, build a tab, call anbinden(), act on tab.tabelle()
// and compare columns with spalte() and the selection with auswahl().
struct Fixture
{
    // Declared before kalender on purpose: members are built in declaration order, and kalender
    // reads dir.path() in its initializer.
    QTemporaryDir dir;
    ScopedManualClock uhr{QDateTime(QDate(2025, 3, 3), QTime(9, 0))};
    ScopedHeadlessDialogs dialoge;
    // The data directory is the temporary directory plus a trailing slash; seriesDelete looks for
    // termine.dat in it.
    Kalender kalender{dir.path() + QLatin1Char('/'), nullptr};
    // Each change request the tab made, as the entry and the window title it passed, in call
    // order.
    QList<QPair<TerminPtr, QString>> aendern;
    // Every entry the tab asked to delete, logged whether or not the answer was yes.
    QList<TerminPtr> loeschen;
    // Plays the user's editing: it may change the entry and returns whether the editor was
    // confirmed. By default it confirms and changes nothing.
    std::function<bool(TTermin&)> benutzer = [](TTermin&) { return true; };
    bool loeschenJa = true; // the answer to the delete question

    // Returns the shared pointer so a caller can set more fields, such as k or STconfi, after the
    // entry is already in the list.
    TerminPtr add(quint8 typ, const QDate& tag, const QString& text)
    {
        auto t = std::make_shared<TTermin>();
        t->Typ = typ;
        t->DatumZeit = toDateValue(tag);
        t->Text = text;
        kalender.termine().append(t);
        return t;
    }
    // Appends in the given order; the tabs sort the rows themselves, as the expected columns show.
    void addAll(quint8 typ, const QList<QPair<QDate, QString>>& eintraege)
    {
        for (const auto& [tag, text] : eintraege)
            add(typ, tag, text);
    }

    // A template so one helper can wire up both YearlyListTab and SeriesListTab, which need the
    // same two setters.
    template <class Tab> void anbinden(Tab& tab)
    {
        tab.setTerminAendern([this](const TerminPtr& t, const QString& titel) {
            aendern.append({t, titel});
            return benutzer(*t);
        });
        // Deletes like the command after "Ja": the entry stays as a tombstone.
        tab.setTerminLoeschen([this](const TerminPtr& t, const QDate& tag) {
            // These list tabs delete whole entries, so they must pass no date; the assertion
            // catches a tab that passes a day.
            Q_ASSERT(!tag.isValid());
            loeschen.append(t);
            if (loeschenJa)
                t->del = 1;
            return loeschenJa;
        });
        // 900 pixels holds the yearly columns, 80 + 80 + 100 + 500 = 760, so every cell the tests
        // click is in view.
        tab.resize(900, 400);
        tab.show();
        tab.activateWindow();
        // Key clicks go to the focused widget, so the tests wait until the window is active before
        // they type.
        QVERIFY(QTest::qWaitForWindowActive(&tab));
    }

    // Returns the texts of column c from top to bottom. Every row must have an item in that
    // column, because item() gives null for an empty cell.
    static QStringList spalte(const QTableWidget* t, int c)
    {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r)
            out.append(t->item(r, c)->text());
        return out;
    }
    // Returns the cell centre in viewport coordinates, which is what mouse events on the viewport
    // need.
    static QPoint zelle(const QTableWidget* t, int r, int c)
    {
        return t->visualItemRect(t->item(r, c)).center();
    }
    static void klicken(QTableWidget* t, int r, int c)
    {
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, zelle(t, r, c));
    }
};

// A shown series page with "Chor" and "Yoga".
struct SerienFixture : Fixture
{
    // The member tab is built before this body runs, while the calendar is still empty. The tests
    // still see "Chor" and "Yoga", so the tab picks up the entries later, when anbinden() shows
    // it.
    SerienFixture()
    {
        addAll(TerminTyp::Serie, {{QDate(2025, 3, 3), "Chor"}, {QDate(2025, 3, 3), "Yoga"}});
        anbinden(tab);
    }
    SeriesListTab tab{kalender};
};

// Returns the row of the first selected item, or -1 when nothing is selected.
int auswahl(const QTableWidget* t)
{
    const auto items = t->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

} // namespace

class TestListTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearlyTable();
    void yearlyChange_data();
    void yearlyChange();
    void yearlyDeleteSelectsSamePosition_data();
    void yearlyDeleteSelectsSamePosition();
    void yearlyNewAndPrint();
    void yearlyColumnWidthStored();
    void seriesTable();
    void seriesChangeResorts();
    void seriesDelete();
};

// The plain Termin must not be listed. Rows sort by month and day, not by year: 03/03 from 2020
// comes before 12/24 from 1990.
void TestListTabs::yearlyTable()
{
    Fixture f;
    f.add(TerminTyp::Jaehrlich, QDate(1990, 12, 24), QStringLiteral("Weihnachtsfeier"))->k = 1;
    f.add(TerminTyp::Jaehrlich, QDate(2020, 3, 3), QStringLiteral("Anna"))->k = 42;
    f.add(TerminTyp::Termin, QDate(2020, 3, 3), QStringLiteral("kein jährlicher"));
    YearlyListTab tab(f.kalender);
    f.anbinden(tab);

    QTableWidget* lb = tab.tabelle();
    const QStringList koepfe{"Datum M/T", "Sternzeichen", "Kategorie", "Termine"};
    // The default widths: 80 + 80 + 100 + 500 pixels.
    const int breiten[] = {80, 80, 100, 500};
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(lb->horizontalHeaderItem(c)->text(), koepfe.at(c));
        QCOMPARE(lb->columnWidth(c), breiten[c]);
    }
    QCOMPARE(Fixture::spalte(lb, 0), (QStringList{"03 / 03", "12 / 24"}));
    QCOMPARE(Fixture::spalte(lb, 1), (QStringList{"Fische", "Steinbock"}));
    // Category 1 shows as "Rot"; entry k = 42 gets an empty cell.
    QCOMPARE(Fixture::spalte(lb, 2), (QStringList{"", "Rot"}));
    QCOMPARE(Fixture::spalte(lb, 3), (QStringList{"Anna", "Weihnachtsfeier"}));
    // Shown: the table has the focus and the last row is selected.
    QCOMPARE(auswahl(lb), 1);
    QVERIFY(lb->hasFocus());
    QCOMPARE(tab.neuButton()->toolTip(), QStringLiteral("Legt einen neuen jährlichen Termin an."));
}

void TestListTabs::yearlyChange_data()
{
    // "dclick", "enter" or "knopf" picks a double click, the Return key or the change button.
    QTest::addColumn<QString>("geste"); // dclick, enter, knopf
    QTest::addColumn<bool>("ok");
    QTest::newRow("double-click") << "dclick" << true;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("button") << "knopf" << true;
    // Cancelling uses the Enter path; the editor still opens once but changes nothing.
    QTest::newRow("cancelled") << "enter" << false;
}

void TestListTabs::yearlyChange()
{
    QFETCH(QString, geste);
    QFETCH(bool, ok);
    Fixture f;
    f.addAll(TerminTyp::Jaehrlich,
             {{QDate(2000, 1, 5), "Januar"}, {QDate(2000, 6, 5), "Juni"}, {QDate(2000, 9, 5), "September"}});
    YearlyListTab tab(f.kalender);
    f.anbinden(tab);
    QSignalSpy geaendert(&tab, &YearlyListTab::termineGeaendert);
    // The user moves "Juni" to December.
    f.benutzer = [ok](TTermin& t) {
        if (ok)
            t.DatumZeit = toDateValue(QDate(2000, 12, 1));
        return ok;
    };
    QTableWidget* lb = tab.tabelle();
    // Sorted by date, the rows are Januar, Juni, September, so row 1 is "Juni".
    Fixture::klicken(lb, 1, 3);
    QCOMPARE(auswahl(lb), 1);
    if (geste == QStringLiteral("dclick"))
        QTest::mouseDClick(lb->viewport(), Qt::LeftButton, {}, Fixture::zelle(lb, 1, 3));
    else if (geste == QStringLiteral("enter"))
        QTest::keyClick(lb, Qt::Key_Return);
    else
        QTest::mouseClick(tab.aendernButton(), Qt::LeftButton);

    QCOMPARE(f.aendern.size(), 1);
    QCOMPARE(f.aendern.at(0).first->Text, QStringLiteral("Juni"));
    QCOMPARE(f.aendern.at(0).second, QStringLiteral("Jährlichen Termin ändern..."));
    // When confirmed, "Juni" moves to 12/01 and sorts last. The expected order becomes Januar,
    // September, Juni.
    QCOMPARE(Fixture::spalte(lb, 3), ok ? QStringList({"Januar", "September", "Juni"})
                                        : QStringList({"Januar", "Juni", "September"}));
    // The selection stays at position 1. After a confirmed change that row holds "September", not
    // the changed entry.
    QCOMPARE(auswahl(lb), 1); // the position the changed row had
    QCOMPARE(geaendert.count(), ok ? 1 : 0);
}

void TestListTabs::yearlyDeleteSelectsSamePosition_data()
{
    QTest::addColumn<int>("zeile");
    QTest::addColumn<bool>("ja");
    QTest::addColumn<QStringList>("rest");
    QTest::addColumn<int>("danach");
    // Deleting B leaves A and C and selects row 1, now C. Deleting the last row C leaves two rows
    // and selects the new last row, 1. Answering no keeps all three rows and row 1.
    QTest::newRow("middle row") << 1 << true << QStringList{"A", "C"} << 1;
    QTest::newRow("last row: the new last row") << 2 << true << QStringList{"A", "B"} << 1;
    QTest::newRow("answered no") << 1 << false << QStringList{"A", "B", "C"} << 1;
}

void TestListTabs::yearlyDeleteSelectsSamePosition()
{
    QFETCH(int, zeile);
    QFETCH(bool, ja);
    QFETCH(QStringList, rest);
    QFETCH(int, danach);
    Fixture f;
    f.loeschenJa = ja;
    f.addAll(TerminTyp::Jaehrlich,
             {{QDate(2000, 1, 1), "A"}, {QDate(2000, 2, 1), "B"}, {QDate(2000, 3, 1), "C"}});
    YearlyListTab tab(f.kalender);
    f.anbinden(tab);
    QSignalSpy geaendert(&tab, &YearlyListTab::termineGeaendert);
    QTableWidget* lb = tab.tabelle();
    Fixture::klicken(lb, zeile, 0);
    QTest::keyClick(lb, Qt::Key_Delete);
    // The delete command runs even when the answer is no; only the result differs.
    QCOMPARE(f.loeschen.size(), 1);
    QCOMPARE(Fixture::spalte(lb, 3), rest);
    QCOMPARE(auswahl(lb), danach);
    // termineGeaendert is emitted only when the delete was confirmed.
    QCOMPARE(geaendert.count(), ja ? 1 : 0);
}

void TestListTabs::yearlyNewAndPrint()
{
    Fixture f;
    YearlyListTab tab(f.kalender);
    f.anbinden(tab);
    QSignalSpy neu(&tab, &YearlyListTab::neuAngefordert);
    QSignalSpy drucken(&tab, &YearlyListTab::druckenAngefordert);
    // The new entry the command adds shows at once.
    connect(&tab, &YearlyListTab::neuAngefordert, &tab,
            [&f] { f.add(TerminTyp::Jaehrlich, QDate(2025, 3, 3), QStringLiteral("Neu angelegt")); });
    QTest::keyClick(tab.tabelle(), Qt::Key_Insert);
    QTest::keyClick(tab.tabelle(), Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(tab.tabelle(), Qt::Key_Plus); // the plus of the main keys does nothing
    QTest::mouseClick(tab.neuButton(), Qt::LeftButton);
    // Three requests: Insert, keypad plus and the button. The plain plus key adds none.
    QCOMPARE(neu.count(), 3);
    QCOMPARE(tab.tabelle()->rowCount(), 3);
    QTest::mouseClick(tab.druckenButton(), Qt::LeftButton);
    QCOMPARE(drucken.count(), 1);
    // Enter without a selection changes nothing.
    tab.tabelle()->clearSelection();
    QTest::keyClick(tab.tabelle(), Qt::Key_Return);
    QVERIFY(f.aendern.isEmpty());
}

void TestListTabs::yearlyColumnWidthStored()
{
    Fixture f;
    // A fresh settings file in the temporary directory, so no earlier value can be read.
    SettingsStore s(f.dir.filePath(QStringLiteral("settings41.ini")));
    YearlyListTab tab(f.kalender);
    tab.einstellungenLaden(s, QStringLiteral("Form1"));
    // With nothing stored, column 1 keeps its default width of 80.
    QCOMPARE(tab.tabelle()->columnWidth(1), 80);
    tab.tabelle()->setColumnWidth(1, 123);
    tab.einstellungenSpeichern(s, QStringLiteral("Form1"));
    // The width of column 1 is stored under the key "Panel2.Tag" in the group "Form1".
    QCOMPARE(s.intValue(QStringLiteral("Form1"), QStringLiteral("Panel2.Tag"), 0), 123);

    // A second tab shows that the width comes back from the store, not from the first tab's
    // widget.
    YearlyListTab wieder(f.kalender);
    wieder.einstellungenLaden(s, QStringLiteral("Form1"));
    QCOMPARE(wieder.tabelle()->columnWidth(1), 123);
}

void TestListTabs::seriesTable()
{
    Fixture f;
    TerminPtr yoga = f.add(TerminTyp::Serie, QDate(2025, 3, 3), QStringLiteral("Yoga"));
    yoga->STconfi = 1; // weekly
    yoga->STconfiNumber = 1;
    f.add(TerminTyp::Serie, QDate(2025, 3, 4), QStringLiteral("chor"))->STconfi = 3002;
    SeriesListTab tab(f.kalender);
    f.anbinden(tab);
    QTableWidget* liste = tab.tabelle();
    QCOMPARE(liste->horizontalHeaderItem(0)->text(), QStringLiteral("Zeitpunkt"));
    QCOMPARE(liste->horizontalHeaderItem(1)->text(), QStringLiteral("Termin"));
    // The series tab's defaults: 180 for the time column and 500 for the text column.
    QCOMPARE(liste->columnWidth(0), 180);
    QCOMPARE(liste->columnWidth(1), 500);
    // "chor" comes before "Yoga", although Yoga starts a day earlier and 'Y' sorts before 'c' by
    // code point. So the order is neither by start date nor case-sensitive.
    QCOMPARE(Fixture::spalte(liste, 1), (QStringList{"chor", "Yoga"}));
    // Column 0 shows the rule text STregeltext builds for the entry.
    QCOMPARE(Fixture::spalte(liste, 0).at(1), STregeltext(*yoga));
    QCOMPARE(auswahl(liste), 1);
    // The leading spaces are part of the expected button text.
    QCOMPARE(tab.aendernButton()->text(), QStringLiteral("  Ändern"));

    // A click on a column header keeps the order.
    QHeaderView* kopf = liste->horizontalHeader();
    // Clicks 10 pixels into the first header section at half the header height.
    QTest::mouseClick(kopf->viewport(), Qt::LeftButton, {},
                      QPoint(kopf->sectionViewportPosition(0) + 10, kopf->height() / 2));
    QCOMPARE(Fixture::spalte(liste, 1), (QStringList{"chor", "Yoga"}));
}

void TestListTabs::seriesChangeResorts()
{
    SerienFixture f;
    SeriesListTab& tab = f.tab;
    QSignalSpy wecker(&tab, &SeriesListTab::weckerNeuStellen);
    QSignalSpy geaendert(&tab, &SeriesListTab::termineGeaendert);
    // The editor renames "Yoga" to "Aikido", which then sorts before "Chor".
    f.benutzer = [](TTermin& t) {
        t.Text = QStringLiteral("Aikido");
        return true;
    };
    QTableWidget* liste = tab.tabelle();
    // Row 1 is "Yoga" in the sorted list Chor, Yoga.
    Fixture::klicken(liste, 1, 1);
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, Fixture::zelle(liste, 1, 1));
    QCOMPARE(f.aendern.size(), 1);
    QCOMPARE(f.aendern.at(0).second, QStringLiteral("Serientermin ändern..."));
    QCOMPARE(Fixture::spalte(liste, 1), (QStringList{"Aikido", "Chor"}));
    QCOMPARE(wecker.count(), 1);
    QCOMPARE(geaendert.count(), 1);

    // The alarm is re-armed after a cancelled editor too; the calendar stays.
    f.benutzer = [](TTermin&) { return false; };
    // Key_Enter is the keypad Enter, while the yearly tests use Return; here it opens the editor a
    // second time.
    QTest::keyClick(liste, Qt::Key_Enter);
    QCOMPARE(f.aendern.size(), 2);
    QCOMPARE(wecker.count(), 2);
    // weckerNeuStellen follows every editor run, while termineGeaendert counts only the confirmed
    // change.
    QCOMPARE(geaendert.count(), 1);
}

void TestListTabs::seriesDelete()
{
    SerienFixture f;
    SeriesListTab& tab = f.tab;
    QSignalSpy neu(&tab, &SeriesListTab::neuAngefordert);
    QSignalSpy geaendert(&tab, &SeriesListTab::termineGeaendert);
    QTableWidget* liste = tab.tabelle();
    QTest::keyClick(liste, Qt::Key_Delete); // the last row is selected after showing
    QCOMPARE(f.loeschen.size(), 1);
    QCOMPARE(f.loeschen.at(0)->Text, QStringLiteral("Yoga"));
    // "Yoga" now carries the deleted mark and is no longer listed.
    QCOMPARE(Fixture::spalte(liste, 1), QStringList{"Chor"});
    // With the old last row gone, the selection moves to the new last row, 0.
    QCOMPARE(auswahl(liste), 0);
    QVERIFY(liste->hasFocus());
    // The test expects the calendar file in the data directory after the delete.
    QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("termine.dat"))));
    QCOMPARE(geaendert.count(), 1);

    // Insert requests a new series entry the same way as on the yearly tab.
    QTest::keyClick(liste, Qt::Key_Insert);
    QCOMPARE(neu.count(), 1);
}

QTEST_MAIN(TestListTabs)
#include "TestListTabs.moc"
