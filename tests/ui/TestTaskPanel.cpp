// The task panel driven like a user: ticking, choosing a list, new and changed tasks,
// the entry popup, row heights, the stored panel state and the to-do note.

#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "platform/FolderLock.h"
#include "storage/SettingsStore.h"
#include "storage/TextDatei.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TaskPanelList.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>
#include <unistd.h>

using namespace tirsanel;

namespace {

// Fixed "now" for the calendar fixture, 28 April 2025 at 9:00. The panel gets its own current
// date, 2 June 2025, in the constructor, and new tasks take that later date rather than this one.
const QDate kHeute(2025, 4, 28);

// Every test gets a calendar with five entries, a shown and active panel, and the selector set to
// "-Alle-". Tests refer to entries by their index in kalender.termine(), so the order of the calls
// below is part of what they check.
struct Fixture : test::KalenderFixture
{
    // Held by pointer so the panel is built only after the fixture's entries exist.
    std::unique_ptr<TaskPanel> panel;
    // What the editor was asked, and how the "user" answers.
    QList<QPair<TerminPtr, QString>> editorAufrufe;
    // The default "user" accepts the editor without changes. Tests swap it for one that sets the
    // text and returns false to cancel.
    std::function<bool(TTermin&)> benutzer = [](TTermin&) { return true; };

    // Only entries 0 to 2 are open tasks. The open list under "-Alle-" shows them by date as Brot
    // (1 May), Steuer (2 May), Milch (3 May). Film starts ticked, and Arzt is a checkable
    // appointment, not a task.
    Fixture() : KalenderFixture(QDateTime(kHeute, QTime(9, 0)))
    {
        aufgabe(QDate(2025, 5, 3), QStringLiteral("Milch"), QStringLiteral("Einkaufsliste"));        // 0
        aufgabe(QDate(2025, 5, 1), QStringLiteral("Brot"), QStringLiteral("Einkaufsliste"));         // 1
        aufgabe(QDate(2025, 5, 2), QStringLiteral("Steuer"));                                        // 2
        aufgabe(QDate(2025, 4, 1), QStringLiteral("Film"), QStringLiteral("Filme"))->checked = true; // 3
        // Arzt appears only under "-Termine mit Checkbox-", not among the three open tasks under
        // "-Alle-".
        add(TerminTyp::Termin, QDate(2025, 5, 5), QStringLiteral("Arzt"))->checkable = true;         // 4
        panel = std::make_unique<TaskPanel>(kalender);
        // Records which entry and dialog title the panel passed, then lets benutzer change the
        // entry in place. Its return value tells the panel whether the user confirmed, so a false
        // return is the cancelled case in newTask.
        panel->setTerminAendern([this](const TerminPtr& t, const QString& titel) {
            editorAufrufe.append({t, titel});
            return benutzer(*t);
        });
        // New tasks are dated from this callback. newTask checks for 2 June 2025.
        panel->setAktuellesDatum([] { return QDate(2025, 6, 2); });
        // New tasks take this category, which newTask checks as t->k == 2.
        panel->setStandardKategorie([] { return 2; });
        panel->resize(300, 800);
        panel->show();
        panel->activateWindow();
        // The window must be active so the key and mouse clicks in the tests reach the focused
        // widgets.
        QVERIFY(QTest::qWaitForWindowActive(panel.get()));
        // The selector is filled and then set to "-Alle-", so every test starts from all open
        // tasks.
        panel->fillCBListe();
        waehlen(QStringLiteral("-Alle-"));
    }

    // Chooses a selector item with the arrow keys, as a user would.
    void waehlen(const QString& text)
    {
        // Home moves to the first item, then Down is pressed until the wanted text shows. The loop
        // runs at most count() times, so an absent item ends in the QCOMPARE failing rather than
        // an endless loop.
        QComboBox* cb = panel->listenAuswahl();
        cb->setFocus();
        QTest::keyClick(cb, Qt::Key_Home);
        for (int i = 0; i < cb->count() && cb->currentText() != text; ++i)
            QTest::keyClick(cb, Qt::Key_Down);
        QCOMPARE(cb->currentText(), text);
    }

    // Collects entry texts in row order through termin(r), so comparisons check both membership
    // and the list's sort order.
    static QStringList texte(const TaskPanelList* liste)
    {
        QStringList out;
        for (int r = 0; r < liste->count(); ++r)
            out.append(liste->termin(r)->Text);
        return out;
    }
    QStringList offen() const { return texte(panel->offeneListe()); }
    QStringList erledigt() const { return texte(panel->erledigteListe()); }

    // The row's vertical centre at a chosen x. The tests use x 8 to hit the tick box, which ticks
    // the task, and x 100 to hit the text, which only selects the row.
    static QPoint punkt(TaskPanelList* liste, int zeile, int x)
    {
        return QPoint(x, liste->visualItemRect(liste->item(zeile)).center().y());
    }
    // A spot 5 pixels above the viewport's bottom edge. With a handful of rows in an 800-pixel
    // panel it lies below every item.
    static QPoint leer(TaskPanelList* liste) { return QPoint(60, liste->viewport()->height() - 5); }
};

} // namespace

class TestTaskPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shortens TextDatei's lock wait to 100 ms for the whole run, so the locked-folder test gets
    // its failed save quickly.
    void initTestCase() { TextDatei::setLockTimeoutMs(100); }
    void tickingMovesBetweenTheLists();
    void pressOnTextOnlySelects();
    void pressBelowTheItemsDeselects();
    void choosingAList_data();
    void choosingAList();
    void rememberedListThatIsGone();
    void newTask_data();
    void newTask();
    void doubleClickChangesTask();
    void popupOnlyOnAnItem();
    void subscribedTasksAreReadOnly();
    void rowHeights();
    void rowHoldsItsTextExactly_data();
    void rowHoldsItsTextExactly();
    void storedPanelState();
    void heightsAfterTheFirstLayout_data();
    void heightsAfterTheFirstLayout();
    void todoNote();
    void unreadableTodoLocksTheMemo_data();
    void unreadableTodoLocksTheMemo();
    void todoKeptWhileTheFolderIsLocked();
    void todoChangedOutsideShowsAtOnce();
    void todoOutsideChangeMeetsLocalEdit_data();
    void todoOutsideChangeMeetsLocalEdit();
};

// Ticking Brot at x 8 moves it to the done list, asks the calendar to redraw exactly once and
// saves the tick to disk. Unticking Film in done row 1 puts it back at the top of the open list,
// since 1 April is the earliest date.
void TestTaskPanel::tickingMovesBetweenTheLists()
{
    Fixture f;
    QSignalSpy neuZeichnen(f.panel.get(), &TaskPanel::kalenderNeuZeichnen);
    QCOMPARE(f.offen(), (QStringList{"Brot", "Steuer", "Milch"}));
    TaskPanelList* offen = f.panel->offeneListe();

    QTest::mouseClick(offen->viewport(), Qt::LeftButton, {}, Fixture::punkt(offen, 0, 8));
    QCOMPARE(f.offen(), (QStringList{"Steuer", "Milch"}));
    QCOMPARE(f.erledigt(), (QStringList{"Brot", "Film"}));
    QCOMPARE(neuZeichnen.count(), 1);
    // The in-memory entry keeps Rev at 0 after the tick, while the copy read back by vonPlatte
    // carries the tick, so the change was written out.
    QCOMPARE(f.kalender.termine().at(1)->Rev, 0);
    QVERIFY(f.vonPlatte()->termine().at(1)->checked);

    TaskPanelList* done = f.panel->erledigteListe();
    QTest::mouseClick(done->viewport(), Qt::LeftButton, {}, Fixture::punkt(done, 1, 8));
    QCOMPARE(f.erledigt(), (QStringList{"Brot"}));
    QCOMPARE(f.offen(), (QStringList{"Film", "Steuer", "Milch"}));
}

// A click on the text of row 1 (Steuer, entry 2) selects it without ticking. Because nothing
// changed, termine.dat is never written.
void TestTaskPanel::pressOnTextOnlySelects()
{
    Fixture f;
    TaskPanelList* offen = f.panel->offeneListe();
    QTest::mouseClick(offen->viewport(), Qt::LeftButton, {}, Fixture::punkt(offen, 1, 100));
    QVERIFY(!f.kalender.termine().at(2)->checked);
    QCOMPARE(offen->currentRow(), 1);
    QVERIFY(!QFile::exists(f.pfad(QStringLiteral("termine.dat"))));
}

// After a row is selected, a click below all rows clears the selection.
void TestTaskPanel::pressBelowTheItemsDeselects()
{
    Fixture f;
    TaskPanelList* offen = f.panel->offeneListe();
    QTest::mouseClick(offen->viewport(), Qt::LeftButton, {}, Fixture::punkt(offen, 1, 100));
    QCOMPARE(offen->selectedItems().size(), 1);
    QTest::mouseClick(offen->viewport(), Qt::LeftButton, {}, Fixture::leer(offen));
    QVERIFY(offen->selectedItems().isEmpty());
}

// Each row gives a selector text and the expected open and done lists. Film, the only done task,
// belongs to Filme, so every done list here is empty.
void TestTaskPanel::choosingAList_data()
{
    QTest::addColumn<QString>("auswahl");
    QTest::addColumn<QStringList>("offen");
    QTest::addColumn<QStringList>("erledigt");
    QTest::newRow("a list") << QStringLiteral("Einkaufsliste") << QStringList{"Brot", "Milch"}
                            << QStringList{};
    QTest::newRow("without list") << QStringLiteral("-ohne Liste-") << QStringList{"Steuer"} << QStringList{};
    QTest::newRow("appointments with check box")
        << QStringLiteral("-Termine mit Checkbox-") << QStringList{"Arzt"} << QStringList{};
}

void TestTaskPanel::choosingAList()
{
    QFETCH(QString, auswahl);
    QFETCH(QStringList, offen);
    QFETCH(QStringList, erledigt);
    Fixture f;
    // The named lists come after three other selector items, in the order Einkaufsliste, Filme.
    QCOMPARE(f.panel->listenAuswahl()->itemText(3), QStringLiteral("Einkaufsliste"));
    QCOMPARE(f.panel->listenAuswahl()->itemText(4), QStringLiteral("Filme"));
    f.waehlen(auswahl);
    QCOMPARE(f.offen(), offen);
    QCOMPARE(f.erledigt(), erledigt);
    // The panel remembers the chosen text, which storedPanelState later writes to the settings.
    QCOMPARE(f.panel->gemerkteAuswahl(), auswahl);
}

// Deleting Film, the only entry in Filme, makes a refill drop that item. The selector then shows
// no current item (index -1) and the open list holds only Steuer. The remembered choice still
// reads "Filme".
void TestTaskPanel::rememberedListThatIsGone()
{
    Fixture f;
    f.waehlen(QStringLiteral("Filme"));
    f.kalender.termine().at(3)->del = 1;
    f.panel->fillCBListe();
    f.panel->AufgabenRefresh();
    QCOMPARE(f.panel->listenAuswahl()->currentIndex(), -1);
    QCOMPARE(f.panel->listenAuswahl()->findText(QStringLiteral("Filme")), -1);
    QCOMPARE(f.offen(), QStringList{"Steuer"});
    QCOMPARE(f.panel->gemerkteAuswahl(), QStringLiteral("Filme"));
}

// The gesture column picks how a new task is started: the plus button, a double-click on an empty
// list spot, or a double-click on the header. Liste is the list name the new task should carry. It
// is empty when the selector shows no single list.
void TestTaskPanel::newTask_data()
{
    QTest::addColumn<QString>("auswahl");
    QTest::addColumn<QString>("geste"); // plus, leer (empty list spot), kopf (header)
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("angelegt");
    QTest::addColumn<QString>("liste");

    QTest::newRow("plus under a list") << "Einkaufsliste"
                                       << "plus" << true << "Eier" << true << "Einkaufsliste";
    QTest::newRow("empty spot under all") << "-Alle-"
                                          << "leer" << true << "Eier" << true << "";
    QTest::newRow("header double-click") << "-ohne Liste-"
                                         << "kopf" << true << "Eier" << true << "";
    // Cancelling the editor and confirming it with an empty text both leave no new entry.
    QTest::newRow("cancelled") << "Einkaufsliste"
                               << "plus" << false << "Eier" << false << "";
    QTest::newRow("empty text") << "Einkaufsliste"
                                << "plus" << true << "" << false << "";
}

void TestTaskPanel::newTask()
{
    QFETCH(QString, auswahl);
    QFETCH(QString, geste);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(bool, angelegt);
    QFETCH(QString, liste);
    Fixture f;
    f.waehlen(auswahl);
    f.benutzer = [&](TTermin& t) {
        t.Text = text;
        return ok;
    };
    QSignalSpy fokus(f.panel.get(), &TaskPanel::kalenderFokus);
    const qsizetype vorher = f.kalender.termine().size();

    // All three gestures must reach the same editor call checked below.
    if (geste == QStringLiteral("plus"))
        QTest::mouseClick(f.panel->neuButton(), Qt::LeftButton);
    else if (geste == QStringLiteral("leer"))
        QTest::mouseDClick(f.panel->offeneListe()->viewport(), Qt::LeftButton, {},
                           Fixture::leer(f.panel->offeneListe()));
    else
        QTest::mouseDClick(f.panel->aufgabenKopf(), Qt::LeftButton, {}, QPoint(10, 5));

    // The editor is called once with the new-task title. It gets an entry already typed as a task,
    // dated by setAktuellesDatum and given the category from setStandardKategorie.
    QCOMPARE(f.editorAufrufe.size(), 1);
    QCOMPARE(f.editorAufrufe.at(0).second, QStringLiteral("Neue Aufgabe erstellen..."));
    const TerminPtr t = f.editorAufrufe.at(0).first;
    QCOMPARE(t->Typ, TerminTyp::Aufgabe);
    QCOMPARE(dateOf(t->DatumZeit), QDate(2025, 6, 2));
    QCOMPARE(t->k, 2);
    // The calendar grows by one only when the task is kept. The focus signal fires and termine.dat
    // is written in every row, cancelled ones included.
    QCOMPARE(f.kalender.termine().size(), vorher + (angelegt ? 1 : 0));
    QCOMPARE(fokus.count(), 1);
    QVERIFY(QFile::exists(f.pfad(QStringLiteral("termine.dat"))));
    if (angelegt) {
        // The kept task is appended last, and it is the same object the editor changed.
        QCOMPARE(f.kalender.termine().last(), t);
        QCOMPARE(t->Liste, liste);
        QCOMPARE(f.vonPlatte()->termine().size(), vorher + 1);
        QVERIFY(f.offen().contains(QStringLiteral("Eier")));
    }
}

// A double-click on the text of row 0 edits Brot, entry 1, under the change title. An accepted
// edit emits kalenderNeuFuellen once, and the renamed task keeps first place because its date of 1
// May is unchanged.
void TestTaskPanel::doubleClickChangesTask()
{
    Fixture f;
    f.benutzer = [](TTermin& t) {
        t.Text = QStringLiteral("Vollkornbrot");
        return true;
    };
    QSignalSpy neuFuellen(f.panel.get(), &TaskPanel::kalenderNeuFuellen);
    TaskPanelList* offen = f.panel->offeneListe();
    QTest::mouseDClick(offen->viewport(), Qt::LeftButton, {}, Fixture::punkt(offen, 0, 100));
    QCOMPARE(f.editorAufrufe.size(), 1);
    QCOMPARE(f.editorAufrufe.at(0).first, f.kalender.termine().at(1));
    QCOMPARE(f.editorAufrufe.at(0).second, QStringLiteral("Aufgabe ändern..."));
    QCOMPARE(neuFuellen.count(), 1);
    QCOMPARE(f.offen().first(), QStringLiteral("Vollkornbrot"));
}

// The popup signal carries the entry's index in kalender.termine(), not its row in the list. A
// context menu on the empty spot emits nothing more.
void TestTaskPanel::popupOnlyOnAnItem()
{
    Fixture f;
    QSignalSpy popup(f.panel.get(), &TaskPanel::terminPopupAngefordert);
    TaskPanelList* offen = f.panel->offeneListe();
    const QPoint aufZeile = Fixture::punkt(offen, 2, 100);
    QContextMenuEvent e1(QContextMenuEvent::Mouse, aufZeile, offen->viewport()->mapToGlobal(aufZeile));
    QApplication::sendEvent(offen->viewport(), &e1);
    QCOMPARE(popup.count(), 1);
    QCOMPARE(popup.at(0).at(0).toInt(), 0); // "Milch" is entry 0

    const QPoint leer = Fixture::leer(offen);
    QContextMenuEvent e2(QContextMenuEvent::Mouse, leer, offen->viewport()->mapToGlobal(leer));
    QApplication::sendEvent(offen->viewport(), &e2);
    QCOMPARE(popup.count(), 1);
}

// Tasks of a subscribed calendar are listed among the own ones, marked, and can be
// read but neither ticked nor reached by the entry menu that deletes.
void TestTaskPanel::subscribedTasksAreReadOnly()
{
    // Two tasks from a subscribed calendar, one open and one done, both point to the same
    // AboMarke. The open one, dated 2 May, sorts after the own task Steuer of the same date.
    Fixture f;
    auto verein = std::make_shared<AboMarke>();
    verein->id = QStringLiteral("abo-verein");
    verein->name = QStringLiteral("Verein");
    verein->farbe = 0x0000C0;
    const TerminPtr trikots = test::eintrag(TerminTyp::Aufgabe, QDate(2025, 5, 2), QStringLiteral("Trikots"));
    trikots->abo = verein;
    const TerminPtr beitrag = test::eintrag(TerminTyp::Aufgabe, QDate(2025, 4, 2), QStringLiteral("Beitrag"));
    beitrag->abo = verein;
    beitrag->checked = true;
    f.kalender.setAbonnierteTermine({trikots, beitrag});
    f.panel->fillCBListe();
    f.panel->AufgabenRefresh();
    QCOMPARE(f.offen(), (QStringList{"Brot", "Steuer", "Trikots", "Milch"}));
    QCOMPARE(f.erledigt(), (QStringList{"Film", "Beitrag"}));
    TaskPanelList* offen = f.panel->offeneListe();
    // The subscribed row names its calendar in its accessible text and is marked read-only in its
    // tooltip, while own rows have no tooltip.
    QVERIFY(offen->item(2)
                ->data(Qt::AccessibleTextRole)
                .toString()
                .contains(QStringLiteral("abonniert aus „Verein“")));
    QVERIFY(offen->item(2)->toolTip().contains(QStringLiteral("nur zum Lesen")));
    QVERIFY(offen->item(1)->toolTip().isEmpty());

    // An own task added since the lists were filled takes the place in the entry list
    // the subscribed one has in the panel: it must not be ticked in its stead.
    const TerminPtr neu = f.aufgabe(QDate(2025, 5, 9), QStringLiteral("Neu"));
    // The new own task is added without a refresh, so the panel rows are now out of step with
    // kalender.termine(). Ticking Trikots at row 2 and Beitrag at done row 1 must change neither
    // entry nor the new one. Each attempt gives a message naming the calendar, two in all.
    QSignalSpy popup(f.panel.get(), &TaskPanel::terminPopupAngefordert);
    f.dialoge->messages.clear();
    QTest::mouseClick(offen->viewport(), Qt::LeftButton, {}, Fixture::punkt(offen, 2, 8));
    TaskPanelList* done = f.panel->erledigteListe();
    QTest::mouseClick(done->viewport(), Qt::LeftButton, {}, Fixture::punkt(done, 1, 8));
    QVERIFY(!trikots->checked);
    QVERIFY(beitrag->checked);
    QVERIFY(!neu->checked);
    QCOMPARE(f.dialoge->messages.size(), 2);
    QVERIFY2(f.dialoge->messages.first().contains(QStringLiteral("„Verein“")),
             qPrintable(f.dialoge->messages.first()));
    // No delete-capable popup is requested for a subscribed row.
    const QPoint aufAbo = Fixture::punkt(offen, 2, 100);
    QContextMenuEvent menue(QContextMenuEvent::Mouse, aufAbo, offen->viewport()->mapToGlobal(aufAbo));
    QApplication::sendEvent(offen->viewport(), &menue);
    QCOMPARE(popup.count(), 0);

    // Opened, it goes to the editor, which shows a subscribed entry read-only.
    QTest::mouseDClick(offen->viewport(), Qt::LeftButton, {}, Fixture::punkt(offen, 2, 100));
    // The editor receives the subscribed entry itself, not a copy found by position.
    QCOMPARE(f.editorAufrufe.size(), 1);
    QCOMPARE(f.editorAufrufe.first().first, trikots);
}

// Steuer, row 1, gets a text long enough to wrap several lines at 300 pixels wide.
void TestTaskPanel::rowHeights()
{
    Fixture f;
    f.kalender.termine().at(2)->Text =
        QStringLiteral("Steuererklärung für das vergangene Jahr fertig machen und "
                       "rechtzeitig beim Finanzamt abgeben, Belege nicht vergessen");
    f.panel->AufgabenRefresh();
    TaskPanelList* offen = f.panel->offeneListe();
    // "Brot": one line with a little room, at least 20 pixels, whatever the font's height.
    QCOMPARE(offen->zeilenHoehe(0),
             std::max(20, QFontMetrics(TaskPanelListDelegate::schrift()).height() + 4));
    // For example, a font 15 pixels high gives row 0 a height of max(20, 19) = 20, and one 18
    // pixels high gives 22. The wrapped row must be taller than 40, and its drawn rectangle must
    // match the reported height. Asking for row 99, which does not exist, returns 19.
    QVERIFY(offen->zeilenHoehe(1) > 40);
    QCOMPARE(offen->visualItemRect(offen->item(1)).height(), offen->zeilenHoehe(1));
    QCOMPARE(offen->zeilenHoehe(99), 19);

    // A narrower panel wraps into more lines.
    const int breit = offen->zeilenHoehe(1);
    // Narrowing the panel narrows the list, so the long text wraps into more lines.
    f.panel->resize(180, 800);
    QVERIFY(offen->zeilenHoehe(1) > breit);
}

// A link takes 14 more pixels from the text width, so the same text can fit on one line without a
// link but wrap with one.
void TestTaskPanel::rowHoldsItsTextExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("link");
    QTest::newRow("eine Zeile") << QStringLiteral("Geburtstagskarte schreiben") << false;
    QTest::newRow("eine Zeile mit Link") << QStringLiteral("Geburtstagskarte schreiben") << true;
    QTest::newRow("zwei Zeilen mit Link")
        << QStringLiteral("Angebot an Müller & Söhne schicken und nachfragen") << true;
}

// Across the widths where the text's last word just fits or just wraps, the row is as tall
// as the text drawn into it: no blank line under it, no line cut off at its bottom.
void TestTaskPanel::rowHoldsItsTextExactly()
{
    QFETCH(QString, text);
    QFETCH(bool, link);
    Fixture f;
    f.kalender.termine().at(2)->Text = text;
    if (link)
        f.kalender.termine().at(2)->Links = QStringLiteral("https://example.org/");
    f.panel->AufgabenRefresh();
    TaskPanelList* offen = f.panel->offeneListe();
    const QFontMetrics fm(TaskPanelListDelegate::schrift());
    const int textBreite = fm.horizontalAdvance(text);
    // Seventeen widths are tried around each of two points. The list is first set near half the
    // text width plus 60, which forces wrapping. Then the viewport's usable width, viewport minus
    // 20 and minus 14 with a link, equals the text width plus rand. At rand 0 the text just fits;
    // at -1 its last word wraps.
    for (int rand = -8; rand <= 8; ++rand) {
        offen->resize(textBreite / 2 + rand + 60, 400);
        const int breite = offen->viewport()->width() - 20 - (link ? 14 : 0);
        const int gezeichnet = fm.boundingRect(QRect(0, 0, breite, 100000), Qt::TextWordWrap, text).height();
        QCOMPARE(offen->zeilenHoehe(1), std::max(20, gezeichnet + 4));
        // offen->width() minus the viewport width is the list's frame. For example, with a text
        // width of 200, rand of -2, no link and a 4-pixel frame, the list is 222 wide, the
        // viewport 218, and the text gets 198 pixels, so it wraps.
        offen->resize(textBreite + rand + 20 + (link ? 14 : 0) + offen->width() - offen->viewport()->width(),
                      400);
        const int einzeilig =
            fm.boundingRect(QRect(0, 0, offen->viewport()->width() - 20 - (link ? 14 : 0), 100000),
                            Qt::TextWordWrap, text)
                .height();
        QCOMPARE(offen->zeilenHoehe(1), std::max(20, einzeilig + 4));
    }
}

// The settings file uses the group Form1. The done height of 10 lies below the panel's minimum and
// must be raised. teilHoehen lists done, open and note heights in that order, so the stored 400
// versus 200 gives open taller than note.
void TestTaskPanel::storedPanelState()
{
    Fixture f;
    SettingsStore s(f.pfad(QStringLiteral("settings41.ini")));
    s.setValue(QStringLiteral("Form1"), QStringLiteral("PListe.Hint"), QStringLiteral("Einkaufsliste"));
    s.setInt(QStringLiteral("Form1"), QStringLiteral("PanelDone.Height"), 10);
    s.setInt(QStringLiteral("Form1"), QStringLiteral("PanelTodo.Height"), 400);
    s.setInt(QStringLiteral("Form1"), QStringLiteral("PanelNotizen.Height"), 200);
    f.panel->einstellungenLaden(s, QStringLiteral("Form1"));
    QCOMPARE(f.panel->listenAuswahl()->currentText(), QStringLiteral("Einkaufsliste"));
    QCOMPARE(f.offen(), (QStringList{"Brot", "Milch"}));
    const QList<int> h = f.panel->teilHoehen();
    QCOMPARE(h.size(), 3);
    QVERIFY(h.at(0) >= TaskPanel::kMindesthoehe);
    QVERIFY(h.at(1) > h.at(2));

    // Saving writes the current choice in place of the loaded one, and the note height as it
    // stands. The done height comes back at least 30.
    f.waehlen(QStringLiteral("Filme"));
    f.panel->einstellungenSpeichern(s, QStringLiteral("Form1"));
    SettingsStore wieder(s.fileName());
    QCOMPARE(wieder.value(QStringLiteral("Form1"), QStringLiteral("PListe.Hint")), QStringLiteral("Filme"));
    QCOMPARE(wieder.intValue(QStringLiteral("Form1"), QStringLiteral("PanelNotizen.Height"), -1), h.at(2));
    QVERIFY(wieder.intValue(QStringLiteral("Form1"), QStringLiteral("PanelDone.Height"), -1) >= 30);
}

// Heights given before the panel is on screen (from the settings, or none at a first run)
// are applied to the laid-out panel, so the done list and the note are never one line high.
void TestTaskPanel::heightsAfterTheFirstLayout_data()
{
    QTest::addColumn<QList<int>>("gespeichert");
    QTest::newRow("first run") << QList<int>{};
    QTest::newRow("stored heights") << QList<int>{200, 300, 100};
}

// A plain fixture without the shared panel, so this panel gets its settings before it is ever
// shown. The "first run" row writes no keys at all.
void TestTaskPanel::heightsAfterTheFirstLayout()
{
    QFETCH(QList<int>, gespeichert);
    test::KalenderFixture k(QDateTime(kHeute, QTime(9, 0)));
    SettingsStore s(k.pfad(QStringLiteral("settings41.ini")));
    const QStringList namen{QStringLiteral("PanelDone.Height"), QStringLiteral("PanelTodo.Height"),
                            QStringLiteral("PanelNotizen.Height")};
    for (int i = 0; i < gespeichert.size(); ++i)
        s.setInt(QStringLiteral("Form1"), namen[i], gespeichert[i]);
    TaskPanel panel(k.kalender);
    panel.einstellungenLaden(s, QStringLiteral("Form1"));
    panel.resize(300, 1000);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Waits for the first real layout to apply the heights. Before it, the done part can sit at
    // the minimum.
    QTRY_VERIFY(panel.teilHoehen().at(0) > TaskPanel::kMindesthoehe);

    const QList<int> h = panel.teilHoehen();
    if (gespeichert.isEmpty()) {
        // With nothing stored, the done list and the note each get at least kErsteHoeheMin. With
        // heights stored, the open list takes what the 1000-pixel panel has beyond 200 and 100.
        QVERIFY2(h.at(0) >= TaskPanel::kErsteHoeheMin && h.at(2) >= TaskPanel::kErsteHoeheMin,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(h.at(0)).arg(h.at(1)).arg(h.at(2))));
    } else {
        // The done list and the note keep their heights; the open tasks fill the rest.
        QCOMPARE(h.at(0), 200);
        QCOMPARE(h.at(2), 100);
        QVERIFY(h.at(1) > 300);
    }
    // Whatever the split, the selector keeps its hinted height, the done list shows three 20-pixel
    // rows and the note four text lines.
    QVERIFY(panel.listenAuswahl()->height() >= panel.listenAuswahl()->sizeHint().height());
    QVERIFY(panel.erledigteListe()->viewport()->height() >= 3 * 20);
    QVERIFY(panel.todo()->viewport()->height() >= 4 * panel.todo()->fontMetrics().lineSpacing());

    // Saved as they stand on screen.
    panel.einstellungenSpeichern(s, QStringLiteral("Form1"));
    // Saving after layout records the on-screen heights, not the ones loaded before showing.
    QCOMPARE(s.intValue(QStringLiteral("Form1"), namen[0], -1), h.at(0));
    QCOMPARE(s.intValue(QStringLiteral("Form1"), namen[2], -1), h.at(2));
}

void TestTaskPanel::todoNote()
{
    Fixture f;
    f.panel->todoLaden(); // missing: re-created with "-Notizen-" after a message
    QCOMPARE(f.dialoge->messages.size(), 1);
    QCOMPARE(f.panel->todo()->toPlainText(), QStringLiteral("-Notizen-"));
    QVERIFY(!f.panel->todoGeaendert());

    // Each character, the umlaut included, is sent as its own key press carrying the text, so the
    // memo sees typed input and marks itself changed.
    QPlainTextEdit* memo = f.panel->todo();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    for (const QChar c : QStringLiteral(" Bäcker")) {
        QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(memo, &druck);
    }
    QVERIFY(f.panel->todoGeaendert());
    f.panel->listenAuswahl()->setFocus(); // leaving the memo saves it
    QVERIFY(!f.panel->todoGeaendert());
    // Reading back through the calendar's page files shows the typed text was appended to the
    // first line.
    const QStringList zeilen = f.kalender.seitendateien().loadTodo().value();
    QCOMPARE(zeilen.first(), QStringLiteral("-Notizen- Bäcker"));
}

void TestTaskPanel::unreadableTodoLocksTheMemo_data()
{
    QTest::addColumn<bool>("ordner"); // a folder named "Todo.txt", else a file without read permission
    QTest::newRow("folder named Todo.txt") << true;
    QTest::newRow("no read permission") << false;
}

// A "Todo.txt" that is there but cannot be read is not re-created: the user is told
// why, and the memo stays read-only and never writes until the file can be read again.
void TestTaskPanel::unreadableTodoLocksTheMemo()
{
    QFETCH(bool, ordner);
    // The permission row is skipped for root, because root can read the file anyway.
    if (!ordner && geteuid() == 0)
        QSKIP("root reads every file");
    Fixture f;
    const QString datei = f.pfad(QStringLiteral("Todo.txt"));
    if (ordner) {
        QVERIFY(QDir().mkpath(datei));
    } else {
        test::writeAll(datei, "geheim\r\n");
        // Write-only for the owner, so reading fails with access denied.
        QVERIFY(QFile::setPermissions(datei, QFileDevice::WriteOwner));
    }
    // Checks that the unreadable file or folder is as the test left it. The file is made readable
    // only long enough to compare its bytes, then set back to write-only so the memo stays locked.
    const auto unversehrt = [&] {
        if (ordner)
            return QFileInfo(datei).isDir() && QDir(datei).isEmpty();
        QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const bool gleich = test::readAll(datei) == "geheim\r\n";
        QFile::setPermissions(datei, QFileDevice::WriteOwner);
        return gleich;
    };

    f.panel->todoLaden();
    QCOMPARE(f.dialoge->messages.size(), 1);
    const QString meldung = f.dialoge->messages.first();
    // The message starts with the native path and names the cause: a folder, or access denied.
    QVERIFY2(meldung.startsWith(QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(datei) +
                                QStringLiteral("\" konnte nicht gelesen werden!\r\n(") +
                                (ordner ? QStringLiteral("Es handelt sich um einen Ordner")
                                        : QStringLiteral("Zugriff verweigert"))),
             qPrintable(meldung));
    QPlainTextEdit* memo = f.panel->todo();
    QVERIFY(f.panel->todoGesperrt());
    QVERIFY(memo->isReadOnly());
    QVERIFY(memo->toPlainText().isEmpty());
    QCOMPARE(memo->placeholderText(), TaskPanel::TodoGesperrt);

    memo->setFocus();
    // Typing into the read-only memo adds nothing and does not mark it changed.
    QTest::keyClicks(memo, QStringLiteral("neu"));
    QVERIFY(memo->toPlainText().isEmpty());
    QVERIFY(!f.panel->todoGeaendert());
    // Even text put there by the program is never saved over the file.
    memo->setPlainText(QStringLiteral("-Notizen-"));
    // Leaving the memo and asking for a save both go through, and the save reports true. The file
    // stays intact and no second message appears.
    f.panel->listenAuswahl()->setFocus();
    QVERIFY(f.panel->todoSpeichernWennGeaendert());
    QVERIFY(unversehrt());
    QCOMPARE(f.dialoge->messages.size(), 1);

    // The next show sequence finds it readable again.
    if (ordner)
        QVERIFY(QDir().rmdir(datei));
    // With the file readable again, the next load clears the lock without a message and shows the
    // text without its final line break.
    QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    test::writeAll(datei, "wieder da\r\n");
    f.panel->todoLaden();
    QCOMPARE(f.dialoge->messages.size(), 1);
    QVERIFY(!f.panel->todoGesperrt());
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), QStringLiteral("wieder da"));
}

// While another program holds the data folder's lock the note cannot be written; the
// typed text stays in the memo, also through a show sequence, and is written later.
void TestTaskPanel::todoKeptWhileTheFolderIsLocked()
{
    // The file's final line break is not part of the memo text, so the typed words extend the one
    // line "alt".
    Fixture f;
    const QString datei = f.pfad(QStringLiteral("Todo.txt"));
    test::writeAll(datei, "alt\r\n");
    f.panel->todoLaden();
    QPlainTextEdit* memo = f.panel->todo();
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, QStringLiteral(" und neu"));

    // A separate QLockFile on the folder's lock file, taken without waiting, plays the other
    // program. Leaving the memo then fails to save with one message.
    QLockFile fremd(f.pfad(FolderLock::FileName));
    QVERIFY(fremd.tryLock(0));
    f.panel->listenAuswahl()->setFocus();
    QCOMPARE(f.dialoge->messages.size(), 1);
    QVERIFY2(f.dialoge->messages.first().startsWith(
                 QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(datei) +
                 QStringLiteral("\" konnte nicht gespeichert werden!\r\n(Ein "
                                "anderes Programm (oder ein anderer Benutzer)")),
             qPrintable(f.dialoge->messages.first()));
    // The edit stays marked unsaved and the file keeps its old bytes.
    QVERIFY(f.panel->todoGeaendert());
    QCOMPARE(test::readAll(datei), QByteArray("alt\r\n"));

    // Reloading while an edit is unsaved keeps the typed text rather than the file's content.
    f.panel->todoLaden();
    QCOMPARE(memo->toPlainText(), QStringLiteral("alt und neu"));
    QVERIFY(f.panel->todoGeaendert());

    // Once the lock is free, an explicit save writes the memo with a CRLF line end and clears the
    // changed flag.
    fremd.unlock();
    QVERIFY(f.panel->todoSpeichernWennGeaendert());
    QVERIFY(!f.panel->todoGeaendert());
    QCOMPARE(test::readAll(datei), QByteArray("alt und neu\r\n"));
}

// Another program (the command line, another user of the folder) writes the note: the
// memo shows it without any action here.
void TestTaskPanel::todoChangedOutsideShowsAtOnce()
{
    // The file is written with TextDatei::writeLines. The memo is expected to follow through its
    // file watch within 10 seconds. It asks no question and is not marked changed, since it had no
    // local edit.
    Fixture f;
    const QString datei = f.pfad(QStringLiteral("Todo.txt"));
    test::writeAll(datei, "Milch\r\nBrot\r\n");
    f.panel->todoLaden();
    QCOMPARE(f.panel->todo()->toPlainText(), QStringLiteral("Milch\nBrot"));
    QVERIFY(TextDatei::writeLines(datei,
                                  {QStringLiteral("Milch"), QStringLiteral("Brot"), QStringLiteral("Käse")}));
    QTRY_COMPARE_WITH_TIMEOUT(f.panel->todo()->toPlainText(), QStringLiteral("Milch\nBrot\nKäse"), 10000);
    QVERIFY(!f.panel->todoGeaendert());
    QVERIFY(f.dialoge->questions.isEmpty());
}

// Typed here and changed outside before the memo was saved: changes to different
// lines are both kept; changes to the same line make the user choose, and the version
// not chosen goes to the clipboard.
void TestTaskPanel::todoOutsideChangeMeetsLocalEdit_data()
{
    QTest::addColumn<QByteArray>("draussen");
    QTest::addColumn<int>("antwort"); // -1: no question expected, 1 yes, 0 no
    QTest::addColumn<QByteArray>("datei");
    QTest::addColumn<QString>("ablage");
    QTest::newRow("different lines") << QByteArray("Milch\r\nVollkornbrot\r\n") << -1
                                     << QByteArray("Milch und Eier\r\nVollkornbrot\r\n") << QString();
    QTest::newRow("same line, keep mine")
        << QByteArray("Hafermilch\r\nBrot\r\n") << 1 << QByteArray("Milch und Eier\r\nBrot\r\n")
        << QStringLiteral("Hafermilch\nBrot");
    QTest::newRow("same line, take theirs")
        << QByteArray("Hafermilch\r\nBrot\r\n") << 0 << QByteArray("Hafermilch\r\nBrot\r\n")
        << QStringLiteral("Milch und Eier\nBrot");
}

void TestTaskPanel::todoOutsideChangeMeetsLocalEdit()
{
    QFETCH(QByteArray, draussen);
    QFETCH(int, antwort);
    QFETCH(QByteArray, datei);
    QFETCH(QString, ablage);
    Fixture f;
    const QString pfad = f.pfad(QStringLiteral("Todo.txt"));
    test::writeAll(pfad, "Milch\r\nBrot\r\n");
    f.panel->todoLaden();
    QPlainTextEdit* memo = f.panel->todo();
    memo->setFocus();
    memo->moveCursor(QTextCursor::Start);
    memo->moveCursor(QTextCursor::EndOfLine);
    QTest::keyClicks(memo, QStringLiteral(" und Eier"));
    QVERIFY(f.panel->todoGeaendert());
    // An answer is scripted only for rows that expect a question.
    if (antwort >= 0)
        f.dialoge->scriptedAnswers = {antwort ? UserDialogs::Answer::Yes : UserDialogs::Answer::No};
    // The clipboard is used only when the platform provides one, and it is cleared first so an old
    // text cannot pass the check.
    if (QGuiApplication::clipboard())
        QGuiApplication::clipboard()->clear();

    // The outside write comes right before the save, so the save itself must notice that the file
    // no longer matches what was loaded.
    test::writeAll(pfad, draussen);
    // The save finds the outside change even before the watch reports it.
    QVERIFY(f.panel->todoSpeichernWennGeaendert());
    // The file may reach its final content only after the watch has run, hence the wait of up to
    // 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(test::readAll(pfad), datei, 10000);
    QCOMPARE(f.dialoge->questions.size(), antwort >= 0 ? 1 : 0);
    if (antwort >= 0) {
        QCOMPARE(f.dialoge->questions.first(), TaskPanel::TodoKonflikt);
        if (QGuiApplication::clipboard())
            QCOMPARE(QGuiApplication::clipboard()->text(), ablage);
    }
    // The memo uses "\n" and has no final line break, so one is appended and the file's CRLF pairs
    // are mapped to "\n" before comparing.
    QCOMPARE(memo->toPlainText() + QStringLiteral("\n"),
             QString::fromUtf8(datei).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(!f.panel->todoGeaendert());
}

// Creates the application the widget tests need, then runs every private slot of TestTaskPanel in
// order.
QTEST_MAIN(TestTaskPanel)
#include "TestTaskPanel.moc"
