/*
 * Tests the main window's show sequence, hiding to the tray, closing and day change. Fixture
 * replaces each MainWindow hook with a lambda that either writes its name into log or returns one
 * of the fixture's fields. A test sets those fields before calling start() and then compares the
 * log order, signal spies and named timers. init() creates a manual clock for each test, set to 14
 * May 2026, 10:00, so tests can move time and call dayChangeWatcher()->check() directly instead of
 * waiting. Most tests follow start(), then applicationMinimize() and showFromTray(), then a close
 * or quitFromTray(). Where dialogs appear, ScopedHeadlessDialogs records questions and messages
 * and answers from scriptedAnswers.
 */
#include "platform/Clock.h"
#include "platform/DayChangeWatcher.h"
#include "platform/UserDialogs.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TrayIcon.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tirsanel;
using Reason = MainWindow::ShowReason;

namespace {

// A main window whose hooks write what they were asked into a log, with the settings
// and states the other parts would answer.
struct Fixture
{
    // Declared first, so the window exists before the constructor body installs the hooks. Every
    // hook is in place before a test calls start().
    MainWindow window;
    QStringList log;
    // Returned by the tray check; false makes applicationMinimize() minimise the window instead of
    // hiding it.
    bool trayExists = false;
    bool autoSync = false;
    bool syncPending = false;
    bool notSynchronous = false;
    // Minutes since the last sync; -1 is the "never synchronised" case in the sync timer data.
    int minutesSinceSync = -1;
    bool eggTimer = false;
    bool minimizeOnClose = false;
    bool startMinimized = false;
    bool alarm = false;
    bool designs = true;
    // Returned by the random hook whatever the bound. In the info-window data only 2 shows the
    // window, so the default of 0 keeps "info" out of fullSequence.
    int randomValue = 0;
    // Each wait passed to the sleeper, so the exit wait is recorded without really sleeping.
    QList<int> slept;
    // What loadPlacement returns; empty means no stored placement.
    std::optional<WindowPlacement> placement;
    // The last placement passed to savePlacement; it stays empty until the program really ends.
    std::optional<WindowPlacement> saved;

    Fixture()
    {
        window.setTrayCheck([this] { return trayExists; });
        // Logs the bound as "random(N)", so fullSequence shows where in the sequence the draw
        // happens.
        window.setRandom([this](int bound) {
            log << QStringLiteral("random(%1)").arg(bound);
            return randomValue;
        });
        window.setSleeper([this](int ms) { slept << ms; });
        auto& h = window.hooks();
        // Builds a hook that only appends its name to log; the names are string literals, so the
        // captured pointer stays valid.
        auto note = [this](const char* name) { return [this, name] { log << QString::fromLatin1(name); }; };
        // The one step whose result can stop the sequence: false ends the program, as
        // missingDesignEndsTheProgram expects.
        h.loadDesigns = [this] {
            log << "designs";
            return designs;
        };
        h.showFirstPage = note("firstPage");
        h.loadTodoNote = note("todo");
        h.loadCustomColours = note("colours");
        h.loadCategories = note("categories");
        h.termineLaden = note("termineLaden");
        h.readAutostartSetting = note("autostart");
        h.rebuildDayList = note("dayList");
        h.showInfoWindow = note("info");
        h.runAutomaticBackupIfDue = note("backup");
        h.goToToday = note("goToToday");
        h.rebuildMonthPopup = note("monthPopup");
        h.armAlarm = note("armAlarm");
        // The path is logged with a prefix so tests can count the offers for one file.
        h.offerExchangeFile = [this](const QString& path) { log << "exchange:" + path; };
        h.refreshTaskPanel = note("tasks");
        h.startSyncDisplay = note("syncDisplay");
        h.offerMigration = note("migration");
        h.autoSyncActive = [this] { return autoSync; };
        h.syncPending = [this] { return syncPending; };
        h.syncNotSynchronous = [this] { return notSynchronous; };
        h.minutesSinceLastSync = [this] { return minutesSinceSync; };
        h.eggTimerRunning = [this] { return eggTimer; };
        h.minimizeOnClose = [this] { return minimizeOnClose; };
        h.startMinimized = [this] { return startMinimized; };
        h.alarmActive = [this] { return alarm; };
        h.saveTodoIfChanged = note("saveTodo");
        h.wallpaperOnTray = note("wallpaperOnTray");
        h.syncTimerOnce = note("syncTimerOnce");
        h.finalCommit = note("finalCommit");
        h.saveCustomColours = note("saveColours");
        // arg() formats the bool as a number, so true is logged as "wallpaperAtExit(1)".
        h.wallpaperAtExit = [this](bool mayHide) {
            log << QStringLiteral("wallpaperAtExit(%1)").arg(mayHide);
        };
        h.storeWindowSettings = note("storeSettings");
        h.loadPlacement = [this] { return placement; };
        h.savePlacement = [this](const WindowPlacement& p) { saved = p; };
        h.applyDisplaySettings = note("display");
        h.clearWorkingLists = note("clearLists");
    }
    // Looks a timer up by its object name; timersHaveTheirIntervals checks for a null result.
    QTimer* timer(const char* name) const { return window.timer(QString::fromLatin1(name)); }
};

// The log of a first show with the default fields. It has no "info", "exchange", "migration",
// "display" or "clearLists", because those need other settings or a day change.
const QStringList fullSequence = {"designs",      "firstPage",  "todo",     "colours",    "categories",
                                  "termineLaden", "autostart",  "dayList",  "random(52)", "backup",
                                  "goToToday",    "monthPopup", "armAlarm", "tasks",      "syncDisplay"};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A new clock for each test, so a setLocal() in one test cannot leak into the next.
    void init()
    {
        m_clock = std::make_unique<ScopedManualClock>(QDateTime(QDate(2026, 5, 14), QTime(10, 0)));
    }
    void cleanup() { m_clock.reset(); }

    void firstShowRunsTheWholeSequenceInOrder()
    {
        Fixture f;
        QSignalSpy finished(&f.window, &MainWindow::showSequenceFinished);
        // Before start() the startup is not done and the start-of-day notice is still pending.
        QVERIFY(!f.window.startupDone());
        QVERIFY(f.window.startNoticePending());
        f.window.start();
        QCOMPARE(f.log, fullSequence);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<Reason>(), Reason::FirstShow);
        QVERIFY(f.window.startupDone());
        QVERIFY(f.window.firstShowDone());
        QVERIFY(!f.window.startNoticePending());
        QVERIFY(f.window.isVisible());
        QVERIFY(f.window.dayChangeWatcher()->isActive());
        // Three leading spaces, then the weekday and date of the manual clock: 14 May 2026 is a
        // Thursday.
        QCOMPARE(f.window.todayLabel()->text(), QStringLiteral("   Donnerstag, 14.05.2026"));
        QCOMPARE(f.window.windowTitle(), MainWindow::caption);
        QCOMPARE(f.window.showStepNames().first(), QStringLiteral("designs"));
    }

    void infoWindowComesOnlyAtRandomOnTheFirstShow_data()
    {
        QTest::addColumn<int>("random");
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<bool>("shown");
        // Only 2 shows the info window; 3 does not, and with automatic sync it never shows, even
        // with 2.
        QTest::newRow("lucky number") << 2 << false << true;
        QTest::newRow("other number") << 3 << false << false;
        QTest::newRow("never with automatic sync") << 2 << true << false;
    }
    void infoWindowComesOnlyAtRandomOnTheFirstShow()
    {
        QFETCH(int, random);
        QFETCH(bool, autoSync);
        QFETCH(bool, shown);
        Fixture f;
        f.randomValue = random;
        f.autoSync = autoSync;
        f.window.start();
        QCOMPARE(f.log.contains("info"), shown);
        // Never again: not when coming back, not at the change of day.
        f.log.clear();
        f.window.applicationMinimize();
        f.window.showFromTray();
        // Moves one day (86400 s) ahead and runs the watcher's check, so the day-change sequence
        // runs; it must neither draw nor show the window.
        m_clock->clock().advanceSecs(86400);
        f.window.dayChangeWatcher()->check();
        QVERIFY(!f.log.contains("info"));
        QVERIFY(!f.log.contains("random(52)"));
    }

    void syncTimerStartsAtFirstShowOnly_data()
    {
        QTest::addColumn<bool>("autoSync");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("interval"); // 0: not started
        // The limit lies between 30 and 31 minutes: 30 gives the hourly interval, 31 or never
        // gives the quick one.
        QTest::newRow("recent sync: hourly") << true << 30 << MainWindow::syncHourlyMs;
        QTest::newRow("old sync: soon") << true << 31 << MainWindow::syncQuickMs;
        QTest::newRow("never synchronised") << true << -1 << MainWindow::syncQuickMs;
        QTest::newRow("automatic sync off") << false << 5 << 0;
    }
    void syncTimerStartsAtFirstShowOnly()
    {
        QFETCH(bool, autoSync);
        QFETCH(int, minutes);
        QFETCH(int, interval);
        Fixture f;
        f.autoSync = autoSync;
        f.minutesSinceSync = minutes;
        f.window.start();
        QTimer* syncro = f.timer("syncro");
        QCOMPARE(syncro->isActive(), interval != 0);
        if (interval)
            QCOMPARE(syncro->interval(), interval);
        // Stopped by hand, so a restart when the window is shown again would show up below.
        syncro->stop();
        f.window.applicationMinimize();
        f.window.showFromTray();
        QVERIFY(!syncro->isActive());
    }

    void alarmTimerFollowsTheAlarmButton()
    {
        Fixture f;
        f.alarm = true;
        f.window.start();
        QVERIFY(f.timer("WeckerTimer")->isActive());
        // The alarm timer follows alarmActive at each show: on after start(), off after the next
        // show once the alarm is off.
        f.alarm = false;
        f.window.applicationMinimize();
        f.window.showFromTray();
        QVERIFY(!f.timer("WeckerTimer")->isActive());
    }

    void exchangeFileIsOfferedAtEveryShowWhileItExists()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("Urlaub.tir6");
        // Creates an empty file so that it exists on disk; the test checks for existence only.
        QFile(file).open(QIODevice::WriteOnly);
        Fixture f;
        // Passes the file on the command line as at a real start.
        f.window.setCommandLine(CommandLine::parse({file}));
        f.window.start();
        QCOMPARE(f.log.count("exchange:" + file), 1);
        f.window.applicationMinimize();
        f.window.showFromTray();
        QCOMPARE(f.log.count("exchange:" + file), 2);
        QFile::remove(file);
        f.window.applicationMinimize();
        f.window.showFromTray();
        // With the file removed, the next show offers nothing and the count stays at 2.
        QCOMPARE(f.log.count("exchange:" + file), 2);
    }

    void migrationIsOfferedAtTheFirstRunOnly()
    {
        Fixture f;
        // The migration offer needs the first-run flag, and start() clears it, so a later show
        // does not offer again.
        f.window.setFirstRun(true);
        f.window.start();
        QCOMPARE(f.log.count("migration"), 1);
        QVERIFY(!f.window.firstRun());
        f.window.applicationMinimize();
        f.window.showFromTray();
        QCOMPARE(f.log.count("migration"), 1);
    }

    void missingDesignEndsTheProgram()
    {
        ScopedHeadlessDialogs dialogs;
        Fixture f;
        f.designs = false;
        QSignalSpy end(&f.window, &MainWindow::programEndRequested);
        f.window.start();
        QCOMPARE(end.count(), 1);
        QCOMPARE(dialogs->messages, QStringList{MainWindow::noDesignMessage});
        // The sequence stops right after loading the designs, and the window is never shown.
        QCOMPARE(f.log, QStringList{"designs"}); // nothing loaded
        QVERIFY(!f.window.isVisible());
    }

    void withoutTrayHidingMinimisesInstead()
    {
        // The offscreen desktop has no notification area, like many real ones.
        QVERIFY(!TrayIcon::systemTrayAvailable());
        Fixture f;
        // The platform's real check replaces the fixture's lambda, and it reports no tray here.
        f.window.setTrayCheck(&TrayIcon::systemTrayAvailable);
        f.window.start();
        f.log.clear();
        f.window.applicationMinimize();
        QVERIFY(f.window.isVisible());
        QVERIFY(f.window.isMinimized());
        QVERIFY(f.window.inTray());
        // Going away saves the to-do note and sets the tray wallpaper, and nothing more.
        QCOMPARE(f.log, (QStringList{"saveTodo", "wallpaperOnTray"}));

        // Coming back runs the show sequence again.
        f.log.clear();
        QSignalSpy finished(&f.window, &MainWindow::showSequenceFinished);
        f.window.showFromTray();
        QVERIFY(!f.window.isMinimized());
        QVERIFY(!f.window.inTray());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<Reason>(), Reason::ShowAgain);
        // Index 8 of fullSequence is "random(52)". mid(0, 8) gives designs to dayList and mid(9)
        // gives backup to syncDisplay, so showing again skips only the draw.
        QCOMPARE(f.log, fullSequence.mid(0, 8) + fullSequence.mid(9));
    }

    void userMinimisingCountsAsGoingToTheTray()
    {
        Fixture f;
        f.window.setTrayCheck(&TrayIcon::systemTrayAvailable);
        f.window.start();
        // A minimise by the window system arrives as an event later, so the test polls with
        // QTRY_VERIFY.
        f.window.showMinimized();
        QTRY_VERIFY(f.window.inTray());
        QVERIFY(f.window.isVisible());
        QVERIFY(f.log.contains("saveTodo"));
        f.window.showNormal(); // the taskbar brings it back
        QVERIFY(!f.window.inTray());
    }

    void withTrayHidingHidesTheWindow()
    {
        Fixture f;
        f.trayExists = true;
        f.window.start();
        f.window.applicationMinimize();
        QVERIFY(!f.window.isVisible());
        QVERIFY(f.window.inTray());
        QSignalSpy finished(&f.window, &MainWindow::showSequenceFinished);
        f.window.showFromTray();
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.inTray());
        QCOMPARE(finished.count(), 1);
    }

    void minimisedAutostartNeverShowsTheWindow_data()
    {
        QTest::addColumn<bool>("trayExists");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void minimisedAutostartNeverShowsTheWindow()
    {
        QFETCH(bool, trayExists);
        Fixture f;
        f.trayExists = trayExists;
        f.startMinimized = true;
        // An 800 × 600 placement, not maximised, that the restore request below must apply.
        f.placement = WindowPlacement{QRect(120, 80, 800, 600), false};
        // "/AUTORUN" marks an automatic start; together with startMinimized the sequence runs but
        // the window is not shown normally.
        f.window.setCommandLine(CommandLine::parse({"/AUTORUN"}));
        QSignalSpy finished(&f.window, &MainWindow::showSequenceFinished);
        f.window.start();
        QCOMPARE(finished.count(), 1); // data loaded, start-of-day notice given
        QVERIFY(f.window.inTray());
        // Either hidden or minimised passes, since that depends on the tray.
        QCOMPARE(f.window.isVisible() && !f.window.isMinimized(), false);
        QVERIFY(f.window.autostarted());

        // A later start of the program asks for the window: it comes and stays.
        f.window.handleRestoreRequest();
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.isMinimized());
        QVERIFY(!f.window.autostarted());
        QCOMPARE(f.window.geometry().size(), QSize(800, 600));
        // Waits 150 ms, longer than Timer3's 100 ms interval, to check that nothing minimises the
        // restored window again.
        QTest::qWait(150);
        QVERIFY(!f.timer("Timer3")->isActive());
        QVERIFY(f.window.isVisible() && !f.window.isMinimized());
    }

    void close_data()
    {
        QTest::addColumn<bool>("viaBeenden");
        QTest::addColumn<bool>("minimizeOnClose");
        QTest::addColumn<bool>("eggTimer");
        QTest::addColumn<QList<UserDialogs::Answer>>("answers");
        QTest::addColumn<bool>("inTrayFirst");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<int>("questions");
        using A = UserDialogs::Answer;
        QTest::newRow("plain close") << false << false << false << QList<A>{} << false << true << 0;
        QTest::newRow("close only minimises") << false << true << false << QList<A>{} << false << false << 0;
        QTest::newRow("Beenden really ends") << true << true << false << QList<A>{} << false << true << 0;
        QTest::newRow("egg timer, stay") << true << false << true << QList<A>{A::No} << false << false << 1;
        QTest::newRow("egg timer, end") << false << false << true << QList<A>{A::Yes} << false << true << 1;
        QTest::newRow("from the tray no questions")
            << false << true << true << QList<A>{} << true << true << 0;
    }
    void close()
    {
        QFETCH(bool, viaBeenden);
        QFETCH(bool, minimizeOnClose);
        QFETCH(bool, eggTimer);
        QFETCH(QList<UserDialogs::Answer>, answers);
        QFETCH(bool, inTrayFirst);
        QFETCH(bool, ends);
        QFETCH(int, questions);
        ScopedHeadlessDialogs dialogs;
        dialogs->scriptedAnswers = answers;
        Fixture f;
        f.minimizeOnClose = minimizeOnClose;
        f.eggTimer = eggTimer;
        f.window.start();
        if (inTrayFirst)
            f.window.applicationMinimize();
        f.log.clear();
        QSignalSpy end(&f.window, &MainWindow::programEndRequested);
        // quitFromTray() is the Beenden command; the qualified call uses QWidget's close, so the
        // window's close event handling decides.
        if (viaBeenden)
            f.window.quitFromTray();
        else
            f.window.QWidget::close();

        QCOMPARE(end.count(), ends ? 1 : 0);
        QCOMPARE(dialogs->questions.size(), questions);
        if (questions)
            QCOMPARE(dialogs->questions.first(), MainWindow::eggTimerQuestion);
        if (ends) {
            // The exit steps in the order the window must run them.
            QCOMPARE(f.log, (QStringList{"syncTimerOnce", "saveTodo", "saveColours", "wallpaperAtExit(1)",
                                         "storeSettings"}));
            QVERIFY(f.saved.has_value());
            // At the end the sync display timer and the day-change watcher stop; otherwise the
            // watcher keeps running.
            QVERIFY(!f.timer("TimerSync")->isActive());
            QVERIFY(!f.window.dayChangeWatcher()->isActive());
        } else {
            QVERIFY(!f.log.contains("storeSettings"));
            QVERIFY(!f.saved);
            QVERIFY(f.window.dayChangeWatcher()->isActive());
        }
        if (minimizeOnClose && !ends)
            QVERIFY(f.window.inTray());
    }

    void refusedBeendenAsksAgainNextTime()
    {
        ScopedHeadlessDialogs dialogs;
        dialogs->scriptedAnswers = {UserDialogs::Answer::No, UserDialogs::Answer::Yes};
        Fixture f;
        f.eggTimer = true;
        f.minimizeOnClose = true;
        f.window.start();
        QSignalSpy end(&f.window, &MainWindow::programEndRequested);
        f.window.quitFromTray();
        QCOMPARE(end.count(), 0);
        // The refusal leaves the window shown rather than in the tray.
        QVERIFY(!f.window.inTray());
        // The refusal also took back "Beenden": a plain close only minimises again.
        f.window.QWidget::close();
        QVERIFY(f.window.inTray());
        QCOMPARE(dialogs->questions.size(), 1);
        f.window.showFromTray();
        f.window.quitFromTray();
        // The second Beenden asks again and the scripted Yes ends the program.
        QCOMPARE(dialogs->questions.size(), 2);
        QCOMPARE(end.count(), 1);
    }

    void finalCommitAtExit_data()
    {
        QTest::addColumn<bool>("notSynchronous");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("commit succeeded") << false << QList<int>{};
        // When the final commit is not synchronous, the window waits exitSyncWaitMs once; after a
        // successful commit it does not wait.
        QTest::newRow("commit failed: wait") << true << QList<int>{MainWindow::exitSyncWaitMs};
    }
    void finalCommitAtExit()
    {
        QFETCH(bool, notSynchronous);
        Fixture f;
        f.autoSync = true;
        f.syncPending = true;
        f.notSynchronous = notSynchronous;
        f.window.start();
        f.log.clear();
        f.window.QWidget::close();
        // With automatic sync and pending changes, closing commits first and then runs the sync
        // timer once.
        QCOMPARE(f.log.mid(0, 2), (QStringList{"finalCommit", "syncTimerOnce"}));
        QTEST(f.slept, "waits");
        // The exit sync is still marked as running, and the window is already hidden.
        QVERIFY(f.window.exitSyncRunning());
        QVERIFY(!f.window.isVisible());
    }

    void placementIsRestoredOnceAndSavedAtClose()
    {
        Fixture f;
        f.placement = WindowPlacement{QRect(50, 60, 700, 500), true};
        f.window.start();
        QVERIFY(f.window.isMaximized());
        // A placement changed after the first show is ignored: the window is placed only once.
        f.placement = WindowPlacement{QRect(0, 0, 300, 300), false};
        f.window.applicationMinimize();
        f.window.showFromTray();
        QVERIFY(f.window.isMaximized());
        f.window.QWidget::close();
        QVERIFY(f.saved);
        // The placement saved at close records the maximised state.
        QVERIFY(f.saved->maximized);
    }

    void placementOnAScreenThatIsGoneKeepsOnlyTheSize()
    {
        Fixture f;
        // A position far off any screen: the window keeps only the 640 × 480 size and is moved
        // onto a screen.
        f.placement = WindowPlacement{QRect(-30000, -30000, 640, 480), false};
        f.window.start();
        QCOMPARE(f.window.size(), QSize(640, 480));
        QVERIFY(f.window.geometry().x() > -30000);
    }

    void dayChangeRebuildsEvenWhenHidden_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("visible") << false;
        QTest::newRow("in the tray") << true;
    }
    void dayChangeRebuildsEvenWhenHidden()
    {
        QFETCH(bool, hidden);
        // 23:59:30 on 31 May. 55 seconds later it is 00:00:25 on 1 June, a Monday.
        m_clock->clock().setLocal(QDateTime(QDate(2026, 5, 31), QTime(23, 59, 30)));
        Fixture f;
        f.trayExists = true;
        f.window.start();
        if (hidden)
            f.window.applicationMinimize();
        f.window.setStartNoticeText("alt");
        f.log.clear();
        QSignalSpy finished(&f.window, &MainWindow::showSequenceFinished);
        bool rebuildFlagSeen = false;
        bool noticePendingSeen = false;
        // Replaced after start(), so only the day-change run calls it; it captures the flags while
        // the rebuild is running.
        f.window.hooks().goToToday = [&] {
            rebuildFlagSeen = f.window.dayChangeRebuild() && f.window.dayChangeRunning();
            noticePendingSeen = f.window.startNoticePending();
        };

        f.window.dayChangeWatcher()->check(); // same day: only the to-do note is saved
        QCOMPARE(f.log, QStringList{"saveTodo"});
        f.log.clear();
        m_clock->clock().advanceSecs(55);
        f.window.dayChangeWatcher()->check();

        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<Reason>(), Reason::DayChange);
        QVERIFY(rebuildFlagSeen);
        QVERIFY(noticePendingSeen);
        QCOMPARE(f.window.today(), QDate(2026, 6, 1));
        QCOMPARE(f.window.todayLabel()->text(), QStringLiteral("   Montag, 01.06.2026"));
        // The tray icon shows the new day of the month, 1.
        QCOMPARE(f.window.trayIcon()->day(), 1);
        QCOMPARE(f.window.isVisible(), !hidden);
        QCOMPARE(f.window.inTray(), hidden);
        QVERIFY(f.window.startupDone());
        QVERIFY(!f.window.dayChangeRunning());
        QVERIFY(!f.window.dayChangeRebuild());
        // After the day change the wallpaper counts as outdated.
        QVERIFY(f.window.wallpaperOutdated());
        // A day change first saves, syncs once, applies the display settings and clears the lists,
        // then runs the show sequence from "designs".
        QCOMPARE(f.log.mid(0, 5),
                 (QStringList{"saveTodo", "syncTimerOnce", "display", "clearLists", "designs"}));
    }

    void timersHaveTheirIntervals()
    {
        Fixture f;
        // The twelve timers by object name with their intervals in milliseconds.
        const QList<std::pair<const char*, int>> expected = {{"Mitternacht", 55000},
                                                             {"TimerSync", 60000},
                                                             {"syncro", 60000},
                                                             {"WeckerTimer", 59000},
                                                             {"MinuetlichKlingeln", 60000},
                                                             {"EierUhr", 1000},
                                                             {"MouseRestore", 2000},
                                                             {"Timer3", 100},
                                                             {"HintTimer", 3000},
                                                             {"AnzeigebereichScrollen", 100},
                                                             {"dhgtimer", 1000},
                                                             {"DesignRefreshTimer", 3000}};
        for (const auto& [name, interval] : expected) {
            QTimer* timer = f.timer(name);
            QVERIFY2(timer, name);
            QCOMPARE(timer->interval(), interval);
            // Only the sync age text runs before the first show.
            QCOMPARE(timer->isActive(), qstrcmp(name, "TimerSync") == 0);
        }
    }

    void mouseRestoreRunsOnlyWhileAway()
    {
        Fixture f;
        f.trayExists = true;
        bool mouseRestore = true;
        // Set before start(), so the hook is read when the window goes to the tray.
        f.window.hooks().mouseRestoreOnTray = [&] { return mouseRestore; };
        f.window.start();
        f.window.applicationMinimize();
        // The MouseRestore timer runs only while the window is in the tray, and showing it again
        // stops the timer.
        QVERIFY(f.timer("MouseRestore")->isActive());
        f.window.showFromTray();
        QVERIFY(!f.timer("MouseRestore")->isActive());
    }

private:
    // Created in init() and reset in cleanup(), so each test has its own clock.
    std::unique_ptr<ScopedManualClock> m_clock;
};

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
