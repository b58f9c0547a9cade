// Which entries the task panel lists, in which order, the list selector's items, new
// tasks and ticking.

#include "calendar/Aufgaben.h"
#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "support/KalenderFixture.h"

#include <QTest>
#include <cmath>

using namespace tirsanel;

namespace {

// Calendar fixture built with 28.04.2025 09:00 as its current time. The numbers after the entries
// in standard() are their positions in kalender.termine(), which the panel rows refer to by index.
struct Fixture : test::KalenderFixture
{
    Fixture() : KalenderFixture(QDateTime(QDate(2025, 4, 28), QTime(9, 0))) {}

    // The panel's standard fixture; indexes in the comments.
    void standard()
    {
        // The entries cover each case the panel tells apart: tasks on two lists and without one, a
        // done task, checkable appointments both open and done, and a plain appointment. They also
        // cover a deleted task, a task with k set to 1, a task without a due date and a deleted
        // checkable appointment.
        aufgabe(QDate(2025, 5, 3), QStringLiteral("Milch"), QStringLiteral("Einkaufsliste")); // 0
        aufgabe(QDate(2025, 5, 1), QStringLiteral("Brot"), QStringLiteral("Einkaufsliste"));  // 1
        aufgabe(QDate(2025, 5, 2), QStringLiteral("Steuer"));                                 // 2
        aufgabe(QDate(2025, 4, 1), QStringLiteral("Film"), QStringLiteral("Lieblingsfilme"))->checked =
            true;                                                                                   // 3
        add(TerminTyp::Termin, QDate(2025, 5, 5), QStringLiteral("Arzt"))->checkable = true;        // 4
        TerminPtr zahnarzt = add(TerminTyp::Termin, QDate(2025, 5, 6), QStringLiteral("Zahnarzt")); // 5
        zahnarzt->checkable = true;
        zahnarzt->checked = true;
        add(TerminTyp::Termin, QDate(2025, 5, 7), QStringLiteral("Party"));                             // 6
        aufgabe(QDate(2025, 5, 1), QStringLiteral("Alt"))->del = 1;                                     // 7
        aufgabe(QDate(2025, 5, 2), QStringLiteral("Geheim"))->k = 1;                                    // 8
        aufgabe(QDate(), QStringLiteral("Ohne Datum"));                                                 // 9
        TerminPtr geloeschtErledigt = add(TerminTyp::Termin, QDate(2025, 5, 6), QStringLiteral("Weg")); // 10
        geloeschtErledigt->checkable = true;
        geloeschtErledigt->del = 1;
    }

    // Maps panel rows back to entry texts through each row's index, so the comparisons read as
    // names rather than positions.
    QStringList texte(const QList<AufgabenZeile>& zeilen) const
    {
        QStringList out;
        for (const AufgabenZeile& z : zeilen)
            out.append(kalender.termine().at(z.index)->Text);
        return out;
    }
};

} // namespace

class TestAufgaben : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refresh_data();
    void refresh();
    void itemNumbers();
    void impossibleDueDatesLast();
    void selectorItems_data();
    void selectorItems();
    void listSelection_data();
    void listSelection();
    void newTask_data();
    void newTask();
    void tickingSavesAtOnce();
    void tickingOutsideTheListDoesNothing();
};

// auswahl is the selector value and aus holds the letters of the filters switched off. offen and
// erledigt are the expected open and done texts, in panel order.
void TestAufgaben::refresh_data()
{
    QTest::addColumn<QString>("auswahl");
    QTest::addColumn<QString>("aus"); // filters switched off: R (category 1), S (series, yearly, multi-day)
    QTest::addColumn<QStringList>("offen");
    QTest::addColumn<QStringList>("erledigt");

    // The task without a due date is dated day 0; by text its number "9" would sort
    // after every dated task.
    QTest::newRow("all tasks by due day, then entry order")
        << AufgabenAuswahl::Alle << QString()
        << QStringList{"Ohne Datum", "Brot", "Steuer", "Geheim", "Milch"} << QStringList{"Film"};
    // Only the list's own two tasks appear. Brot comes before Milch because its due day is
    // earlier, even though it was entered later.
    QTest::newRow("one list") << QStringLiteral("Einkaufsliste") << QString() << QStringList{"Brot", "Milch"}
                              << QStringList{};
    QTest::newRow("a list of done tasks only")
        << QStringLiteral("Lieblingsfilme") << QString() << QStringList{} << QStringList{"Film"};
    // Tasks without a list include the undated one and the one with k = 1. The deleted task Alt
    // appears in no row.
    QTest::newRow("without list") << AufgabenAuswahl::OhneListe << QString()
                                  << QStringList{"Ohne Datum", "Steuer", "Geheim"} << QStringList{};
    // An empty selector value gives the same result as the without-list choice.
    QTest::newRow("empty selector shows tasks without list")
        << QString() << QString() << QStringList{"Ohne Datum", "Steuer", "Geheim"} << QStringList{};
    // This choice lists only appointments marked checkable: Party has no check box and Weg is
    // deleted, so neither of them shows.
    QTest::newRow("appointments with check box instead of tasks")
        << AufgabenAuswahl::TermineMitCheckbox << QString() << QStringList{"Arzt"} << QStringList{"Zahnarzt"};
    // Switching R off hides Geheim, the task with k = 1, while every other task stays.
    QTest::newRow("category switched off")
        << AufgabenAuswahl::Alle << QStringLiteral("R")
        << QStringList{"Ohne Datum", "Brot", "Steuer", "Milch"} << QStringList{"Film"};
    // S turns off three kind filters at once, yet the task lists are the same as with no filter
    // switched off.
    QTest::newRow("kind filters never hide tasks")
        << AufgabenAuswahl::Alle << QStringLiteral("S")
        << QStringList{"Ohne Datum", "Brot", "Steuer", "Geheim", "Milch"} << QStringList{"Film"};
    // A list name that no task carries yields two empty lists rather than an error.
    QTest::newRow("unknown list") << QStringLiteral("Gibt es nicht") << QString() << QStringList{}
                                  << QStringList{};
}

void TestAufgaben::refresh()
{
    QFETCH(QString, auswahl);
    QFETCH(QString, aus);
    QFETCH(QStringList, offen);
    QFETCH(QStringList, erledigt);
    // The visibility defaults change only for the letters given in aus; S clears ShowST, ShowJ and
    // ShowM together.
    Fixture f;
    f.standard();
    Sichtbarkeit sicht;
    sicht.ShowR = !aus.contains(u'R');
    if (aus.contains(u'S'))
        sicht.ShowST = sicht.ShowJ = sicht.ShowM = false;

    const AufgabenStand stand = AufgabenRefresh(f.kalender.termine(), auswahl, sicht);
    QCOMPARE(f.texte(stand.offen), offen);
    QCOMPARE(f.texte(stand.erledigt), erledigt);
}

// Each row holds a sort key and the entry index. Open tasks use the key day × 1000000 + index: the
// undated task at index 9 gets 0 × 1000000 + 9 = 9, and Brot at index 1 gets the date value of
// 01.05.2025 × 1000000 + 1. The done task Film gets its bare index, 3.
void TestAufgaben::itemNumbers()
{
    Fixture f;
    f.standard();
    const AufgabenStand stand = AufgabenRefresh(f.kalender.termine(), AufgabenAuswahl::Alle, Sichtbarkeit());
    const qint64 erster = static_cast<qint64>(toDateValue(QDate(2025, 5, 1)));
    QCOMPARE(stand.offen.at(0), (AufgabenZeile{9, 9}));
    QCOMPARE(stand.offen.at(1), (AufgabenZeile{erster * 1000000 + 1, 1}));
    QCOMPARE(stand.erledigt.at(0), (AufgabenZeile{3, 3}));
}

// A due date outside 01.01.0100 to 31.12.9999 (from a damaged store) keeps the task in
// the panel, behind every real date, with a number that does not overflow.
void TestAufgaben::impossibleDueDatesLast()
{
    // Three tasks get a raw DatumZeit: one far past the range, one far below it (-5e18), and NaN.
    // A fourth task is due in the year 10000. All four must sort behind Brot and Steuer, even the
    // one below the range, and among themselves they keep entry order.
    Fixture f;
    f.aufgabe(QDate(2025, 5, 2), QStringLiteral("Steuer"));                           // 0
    f.aufgabe(QDate(2025, 5, 1), QStringLiteral("Fern"))->DatumZeit = 1e300;          // 1
    f.aufgabe(QDate(2025, 5, 1), QStringLiteral("Urzeit"))->DatumZeit = -5e18;        // 2
    f.aufgabe(QDate(2025, 5, 1), QStringLiteral("Nichts"))->DatumZeit = std::nan(""); // 3
    f.aufgabe(QDate(2025, 5, 1), QStringLiteral("Brot"));                             // 4
    f.aufgabe(QDate(10000, 1, 1), QStringLiteral("Jahr 10000"));                      // 5
    const AufgabenStand stand = AufgabenRefresh(f.kalender.termine(), AufgabenAuswahl::Alle, Sichtbarkeit());
    QCOMPARE(f.texte(stand.offen), (QStringList{"Brot", "Steuer", "Fern", "Urzeit", "Nichts", "Jahr 10000"}));
    // All out-of-range tasks share the day one past kLetzterDarstellbarerTag. So Fern at index 1
    // gets dahinter × 1000000 + 1, and Jahr 10000 at index 5 gets dahinter × 1000000 + 5.
    const qint64 dahinter = kLetzterDarstellbarerTag + 1;
    QCOMPARE(stand.offen.at(2), (AufgabenZeile{dahinter * 1000000 + 1, 1}));
    QCOMPARE(stand.offen.at(5), (AufgabenZeile{dahinter * 1000000 + 5, 5}));
}

// listen creates one task per name, each due 01.05.2025; namen is the expected sorted list of
// distinct names.
void TestAufgaben::selectorItems_data()
{
    QTest::addColumn<QStringList>("listen"); // list names of live tasks; "~" marks a deleted task
    QTest::addColumn<QStringList>("namen");

    QTest::newRow("none") << QStringList{} << QStringList{};
    // Äpfel sorts with A and einkauf with E, whatever their case.
    QTest::newRow("sorted, case-insensitive, umlauts by their letter")
        << QStringList{"Zimmer", "einkauf", "Äpfel", "Bücher"}
        << QStringList{"Äpfel", "Bücher", "einkauf", "Zimmer"};
    QTest::newRow("each name once") << QStringList{"Filme", "Filme", "Bad"} << QStringList{"Bad", "Filme"};
    QTest::newRow("a list whose tasks are all deleted disappears")
        << QStringList{"~Alt", "Neu"} << QStringList{"Neu"};
    QTest::newRow("empty names are no list") << QStringList{"", "Neu"} << QStringList{"Neu"};
}

void TestAufgaben::selectorItems()
{
    QFETCH(QStringList, listen);
    QFETCH(QStringList, namen);
    Fixture f;
    for (const QString& l : listen) {
        const bool geloescht = l.startsWith(u'~');
        // A leading ~ is cut off before the name is stored, and that task is marked deleted.
        f.aufgabe(QDate(2025, 5, 1), QStringLiteral("x"), geloescht ? l.mid(1) : l)->del = geloescht ? 1 : 0;
    }
    // An appointment's list field is no task list.
    f.add(TerminTyp::Termin, QDate(2025, 5, 1), QStringLiteral("y"))->Liste = QStringLiteral("Termine");

    // The selector shows its three fixed choices first, followed by the list names in the order
    // aufgabenListenSortiert gives.
    QCOMPARE(aufgabenListenSortiert(f.kalender.termine()), namen);
    QCOMPARE(CBListeEintraege(f.kalender.termine()),
             QStringList({"-Alle-", "-ohne Liste-", "-Termine mit Checkbox-"}) + namen);
}

void TestAufgaben::listSelection_data()
{
    QTest::addColumn<QString>("auswahl");
    QTest::addColumn<bool>("liste");
    QTest::newRow("all") << AufgabenAuswahl::Alle << false;
    QTest::newRow("without list") << AufgabenAuswahl::OhneListe << false;
    QTest::newRow("appointments") << AufgabenAuswahl::TermineMitCheckbox << false;
    QTest::newRow("nothing chosen") << QString() << false;
    QTest::newRow("a list") << QStringLiteral("Einkaufsliste") << true;
}

// Only an actual list name counts as a list choice; the three fixed choices and an empty value do
// not.
void TestAufgaben::listSelection()
{
    QFETCH(QString, auswahl);
    QFETCH(bool, liste);
    QCOMPARE(istListenAuswahl(auswahl), liste);
}

void TestAufgaben::newTask_data()
{
    QTest::addColumn<QString>("auswahl");
    QTest::addColumn<QString>("liste");
    QTest::newRow("made under a list gets it")
        << QStringLiteral("Einkaufsliste") << QStringLiteral("Einkaufsliste");
    QTest::newRow("made under all gets none") << AufgabenAuswahl::Alle << QString();
    QTest::newRow("made under appointments gets none") << AufgabenAuswahl::TermineMitCheckbox << QString();
}

// The new task is due on the given day, takes k from the second argument, has an empty text, and
// gets a list only when it is made under a list choice.
void TestAufgaben::newTask()
{
    QFETCH(QString, auswahl);
    QFETCH(QString, liste);
    const TerminPtr t = neueAufgabe(QDate(2025, 5, 14), 3, auswahl);
    QCOMPARE(t->Typ, TerminTyp::Aufgabe);
    QCOMPARE(t->DatumZeit, toDateValue(QDate(2025, 5, 14)));
    QCOMPARE(t->k, 3);
    QCOMPARE(t->Liste, liste);
    QVERIFY(t->Text.isEmpty());
}

// Rev is set to 7 and the clock is moved on 60 seconds, so a Rev of 0 and a fresh Timestamp can
// only come from the tick.
void TestAufgaben::tickingSavesAtOnce()
{
    Fixture f;
    f.standard();
    f.kalender.termine().at(2)->Rev = 7;
    f.uhr.clock().advanceSecs(60);
    const DateValue jetzt = JetztUTC();

    QVERIFY(aufgabeAbhaken(f.kalender, 2));
    const TTermin& t = *f.kalender.termine().at(2);
    QVERIFY(t.checked);
    QCOMPARE(t.Rev, 0);
    QVERIFY(std::fabs(t.Timestamp - jetzt) < 1e-6);
    QCOMPARE(
        f.texte(AufgabenRefresh(f.kalender.termine(), AufgabenAuswahl::OhneListe, Sichtbarkeit()).erledigt),
        QStringList{"Steuer"});

    // A second Kalender loading the same folder sees the tick, so aufgabeAbhaken wrote it to disk
    // before returning.
    Kalender wieder(f.ordner(), nullptr);
    QVERIFY(wieder.TermineLaden());
    QVERIFY(wieder.termine().at(2)->checked);

    // Ticking the same entry again clears checked, so the call toggles the state.
    QVERIFY(aufgabeAbhaken(f.kalender, 2));
    QVERIFY(!f.kalender.termine().at(2)->checked);
}

void TestAufgaben::tickingOutsideTheListDoesNothing()
{
    Fixture f;
    f.standard();
    // Index -1 and the index just past the last entry are both rejected with false.
    QVERIFY(!aufgabeAbhaken(f.kalender, -1));
    QVERIFY(!aufgabeAbhaken(f.kalender, static_cast<int>(f.kalender.termine().size())));
    // No termine.dat appears, so a rejected tick writes nothing.
    QVERIFY(!QFile::exists(f.pfad(QStringLiteral("termine.dat"))));
}

QTEST_GUILESS_MAIN(TestAufgaben)
#include "TestAufgaben.moc"
