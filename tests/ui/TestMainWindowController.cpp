// The calendar as a whole: a data folder with a few entries, the real main window
// with its day list, filters and editor, driven by keys like a user.
#include "calendar/Kalender.h"
#include "calendar/TerminBefehle.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/SettingsStore.h"
#include "support/FokusTasten.h"
#include "support/TestSupport.h"
#include "ui/common/CircumflexKey.h"
#include "ui/editor/EntryEditor.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/exchange/ExchangeWindow.h"
#include "ui/main/AboutWindow.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/DayList.h"
#include "ui/main/DesignSelector.h"
#include "ui/main/HelpWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgramWindows.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/YearOverviewWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "view/DesignVerwaltung.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace tirsanel;

namespace {

const QDate kHeute(2026, 12, 13);

TerminPtr termin(const QDate& tag, const QString& text, int k = 0)
{
    auto t = std::make_shared<TTermin>();
    t->DatumZeit = toDateValue(tag);
    t->Text = text;
    t->k = k;
    return t;
}

// Closes the modal window that opens next, after `pruefen` had a look at it. Watches as
// long as the returned timer lives.
[[nodiscard]] std::unique_ptr<QTimer> wennModalOffen(std::function<void(QWidget*)> pruefen)
{
    auto suche = std::make_unique<QTimer>();
    QObject::connect(suche.get(), &QTimer::timeout, suche.get(), [t = suche.get(), pruefen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        t->stop();
        pruefen(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->reject();
    });
    suche->start(20);
    return suche;
}

// A key as the desktop delivers it, with its native scan code; false when nobody took it.
bool taste(QWidget* ziel, int key, Qt::KeyboardModifiers mods, const QString& text = {}, quint32 scan = 0,
           bool vomFilter = false)
{
    QKeyEvent druck(QEvent::KeyPress, key, mods, scan, 0, 0, text);
    // What the X11 filter offers starts as not taken.
    druck.setAccepted(!vomFilter);
    QApplication::sendEvent(ziel, &druck);
    return druck.isAccepted();
}

// Types into whatever modal window is open, one key event per character.
void tippen(const QString& text)
{
    for (QChar c : text) {
        QWidget* ziel = QApplication::focusWidget();
        QTest::keyClick(ziel, c.toLatin1(), Qt::NoModifier);
    }
}

} // namespace

class TestMainWindowController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    QTemporaryDir m_dir;
    QString m_daten;
    std::unique_ptr<CalendarProgram> m_programm;
    MainWindowController* m_controller = nullptr;
    ProgramWindows* m_fenster = nullptr;
    SettingsStore* m_settings = nullptr;

private Q_SLOTS:
    void init()
    {
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(kHeute, QTime(10, 0)));
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_daten = m_dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(test::programDir() + u'/', m_daten);
        TerminListe liste{termin(kHeute, QStringLiteral("Brunch")), termin(kHeute, QStringLiteral("Rot"), 1)};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));

        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten,
                                                       m_daten + QStringLiteral("settings41.ini"));
        m_controller = &m_programm->controller();
        m_fenster = &m_programm->windows();
        m_settings = &m_programm->settings();
        m_fenster->mainWindow().resize(1000, 700);
        m_fenster->mainWindow().start();
        QVERIFY(QTest::qWaitForWindowExposed(&m_fenster->mainWindow()));
    }

    void cleanup()
    {
        m_programm.reset();
        m_dialoge.reset();
        m_uhr.reset();
        QDir(m_daten).removeRecursively();
    }

    // The windows most runs never open are not built for the first picture; asked for,
    // each is built once and is the window the program uses from then on.
    void windowsBuiltWhenFirstNeeded_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("settings") << int(WindowId::Settings);
        QTest::newRow("about") << int(WindowId::Info);
        QTest::newRow("print") << int(WindowId::Print);
    }
    void windowsBuiltWhenFirstNeeded()
    {
        QFETCH(int, id);
        const WindowInfo& info = ProgramWindows::info(WindowId(id));
        MainWindow& haupt = m_fenster->mainWindow();
        QVERIFY(!m_fenster->inCreationOrder().at(id));
        QVERIFY(!haupt.findChild<QWidget*>(info.objectName));
        QWidget* fenster = m_fenster->window(WindowId(id));
        QVERIFY(fenster);
        QCOMPARE(fenster->objectName(), info.objectName);
        QCOMPARE(fenster->windowTitle(), info.caption);
        QCOMPARE(m_fenster->window(WindowId(id)), fenster);
        QCOMPARE(haupt.findChildren<QWidget*>(info.objectName).size(), 1);
        if (WindowId(id) == WindowId::Settings)
            QCOMPARE(static_cast<QWidget*>(m_controller->settingsWindow()), fenster);
    }

    // The day's picture in the tray and on the window follows the first paint.
    void dayPictureAfterTheFirstPaint()
    {
        MainWindow& haupt = m_fenster->mainWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!haupt.trayIcon()->held(), 5000);
        QVERIFY(!haupt.windowIcon().isNull());
        QCOMPARE(haupt.trayIcon()->icon().pixmap(32, 32).toImage(),
                 TrayIcon::dayIcon(haupt.trayIcon()->day()).pixmap(32, 32).toImage());
    }

    // With a drop-down list open, Esc closes only the list and Enter only chooses; the
    // calendar stays open. The next Esc is the window's again.
    void keysOfAnOpenDropDownList_data()
    {
        QTest::addColumn<QString>("liste");
        QTest::newRow("design selector") << QStringLiteral("CBDesign");
        QTest::newRow("list selector") << QStringLiteral("CBListe");
    }
    void keysOfAnOpenDropDownList()
    {
        QFETCH(QString, liste);
        MainWindow& fenster = m_fenster->mainWindow();
        fenster.resize(1400, 800); // room for every group of the tool bar
        fenster.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        auto* combo = fenster.findChild<QComboBox*>(liste);
        QVERIFY(combo);
        // The task panel may be folded away; the list selector is on it.
        for (QWidget* w = combo; w && w != &fenster; w = w->parentWidget())
            w->show();
        QTRY_VERIFY(combo->isVisible());
        if (combo->count() < 2)
            combo->addItem(QStringLiteral("Zweite"));
        combo->setCurrentIndex(0);
        // Keys come to the window with the focus, as the desktop delivers them.
        const auto taste = test::tasteAnsFokusfenster;

        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        taste(Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(fenster.isVisible());
        QCOMPARE(combo->currentIndex(), 0);

        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        combo->view()->setCurrentIndex(combo->model()->index(1, 0));
        taste(Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(fenster.isVisible());
        QCOMPARE(combo->currentIndex(), 1);
    }

    // "Gehe zu..." names its key in its hint; a right-click on it offers the months.
    void goToButtonOffersTheMonths()
    {
        MainWindow& fenster = m_fenster->mainWindow();
        auto* geheZu = fenster.findChild<QPushButton*>(QStringLiteral("dxButton6"));
        QVERIFY(geheZu);
        QCOMPARE(geheZu->toolTip(),
                 QStringLiteral(
                     "Öffnet ein Fenster, mit dem zum eingegebenen Datum gesprungen werden kann. [F4]"));
        auto* monate = fenster.findChild<QMenu*>(QStringLiteral("MonatePopup"));
        QVERIFY(monate);
        QVERIFY(!monate->isVisible());
        const QPoint pos(5, 5);
        QContextMenuEvent klick(QContextMenuEvent::Mouse, pos, geheZu->mapToGlobal(pos));
        QApplication::sendEvent(geheZu, &klick);
        QTRY_VERIFY(monate->isVisible());
        QVERIFY(!monate->actions().isEmpty());
        monate->close();
    }

    void startShowsTodayWithItsEntries()
    {
        DayList* liste = m_controller->dayList();
        QCOMPARE(liste->dateOfRow(liste->currentRow()), kHeute);
        QCOMPARE(liste->aktuellerTag()->termine.size(), 2);
        QVERIFY(m_controller->kalender()
                    .feiertage()
                    .FeiertagsText(QDate(2026, 12, 25))
                    .contains(QStringLiteral("Weihnacht")));
    }

    // Every step of the show sequence, the closing and the change of day reaches a part of
    // the program: a hook left empty would skip its step without a word.
    void everyHookIsSetOnceStarted()
    {
        QCOMPARE(m_fenster->mainWindow().hooks().unset(), QStringList{});
    }

    // Every window is built by its feature; one without a factory would simply be missing.
    void everyWindowHasAFactory()
    {
        QCOMPARE(m_fenster->withoutFactory(), QStringList{});
    }

    // The change of day starts the rows afresh: yesterday's day records are gone, and the
    // "Heute" button had the focus on the way, as the list has it at the end.
    void dayChangeClearsTheDayRecords()
    {
        MainWindow& fenster = m_fenster->mainWindow();
        fenster.activateWindow();
        QVERIFY(m_controller->kalender().tage().cachedDays() > 0);
        auto* heute = fenster.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
        QVERIFY(heute);
        bool heuteHatteFokus = false;
        QMetaObject::Connection beobachter =
            connect(qApp, &QApplication::focusChanged, this,
                    [&](QWidget*, QWidget* neu) { heuteHatteFokus = heuteHatteFokus || neu == heute; });
        int gesehen = -1;
        fenster.hooks().clearWorkingLists = [&, vorher = fenster.hooks().clearWorkingLists] {
            vorher();
            gesehen = int(m_controller->kalender().tage().cachedDays());
        };
        m_uhr->clock().setLocal(QDateTime(kHeute.addDays(1), QTime(0, 0, 30)));
        fenster.changeDay();
        disconnect(beobachter);
        QCOMPARE(gesehen, 0);
        QVERIFY(heuteHatteFokus || !fenster.isActiveWindow());
        QCOMPARE(m_controller->dayList()->dateOfRow(m_controller->dayList()->currentRow()), kHeute.addDays(1));
    }

    // Esc closes the main window only when there is nothing to cancel; the ways to today and
    // to the go-to window bring the calendar page forward from any other page.
    void windowKeys_data()
    {
        QTest::addColumn<int>("seite");
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<bool>("offen");
        QTest::newRow("Esc with nothing to cancel closes") << 0 << "Esc" << false;
        QTest::newRow("Esc first drops the entry selection") << 0 << "Esc nach Auswahl" << true;
        QTest::newRow("F5 from the yearly page") << 1 << "F5" << true;
        QTest::newRow("Heute from the series page") << 2 << "Heute" << true;
        QTest::newRow("today label from the yearly page") << 1 << "heutelabel" << true;
        QTest::newRow("F4 from the series page") << 2 << "F4" << true;
        QTest::newRow("Gehe zu from the yearly page") << 1 << "Gehe zu" << true;
    }

    void windowKeys()
    {
        QFETCH(int, seite);
        QFETCH(QString, aktion);
        QFETCH(bool, offen);
        MainWindow& fenster = m_fenster->mainWindow();
        DayList* liste = m_controller->dayList();
        liste->JumpToDate(kHeute.addDays(40));
        m_controller->pages()->setCurrentIndex(seite);
        if (seite == 0)
            liste->setFocus();
        QString geheZuTitel;
        if (aktion == QLatin1String("Esc nach Auswahl")) {
            liste->JumpToDate(kHeute);
            liste->setAusgewaehlterTermin(0);
            QVERIFY(liste->ausgewaehlterTermin());
            QTest::keyClick(liste, Qt::Key_Escape);
            QVERIFY(!liste->ausgewaehlterTermin());
        } else if (aktion == QLatin1String("Esc")) {
            QTest::keyClick(liste, Qt::Key_Escape);
        } else if (aktion == QLatin1String("F5")) {
            QTest::keyClick(&fenster, Qt::Key_F5);
        } else if (aktion == QLatin1String("Heute") || aktion == QLatin1String("Gehe zu")) {
            std::unique_ptr<QTimer> beobachter;
            if (aktion == QLatin1String("Gehe zu"))
                beobachter = wennModalOffen([&](QWidget* w) { geheZuTitel = w->windowTitle(); });
            const QString text = aktion == QLatin1String("Heute") ? aktion : QStringLiteral("Gehe zu...");
            for (QPushButton* b : fenster.findChildren<QPushButton*>()) {
                if (b->text() == text)
                    b->click();
            }
        } else if (aktion == QLatin1String("heutelabel")) {
            QTest::mouseClick(fenster.todayLabel(), Qt::LeftButton);
        } else if (aktion == QLatin1String("F4")) {
            const auto w2 = wennModalOffen([&](QWidget* w) { geheZuTitel = w->windowTitle(); });
            QTest::keyClick(&fenster, Qt::Key_F4);
        }
        QCOMPARE(fenster.isVisible(), offen);
        if (!offen)
            return;
        QCOMPARE(m_controller->pages()->currentIndex(), 0);
        if (aktion.startsWith(QLatin1String("F4")) || aktion == QLatin1String("Gehe zu"))
            QCOMPARE(geheZuTitel, QStringLiteral("Gehe zu..."));
        else if (!aktion.startsWith(QLatin1String("Esc")))
            QCOMPARE(liste->aktuellesDatum(), kHeute);
    }

    // The day menu's shortcuts work whenever the list has the focus, without the menu.
    void dayMenuShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("zeilen");    // rows selected
        QTest::addColumn<QString>("folge"); // editor title, "Zwischenablage", or a message part
        const int strg = int(Qt::ControlModifier);
        QTest::newRow("Insert: new appointment")
            << int(Qt::Key_Insert) << 0 << 1 << QStringLiteral("Neuen Termin anlegen...");
        QTest::newRow("Ctrl+Insert: new yearly appointment")
            << int(Qt::Key_Insert) << strg << 1 << QStringLiteral("Neuen jährlichen Termin anlegen...");
        QTest::newRow("Ctrl+Insert with two days marked does nothing")
            << int(Qt::Key_Insert) << strg << 2 << QString();
        QTest::newRow("Ctrl+C: the marked days as text")
            << int(Qt::Key_C) << strg << 1 << QStringLiteral("Zwischenablage");
        QTest::newRow("Ctrl+D: the picture, printed")
            << int(Qt::Key_D) << strg << 1 << QStringLiteral("Bild:Drucken...");
        QTest::newRow("Ctrl+T: the marked days printed as text")
            << int(Qt::Key_T) << strg << 1 << QStringLiteral("Drucker");
        QTest::newRow("Ctrl+J: the picture as JPEG")
            << int(Qt::Key_J) << strg << 1 << QStringLiteral("Bild:JPEG-Export...");
        QTest::newRow("Ctrl+E: the marked days' entries into the export list")
            << int(Qt::Key_E) << strg << 1 << QStringLiteral("Export");
    }

    void dayMenuShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, zeilen);
        QFETCH(QString, folge);
        MainWindow& fenster = m_fenster->mainWindow();
        fenster.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        m_dialoge->dialogs().messages.clear();
        DayList* liste = m_controller->dayList();
        liste->JumpToDate(kHeute);
        if (zeilen > 1)
            QTest::keyClick(liste, Qt::Key_Down, Qt::ShiftModifier);
        liste->setFocus();
        QCOMPARE(liste->selectedCount(), zeilen);
        QApplication::clipboard()->clear();
        QString bildTitel;
        m_controller->exchange()->setBildStufe([&](const QString& titel) {
            bildTitel = titel;
            return std::optional<MarkedDaysPicture::Optionen>();
        });
        bool druckerGefragt = false;
        m_controller->exchange()->setDruckerWahl([&]() -> QPagedPaintDevice* {
            druckerGefragt = true;
            return nullptr;
        });
        QString titel;
        bool editor = false;
        const auto w3 = wennModalOffen([&](QWidget* w) {
            editor = true;
            titel = w->windowTitle();
        });
        QTest::keyClick(liste, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QTest::qWait(100);
        if (folge.isEmpty()) {
            QVERIFY(!editor);
            QVERIFY(m_dialoge->dialogs().messages.isEmpty());
        } else if (folge == QLatin1String("Zwischenablage")) {
            QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("Brunch")));
        } else if (folge.startsWith(QLatin1String("Bild:"))) {
            QCOMPARE(bildTitel, folge.mid(5));
            QVERIFY(m_dialoge->dialogs().messages.isEmpty());
        } else if (folge == QLatin1String("Drucker")) {
            QVERIFY(druckerGefragt);
        } else if (folge == QLatin1String("Export")) {
            ExchangeWindow* export_ = m_controller->exchange()->window();
            QVERIFY(export_->isVisible());
            QVERIFY(export_->exportList()->count() > 0);
            export_->close();
        } else if (folge.endsWith(QLatin1String("..."))) {
            QTRY_VERIFY(editor);
            QCOMPARE(titel, folge);
        } else {
            QCOMPARE(m_dialoge->dialogs().messages.size(), 1);
            QVERIFY2(m_dialoge->dialogs().messages.first().startsWith(folge),
                     qPrintable(m_dialoge->dialogs().messages.first()));
            QVERIFY(m_dialoge->dialogs().messages.first().endsWith(QStringLiteral("noch nicht.")));
        }
        if (folge.isEmpty() || !folge.endsWith(QLatin1String("...")))
            QVERIFY(!editor);
    }

    // "^" switches all filters and Ctrl+^ the entries without category wherever the focus is
    // in the main window. On a German layout it is a dead key: the list gets it as such, and
    // in the to-do note the X11 filter hands it over (not accepted yet) before the input
    // method; it is never typed there. A key code that was lost counts by its scan code.
    void circumflexKey_data()
    {
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("vomFilter");
        QTest::addColumn<QString>("folge"); // "alle", "ohneKategorie" or "getippt"
        const int tot = int(Qt::Key_Dead_Circumflex);
        const int strg = int(Qt::ControlModifier);
        QTest::newRow("list, German layout") << "liste" << tot << 0 << QString() << false << "alle";
        QTest::newRow("list, ^ of a layout without dead keys")
            << "liste" << int(Qt::Key_AsciiCircum) << 0 << "^" << false << "alle";
        QTest::newRow("list, Ctrl+^") << "liste" << tot << strg << QString() << false << "ohneKategorie";
        QTest::newRow("note, German layout") << "notiz" << tot << 0 << QString() << true << "alle";
        QTest::newRow("note, Ctrl+^") << "notiz" << tot << strg << QString() << true << "ohneKategorie";
        QTest::newRow("note, key code lost") << "notiz" << 0 << 0 << QString() << true << "alle";
        QTest::newRow("note, ` on a US layout is text")
            << "notiz" << int(Qt::Key_QuoteLeft) << 0 << "`" << false << "getippt";
    }

    void circumflexKey()
    {
        QFETCH(QString, ziel);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, text);
        QFETCH(bool, vomFilter);
        QFETCH(QString, folge);
        Sichtbarkeit& sicht = m_controller->kalender().sichtbarkeit();
        QPlainTextEdit* notiz = m_controller->taskPanel()->todo();
        const QString notizVorher = notiz->toPlainText();
        QWidget* w = ziel == QLatin1String("liste") ? static_cast<QWidget*>(m_controller->dayList()) : notiz;
        w->setFocus();
        notiz->moveCursor(QTextCursor::End);
        const bool genommen =
            taste(w, key, Qt::KeyboardModifiers(mods), text, CircumflexKey::scanCode, vomFilter);
        if (folge == QLatin1String("getippt")) {
            QCOMPARE(notiz->toPlainText(), notizVorher + text);
            QVERIFY(sicht.ShowN && sicht.ShowR && sicht.ShowJ);
            return;
        }
        QVERIFY(genommen);
        QCOMPARE(notiz->toPlainText(), notizVorher);
        if (folge == QLatin1String("ohneKategorie")) {
            QVERIFY(!sicht.ShowN);
            QVERIFY(sicht.ShowR && sicht.ShowJ);
            QVERIFY(!m_controller->kalender().GetTag(kHeute)->termine.isEmpty()); // "Rot" has a category
            return;
        }
        QVERIFY(!sicht.ShowN && !sicht.ShowR && !sicht.ShowG && !sicht.ShowB && !sicht.ShowY &&
                !sicht.ShowST && !sicht.ShowJ && !sicht.ShowM);
        QVERIFY(!sicht.weitere().contains(true));
        // The same key again shows everything.
        taste(w, key, Qt::KeyboardModifiers(mods), text, CircumflexKey::scanCode, vomFilter);
        QVERIFY(sicht.ShowN && sicht.ShowR && sicht.ShowM);
        QVERIFY(!sicht.weitere().contains(false));
    }

    // F11 and the tool-bar button open the settings on the page shown last; the category
    // menu opens them on "Kategorien".
    void settingsReopenOnTheLastPage()
    {
        MainWindow& fenster = m_fenster->mainWindow();
        // Window shortcuts need the window active again after each dialog.
        auto aktiv = [&fenster] {
            fenster.activateWindow();
            return QTest::qWaitForWindowActive(&fenster);
        };
        SettingsWindow* einstellungen = m_controller->settingsWindow();
        QVERIFY(aktiv());
        const auto w4 = wennModalOffen([](QWidget*) {});
        QTest::keyClick(&fenster, Qt::Key_F11);
        QCOMPARE(einstellungen->seiten()->currentIndex(), int(SettingsWindow::Darstellung));

        QVERIFY(aktiv());
        const auto w5 = wennModalOffen(
            [einstellungen](QWidget*) { einstellungen->seiten()->setCurrentIndex(SettingsWindow::Wecker); });
        QTest::keyClick(&fenster, Qt::Key_F11);
        int gezeigt = -1;
        const auto w6 = wennModalOffen([&](QWidget*) { gezeigt = einstellungen->seiten()->currentIndex(); });
        for (QPushButton* b : fenster.findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String(" Einstellungen"))
                b->click();
        }
        QCOMPARE(gezeigt, int(SettingsWindow::Wecker));
        QVERIFY(aktiv());
        gezeigt = -1;
        const auto w7 = wennModalOffen([&](QWidget*) { gezeigt = einstellungen->seiten()->currentIndex(); });
        QTest::keyClick(&fenster, Qt::Key_F10);
        QCOMPARE(gezeigt, int(SettingsWindow::Wecker));

        // Also after a restart.
        m_programm.reset();
        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten,
                                                       m_daten + QStringLiteral("settings41.ini"));
        m_controller = &m_programm->controller();
        m_fenster = &m_programm->windows();
        m_fenster->mainWindow().start();
        QVERIFY(QTest::qWaitForWindowExposed(&m_fenster->mainWindow()));
        m_fenster->mainWindow().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_fenster->mainWindow()));
        gezeigt = -1;
        SettingsWindow* neu = m_controller->settingsWindow();
        const auto w8 = wennModalOffen([&](QWidget*) { gezeigt = neu->seiten()->currentIndex(); });
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_F11);
        QCOMPARE(gezeigt, int(SettingsWindow::Wecker));
    }

    // After the help button and after the about window the user goes on in the calendar.
    void helpAndAboutGiveTheListTheFocus_data()
    {
        QTest::addColumn<QString>("knopf");
        QTest::newRow("Hilfe") << QStringLiteral("Hilfe");
        QTest::newRow("Info") << QStringLiteral("Info");
    }

    void helpAndAboutGiveTheListTheFocus()
    {
        QFETCH(QString, knopf);
        MainWindow& fenster = m_fenster->mainWindow();
        fenster.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        m_controller->taskPanel()->todo()->setFocus();
        QString modal;
        std::unique_ptr<QTimer> beobachter;
        if (knopf == QLatin1String("Info"))
            beobachter = wennModalOffen([&](QWidget* w) { modal = w->objectName(); });
        for (QPushButton* b : fenster.findChildren<QPushButton*>()) {
            if (b->text() == knopf)
                b->click();
        }
        if (knopf == QLatin1String("Info"))
            QCOMPARE(modal, QStringLiteral("Form2"));
        else
            QVERIFY(m_controller->helpWindow()->isVisible());
        QCOMPARE(fenster.focusWidget(), m_controller->dayList());
        m_controller->helpWindow()->close();
    }

    // The random "Info" at the first show is the about window with its closing timer.
    void infoWindowAtTheFirstShowClosesItself()
    {
        bool timerLief = false;
        QString name;
        const auto w10 = wennModalOffen([&](QWidget* w) {
            name = w->objectName();
            timerLief = w->findChild<QTimer*>(QStringLiteral("closeTimer"))->isActive();
            if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("OK")))
                ok->click();
        });
        m_fenster->mainWindow().hooks().showInfoWindow();
        QCOMPARE(name, QStringLiteral("Form2"));
        QVERIFY(timerLief);
    }

    // The tool bars have no menu to switch them off: the date panel and the today label stay.
    void toolBarsCannotBeHidden()
    {
        MainWindow& fenster = m_fenster->mainWindow();
        QVERIFY(!fenster.createPopupMenu());
        QToolBar* unten = fenster.bottomToolBar();
        bool menue = false;
        QTimer::singleShot(100, [&menue] {
            if (QWidget* p = QApplication::activePopupWidget()) {
                menue = true;
                p->close();
            }
        });
        QContextMenuEvent rechts(QContextMenuEvent::Mouse, QPoint(5, 5), unten->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(unten, &rechts);
        QTest::qWait(200);
        QVERIFY(!menue);
        QVERIFY(unten->isVisible());
        QVERIFY(fenster.todayLabel()->isVisible());
    }

    // Marks of the further categories come back from their hint at every show.
    void furtherCategoryMarksSurviveAShow()
    {
        Sichtbarkeit& sicht = m_controller->kalender().sichtbarkeit();
        QCOMPARE(sicht.weitere().size(), 2);
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_5, Qt::ControlModifier);
        QCOMPARE(sicht.weitere(), (QList<bool>{false, true}));
        m_fenster->mainWindow().hooks().loadCategories();
        QCOMPARE(sicht.weitere(), (QList<bool>{false, true}));
        auto* filter = m_fenster->mainWindow().findChild<CategoryFilterBar*>();
        QVERIFY(!filter->weitereMenue()->actions().at(0)->isChecked());
        QVERIFY(filter->weitereMenue()->actions().at(1)->isChecked());
    }

    // While the year overview is open, "Design alle 3 Sekunden neu laden" reloads its design
    // "Jahresuebersicht" when the file changed; otherwise the main design.
    void yearDesignReloadsWhileTheOverviewIsOpen()
    {
        QTemporaryDir programm;
        for (const QString& name : QDir(test::programDir()).entryList({QStringLiteral("*.des")}))
            QVERIFY(QFile::copy(test::programDir() + u'/' + name, programm.filePath(name)));
        const QString daten = programm.filePath(QStringLiteral("daten/"));
        QDir().mkpath(daten);
        DataFolder::setupnewuser(test::programDir() + u'/', daten);
        CalendarProgram zweites(programm.path() + u'/', daten, daten + QStringLiteral("settings41.ini"));
        zweites.mainWindow().start();
        QVERIFY(QTest::qWaitForWindowExposed(&zweites.mainWindow()));
        auto* auswahl = zweites.mainWindow().findChild<DesignSelector*>(QStringLiteral("CBDesign"));
        DesignVerwaltung& designs = zweites.controller().designs();
        auswahl->neuLadenAktion()->setChecked(true);
        const int hauptHoehe = designs.hauptDesign().TagGenerell.I_Standardhoehe;

        auto aendern = [&](const QString& name, int hoehe) {
            const QString pfad = programm.filePath(name + QStringLiteral(".des"));
            QByteArray text = test::readAll(pfad);
            const QByteArray alt = "\"I_Standardhoehe\": ";
            const qsizetype i = text.indexOf(alt) + alt.size();
            text.replace(i, text.indexOf(',', i) - i, QByteArray::number(hoehe));
            test::writeAll(pfad, text);
        };
        zweites.controller().yearOverview()->show();
        QVERIFY(QTest::qWaitForWindowExposed(zweites.controller().yearOverview()));
        aendern(QStringLiteral("Jahresuebersicht"), 123);
        aendern(auswahl->currentText(), 77);
        auswahl->DesignRefreshTimerTimer();
        QCOMPARE(designs.jahresDesign().TagGenerell.I_Standardhoehe, 123);
        QCOMPARE(designs.hauptDesign().TagGenerell.I_Standardhoehe, hauptHoehe);

        zweites.controller().yearOverview()->hide();
        auswahl->DesignRefreshTimerTimer();
        QCOMPARE(designs.hauptDesign().TagGenerell.I_Standardhoehe, 77);
    }

    void ctrlDigitTogglesTheCategoryFilter()
    {
        Sichtbarkeit& sicht = m_controller->kalender().sichtbarkeit();
        QVERIFY(sicht.ShowR);
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!sicht.ShowR);
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(sicht.ShowR);
    }

    // Ctrl+Enter on a day, "20Party", Ctrl+Enter: the entry is on disk at once.
    void quickEntryReachesTheStore()
    {
        DayList* liste = m_controller->dayList();
        liste->setFocus();
        QTimer::singleShot(200, [] {
            tippen(QStringLiteral("20Party"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        QTest::keyClick(liste, Qt::Key_Return, Qt::ControlModifier);

        TerminListe gespeichert;
        QVERIFY(TerminStore(m_daten).TermineLaden(gespeichert));
        QCOMPARE(gespeichert.size(), 3);
        const TTermin& neu = *gespeichert.last();
        QCOMPARE(neu.Text, QStringLiteral("Party"));
        QCOMPARE(dateTimeOf(neu.DatumZeit), QDateTime(kHeute, QTime(20, 0)));
        QCOMPARE(m_controller->kalender().GetTag(kHeute)->termine.first()->Text, QStringLiteral("Party"));
    }

    // An entry that tirsanel-cli (or another user) stores while the window is open
    // appears without a restart, also when an editor was open at that moment, and the
    // calendar's own next change keeps it.
    void outsideEntryAppearsAndIsKept_data()
    {
        QTest::addColumn<bool>("editorOffen");
        QTest::newRow("nothing open") << false;
        QTest::newRow("editor open") << true;
    }

    void outsideEntryAppearsAndIsKept()
    {
        QFETCH(bool, editorOffen);
        auto vonAussen = [this] {
            TerminStore anderer(m_daten);
            TerminListe liste;
            QVERIFY(anderer.TermineLaden(liste));
            liste << termin(kHeute, QStringLiteral("Von außen"));
            QVERIFY(anderer.TermineSpeichern(liste));
        };
        auto tagesTexte = [this] {
            QStringList out;
            for (const TerminPtr& t : m_controller->kalender().GetTag(kHeute)->termine)
                out << t->Text;
            return out;
        };
        DayList* liste = m_controller->dayList();
        if (editorOffen) {
            bool waehrendDesEditors = true;
            bool bemerkt = false;
            QSignalSpy vonAussenGeaendert(&m_controller->kalender(), &Kalender::termineVonAussenGeaendert);
            QTimer::singleShot(200, [&] {
                vonAussen();
                // The calendar notices the change while the editor is open and leaves it
                // waiting: nothing is taken over.
                bemerkt = QTest::qWaitFor([&] { return !vonAussenGeaendert.isEmpty(); }, 60000);
                waehrendDesEditors = !tagesTexte().contains(QStringLiteral("Von außen"));
                tippen(QStringLiteral("Party"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            });
            liste->setFocus();
            QTest::keyClick(liste, Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(bemerkt);
            QVERIFY(waehrendDesEditors);
        } else {
            vonAussen();
            QTRY_VERIFY(tagesTexte().contains(QStringLiteral("Von außen")));
            liste->setFocus();
            QTimer::singleShot(200, [] {
                tippen(QStringLiteral("Party"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            });
            QTest::keyClick(liste, Qt::Key_Return, Qt::ControlModifier);
        }
        QTRY_VERIFY(tagesTexte().contains(QStringLiteral("Von außen")));
        QVERIFY(tagesTexte().contains(QStringLiteral("Party")));

        TerminListe gespeichert;
        QVERIFY(TerminStore(m_daten).TermineLaden(gespeichert));
        QStringList alle;
        for (const TerminPtr& t : gespeichert)
            alle << t->Text;
        QCOMPARE(alle.size(), 4);
        QVERIFY(alle.contains(QStringLiteral("Von außen")));
        QVERIFY(alle.contains(QStringLiteral("Party")));
    }

    // Category files written by another program reach the filter bar at once.
    void outsideCategoriesReachTheFilterBar()
    {
        auto* filter = m_fenster->mainWindow().findChild<CategoryFilterBar*>();
        const QStringList namen{"Arbeit", "Privat", "Sport", "Familie", "Verein", "Garten", "Chor"};
        const QString datei = m_daten + QStringLiteral("Kategorien.dat");
        // Written as another program writes: a new file renamed over the old one.
        test::writeAll(datei + QStringLiteral(".neu"), namen.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        QFile::remove(datei);
        QVERIFY(QFile::rename(datei + QStringLiteral(".neu"), datei));
        QTRY_COMPARE_WITH_TIMEOUT(filter->weitereMenue()->actions().size(), 3, 10000);
        QCOMPARE(filter->weitereMenue()->actions().at(2)->text(), QStringLiteral("Chor"));
    }

    // Every show re-reads the categories; a filter the user switched off stays off.
    void showingAgainKeepsTheFilters()
    {
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_3, Qt::ControlModifier);
        m_fenster->mainWindow().hooks().loadCategories();
        QVERIFY(!m_controller->kalender().sichtbarkeit().ShowB);
    }

    void filterStatesAreStoredWithTheWindow()
    {
        QTest::keyClick(&m_fenster->mainWindow(), Qt::Key_2, Qt::ControlModifier);
        m_fenster->mainWindow().hooks().storeWindowSettings();
        QCOMPARE(m_settings->boolValue(QStringLiteral("Form1"), QStringLiteral("ShowG.Down"), true), false);
        QCOMPARE(m_settings->boolValue(QStringLiteral("Form1"), QStringLiteral("ShowR.Down"), false), true);
    }

    // The colour dialog's own colours come from "Farben.ini" and go back there.
    void customColoursRoundTrip()
    {
        test::writeAll(m_daten + QStringLiteral("Farben.ini"), "ColorA=0000ff\r\nColorB=ffffffff\r\n");
        m_fenster->mainWindow().hooks().loadCustomColours();
        QCOMPARE(QColorDialog::customColor(0), QColor(255, 0, 0));

        QColorDialog::setCustomColor(2, QColor(0, 128, 0));
        m_fenster->mainWindow().hooks().saveCustomColours();
        const QByteArray text = test::readAll(m_daten + QStringLiteral("Farben.ini"));
        QVERIFY2(text.contains("ColorA=0000ff") && text.contains("ColorC=008000"), text.constData());
    }
};

QTEST_MAIN(TestMainWindowController)
#include "TestMainWindowController.moc"
