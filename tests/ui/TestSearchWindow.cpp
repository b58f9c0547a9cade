// The search window driven with keys and mouse: searching, choosing a result, copying
// marked days, reopening to continue, the drawn rows and the stored check boxes.

#include "calendar/Kalender.h"
#include "storage/SettingsStore.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"
#include "ui/main/SearchWindow.h"
#include "view/DesignVerwaltung.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace tirsanel;

namespace {

// Builds a calendar with a fixed starting moment, a design with fixed row heights, four entries
// and one note file, then shows a SearchWindow ready for a new search. Each test creates its own
// Fixture, so no window or data is shared between tests.
struct Fixture : test::KalenderFixture
{
    DesignVerwaltung designs;
    std::unique_ptr<SearchWindow> fenster;

    Fixture() : KalenderFixture(QDateTime(QDate(2025, 3, 1), QTime(9, 0)))
    {
        GesamtDesign& d = designs.hauptDesign();
        // A standard height of 40 gives rowsAreDrawnLikeCalendarRows a lower bound for each row's
        // height.
        d.TagGenerell.I_HoehenBerechnung = 0;
        d.TagGenerell.I_Standardhoehe = 40;
        // Refreshes the palette after the design fields change and before the window that uses the
        // design is built.
        designs.hintergrundpaletteAktualisieren();
        // The trailing numbers are the entry indices. Entries 0 and 1 share a day, so the first
        // match on that day is index 0. The search "müller" also matches "MÜLLER" and "Müllers",
        // and leaves out only "Meier".
        add(TerminTyp::Termin, QDateTime(QDate(2025, 3, 5), QTime(10, 0)),
            QStringLiteral("Treffen mit Müller"));                                        // 0
        add(TerminTyp::Termin, QDate(2025, 3, 5), QStringLiteral("MÜLLER anrufen"));      // 1
        add(TerminTyp::Termin, QDate(2025, 3, 9), QStringLiteral("Sonntag bei Müllers")); // 2
        add(TerminTyp::Termin, QDate(2025, 3, 6), QStringLiteral("Meier"));               // 3
        // A day that has no entry, only a note file whose text uses a raw umlaut byte and a CRLF
        // line end. The search must still find this day, and choosingAResult expects index -1 for
        // it.
        test::writeAll(pfad(QStringLiteral("2025-03-07.txt")), "M\xfcller kommt\r\n");
        fenster = std::make_unique<SearchWindow>(kalender, designs);
        // Shown and activated before the tests run, because they check keyboard focus and send key
        // events, and these need the active window.
        fenster->show();
        fenster->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fenster.get()));
        // false starts a new search, as with Ctrl+F in reopening.
        fenster->vorbereiten(false);
    }

    // Types like a user, one key event per character (umlauts included), then Enter.
    void suchen(const QString& text)
    {
        QLineEdit* e = fenster->suchText();
        e->setFocus();
        // Selecting all first makes the typed text replace what a previous search left in the
        // field.
        e->selectAll();
        for (const QChar c : text) {
            // Key code 0 with only text makes the line edit insert the character itself, which
            // also works for umlauts that have no Qt::Key of their own.
            QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &druck);
        }
        // Enter in the search text starts the search.
        QTest::keyClick(e, Qt::Key_Return);
    }

    // The day numbers of the results, in the window's order.
    QList<qint64> tage() const
    {
        QList<qint64> out;
        for (const SuchTreffer& t : fenster->treffer())
            out.append(t.tag);
        return out;
    }
};

// The same qint64 day number that the results carry, so tests can compare against treffer, the
// list item text and the signal arguments.
qint64 nr(const QDate& d)
{
    return static_cast<qint64>(toDateValue(d));
}

} // namespace

class TestSearchWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchFocusesTheLatestDay();
    void nothingFound();
    void choosingAResult_data();
    void choosingAResult();
    void copyMarkedDays();
    void reopening();
    void keysPutTheFocusIntoTheSearchText();
    void rowsAreDrawnLikeCalendarRows();
    void storedCheckBoxes();
    void resultsFitTheListsWidth();
};

// Three days are found in ascending order: the day of entries 0 and 1 once (though both match),
// the note day, and entry 2's day. The item text is the day number, and the focus moves to the
// list on the last row, index 2.
void TestSearchWindow::searchFocusesTheLatestDay()
{
    Fixture f;
    QCOMPARE(f.fenster->windowTitle(), QStringLiteral("Suchen..."));
    QCOMPARE(f.fenster->anzahl()->text(), QStringLiteral("0"));
    f.suchen(QStringLiteral("müller"));
    QCOMPARE(f.tage(), (QList<qint64>{nr(QDate(2025, 3, 5)), nr(QDate(2025, 3, 7)), nr(QDate(2025, 3, 9))}));
    QCOMPARE(f.fenster->anzahl()->text(), QStringLiteral("3"));
    QListWidget* liste = f.fenster->ergebnisse();
    QCOMPARE(liste->count(), 3);
    QCOMPARE(liste->item(0)->text(), QString::number(nr(QDate(2025, 3, 5))));
    QVERIFY(liste->hasFocus());
    QCOMPARE(liste->currentRow(), 2);
    QVERIFY(f.fenster->isVisible()); // Enter in the search text searches, it does not close
}

void TestSearchWindow::nothingFound()
{
    Fixture f;
    f.suchen(QStringLiteral("Schulze"));
    // An empty result shows "keine" instead of "0"; the focus stays in the search text with the
    // text selected, ready to be typed over.
    QCOMPARE(f.fenster->anzahl()->text(), QStringLiteral("keine"));
    QCOMPARE(f.fenster->ergebnisse()->count(), 0);
    QVERIFY(f.fenster->suchText()->hasFocus());
    QCOMPARE(f.fenster->suchText()->selectedText(), QStringLiteral("Schulze"));
}

void TestSearchWindow::choosingAResult_data()
{
    // true chooses by mouse double-click, false by Enter on the focused row.
    QTest::addColumn<bool>("maus");
    QTest::addColumn<int>("zeile");
    // The expected day, and below it the expected entry index within that day, -1 when only the
    // note matched.
    QTest::addColumn<QDate>("tag");
    QTest::addColumn<int>("index");
    QTest::newRow("Enter on the focused day") << false << 2 << QDate(2025, 3, 9) << 2;
    QTest::newRow("double-click, first matching entry of the day") << true << 0 << QDate(2025, 3, 5) << 0;
    QTest::newRow("day found through its note selects no entry") << true << 1 << QDate(2025, 3, 7) << -1;
}

void TestSearchWindow::choosingAResult()
{
    QFETCH(bool, maus);
    QFETCH(int, zeile);
    QFETCH(QDate, tag);
    QFETCH(int, index);
    Fixture f;
    QSignalSpy gewaehlt(f.fenster.get(), &SearchWindow::trefferGewaehlt);
    f.suchen(QStringLiteral("müller"));
    QListWidget* liste = f.fenster->ergebnisse();
    if (maus) {
        // The single click first makes the row current; the double-click then chooses it.
        const QPoint p = liste->visualItemRect(liste->item(zeile)).center();
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, p);
    } else {
        // With no mouse click, Enter acts on the row the search focused, which is row 2.
        QTest::keyClick(liste, Qt::Key_Return);
    }
    // Choosing accepts and hides the dialog, and the choice is reported twice: once through
    // trefferGewaehlt and once through gewaehlterTag/gewaehlterIndex.
    QCOMPARE(f.fenster->result(), int(QDialog::Accepted));
    QVERIFY(!f.fenster->isVisible());
    QCOMPARE(gewaehlt.count(), 1);
    QCOMPARE(gewaehlt.at(0).at(0).toLongLong(), nr(tag));
    QCOMPARE(gewaehlt.at(0).at(1).toInt(), index);
    QCOMPARE(f.fenster->gewaehlterTag(), nr(tag));
    QCOMPARE(f.fenster->gewaehlterIndex(), index);
}

void TestSearchWindow::copyMarkedDays()
{
    Fixture f;
    f.suchen(QStringLiteral("müller"));
    QListWidget* liste = f.fenster->ergebnisse();
    // Ctrl+A selects all three days.
    QTest::keyClick(liste, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(liste->selectedItems().size(), 3);
    // Leave out the note day.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      liste->visualItemRect(liste->item(1)).center());
    QCOMPARE(liste->selectedItems().size(), 2);
    // Clearing the clipboard first stops a leftover text from matching.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(liste, Qt::Key_C, Qt::ControlModifier);
    // Each day gets a header line "dd.MM.yyyy weekday Tag:n KW:n" ending in a blank, then one line
    // per entry indented by two spaces, with the time in front for timed entries. A line of 42 '-'
    // separates days, and a line of 42 '=' ends the text.
    const QString erwartet = QStringLiteral("05.03.2025 Mittwoch Tag:64 KW:10 \n"
                                            "  10:00 Treffen mit Müller\n"
                                            "  MÜLLER anrufen\n") +
                             QString(42, u'-') + QStringLiteral("\n09.03.2025 Sonntag Tag:68 KW:10 \n") +
                             QStringLiteral("  Sonntag bei Müllers\n") + QString(42, u'=') + u'\n';
    QCOMPARE(QGuiApplication::clipboard()->text(), erwartet);
    // The copy is also offered as the list's first action.
    QCOMPARE(liste->actions().first()->text(), QStringLiteral("Markierte Tage in die Zwischenablage"));
}

void TestSearchWindow::reopening()
{
    Fixture f;
    f.suchen(QStringLiteral("müller"));
    // true keeps the last results and their count and puts the focus on the list.
    f.fenster->vorbereiten(true); // F3: continue
    QCOMPARE(f.fenster->ergebnisse()->count(), 3);
    QCOMPARE(f.fenster->anzahl()->text(), QStringLiteral("3"));
    QVERIFY(f.fenster->ergebnisse()->hasFocus());

    // false clears the results and the count, and puts the focus back into the search text with
    // the old text selected.
    f.fenster->vorbereiten(false); // Ctrl+F: a new search
    QCOMPARE(f.fenster->ergebnisse()->count(), 0);
    QVERIFY(!f.fenster->hatErgebnisse());
    QCOMPARE(f.fenster->anzahl()->text(), QStringLiteral("0"));
    QVERIFY(f.fenster->suchText()->hasFocus());
    QCOMPARE(f.fenster->suchText()->selectedText(), QStringLiteral("müller"));
}

void TestSearchWindow::keysPutTheFocusIntoTheSearchText()
{
    Fixture f;
    f.suchen(QStringLiteral("müller"));
    // F3 and Ctrl+F, pressed in the result list, both move the focus to the search text; Escape
    // there rejects the dialog.
    QTest::keyClick(f.fenster->ergebnisse(), Qt::Key_F3);
    QVERIFY(f.fenster->suchText()->hasFocus());
    QCOMPARE(f.fenster->suchText()->selectedText(), QStringLiteral("müller"));
    f.fenster->ergebnisse()->setFocus();
    QTest::keyClick(f.fenster->ergebnisse(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(f.fenster->suchText()->hasFocus());
    QTest::keyClick(f.fenster->suchText(), Qt::Key_Escape);
    QCOMPARE(f.fenster->result(), int(QDialog::Rejected));
}

void TestSearchWindow::rowsAreDrawnLikeCalendarRows()
{
    Fixture f;
    f.suchen(QStringLiteral("müller"));
    QListWidget* liste = f.fenster->ergebnisse();
    // The list's row height is the window's zeilenHoehe, which is at least the 40 set in the
    // fixture.
    QCOMPARE(liste->visualItemRect(liste->item(0)).height(), f.fenster->zeilenHoehe(0));
    QVERIFY(f.fenster->zeilenHoehe(0) >= 40);

    const QRect r(0, 0, 600, f.fenster->zeilenHoehe(0));
    // The images are not filled beforehand, so the white and the (250, 255, 155) read at (2, 1)
    // come from zeileZeichnen's own background for the unmarked and the marked row.
    QImage frei(r.size(), QImage::Format_RGB32);
    QImage markiert(r.size(), QImage::Format_RGB32);
    {
        QPainter p(&frei);
        f.fenster->zeileZeichnen(p, r, 0, false);
    }
    {
        QPainter p(&markiert);
        f.fenster->zeileZeichnen(p, r, 0, true);
    }
    QCOMPARE(frei.pixelColor(2, 1), QColor(Qt::white));
    QCOMPARE(markiert.pixelColor(2, 1), QColor(250, 255, 155));
    // The date stands in front of the row, the day itself from x = 100 on.
    bool datum = false;
    // Any pixel that is not white in columns 5 to 94 counts as the date; both loops stop at the
    // first one found.
    for (int x = 5; x < 95 && !datum; ++x)
        for (int y = 0; y < r.height() && !datum; ++y)
            datum = frei.pixelColor(x, y) != QColor(Qt::white);
    QVERIFY(datum);
    bool tag = false;
    // Scans the middle line every third pixel from x = 100 for the day's own drawing.
    for (int x = 100; x < 600 && !tag; x += 3)
        tag = frei.pixelColor(x, r.height() / 2) != QColor(Qt::white);
    QVERIFY(tag);
}

// At the window's default size, with enough results for a vertical scroll bar, each row
// is as wide as the list and there is no horizontal scroll bar.
void TestSearchWindow::resultsFitTheListsWidth()
{
    Fixture f;
    // Thirty more matching days raise the count to 33. With rows of at least 40 px that is at
    // least 1320 px, far more than the 500 px of window height, so a vertical scroll bar must
    // appear.
    for (int i = 0; i < 30; ++i)
        f.add(TerminTyp::Termin, QDate(2025, 4, 1).addDays(i), QStringLiteral("Müller Nr. %1").arg(i));
    f.suchen(QStringLiteral("müller"));
    QListWidget* liste = f.fenster->ergebnisse();
    QCOMPARE(f.fenster->size(), QSize(735, 500));
    // Polled because the scroll bar becomes visible only after the list has been laid out.
    QTRY_VERIFY(liste->verticalScrollBar()->isVisible());
    QVERIFY(!liste->horizontalScrollBar()->isVisible());
    QCOMPARE(liste->horizontalScrollBar()->maximum(), 0);
    // A horizontal range of 0 and rows as wide as the viewport, which is narrowed by the vertical
    // bar, show that no row sticks out.
    QCOMPARE(liste->visualItemRect(liste->item(0)).width(), liste->viewport()->width());
}

void TestSearchWindow::storedCheckBoxes()
{
    Fixture f;
    // A settings file in the fixture's folder that does not exist yet, so loading gives the
    // defaults.
    SettingsStore s(f.pfad(QStringLiteral("settings41.ini")));
    f.fenster->einstellungenLaden(s);
    QCOMPARE(f.fenster->optionen(), SuchOptionen{}); // first start: all on, case ignored

    QTest::mouseClick(f.fenster->schalter(QStringLiteral("SJT")), Qt::LeftButton);
    // A second click this soon would count as a double click: the keyboard toggles too.
    f.fenster->schalter(QStringLiteral("SUppercase"))->setFocus();
    QTest::keyClick(f.fenster->schalter(QStringLiteral("SUppercase")), Qt::Key_Space);
    f.fenster->einstellungenSpeichern(s);
    // The stored check box is compared in upper case, so the spelling of the stored boolean does
    // not matter.
    QCOMPARE(s.value(QStringLiteral("Form12"), QStringLiteral("SJT.Checked")).toUpper(),
             QStringLiteral("FALSE"));

    // A second window loading the same store must get both toggles back: SJT sets jaehrlich and
    // SUppercase sets grossKlein.
    SearchWindow wieder(f.kalender, f.designs);
    wieder.einstellungenLaden(s);
    SuchOptionen erwartet;
    erwartet.jaehrlich = false;
    erwartet.grossKlein = true;
    QCOMPARE(wieder.optionen(), erwartet);
}

QTEST_MAIN(TestSearchWindow)
#include "TestSearchWindow.moc"
