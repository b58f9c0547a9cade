/*
 * Qt Test cases that drive the appointment editor dialog through synthetic key events and through
 * widgets looked up by object name. They check texts, quick time typing, category shortcuts,
 * closing keys, focus per page, the series page round trip, category item drawing, and the dialog
 * as used by the calendar commands. Each test function gets a new fixture, settings store and
 * editor from init, and cleanup destroys them again. The key helpers send events to whatever
 * widget has the focus, so a test must open the dialog and settle the focus before it types.
 * neuerTermin prepares the appointment page with a fixed date and time.
 */
#include "GetippteDaten.h"
#include "GetippteZeiten.h"
#include "calendar/Kalender.h"
#include "calendar/TerminBefehle.h"
#include "storage/SettingsStore.h"
#include "support/FokusTasten.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"
#include "ui/common/CircumflexKey.h"
#include "ui/common/TimeEdit.h"
#include "ui/editor/CategoryCombo.h"
#include "ui/editor/EntryEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace tirsanel;

namespace {

// Fixed "today": init starts the fixture's clock at this date at 10:00, and clearST expects the
// end date, and the start date for an invalid date, to fall back to it.
const QDate kHeute(2025, 3, 3);

// The combo puts "Keine Kategorie" before these five entries, so texte expects six items with
// "Grün" at index 2, and in kategorieTasten Ctrl+7 and Ctrl+0 find no entry and leave the index
// alone.
Kategorien fuenfKategorien()
{
    return Kategorien({{QStringLiteral("Rot"), 255},
                       {QStringLiteral("Grün"), 0x008000},
                       {QStringLiteral("Blau"), 0xFF0000},
                       {QStringLiteral("Gelb"), 0x00FFFF},
                       {QStringLiteral("Privat"), 0}});
}

// ASCII digits map to Key_0..Key_9 and space maps to Key_Space. Anything else uses the Unicode
// value of its upper case, which for the letters A–Z equals Qt's key codes; 'ü' yields the code of
// 'Ü'. Non-ASCII digits skip the first branch.
int tasteFuer(QChar c)
{
    if (c.isDigit() && c.unicode() < 128)
        return Qt::Key_0 + c.digitValue();
    if (c == u' ')
        return Qt::Key_Space;
    return c.toUpper().unicode();
}

// One key event per character: QTest::keyClicks cannot send umlauts.
void tippen(const QString& text)
{
    // The focus widget is looked up again for each character, so if a key moves the focus, the
    // following characters go to the new focus widget.
    for (QChar c : text) {
        QWidget* ziel = QApplication::focusWidget();
        // On failure QVERIFY2 only returns from this helper; the calling test is already marked
        // failed but keeps running.
        QVERIFY2(ziel, "no focus widget");
        QKeyEvent druck(QEvent::KeyPress, tasteFuer(c), Qt::NoModifier, QString(c));
        QApplication::sendEvent(ziel, &druck);
        QKeyEvent los(QEvent::KeyRelease, tasteFuer(c), Qt::NoModifier, QString(c));
        QApplication::sendEvent(ziel, &los);
    }
}

// Sends only a press with no release; the text defaults to empty, so keys like Return or Escape
// carry no text.
void taste(int key, Qt::KeyboardModifiers mod = Qt::NoModifier, const QString& text = {})
{
    QWidget* ziel = QApplication::focusWidget();
    QVERIFY2(ziel, "no focus widget");
    QKeyEvent druck(QEvent::KeyPress, key, mod, text);
    QApplication::sendEvent(ziel, &druck);
}

// A key with its native scan code, as the keyboard of the desktop sends it; `angenommen`
// tells whether someone took it (a key the X11 filter offers starts as not accepted).
bool physischeTaste(int key, Qt::KeyboardModifiers mod, quint32 scan)
{
    // With no focus widget it reports the key as not taken.
    QWidget* ziel = QApplication::focusWidget();
    if (!ziel)
        return false;
    // This constructor sets the native scan code to scan, with native virtual key and native
    // modifiers both 0.
    QKeyEvent druck(QEvent::KeyPress, key, mod, scan, 0, 0, QString());
    // A QKeyEvent starts out accepted, so it is cleared first; afterwards isAccepted tells whether
    // some handler took the key.
    druck.setAccepted(false);
    QApplication::sendEvent(ziel, &druck);
    return druck.isAccepted();
}

} // namespace

// Each test works on m_form, which is built against m_settings, whose ini file lives in the
// fixture's folder m_f.
class TestTerminForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::DatenordnerFixture> m_f;
    // The editor gets this store as a raw pointer, so the store must outlive the editor; cleanup
    // resets them in that order.
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<EntryEditor> m_form;

    // Finds a control by object name; a missing one aborts the whole test run via qFatal instead
    // of failing only the current test.
    template <typename T> T* feld(const char* name)
    {
        T* w = m_form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("control %s missing", name);
        return w;
    }

    // Shows the dialog on the appointment page as a new appointment does.
    void neuerTermin(const QString& text = {})
    {
        // Starts from the editor's current values, so the other pages keep their fields, and
        // overrides only the appointment page, its title, date, time and text.
        TerminFormWerte w = m_form->werte();
        w.seite = EditorSeite::Termin;
        w.titel = QStringLiteral("Neuen Termin anlegen...");
        w.T_date = kHeute;
        // With empty text the dialog still shows 00:00 (schnellesTippen checks this); with text
        // the 17:45 remains, so typing "20" and then a letter gives 20:45.
        w.t_time = QTime(17, 45);
        w.t_text = text;
        m_form->setWerte(w);
        m_form->open();
        // Waiting for the active window makes sure a focus widget exists before any key helper
        // runs.
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    }

private Q_SLOTS:
    // Runs before every test function: a new data folder with its clock set to kHeute at 10:00, a
    // settings file inside it, and an editor with no parent.
    void init()
    {
        m_f = std::make_unique<test::DatenordnerFixture>(QDateTime(kHeute, QTime(10, 0)));
        m_settings = std::make_unique<SettingsStore>(m_f->pfad(QStringLiteral("settings41.ini")));
        m_form = std::make_unique<EntryEditor>(nullptr, m_settings.get());
        m_form->setKategorien(fuenfKategorien());
    }

    // Reverse order of init: the editor goes first because it holds the settings pointer, and the
    // fixture's folder goes last.
    void cleanup()
    {
        m_form.reset();
        m_settings.reset();
        m_f.reset();
    }

    // Besides the texts, this pins the object names of the controls, since feld aborts on any name
    // that is missing.
    void texte()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Termin bearbeiten..."));
        QCOMPARE(m_form->size(), QSize(840, 441));
        QCOMPARE(feld<QLabel>("Panel1")->text(),
                 QStringLiteral("(Strg.+1,2,3... Bild hoch/runter,  §,$,%,&)"));
        QCOMPARE(feld<QCheckBox>("t_checkable")->text(),
                 QStringLiteral("mit Checkbox 'erledigt' [Strg.+Leertaste]"));
        QCOMPARE(feld<QCheckBox>("a_due")->text(), QStringLiteral("Fälligkeitsdatum:"));
        QCOMPARE(feld<QPushButton>("BrowseBitBtn1")->text(), QStringLiteral("Laden..."));
        QCOMPARE(feld<QPushButton>("CancelButton2")->text(), QStringLiteral("Abbrechen"));
        QVERIFY(feld<QPushButton>("OKButton1")->isDefault());
        QCOMPARE(feld<QRadioButton>("st_RadioGroup1_1")->text(), QStringLiteral("an jedem            ."));
        QCOMPARE(feld<QRadioButton>("st_RadioGroup1_2")->text(), QStringLiteral("am             . letzten"));
        QCOMPARE(feld<QComboBox>("st_EveryWochentag")->itemText(8), QStringLiteral("Wochenende: Sa+So"));
        QCOMPARE(feld<QComboBox>("st_imMonate")->itemText(3), QStringLiteral("im März"));
        QCOMPARE(feld<QComboBox>("st_TageWochen")->currentText(), QStringLiteral("Wochen"));
        QCOMPARE(feld<QSpinBox>("st_AmLetztenZahl")->maximum(), 30);
        QCOMPARE(feld<QDateEdit>("dateinput")->displayFormat(), QStringLiteral("dd.MM"));
        QCOMPARE(feld<QDateEdit>("T_date")->displayFormat(), QStringLiteral("dd.MM.yyyy"));
        QVERIFY(feld<QLabel>("AufgabenErklaerung")
                    ->text()
                    .startsWith(
                        QStringLiteral("Die Aufgaben können in Listen organisiert werden. \nNutzen Sie")));
        auto* kat = feld<CategoryCombo>("CBKat");
        QCOMPARE(kat->count(), 6);
        QCOMPARE(kat->itemText(0), QStringLiteral("Keine Kategorie"));
        QCOMPARE(kat->itemText(2), QStringLiteral("Grün"));
    }

    // Columns: the existing text, the keys typed into the time field, and the time and text
    // expected after Ctrl+Return. For example, "9Probe" ends the time after one digit (9:00), and
    // "930" reads as 9:30. "Üben" leaves 0:00 and keeps the whole word as text. With "arty"
    // present, "20P" gives 20:45 and "Party", keeping the minutes from neuerTermin. "7 !" after
    // "Kino" gives 7:45 and "Kino!" without a blank. A backspace after "20" leaves 0:00.
    void schnellesTippen_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<QTime>("zeit");
        QTest::addColumn<QString>("text");
        QTest::newRow("20Party") << QString() << QStringLiteral("20Party") << QTime(20, 0)
                                 << QStringLiteral("Party");
        QTest::newRow("1030 Sitzung")
            << QString() << QStringLiteral("1030 Sitzung") << QTime(10, 30) << QStringLiteral("Sitzung");
        QTest::newRow("9") << QString() << QStringLiteral("9") << QTime(9, 0) << QString();
        QTest::newRow("9P: zweite Taste kein Trenner")
            << QString() << QStringLiteral("9Probe") << QTime(9, 0) << QStringLiteral("Probe");
        QTest::newRow("9:30 Trenner als zweite Taste")
            << QString() << QStringLiteral("9:30Essen") << QTime(9, 30) << QStringLiteral("Essen");
        QTest::newRow("9,15") << QString() << QStringLiteral("9,15") << QTime(9, 15) << QString();
        QTest::newRow("12.30 Trenner als dritte Taste")
            << QString() << QStringLiteral("12.30") << QTime(12, 30) << QString();
        QTest::newRow("930") << QString() << QStringLiteral("930") << QTime(9, 30) << QString();
        QTest::newRow("Umlaut zuerst")
            << QString() << QStringLiteral("Üben") << QTime(0, 0) << QStringLiteral("Üben");
        QTest::newRow("vor vorhandenen Text")
            << QStringLiteral("arty") << QStringLiteral("20P") << QTime(20, 45) << QStringLiteral("Party");
        QTest::newRow("Leertaste ohne Blank")
            << QStringLiteral("Kino") << QStringLiteral("7 !") << QTime(7, 45) << QStringLiteral("Kino!");
        QTest::newRow("Rücktaste") << QString() << QStringLiteral("20\b") << QTime(0, 0) << QString();
    }

    // What the first-run note teaches: Ctrl+Enter, type "20Party", Ctrl+Enter, done.
    void schnellesTippen()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, eingabe);
        QFETCH(QTime, zeit);
        QFETCH(QString, text);
        neuerTermin(vorher);
        auto* t_time = feld<TimeEdit>("t_time");
        if (vorher.isEmpty()) {
            QCOMPARE(QApplication::focusWidget(), t_time);
            QCOMPARE(t_time->time(), QTime(0, 0));
        } else {
            QCOMPARE(QApplication::focusWidget(), feld<QLineEdit>("t_text"));
            t_time->setFocus();
            QCOMPARE(QApplication::focusWidget(), t_time);
        }
        for (QChar c : eingabe) {
            // Backspace goes through taste with "\b" as its text, because tippen has no key
            // mapping for it.
            if (c == u'\b')
                taste(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            else
                tippen(QString(c));
        }
        // Ctrl+Return has to accept and close the dialog; the values are read only after that.
        taste(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
        QCOMPARE(m_form->werte().t_time, zeit);
        QCOMPARE(m_form->werte().t_text, text);
    }

    // Columns: the starting index in the category combo, the key, the modifiers and the expected
    // index. Ctrl+digit picks entry n if it exists. Ctrl+^, plain or as a dead key, picks 0, while
    // ^ without Ctrl does nothing. PageDown and PageUp step by one and stop at 5 and 0.
    void kategorieTasten_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mod");
        QTest::addColumn<int>("erwartet");
        const int strg = int(Qt::ControlModifier);
        QTest::newRow("Strg+3") << 0 << int(Qt::Key_3) << strg << 3;
        QTest::newRow("Strg+5") << 1 << int(Qt::Key_5) << strg << 5;
        QTest::newRow("Strg+7 bei sechs Einträgen") << 2 << int(Qt::Key_7) << strg << 2;
        QTest::newRow("Strg+0 bei sechs Einträgen") << 2 << int(Qt::Key_0) << strg << 2;
        QTest::newRow("Strg+^") << 4 << int(Qt::Key_AsciiCircum) << strg << 0;
        QTest::newRow("Strg+^ als tote Taste") << 4 << int(Qt::Key_Dead_Circumflex) << strg << 0;
        QTest::newRow("^ ohne Strg bleibt") << 4 << int(Qt::Key_Dead_Circumflex) << 0 << 4;
        QTest::newRow("Bild runter") << 2 << int(Qt::Key_PageDown) << 0 << 3;
        QTest::newRow("Bild runter am Ende") << 5 << int(Qt::Key_PageDown) << 0 << 5;
        QTest::newRow("Bild hoch") << 2 << int(Qt::Key_PageUp) << 0 << 1;
        QTest::newRow("Bild hoch am Anfang") << 0 << int(Qt::Key_PageUp) << 0 << 0;
    }

    // Each case also checks that the key reached no text field and that it did not close the
    // dialog.
    void kategorieTasten()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, mod);
        QFETCH(int, erwartet);
        neuerTermin(QStringLiteral("Text"));
        auto* kat = feld<CategoryCombo>("CBKat");
        kat->setCurrentIndex(start);
        taste(key, Qt::KeyboardModifiers(mod));
        QCOMPARE(kat->currentIndex(), erwartet);
        QCOMPARE(feld<QLineEdit>("t_text")->text(), QStringLiteral("Text"));
        QVERIFY(m_form->isVisible());
        m_form->reject();
    }

    // German layout: "^" is a dead key. In the text field the X11 filter hands it over before
    // the input method, with its native scan code (<TLDE>, 49); a key code an input method
    // left empty is recognised by that code alone.
    void toteTasteDeutsch_data()
    {
        // genommen is whether the event came back accepted. The row with key code 0 relies on the
        // scan code alone. A dead ^ without Ctrl and Ctrl+` on the same physical key must stay
        // untaken and leave index 3.
        QTest::addColumn<QString>("feldName");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mod");
        QTest::addColumn<int>("erwartet");
        QTest::addColumn<bool>("genommen");
        const int strg = int(Qt::ControlModifier);
        const int tot = int(Qt::Key_Dead_Circumflex);
        QTest::newRow("Strg+tote ^ im Termintext") << QStringLiteral("t_text") << tot << strg << 0 << true;
        QTest::newRow("Strg+tote ^ im Linkfeld")
            << QStringLiteral("DocumentLinkEdit") << tot << strg << 0 << true;
        QTest::newRow("Strg+Taste ohne Tastencode") << QStringLiteral("t_text") << 0 << strg << 0 << true;
        QTest::newRow("tote ^ allein: der Akzent für den nächsten Buchstaben")
            << QStringLiteral("t_text") << tot << 0 << 3 << false;
        QTest::newRow("Strg+` an derselben Stelle (US-Layout)")
            << QStringLiteral("t_text") << int(Qt::Key_QuoteLeft) << strg << 3 << false;
    }

    // Index 3 is set first so that a jump to 0 is visible; every row sends
    // CircumflexKey::scanCode, even the US-layout row, which models the same physical key.
    void toteTasteDeutsch()
    {
        QFETCH(QString, feldName);
        QFETCH(int, key);
        QFETCH(int, mod);
        QFETCH(int, erwartet);
        QFETCH(bool, genommen);
        neuerTermin(QStringLiteral("Text"));
        auto* kat = feld<CategoryCombo>("CBKat");
        kat->setCurrentIndex(3);
        m_form->findChild<QWidget*>(feldName)->setFocus();
        QCOMPARE(physischeTaste(key, Qt::KeyboardModifiers(mod), CircumflexKey::scanCode), genommen);
        QCOMPARE(kat->currentIndex(), erwartet);
        QCOMPARE(feld<QLineEdit>("t_text")->text(), QStringLiteral("Text"));
        m_form->reject();
    }

    // As the first character of an empty text field, §, $, %, & pick categories 1 to 4 and leave
    // no text behind; text after it stays. A second character, like "a§", is plain text. In the
    // time field % picks 3 and the time stays "00:00". The yearly text field keeps § as text.
    void kategorieZeichen_data()
    {
        QTest::addColumn<QString>("feldName");
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<int>("kategorie");
        QTest::addColumn<QString>("rest");
        QTest::newRow("§ im Termintext") << QStringLiteral("t_text") << QStringLiteral("§") << 1 << QString();
        QTest::newRow("$ im Termintext") << QStringLiteral("t_text") << QStringLiteral("$") << 2 << QString();
        QTest::newRow("& im mehrtägigen Text")
            << QStringLiteral("mt_text") << QStringLiteral("&") << 4 << QString();
        QTest::newRow("% dann Text") << QStringLiteral("t_text") << QStringLiteral("%Arzt") << 3
                                     << QStringLiteral("Arzt");
        QTest::newRow("zwei Zeichen bleiben Text")
            << QStringLiteral("t_text") << QStringLiteral("a§") << 0 << QStringLiteral("a§");
        QTest::newRow("% im Zeitfeld")
            << QStringLiteral("t_time") << QStringLiteral("%") << 3 << QStringLiteral("00:00");
        QTest::newRow("§ im jährlichen Text bleibt")
            << QStringLiteral("textinput") << QStringLiteral("§") << 0 << QStringLiteral("§");
    }

    // The target is looked up as a QLineEdit, so the t_time row passes only if TimeEdit is found
    // that way; the category is reset to 0 so every pick shows.
    void kategorieZeichen()
    {
        QFETCH(QString, feldName);
        QFETCH(QString, eingabe);
        QFETCH(int, kategorie);
        QFETCH(QString, rest);
        neuerTermin();
        feld<CategoryCombo>("CBKat")->setCurrentIndex(0);
        auto* ziel = m_form->findChild<QLineEdit*>(feldName);
        QVERIFY(ziel);
        ziel->setFocus();
        tippen(eingabe);
        QCOMPARE(feld<CategoryCombo>("CBKat")->currentIndex(), kategorie);
        QCOMPARE(ziel->text(), rest);
        m_form->reject();
    }

    // Two Ctrl+Space presses toggle the box and restore it, and the text stays "Kino", so the
    // space is never typed.
    void strgLeertaste()
    {
        neuerTermin(QStringLiteral("Kino"));
        auto* box = feld<QCheckBox>("t_checkable");
        const bool vorher = box->isChecked();
        taste(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
        QCOMPARE(box->isChecked(), !vorher);
        QCOMPARE(feld<QLineEdit>("t_text")->text(), QStringLiteral("Kino"));
        taste(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
        QCOMPARE(box->isChecked(), vorher);
        m_form->reject();
    }

    // Both Return without modifiers and keypad Enter with Ctrl accept; Esc rejects.
    void schliessen_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mod");
        QTest::addColumn<int>("ergebnis");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << int(QDialog::Accepted);
        QTest::newRow("Strg+Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier)
                                    << int(QDialog::Accepted);
        QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << int(QDialog::Rejected);
    }

    // Whether the dialog accepts or rejects, the typed text stays readable in werte after closing.
    void schliessen()
    {
        QFETCH(int, key);
        QFETCH(int, mod);
        QFETCH(int, ergebnis);
        neuerTermin(QStringLiteral("x"));
        taste(key, Qt::KeyboardModifiers(mod));
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), ergebnis);
        QCOMPARE(m_form->werte().t_text, QStringLiteral("x"));
    }

    // close() acts like the window's close button and must count as Rejected.
    void fensterKreuzIstAbbrechen()
    {
        neuerTermin(QStringLiteral("x"));
        m_form->close();
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
    }

    // Cancelling still keeps the "mit Checkbox" choice, also for the next run.
    void mitCheckboxBleibt()
    {
        QVERIFY(!m_form->mitCheckboxGespeichert());
        neuerTermin(QStringLiteral("x"));
        taste(Qt::Key_Space, Qt::ControlModifier, QStringLiteral(" "));
        taste(Qt::Key_Escape);
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
        QVERIFY(m_form->mitCheckboxGespeichert());
        QCOMPARE(m_settings->value(QStringLiteral("TerminForm"), QStringLiteral("t_checkable.Tag")),
                 QStringLiteral("1"));

        EntryEditor neuerStart(nullptr, m_settings.get());
        QVERIFY(neuerStart.mitCheckboxGespeichert());
    }

    // The page values are used as ints and must equal the stacked widget's index, as fokusJeSeite
    // checks.
    void fokusJeSeite_data()
    {
        QTest::addColumn<int>("seite");
        QTest::addColumn<QString>("fokus");
        QTest::newRow("jährlich") << EditorSeite::Jaehrlich << QStringLiteral("textinput");
        QTest::newRow("Serie") << EditorSeite::Serie << QStringLiteral("st_STermin");
        QTest::newRow("Aufgabe") << EditorSeite::Aufgabe << QStringLiteral("a_text");
        QTest::newRow("Termin mit Text") << EditorSeite::Termin << QStringLiteral("t_text");
        QTest::newRow("mehrtägig") << EditorSeite::Mehrtaegig << QStringLiteral("mt_text");
    }

    // Every page's text is filled, so each page should focus its own text field with all of the
    // text selected. The time 8:15 also stays, unlike the 00:00 shown for empty text.
    void fokusJeSeite()
    {
        QFETCH(int, seite);
        QFETCH(QString, fokus);
        TerminFormWerte w = m_form->werte();
        w.seite = seite;
        w.textinput = w.serie.text = w.a_text = w.t_text = w.mt_text = QStringLiteral("vorhanden");
        w.t_time = QTime(8, 15);
        m_form->setWerte(w);
        m_form->open();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QCOMPARE(feld<QStackedWidget>("Auswahl")->currentIndex(), seite);
        auto* ziel = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(ziel);
        QCOMPARE(ziel->objectName(), fokus);
        QCOMPARE(ziel->selectedText(), QStringLiteral("vorhanden"));
        QCOMPARE(feld<TimeEdit>("t_time")->time(), QTime(8, 15));
        m_form->reject();
    }

    // An open drop-down list takes Esc and Enter for itself: Esc closes only the list,
    // Enter only chooses; the editor stays open with what was typed.
    void tastenInOffenerKlappliste_data()
    {
        // Columns: the page, the drop-down to open, and the text field whose content must survive.
        QTest::addColumn<int>("seite");
        QTest::addColumn<QString>("liste");
        QTest::addColumn<QString>("textfeld");
        QTest::newRow("Kategorie, Termin")
            << int(EditorSeite::Termin) << QStringLiteral("CBKat") << QStringLiteral("t_text");
        QTest::newRow("Kategorie, Serie")
            << int(EditorSeite::Serie) << QStringLiteral("CBKat") << QStringLiteral("st_STermin");
        QTest::newRow("Wochentag, Serie")
            << int(EditorSeite::Serie) << QStringLiteral("st_EveryWochentag") << QStringLiteral("st_STermin");
    }
    // Both texts are set, so either page has something typed; starting at index 0 shows whether
    // Esc changed the choice.
    void tastenInOffenerKlappliste()
    {
        QFETCH(int, seite);
        QFETCH(QString, liste);
        QFETCH(QString, textfeld);
        TerminFormWerte w = m_form->werte();
        w.seite = seite;
        w.t_text = w.serie.text = QStringLiteral("getippt");
        m_form->setWerte(w);
        m_form->open();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* combo = m_form->findChild<QComboBox*>(liste);
        QVERIFY(combo);
        combo->setCurrentIndex(0);

        // Keys come to the window with the focus, as the desktop delivers them.
        const auto taste = test::tasteAnsFokusfenster;
        combo->showPopup();
        // QTRY_VERIFY polls the event loop, since the popup appears and closes asynchronously.
        QTRY_VERIFY(QApplication::activePopupWidget());
        taste(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(m_form->isVisible());
        QCOMPARE(combo->currentIndex(), 0);

        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Moves the list's current row to 1, so that Return has something different to choose.
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        taste(Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(m_form->isVisible());
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(feld<QLineEdit>(qPrintable(textfeld))->text(), QStringLiteral("getippt"));
        m_form->reject();
    }

    // The file chooser is injected as a function; an empty return counts as cancelled and must
    // leave the earlier link in place. The dialog need not be open.
    void laden()
    {
        m_form->setDateiWaehler([] { return QStringLiteral("/tmp/Rechnung.pdf"); });
        feld<QPushButton>("BrowseBitBtn1")->click();
        QCOMPARE(m_form->werte().link, QStringLiteral("/tmp/Rechnung.pdf"));
        m_form->setDateiWaehler([] { return QString(); }); // cancelled: the link stays
        feld<QPushButton>("BrowseBitBtn1")->click();
        QCOMPARE(m_form->werte().link, QStringLiteral("/tmp/Rechnung.pdf"));
    }

    // Each row pairs an STconfi code with the rule its name describes and n with that rule's
    // count. The loop adds codes 3000 to 3008 with count 0 and the end date on for odd d.
    void serienSeiteHinUndZurueck_data()
    {
        QTest::addColumn<int>("stconfi");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("mitEnde");
        QTest::newRow("alle 3 Tage") << 0 << 3 << false;
        QTest::newRow("alle 2 Wochen") << 1 << 2 << true;
        QTest::newRow("alle 12 Monate") << 2 << 12 << false;
        QTest::newRow("an jedem 15. Tag im Monat") << 1000 << 15 << false;
        QTest::newRow("an jedem 2. Montag im März") << 1103 << 2 << true;
        QTest::newRow("an jedem 5. Sonntag im Dezember") << 1712 << 5 << false;
        QTest::newRow("letzter Tag im Monat") << 2000 << 1 << false;
        QTest::newRow("3. letzter Freitag im Juni") << 2506 << 3 << true;
        QTest::newRow("30. letzter Tag") << 2000 << 30 << false;
        for (int d = 0; d <= 8; ++d)
            QTest::addRow("jeden, Auswahl %d", d) << 3000 + d << 0 << (d % 2 == 1);
    }

    // Loads a series into a cleared page, sets the category and link through their controls,
    // writes the page back into a fresh TTermin, and expects every field to match.
    void serienSeiteHinUndZurueck()
    {
        QFETCH(int, stconfi);
        QFETCH(int, n);
        QFETCH(bool, mitEnde);
        TTermin t;
        t.Typ = TerminTyp::Serie;
        t.STconfi = stconfi;
        t.STconfiNumber = n;
        // The end date is given without a time; the text includes quotes and an umlaut, and the
        // exception list must come back verbatim.
        t.DatumZeit = toDateValue(QDate(2025, 1, 6), QTime(18, 30));
        t.DatumZeitEnde = toDateValue(QDate(2025, 12, 31));
        t.checkable = mitEnde;
        t.Text = QStringLiteral("Übung \"B\"");
        t.STException = QStringLiteral("-2025.01.20+2025.01.21");
        t.Links = QStringLiteral("https://example.org");
        t.k = 4;
        m_form->clearSTClick(QDate());
        m_form->loadSTTermin(t);
        feld<CategoryCombo>("CBKat")->setCurrentIndex(t.k);
        feld<QLineEdit>("DocumentLinkEdit")->setText(t.Links);

        TTermin u;
        u.Typ = TerminTyp::Serie;
        m_form->setSTTermin(u);
        QCOMPARE(u.STconfi, t.STconfi);
        QCOMPARE(u.STconfiNumber, t.STconfiNumber);
        QCOMPARE(u.DatumZeit, t.DatumZeit);
        QCOMPARE(u.DatumZeitEnde, t.DatumZeitEnde);
        QCOMPARE(u.checkable, t.checkable);
        QCOMPARE(u.Text, t.Text);
        QCOMPARE(u.STException, t.STException);
        QCOMPARE(u.Links, t.Links);
        QCOMPARE(u.k, t.k);
    }

    // Typed like the appointment's time: two hour digits go on to the minutes.
    void serienZeit_data() { test::getippteZeiten(); }

    // The appointment's date typed as a German user types it; OK keeps it.
    void datumGetippt_data() { test::getippteDaten(); }
    // Each row starts from the fixed date getippteDatenVorher. The focus is awaited before typing,
    // and plain Return must accept and keep the typed date.
    void datumGetippt()
    {
        QFETCH(QString, eingabe);
        QFETCH(QDate, datum);
        neuerTermin(QStringLiteral("Feier"));
        auto* d = feld<QDateEdit>("T_date");
        d->setDate(test::getippteDatenVorher);
        d->setFocus();
        QTRY_VERIFY(d->hasFocus());
        tippen(eingabe);
        QCOMPARE(d->date(), datum);
        taste(Qt::Key_Return);
        QCOMPARE(m_form->werte().T_date, datum);
    }

    // clearSTClick(kHeute) puts the dialog on an empty series page whose time is 00:00, as clearST
    // shows, so each row types into a cleared time field.
    void serienZeit()
    {
        QFETCH(QString, eingabe);
        QFETCH(QTime, zeit);
        m_form->clearSTClick(kHeute);
        m_form->open();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        auto* st_Zeit = feld<TimeEdit>("st_Zeit");
        st_Zeit->setFocus();
        tippen(eingabe);
        QCOMPARE(st_Zeit->time(), zeit);
        m_form->reject();
    }

    // A rule whose count is empty or 0 falls on no day: OK says so and keeps the dialog open.
    void serieOhneTag_data()
    {
        // An empty message means the series is saved; a count of 0 stands for the empty spin box
        // the cleared page shows.
        QTest::addColumn<int>("art");
        QTest::addColumn<int>("zahl");
        QTest::addColumn<QString>("meldung"); // empty: saved
        QTest::newRow("alle, leer") << int(SerienArt::AlleN) << 0 << QStringLiteral("\"alle\"");
        QTest::newRow("an jedem, leer") << int(SerienArt::AmNten) << 0 << QStringLiteral("\"an jedem\"");
        QTest::newRow("alle 2") << int(SerienArt::AlleN) << 2 << QString();
        QTest::newRow("an jedem 1.") << int(SerienArt::AmNten) << 1 << QString();
        QTest::newRow("jeden Montag braucht keine Zahl") << int(SerienArt::JedenWochentag) << 0 << QString();
    }

    // messages gathers what the dialog reports instead of showing it. Both count fields get the
    // same number, so the rule kind alone decides which one matters.
    void serieOhneTag()
    {
        QFETCH(int, art);
        QFETCH(int, zahl);
        QFETCH(QString, meldung);
        ScopedHeadlessDialogs dialoge;
        m_form->clearSTClick(kHeute);
        SerienSeite s = m_form->serienSeite();
        s.art = art;
        s.alleTageZahl = s.jederAnz = zahl;
        s.text = QStringLiteral("Chor");
        m_form->setSerienSeite(s);
        m_form->open();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        taste(Qt::Key_Return, Qt::ControlModifier);
        if (meldung.isEmpty()) {
            QVERIFY(dialoge->messages.isEmpty());
            QVERIFY(!m_form->isVisible());
            QCOMPARE(m_form->result(), int(QDialog::Accepted));
            return;
        }
        // Exactly one message must name the rule kind and "an keinem Tag", and the dialog stays
        // open.
        QCOMPARE(dialoge->messages.size(), 1);
        QVERIFY2(dialoge->messages.first().contains(meldung), qPrintable(dialoge->messages.first()));
        QVERIFY(dialoge->messages.first().contains(QStringLiteral("an keinem Tag")));
        QVERIFY(m_form->isVisible());
        // A focused spin box may pass the focus to its inner line edit, hence the ancestor check.
        auto* zahlfeld = feld<QSpinBox>(art == SerienArt::AlleN ? "st_alleTageZahl" : "st_JederAnz");
        QWidget* fokus = QApplication::focusWidget();
        QVERIFY(fokus == zahlfeld || zahlfeld->isAncestorOf(fokus));
        m_form->reject(); // cancelling needs no count
        QVERIFY(!m_form->isVisible());
    }

    // Every series field is first set away from its default, so that clearSTClick visibly resets
    // each one: series page, first radio, blank spin boxes, combos at 0, the given start date,
    // 00:00, today as end date, unchecked end, empty texts.
    void clearST()
    {
        SerienSeite s = m_form->serienSeite();
        s.zeit = QTime(18, 30);
        s.art = SerienArt::AmNtenLetzten;
        s.alleTageZahl = 7;
        s.jederAnz = 3;
        s.tageWochen = 2;
        s.jederWochentag = 4;
        s.imMonate = 9;
        s.mitEnde = true;
        s.text = QStringLiteral("alt");
        s.ausnahmen = QStringLiteral("-2025.01.01");
        m_form->setSerienSeite(s);
        m_form->clearSTClick(QDate(2025, 5, 1));

        QCOMPARE(m_form->seite(), EditorSeite::Serie);
        QCOMPARE(feld<QStackedWidget>("Auswahl")->currentIndex(), EditorSeite::Serie);
        QCOMPARE(m_form->findChild<QButtonGroup*>(QStringLiteral("st_RadioGroup1"))->checkedId(), 0);
        QCOMPARE(feld<QSpinBox>("st_alleTageZahl")->text().trimmed(), QString());
        QCOMPARE(feld<QSpinBox>("st_JederAnz")->text().trimmed(), QString());
        QCOMPARE(feld<QComboBox>("st_TageWochen")->currentIndex(), 0);
        QCOMPARE(feld<QComboBox>("st_jederWochentag")->currentIndex(), 0);
        QCOMPARE(feld<QComboBox>("st_imMonate")->currentIndex(), 0);
        QCOMPARE(feld<QDateEdit>("st_startdate")->date(), QDate(2025, 5, 1));
        QCOMPARE(feld<TimeEdit>("st_Zeit")->time(), QTime(0, 0)); // a new series has no time
        QCOMPARE(feld<QDateEdit>("st_enddate")->date(), kHeute);
        QVERIFY(!feld<QCheckBox>("st_mitEnde")->isChecked());
        QCOMPARE(feld<QLineEdit>("st_STermin")->text(), QString());
        QCOMPARE(feld<QLineEdit>("st_STException")->text(), QString());

        // An invalid date makes the start date fall back to today.
        m_form->clearSTClick(QDate());
        QCOMPARE(feld<QDateEdit>("st_startdate")->date(), kHeute);
    }

    // The rows pair 0x0000FF with a red field and 0xFF0000 with a blue one; the background is
    // white, or gray (192) when marked, and a colour of 0 draws black.
    void kategorieZeichnen_data()
    {
        QTest::addColumn<qint32>("farbe");
        QTest::addColumn<bool>("markiert");
        QTest::addColumn<QColor>("feldFarbe");
        QTest::addColumn<QColor>("grund");
        QTest::newRow("rot") << qint32(0x0000FF) << false << QColor(255, 0, 0) << QColor(Qt::white);
        QTest::newRow("blau, markiert")
            << qint32(0xFF0000) << true << QColor(0, 0, 255) << QColor(192, 192, 192);
        QTest::newRow("ohne Farbe") << qint32(0) << false << QColor(Qt::black) << QColor(Qt::white);
    }

    // The image is filled with magenta first, so any pixel left unpainted fails a comparison.
    void kategorieZeichnen()
    {
        QFETCH(qint32, farbe);
        QFETCH(bool, markiert);
        QFETCH(QColor, feldFarbe);
        QFETCH(QColor, grund);
        QImage bild(200, 20, QImage::Format_RGB32);
        bild.fill(Qt::magenta);
        {
            QPainter p(&bild);
            CBKatDrawItem(p, QRect(0, 0, 200, 20), 3, QStringLiteral("Blau"), farbe, markiert);
        }
        // The probes pin the colour field between x 4 and 19 and y 2 and 17, with background at x
        // 2, at x 20, one row above the field, and in the far top-right corner.
        QCOMPARE(QColor(bild.pixel(2, 10)), grund);
        QCOMPARE(QColor(bild.pixel(4, 2)), feldFarbe);
        QCOMPARE(QColor(bild.pixel(19, 17)), feldFarbe);
        QCOMPARE(QColor(bild.pixel(10, 1)), grund); // inset at the top
        QCOMPARE(QColor(bild.pixel(20, 10)), grund);
        QCOMPARE(QColor(bild.pixel(199, 0)), grund);
    }

    // The real dialog under the commands: a new appointment typed the quick way, then a
    // yearly one that keeps the category chosen before.
    void mitBefehlen()
    {
        Kalender kalender(m_f->ordner(), nullptr);
        TerminBefehle befehle(kalender, *m_form);
        // The chosen day decides the new entries' date, 12 March, not kHeute.
        befehle.setAktuellerTag(kalender.GetTag(QDate(2025, 3, 12)));

        // QVERIFY inside the lambda returns only from the lambda on failure.
        QTimer::singleShot(0, this, [this] {
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
            // "20" then Ctrl+3 then text: the time becomes 20:00 and the category 3 while typing
            // goes on in the text.
            tippen(QStringLiteral("20"));
            taste(Qt::Key_3, Qt::ControlModifier);
            tippen(QStringLiteral("Geburtstagsfeier für Jürgen"));
            taste(Qt::Key_Return, Qt::ControlModifier);
        });
        const TerminPtr t = befehle.NeuenTermin1Click();
        QVERIFY(t);
        QCOMPARE(t->DatumZeit, toDateValue(QDate(2025, 3, 12), QTime(20, 0)));
        QCOMPARE(t->Text, QStringLiteral("Geburtstagsfeier für Jürgen"));
        QCOMPARE(t->k, 3);
        QCOMPARE(kalender.termine().size(), 1);

        QTimer::singleShot(0, this, [this] {
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
            QCOMPARE(m_form->windowTitle(), QStringLiteral("Neuen jährlichen Termin anlegen..."));
            tippen(QStringLiteral("Hochzeitstag"));
            taste(Qt::Key_Return);
        });
        // Return without Ctrl is enough here; the category 3 chosen before must carry over to the
        // yearly entry.
        const TerminPtr j = befehle.NeuenjhrlichenTermin1Click();
        QVERIFY(j);
        QCOMPARE(j->Typ, TerminTyp::Jaehrlich);
        QCOMPARE(j->DatumZeit, toDateValue(QDate(2025, 3, 12)));
        QCOMPARE(j->k, 3);
        // What is written to termine.dat must equal the serialized list of both appointments.
        QCOMPARE(test::readAll(m_f->pfad(QStringLiteral("termine.dat"))),
                 TerminStore::serialize(kalender.termine()));
    }
};

// QTEST_MAIN creates the QApplication the widgets need; the moc include is required because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTerminForm)
#include "TestTerminForm.moc"
