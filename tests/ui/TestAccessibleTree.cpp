// The accessible objects of the painted views and the names of symbol-only controls, read
// in-process the way the platform bridge reads them, with the events it would receive.

#include "TestDayListFixture.h"
#include "calendar/Aufgaben.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/FocusFrame.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/DatePanel.h"
#include "ui/main/MonthStrip.h"
#include "ui/main/TaskPanelList.h"
#include "ui/main/YearOverviewWindow.h"
#include "ui/sync/SyncStatusPanel.h"

#include <QAccessible>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// What the bridge is told: event type, name and role of the object it is about.
struct Ereignis
{
    QAccessible::Event typ;
    QString name;
    QAccessible::Role rolle;
};

QList<Ereignis>* s_ereignisse = nullptr;

void mitschreiben(QAccessibleEvent& e)
{
    if (!s_ereignisse)
        return;
    QAccessibleInterface* iface = e.accessibleInterface();
    s_ereignisse->append({e.type(), iface ? iface->text(QAccessible::Name) : QString(),
                          iface ? iface->role() : QAccessible::NoRole});
}

QStringList namen(const QList<Ereignis>& liste, QAccessible::Event typ)
{
    QStringList n;
    for (const Ereignis& e : liste) {
        if (e.typ == typ)
            n.append(e.name);
    }
    return n;
}

QAccessibleInterface* iface(QObject* o)
{
    return QAccessible::queryAccessibleInterface(o);
}

TerminPtr mitZeit(DayListFixture& f, const QDate& tag, const QTime& zeit, const QString& text, int k)
{
    TerminPtr t = f.add(tag, text, false, k);
    t->DatumZeit = toDateValue(tag, zeit);
    f.kalender.CneuFuellen();
    return t;
}

void fokussieren(QWidget* w)
{
    w->activateWindow();
    w->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w->hasFocus(), 5000);
}

} // namespace

class TestAccessibleTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Accessibility::install();
        // Without an assistive technology on the bus Qt drops the events; the program's
        // own listener sees what it would pass on.
        Accessibility::setListener(mitschreiben);
    }
    void init() { s_ereignisse = new QList<Ereignis>; }
    void cleanup()
    {
        delete s_ereignisse;
        s_ereignisse = nullptr;
    }

    void dayRowNames_data();
    void dayRowNames();
    void dayListRolesAndStates();
    void keyboardFocusFollowsRowsAndEntries();
    void focusFrameOnlyWithFocus();
    void tabLeavesTheDayList();
    void monthStripMonths();
    void monthStripKeys();
    void pageTabFocusedOnlyWithTheFocus();
    void yearOverviewDaysAndKeys();
    void symbolButtonsNamed_data();
    void symbolButtonsNamed();
    void fieldsNamedByTheirLabel_data();
    void fieldsNamedByTheirLabel();
    void categoryAndDateNames();
    void taskItemsNamed();
    void syncMessageAnnounced();
};

void TestAccessibleTree::dayRowNames_data()
{
    QTest::addColumn<int>("eintraege");
    QTest::addColumn<bool>("kategorie1Aus");
    QTest::addColumn<QString>("zeile");
    QTest::addColumn<QString>("erster");
    QTest::newRow("leer") << 0 << false << QStringLiteral("Mittwoch, 14. Mai 2025, keine Termine")
                          << QString();
    QTest::newRow("einer") << 1 << false << QStringLiteral("Mittwoch, 14. Mai 2025, 1 Termin")
                           << QStringLiteral("10:00 Zahnarzt Dr. Weiß, Kategorie 1 (Arbeit)");
    QTest::newRow("zwei") << 2 << false << QStringLiteral("Mittwoch, 14. Mai 2025, 2 Termine")
                          << QStringLiteral("10:00 Zahnarzt Dr. Weiß, Kategorie 1 (Arbeit)");
    // A filtered category is not on screen, so it is neither counted nor a child.
    QTest::newRow("gefiltert") << 2 << true << QStringLiteral("Mittwoch, 14. Mai 2025, 1 Termin")
                               << QStringLiteral("Geburtstag Oma");
}

void TestAccessibleTree::dayRowNames()
{
    QFETCH(int, eintraege);
    QFETCH(bool, kategorie1Aus);
    QFETCH(QString, zeile);
    QFETCH(QString, erster);
    DayListFixture f;
    f.kategorien.setListe({Kategorie{QStringLiteral("Arbeit"), 255}});
    if (eintraege >= 1)
        mitZeit(f, kHeute, QTime(10, 0), QStringLiteral("Zahnarzt\nDr. Weiß"), 1);
    if (eintraege >= 2)
        f.add(kHeute, QStringLiteral("Geburtstag Oma"));
    f.sicht.ShowR = !kategorie1Aus;

    QAccessibleInterface* liste = iface(f.liste.get());
    QVERIFY(liste);
    QCOMPARE(liste->childCount(), f.liste->rowCount());
    QAccessibleInterface* z = liste->child(f.zeile(kHeute));
    QVERIFY(z);
    QCOMPARE(z->text(QAccessible::Name), zeile);
    QCOMPARE(liste->indexOfChild(z), f.zeile(kHeute));
    QCOMPARE(z->parent(), liste);
    QCOMPARE(z->childCount(), erster.isEmpty() ? 0 : (eintraege == 2 && !kategorie1Aus ? 2 : 1));
    if (!erster.isEmpty()) {
        QAccessibleInterface* e = z->child(0);
        QCOMPARE(e->text(QAccessible::Name), erster);
        QCOMPARE(e->role(), QAccessible::ListItem);
        QCOMPARE(e->parent(), z);
        QCOMPARE(z->indexOfChild(e), 0);
    }
    // The same day keeps its object, so a reader's cursor stays on it.
    QCOMPARE(liste->child(f.zeile(kHeute)), z);
}

void TestAccessibleTree::dayListRolesAndStates()
{
    DayListFixture f;
    f.add(kHeute, QStringLiteral("Aufgabe"), true);
    fokussieren(f.liste.get());
    QAccessibleInterface* liste = iface(f.liste.get());
    QCOMPARE(liste->role(), QAccessible::List);
    QVERIFY(liste->state().multiSelectable);
    QVERIFY(!liste->text(QAccessible::Name).isEmpty());

    const int heute = f.zeile(kHeute);
    QAccessibleInterface* z = liste->child(heute);
    QCOMPARE(z->role(), QAccessible::ListItem);
    QVERIFY(z->state().selected);
    QVERIFY(z->state().focused);
    QVERIFY(!z->state().offscreen);
    QVERIFY(!z->rect().isEmpty());
    QCOMPARE(liste->focusChild(), z);
    QCOMPARE(liste->childAt(z->rect().center().x(), z->rect().center().y()), z);

    QAccessibleInterface* weit = liste->child(0);
    QVERIFY(weit->state().offscreen);
    QVERIFY(!weit->state().selected);

    QAccessibleInterface* aufgabe = z->child(0);
    QVERIFY(aufgabe->state().checkable);
    QVERIFY(!aufgabe->state().checked);
    QCOMPARE(aufgabe->text(QAccessible::Description), QStringLiteral("Termin"));

    // The row's focus action is the keyboard's way there for a reader.
    QAccessibleActionInterface* aktion = weit->actionInterface();
    QVERIFY(aktion);
    aktion->doAction(QAccessibleActionInterface::setFocusAction());
    QCOMPARE(f.liste->currentRow(), 0);
    QVERIFY(weit->state().focused);
    QVERIFY(!z->state().focused);
}

void TestAccessibleTree::keyboardFocusFollowsRowsAndEntries()
{
    DayListFixture f;
    const QDate morgen = kHeute.addDays(1);
    mitZeit(f, morgen, QTime(9, 30), QStringLiteral("Besprechung"), 0);
    f.add(morgen, QStringLiteral("Einkaufen"));
    fokussieren(f.liste.get());
    s_ereignisse->clear();

    QTest::keyClick(f.liste.get(), Qt::Key_Down);
    const QString morgenName = QStringLiteral("Donnerstag, 15. Mai 2025, 2 Termine");
    QCOMPARE(namen(*s_ereignisse, QAccessible::Focus).value(0), morgenName);
    QVERIFY(namen(*s_ereignisse, QAccessible::Selection).contains(morgenName));

    s_ereignisse->clear();
    QTest::keyClick(f.liste.get(), Qt::Key_Right);
    QCOMPARE(namen(*s_ereignisse, QAccessible::Focus), QStringList{QStringLiteral("09:30 Besprechung")});
    QTest::keyClick(f.liste.get(), Qt::Key_Right);
    QCOMPARE(namen(*s_ereignisse, QAccessible::Focus).last(), QStringLiteral("Einkaufen"));
    QAccessibleInterface* liste = iface(f.liste.get());
    QCOMPARE(liste->focusChild()->text(QAccessible::Name), QStringLiteral("Einkaufen"));
    QVERIFY(liste->focusChild()->state().selected);

    // Leaving the list and coming back names the selected entry again.
    QWidget anderes;
    anderes.setFocusPolicy(Qt::StrongFocus);
    anderes.show();
    fokussieren(&anderes);
    s_ereignisse->clear();
    fokussieren(f.liste.get());
    QTRY_COMPARE_WITH_TIMEOUT(namen(*s_ereignisse, QAccessible::Focus).value(0), QStringLiteral("Einkaufen"),
                              5000);
}

void TestAccessibleTree::focusFrameOnlyWithFocus()
{
    DayListFixture f;
    const QRect zeile = f.liste->rowRect(f.liste->currentRow());
    const QPoint rand(zeile.left(), zeile.center().y());
    QWidget anderes;
    anderes.setFocusPolicy(Qt::StrongFocus);
    anderes.show();
    fokussieren(&anderes);
    const QImage ohne = f.liste->viewport()->grab().toImage();
    fokussieren(f.liste.get());
    const QImage mit = f.liste->viewport()->grab().toImage();
    QCOMPARE(QColor(mit.pixel(rand)), QColor(Qt::black));
    QVERIFY(QColor(ohne.pixel(rand)) != QColor(Qt::black));
}

// Tab and Shift+Tab go on to the neighbours; the list keeps no keyboard user inside.
void TestAccessibleTree::tabLeavesTheDayList()
{
    DayListFixture f;
    QWidget fenster;
    auto* vorher = new QLineEdit(&fenster);
    f.liste->setParent(&fenster);
    // The fixture owns the list; it leaves the window before the window is destroyed.
    const auto zurueck = qScopeGuard([&f] { f.liste->setParent(nullptr); });
    auto* nachher = new QLineEdit(&fenster);
    QWidget::setTabOrder(vorher, f.liste.get());
    QWidget::setTabOrder(f.liste.get(), nachher);
    fenster.show();
    fokussieren(f.liste.get());
    QTest::keyClick(f.liste.get(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(nachher->hasFocus(), 5000);
    fokussieren(f.liste.get());
    QTest::keyClick(f.liste.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(vorher->hasFocus(), 5000);
}

void TestAccessibleTree::monthStripMonths()
{
    DayListFixture f;
    MonthStrip strip(*f.liste);
    strip.resize(MonthStrip::kBreite, 480);
    strip.show();
    strip.setMarkierterMonat(5);
    QAccessibleInterface* leiste = iface(&strip);
    QCOMPARE(leiste->role(), QAccessible::List);
    QCOMPARE(leiste->childCount(), 12);
    QCOMPARE(leiste->child(0)->text(QAccessible::Name), QStringLiteral("Januar"));
    QCOMPARE(leiste->child(2)->text(QAccessible::Name), QStringLiteral("März"));
    QVERIFY(leiste->child(4)->state().selected);
    QVERIFY(!leiste->child(5)->state().selected);
    QCOMPARE(leiste->indexOfChild(leiste->child(11)), 11);

    s_ereignisse->clear();
    leiste->child(9)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2025, 10, 1));
    QVERIFY(leiste->child(9)->state().selected);
    QVERIFY(namen(*s_ereignisse, QAccessible::Selection).contains(QStringLiteral("Oktober")));
}

// The strip by keyboard: Tab reaches it (a click does not take the focus from the list), the
// frame starts on the marked month and follows the arrows, each move told as focus; Enter
// jumps to the month's 1st and hands the focus to the list.
void TestAccessibleTree::monthStripKeys()
{
    DayListFixture f;
    QWidget fenster;
    auto* strip = new MonthStrip(*f.liste, &fenster);
    strip->setGeometry(0, 0, MonthStrip::kBreite, 480);
    f.liste->setParent(&fenster);
    const auto zurueck = qScopeGuard([&f] { f.liste->setParent(nullptr); });
    f.liste->setGeometry(MonthStrip::kBreite, 0, 400, 480);
    QWidget::setTabOrder(f.liste.get(), strip);
    QCOMPARE(strip->focusPolicy(), Qt::TabFocus);
    fenster.show();
    strip->setMarkierterMonat(5);
    fokussieren(f.liste.get());
    const QImage ohne = strip->grab().toImage();
    s_ereignisse->clear();
    QTest::keyClick(f.liste.get(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(strip->hasFocus(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(namen(*s_ereignisse, QAccessible::Focus).value(0), QStringLiteral("Mai"), 5000);
    QAccessibleInterface* leiste = iface(strip);
    QCOMPARE(leiste->focusChild(), leiste->child(4));
    QVERIFY(leiste->child(4)->state().focused);

    // The frame: black at the left edge of May's cell, not there without the focus.
    const int a = strip->height() / 12;
    const QPoint rand(0, 4 * a + a / 2);
    QCOMPARE(QColor(strip->grab().toImage().pixel(rand)), QColor(Qt::black));
    QVERIFY(QColor(ohne.pixel(rand)) != QColor(Qt::black));

    s_ereignisse->clear();
    QTest::keyClick(strip, Qt::Key_Down);
    QTest::keyClick(strip, Qt::Key_Down);
    QTest::keyClick(strip, Qt::Key_Up);
    QCOMPARE(strip->fokusMonat(), 6);
    QCOMPARE(namen(*s_ereignisse, QAccessible::Focus),
             (QStringList{QStringLiteral("Juni"), QStringLiteral("Juli"), QStringLiteral("Juni")}));
    QVERIFY(!leiste->child(4)->state().focused);
    QVERIFY(leiste->child(5)->state().focused);
    // Moving the frame does not jump yet.
    QCOMPARE(strip->markierterMonat(), 5);
    QTest::keyClick(strip, Qt::Key_Home);
    QTest::keyClick(strip, Qt::Key_Up);
    QCOMPARE(strip->fokusMonat(), 1);
    QTest::keyClick(strip, Qt::Key_End);
    QTest::keyClick(strip, Qt::Key_Down);
    QCOMPARE(strip->fokusMonat(), 12);

    QTest::keyClick(strip, Qt::Key_Up);
    QTest::keyClick(strip, Qt::Key_Return);
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2025, 11, 1));
    QCOMPARE(strip->markierterMonat(), 11);
    QTRY_VERIFY_WITH_TIMEOUT(f.liste->hasFocus(), 5000);
    QTest::keyClick(f.liste.get(), Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(strip->hasFocus(), 5000);
    QCOMPARE(strip->fokusMonat(), 11);
    QTest::keyClick(strip, Qt::Key_Left);
    QTest::keyClick(strip, Qt::Key_Space);
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2025, 10, 1));

    // A click jumps and leaves the focus where it was.
    fokussieren(f.liste.get());
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(MonthStrip::kBreite / 2, 2 * a + a / 2));
    QCOMPARE(f.liste->aktuellesDatum(), QDate(2025, 3, 1));
    QVERIFY(f.liste->hasFocus());
}

// The current page tab is selected; focused it is only while the tab row has the keyboard,
// so a reader does not put the user on "Kalender" while the keys go to the page.
void TestAccessibleTree::pageTabFocusedOnlyWithTheFocus()
{
    QTabWidget seiten;
    auto* feld = new QLineEdit;
    seiten.addTab(feld, QStringLiteral("&Kalender"));
    seiten.addTab(new QLineEdit, QStringLiteral("Serientermine"));
    seiten.setTabToolTip(1, QStringLiteral("Alle Serien"));
    seiten.addTab(new QLineEdit, QStringLiteral("Start && Ende"));
    seiten.show();
    fokussieren(feld);
    QAccessibleInterface* leiste = iface(seiten.tabBar());
    QCOMPARE(leiste->role(), QAccessible::PageTabList);
    QCOMPARE(leiste->childCount(), 3);
    QCOMPARE(leiste->child(2)->text(QAccessible::Name), QStringLiteral("Start & Ende"));
    QAccessibleInterface* kalender = leiste->child(0);
    QCOMPARE(kalender->role(), QAccessible::PageTab);
    QCOMPARE(kalender->text(QAccessible::Name), QStringLiteral("Kalender"));
    QCOMPARE(leiste->child(1)->text(QAccessible::Description), QStringLiteral("Alle Serien"));
    QVERIFY(kalender->state().selected);
    QVERIFY(!kalender->state().focused);
    QVERIFY(!leiste->focusChild());

    fokussieren(seiten.tabBar());
    QVERIFY(kalender->state().focused);
    QCOMPARE(leiste->focusChild(), kalender);
    QCOMPARE(leiste->indexOfChild(kalender), 0);
    const QRect r = seiten.tabBar()->tabRect(1);
    QCOMPARE(leiste->childAt(seiten.tabBar()->mapToGlobal(r.center()).x(),
                             seiten.tabBar()->mapToGlobal(r.center()).y()),
             leiste->child(1));
    leiste->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(seiten.currentIndex(), 1);
    QVERIFY(leiste->child(1)->state().focused);
    QVERIFY(!kalender->state().selected);
}

void TestAccessibleTree::yearOverviewDaysAndKeys()
{
    DayListFixture f;
    f.add(kHeute, QStringLiteral("Zahnarzt"));
    YearOverviewWindow jahr(f.kalender, f.designs, f.kategorien, f.sicht);
    jahr.show();
    fokussieren(&jahr);
    QAccessibleInterface* fenster = iface(&jahr);
    QCOMPARE(fenster->role(), QAccessible::List);
    QAccessibleInterface* fokus = fenster->focusChild();
    QVERIFY(fokus);
    QCOMPARE(fokus->text(QAccessible::Name), QStringLiteral("Mittwoch, 14. Mai 2025, 1 Termin"));
    QVERIFY(fokus->state().focused);
    QCOMPARE(fenster->child(fenster->indexOfChild(fokus)), fokus);
    QCOMPARE(fenster->child(0)->text(QAccessible::Name), QStringLiteral("Einen Monat zurück (Pfeil links)"));

    s_ereignisse->clear();
    QTest::keyClick(&jahr, Qt::Key_Down);
    QCOMPARE(jahr.fokusTag(), kHeute.addDays(1));
    QCOMPARE(namen(*s_ereignisse, QAccessible::Focus),
             QStringList{QStringLiteral("Donnerstag, 15. Mai 2025, keine Termine")});

    QSignalSpy sprung(&jahr, &YearOverviewWindow::tagAnspringen);
    QTest::keyClick(&jahr, Qt::Key_Return);
    QCOMPARE(sprung.size(), 1);
    QCOMPARE(sprung.first().first().toLongLong(), f.nr(kHeute.addDays(1)));
}

void TestAccessibleTree::symbolButtonsNamed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hinweis");
    QTest::addColumn<QString>("eigenerName");
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("Kreis") << QStringLiteral("○")
                           << QStringLiteral("Blendet die normalen Termine ein/aus (Strg+^)") << QString()
                           << QStringLiteral("Blendet die normalen Termine ein/aus");
    QTest::newRow("Anzahl") << QStringLiteral("3") << QStringLiteral("Wecker\nNächster: 10:00") << QString()
                            << QStringLiteral("Wecker, 3");
    QTest::newRow("Wort bleibt") << QStringLiteral("Heute") << QStringLiteral("Springt zu heute") << QString()
                                 << QStringLiteral("Heute");
    QTest::newRow("eigener Name") << QStringLiteral("●") << QStringLiteral("Kategorie")
                                  << QStringLiteral("Kategorie 2: Privat")
                                  << QStringLiteral("Kategorie 2: Privat");
}

void TestAccessibleTree::symbolButtonsNamed()
{
    QFETCH(QString, text);
    QFETCH(QString, hinweis);
    QFETCH(QString, eigenerName);
    QFETCH(QString, erwartet);
    QToolButton knopf;
    knopf.setText(text);
    knopf.setToolTip(hinweis);
    if (!eigenerName.isEmpty())
        knopf.setAccessibleName(eigenerName);
    knopf.show();
    QCOMPARE(iface(&knopf)->text(QAccessible::Name), erwartet);
    QCOMPARE(iface(&knopf)->text(QAccessible::Description), hinweis);
    // A new tool tip renames a name that came from the old one, never the owner's.
    knopf.setToolTip(QStringLiteral("Anders"));
    if (eigenerName.isEmpty() && Accessibility::symbolOnly(text))
        QVERIFY(iface(&knopf)->text(QAccessible::Name).startsWith(QStringLiteral("Anders")));
    else
        QCOMPARE(iface(&knopf)->text(QAccessible::Name), erwartet);
}

void TestAccessibleTree::fieldsNamedByTheirLabel_data()
{
    QTest::addColumn<QString>("anordnung");
    QTest::addColumn<QString>("erwartet");
    QTest::newRow("Zeile") << QStringLiteral("zeile") << QStringLiteral("Uhrzeit");
    QTest::newRow("Formular") << QStringLiteral("formular") << QStringLiteral("Uhrzeit");
    QTest::newRow("Raster") << QStringLiteral("raster") << QStringLiteral("Uhrzeit");
    QTest::newRow("nur Hinweis") << QStringLiteral("hinweis") << QStringLiteral("Beginn des Termins");
    QTest::newRow("eigener Name") << QStringLiteral("eigener") << QStringLiteral("Beginn");
}

void TestAccessibleTree::fieldsNamedByTheirLabel()
{
    QFETCH(QString, anordnung);
    QFETCH(QString, erwartet);
    QWidget seite;
    auto* feld = new QLineEdit;
    auto* label = new QLabel(QStringLiteral("&Uhrzeit:"));
    if (anordnung == QStringLiteral("zeile")) {
        auto* l = new QHBoxLayout(&seite);
        l->addWidget(label);
        l->addWidget(feld);
    } else if (anordnung == QStringLiteral("formular")) {
        auto* l = new QFormLayout(&seite);
        l->addRow(QStringLiteral("Uhrzeit:"), feld);
        delete label;
    } else if (anordnung == QStringLiteral("raster")) {
        auto* l = new QGridLayout(&seite);
        l->addWidget(new QLabel(QStringLiteral("Ort")), 0, 0);
        l->addWidget(new QLineEdit, 0, 1);
        l->addWidget(label, 1, 0);
        l->addWidget(feld, 1, 1);
    } else {
        auto* l = new QVBoxLayout(&seite);
        l->addWidget(feld);
        feld->setToolTip(QStringLiteral("Beginn des Termins (Strg+U)"));
        if (anordnung == QStringLiteral("eigener"))
            feld->setAccessibleName(QStringLiteral("Beginn"));
        delete label;
    }
    seite.show();
    QCOMPARE(iface(feld)->text(QAccessible::Name), erwartet);
}

void TestAccessibleTree::categoryAndDateNames()
{
    DayListFixture f;
    f.kategorien.setListe({Kategorie{QStringLiteral("Arbeit"), 255}});
    CategoryFilterBar leiste(f.sicht, f.kategorien);
    leiste.kategorienAnwenden();
    leiste.show();
    QCOMPARE(iface(leiste.knopf(QStringLiteral("ShowN")))->text(QAccessible::Name),
             QStringLiteral("Normale Termine"));
    QCOMPARE(iface(leiste.knopf(QStringLiteral("ShowR")))->text(QAccessible::Name),
             QStringLiteral("Kategorie 1: Arbeit"));
    QCOMPARE(iface(leiste.knopf(QStringLiteral("ShowG")))->text(QAccessible::Name),
             QStringLiteral("Kategorie 2"));
    QVERIFY(iface(leiste.knopf(QStringLiteral("ShowR")))->state().checkable);

    DatePanel panel(*f.liste, nullptr);
    f.liste->JumpToDate(QDate(2026, 12, 14));
    QCOMPARE(iface(&panel)->text(QAccessible::Name),
             QStringLiteral("Markiertes Datum: Montag, 14. Dezember 2026"));
}

void TestAccessibleTree::taskItemsNamed()
{
    TerminListe termine;
    auto offen = std::make_shared<TTermin>();
    offen->Typ = TerminTyp::Aufgabe;
    offen->Text = QStringLiteral("Steuererklärung");
    auto erledigt = std::make_shared<TTermin>();
    erledigt->Typ = TerminTyp::Aufgabe;
    erledigt->Text = QStringLiteral("Reifen wechseln");
    erledigt->DatumZeit = toDateValue(QDate(2025, 4, 1));
    erledigt->checked = true;
    termine.append(offen);
    termine.append(erledigt);
    TaskPanelList liste([&termine](int index) { return termine.value(index); });
    liste.fuellen({AufgabenZeile{1, 0}, AufgabenZeile{2, 1}});
    liste.show();
    QAccessibleInterface* l = iface(&liste);
    QStringList gelesen;
    for (int i = 0; i < l->childCount(); ++i)
        gelesen.append(l->child(i)->text(QAccessible::Name));
    QVERIFY2(gelesen.contains(QStringLiteral("Steuererklärung, offen")), qPrintable(gelesen.join(u'|')));
    QVERIFY2(gelesen.contains(QStringLiteral("Reifen wechseln, am 1. April 2025, erledigt")),
             qPrintable(gelesen.join(u'|')));

    // The keyboard's item carries the same focus frame as the painted views.
    fokussieren(&liste);
    liste.setCurrentRow(1);
    const QRect zeile = liste.visualItemRect(liste.item(1));
    const QImage bild = liste.viewport()->grab().toImage();
    QCOMPARE(QColor(bild.pixel(zeile.left(), zeile.center().y())), QColor(Qt::black));
}

void TestAccessibleTree::syncMessageAnnounced()
{
    SyncStatusPanel panel;
    panel.show();
    s_ereignisse->clear();
    panel.setStatusText(QStringLiteral("Synchronisation fehlgeschlagen: Server nicht erreichbar"));
    QCOMPARE(namen(*s_ereignisse, QAccessible::Alert),
             QStringList{QStringLiteral("Synchronisation fehlgeschlagen: Server nicht erreichbar")});
    s_ereignisse->clear();
    panel.setStatusText(QStringLiteral("Synchronisation fehlgeschlagen: Server nicht erreichbar"));
    QVERIFY(namen(*s_ereignisse, QAccessible::Alert).isEmpty()); // the same text is not said twice
}

QTEST_MAIN(TestAccessibleTree)
#include "TestAccessibleTree.moc"
