// What the mouse means in the day list, without a list: which press marks its row, what a
// press does to the day's entries, which menu a right release or the menu key opens after
// a gesture and where the entry's menu lies, what a double click does, where the day-note
// symbol lies with large text, and how far the wheel scrolls.

#include "ui/main/DayListMouse.h"

#include <QMetaEnum>
#include <QtTest>

using namespace tirsanel;

namespace {

// The value's name, as the table writes it.
template <class E> QString name(E wert)
{
    // Looks up the name the enum's metadata gives the value, so decisions compare against the
    // table's words; a value with no name yields an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(wert)));
}

// Any word other than "rechts" or "mitte", such as "links", means the left button.
Qt::MouseButton taste(const QString& t)
{
    return t == "rechts" ? Qt::RightButton : t == "mitte" ? Qt::MiddleButton : Qt::LeftButton;
}

// Any word other than "haken" or "link", including the empty zone of the tables, means the entry's
// body.
TrefferZone zone(const QString& z)
{
    return z == "haken" ? TrefferZone::Haken : z == "link" ? TrefferZone::Link : TrefferZone::Eintrag;
}

// Press time in milliseconds; every later time in the tables is this plus an offset, such as
// kStart + 600 for a release 600 ms after the press.
constexpr qint64 kStart = 1'000'000;

} // namespace

class TestDayListMouseDecisions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pressOnRow_data();
    void pressOnRow();
    void pressOnEntries_data();
    void pressOnEntries();
    void rightGesture_data();
    void rightGesture();
    void doubleClick_data();
    void doubleClick();
    void entryMenu_data();
    void entryMenu();
    void noteSymbol_data();
    void noteSymbol();
    void wheel_data();
    void wheel();
};

// zeile -1 stands for a press below the last row; markieren is what druecken returns, uebernehmen
// what zeileUebernehmen returns with markiert rows marked.
void TestDayListMouseDecisions::pressOnRow_data()
{
    QTest::addColumn<QString>("taste");
    QTest::addColumn<int>("zeile");
    QTest::addColumn<int>("markiert"); // rows marked when the right press is looked at
    QTest::addColumn<bool>("markieren");
    QTest::addColumn<bool>("uebernehmen");
    QTest::newRow("left on a row marks it first") << "links" << 4 << 1 << true << false;
    QTest::newRow("left below the last row marks nothing") << "links" << -1 << 1 << false << false;
    QTest::newRow("right on a row takes it alone") << "rechts" << 4 << 1 << false << true;
    QTest::newRow("right keeps several marked rows") << "rechts" << 4 << 2 << false << false;
    QTest::newRow("right below the last row") << "rechts" << -1 << 0 << false << false;
    QTest::newRow("the middle button leaves the rows") << "mitte" << 4 << 1 << false << false;
}

void TestDayListMouseDecisions::pressOnRow()
{
    QFETCH(QString, taste);
    QFETCH(int, zeile);
    QFETCH(int, markiert);
    QFETCH(bool, markieren);
    QFETCH(bool, uebernehmen);
    DayListMouse maus;
    // Only a left press on a real row asks for the row to be marked first; right, middle and
    // presses below the last row do not.
    QCOMPARE(maus.druecken(::taste(taste), QPoint(10, 10), kStart, zeile), markieren);
    // With one row marked a right press on a row takes that row alone; with two marked it keeps
    // them, and the middle button or a miss below the last row never takes one.
    QCOMPARE(DayListMouse::zeileUebernehmen(::taste(taste), zeile, markiert), uebernehmen);
}

// index and gewaehlt are entry indices of the day, -1 for none, and aktion is the expected
// decision's name; index 3 on a day of three entries lies past the last, so it counts as a press
// beside the entries.
void TestDayListMouseDecisions::pressOnEntries_data()
{
    QTest::addColumn<QString>("taste");
    QTest::addColumn<bool>("hatTag");
    QTest::addColumn<int>("index"); // entry hit, -1: none
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("gewaehlt");
    QTest::addColumn<QString>("aktion");

    // The day has three entries.
    QTest::newRow("left on an entry selects it") << "links" << true << 1 << "" << -1 << "Waehlen";
    QTest::newRow("left on the selected entry takes it up")
        << "links" << true << 1 << "" << 1 << "VerschiebungStarten";
    QTest::newRow("left on another entry selects that one") << "links" << true << 2 << "" << 1 << "Waehlen";
    QTest::newRow("check box of an unselected entry toggles")
        << "links" << true << 0 << "haken" << -1 << "Abhaken";
    QTest::newRow("check box of the selected entry takes it up")
        << "links" << true << 0 << "haken" << 0 << "VerschiebungStarten";
    QTest::newRow("link symbol opens the link") << "links" << true << 0 << "link" << -1 << "LinkOeffnen";
    QTest::newRow("link symbol of the selected entry never moves it")
        << "links" << true << 0 << "link" << 0 << "LinkOeffnen";
    QTest::newRow("left beside the entries drops the selection")
        << "links" << true << -1 << "" << 1 << "Abwaehlen";
    QTest::newRow("an area left from entries since removed counts as beside")
        << "links" << true << 3 << "" << 1 << "Abwaehlen";
    QTest::newRow("right on an entry opens its menu") << "rechts" << true << 1 << "" << -1 << "Menue";
    QTest::newRow("right on the selected entry opens its menu, no move")
        << "rechts" << true << 1 << "" << 1 << "Menue";
    QTest::newRow("right beside the entries keeps the selection")
        << "rechts" << true << -1 << "" << 1 << "Nichts";
    QTest::newRow("the middle button on an entry") << "mitte" << true << 1 << "" << -1 << "Nichts";
    QTest::newRow("no current day") << "links" << false << -1 << "" << -1 << "Nichts";
}

void TestDayListMouseDecisions::pressOnEntries()
{
    QFETCH(QString, taste);
    QFETCH(bool, hatTag);
    QFETCH(int, index);
    QFETCH(QString, zone);
    QFETCH(int, gewaehlt);
    QFETCH(QString, aktion);
    DayListMouse maus;
    // The press is recorded first, on row 0, before the entries are asked about.
    maus.druecken(::taste(taste), QPoint(10, 10), kStart, 0);
    DayListMouse::TerminLage lage;
    lage.hatTag = hatTag;
    // A miss gets the zone Keine whatever the zone column holds.
    lage.treffer = {index, index >= 0 ? ::zone(zone) : TrefferZone::Keine};
    lage.gewaehlt = gewaehlt;
    // A day holds three entries, so valid indices are 0 to 2; without a day the count is 0.
    lage.anzahl = hatTag ? 3 : 0;
    QCOMPARE(name(maus.aufTermine(::taste(taste), lage)), aktion);
}

// A right press at (500, 100), a move, the release where the move ended, and then the menu
// key: what each of them opens.
void TestDayListMouseDecisions::rightGesture_data()
{
    QTest::addColumn<bool>("aufTermin");      // the press hit an entry (its menu opened then)
    QTest::addColumn<bool>("terminGewaehlt"); // an entry is selected at the release
    QTest::addColumn<QPoint>("weg");
    QTest::addColumn<int>("bewegtNachMs");
    QTest::addColumn<int>("losNachMs");
    QTest::addColumn<QString>("beimLoslassen");
    QTest::addColumn<QString>("menuetaste");

    QTest::newRow("a click opens the day menu") << false << false << QPoint(0, 0) << 50 << 100 << "Tag"
                                                << "Tag";
    QTest::newRow("a quick drag to the right opens the year")
        << false << false << QPoint(150, 10) << 100 << 600 << "Jahresuebersicht"
        << "Tag";
    QTest::newRow("the same drag too slow opens nothing")
        << false << false << QPoint(150, 10) << 100 << 1200 << "Keins"
        << "Tag";
    QTest::newRow("a long drag down opens nothing")
        << false << false << QPoint(0, 150) << 100 << 600 << "Keins"
        << "Tag";
    QTest::newRow("a drag counts only in its first second")
        << false << false << QPoint(0, 150) << 1100 << 1200 << "Tag"
        << "Tag";
    QTest::newRow("a short drag is still a click") << false << false << QPoint(60, 40) << 100 << 600 << "Tag"
                                                   << "Tag";
    QTest::newRow("the entry's menu opened on the press, not again")
        << true << true << QPoint(0, 0) << 50 << 100 << "Keins"
        << "Termin";
    QTest::newRow("a selected entry's menu after a long drag")
        << false << true << QPoint(0, 150) << 100 << 600 << "Termin"
        << "Termin";
    QTest::newRow("the year also with an entry selected")
        << false << true << QPoint(150, 10) << 100 << 600 << "Jahresuebersicht"
        << "Termin";
}

// The quick drag moves by (150, 10) 100 ms after the press and is released at 600 ms, giving
// Jahresuebersicht; the same drag released at 1200 ms gives Keins, and a (0, 150) move made 1100
// ms after the press counts as a click and opens the day menu.
void TestDayListMouseDecisions::rightGesture()
{
    QFETCH(bool, aufTermin);
    QFETCH(bool, terminGewaehlt);
    QFETCH(QPoint, weg);
    QFETCH(int, bewegtNachMs);
    QFETCH(int, losNachMs);
    QFETCH(QString, beimLoslassen);
    QFETCH(QString, menuetaste);

    DayListMouse maus;
    const QPoint druck(500, 100);
    maus.druecken(Qt::RightButton, druck, kStart, 2);
    DayListMouse::TerminLage lage;
    lage.hatTag = true;
    lage.anzahl = 1;
    // With aufTermin the press hit entry 0 in its body; otherwise it hit nothing.
    lage.treffer = {aufTermin ? 0 : -1, aufTermin ? TrefferZone::Eintrag : TrefferZone::Keine};
    // The result is not checked; the call tells the object whether the press hit an entry, which
    // per the table keeps the release from opening the entry's menu again.
    maus.aufTermine(Qt::RightButton, lage);
    maus.bewegt(druck + weg, kStart + bewegtNachMs);
    // The release comes where the move ended, and terminGewaehlt tells whether an entry is
    // selected at that moment.
    QCOMPARE(name(maus.rechtsLoslassen(druck + weg, kStart + losNachMs, terminGewaehlt)), beimLoslassen);
    // The gesture is over: a drag no longer holds the day menu back.
    QCOMPARE(name(maus.kontextMenue(terminGewaehlt)), menuetaste);
}

// nachMs is the time from the press to the double click; up to 400 ms the entry under the press
// still counts, and at 401 ms it no longer does.
void TestDayListMouseDecisions::doubleClick_data()
{
    QTest::addColumn<bool>("duplizieren");
    QTest::addColumn<bool>("terminGewaehlt");
    QTest::addColumn<int>("nachMs"); // after the press
    QTest::addColumn<bool>("trifft");
    QTest::addColumn<QString>("aktion");
    QTest::newRow("on an empty spot: a new appointment") << false << false << 0 << true << "NeuerTermin";
    QTest::newRow("on an entry: edit it") << false << true << 0 << true << "TerminAendern";
    QTest::newRow("duplicate mode copies, also onto an entry")
        << true << true << 0 << true << "DuplikatAnlegen";
    QTest::newRow("400 ms after the press the entry still counts")
        << false << true << 400 << true << "TerminAendern";
    QTest::newRow("later the entry under it no longer does")
        << false << false << 401 << false << "NeuerTermin";
}

void TestDayListMouseDecisions::doubleClick()
{
    QFETCH(bool, duplizieren);
    QFETCH(bool, terminGewaehlt);
    QFETCH(int, nachMs);
    QFETCH(bool, trifft);
    QFETCH(QString, aktion);
    DayListMouse maus;
    maus.druecken(Qt::LeftButton, QPoint(10, 10), kStart, 0);
    QCOMPARE(maus.doppelklickTrifftTermin(kStart + nachMs), trifft);
    // The action depends only on the two flags: duplicate mode wins even over a selected entry,
    // and without it a selected entry is edited while none gives a new appointment.
    QCOMPARE(name(DayListMouse::doppelklick(duplizieren, terminGewaehlt)), aktion);
}

// The menu key or a right release beside the entries opens the selected entry's menu beside
// it (45 pixels right of its right edge, 90 below its top), as today's row drew it.
void TestDayListMouseDecisions::entryMenu_data()
{
    QTest::addColumn<int>("gewaehlt");
    QTest::addColumn<QPoint>("ort");
    // Entry 1 today spans (110, 40) to (200, 55), so 200 + 45 = 245 and 40 + 90 = 130 give (245,
    // 130); entry 2 is absent today, so its last drawing (300, 400) to (400, 415) gives 445 and
    // 490.
    QTest::newRow("the day's own drawing of the entry") << 1 << QPoint(245, 130);
    QTest::newRow("the first entry of the day") << 0 << QPoint(145, 130);
    QTest::newRow("an entry this day did not draw: where it was drawn last") << 2 << QPoint(445, 490);
}

void TestDayListMouseDecisions::entryMenu()
{
    QFETCH(int, gewaehlt);
    QFETCH(QPoint, ort);
    // Entry 1 spans several days: its last drawing was on a row further down.
    const std::vector<EintragsFlaeche> heute{{0, QRect(QPoint(10, 40), QPoint(100, 55))},
                                             {1, QRect(QPoint(110, 40), QPoint(200, 55))}};
    const QRect zuletzt(QPoint(300, 400), QPoint(400, 415));
    // nebenTermin gets the last drawing, today's areas and the selected index, and takes today's
    // area whenever the index has one.
    QCOMPARE(DayListMouse::nebenTermin(zuletzt, heute, gewaehlt), ort);
}

// The design puts the symbol at (300, 2), 12 pixels wide (edges included) and 15 high
// (edges excluded), in its own pixels; with large text the row is drawn larger as a whole.
void TestDayListMouseDecisions::noteSymbol_data()
{
    // With factor 1.5 on the row at 120 the symbol starts near x 450 and y 123 and is about 18 px
    // wide, ending near 468, so (460, 130) hits, (470, 10) misses past it and the design's (305,
    // 127) lies left of it.
    QTest::addColumn<double>("faktor");
    QTest::addColumn<QRect>("zeile");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("getroffen");
    // Rows are 40 px high, one at the top and one starting at y 120.
    const QRect oben(0, 0, 800, 40);
    const QRect weiterUnten(0, 120, 800, 40);
    QTest::newRow("inside") << 1.0 << oben << QPoint(305, 7) << true;
    QTest::newRow("the right edge counts") << 1.0 << oben << QPoint(312, 7) << true;
    QTest::newRow("the top edge does not") << 1.0 << oben << QPoint(305, 2) << false;
    QTest::newRow("measured from the row's top") << 1.0 << weiterUnten << QPoint(305, 127) << true;
    QTest::newRow("the row above's place") << 1.0 << weiterUnten << QPoint(305, 7) << false;
    QTest::newRow("large text: where it is drawn") << 1.5 << weiterUnten << QPoint(460, 130) << true;
    QTest::newRow("large text: not at the design's pixel") << 1.5 << weiterUnten << QPoint(305, 127) << false;
    QTest::newRow("large text: past the grown right edge") << 1.5 << oben << QPoint(470, 10) << false;
    // A default QRect stands for a row not on screen, and no point hits then.
    QTest::newRow("a row not on screen") << 1.0 << QRect() << QPoint(305, 7) << false;
}

void TestDayListMouseDecisions::noteSymbol()
{
    QFETCH(double, faktor);
    QFETCH(QRect, zeile);
    QFETCH(QPoint, pos);
    QFETCH(bool, getroffen);
    // 300 and 2 are the symbol's design origin, scaled by faktor together with its size and its
    // offset from the row top.
    QCOMPARE(DayListMouse::notizsymbol(pos, zeile, faktor, 300, 2), getroffen);
}

// winkel uses Qt's wheel units, 120 per notch; each whole notch scrolls three rows against the
// sign, so -240 gives 6, while 60 gives 0 and -180 gives 3 because the partial notch is dropped.
void TestDayListMouseDecisions::wheel_data()
{
    QTest::addColumn<int>("winkel");
    QTest::addColumn<int>("zeilen");
    QTest::newRow("one notch up") << 120 << -3;
    QTest::newRow("two notches down") << -240 << 6;
    QTest::newRow("less than a notch") << 60 << 0;
    QTest::newRow("a notch and a half counts one") << -180 << 3;
}

void TestDayListMouseDecisions::wheel()
{
    QFETCH(int, winkel);
    QFETCH(int, zeilen);
    QCOMPARE(DayListMouse::radZeilen(winkel), zeilen);
}

QTEST_MAIN(TestDayListMouseDecisions)
#include "TestDayListMouseDecisions.moc"
