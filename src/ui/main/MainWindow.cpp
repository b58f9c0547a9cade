/*
 * Runs the main window's life cycle around three things: a table of named timers, an ordered list
 * of show steps, and a set of optional hooks that the rest of the program fills in. Each show of
 * the window, the minimised autostart and each day change run the same step list through
 * runShowSequence. That method refuses to nest and stops as soon as a step ends the program.
 * Minimising, the tray and closing share the flags m_inTray, m_puttingAway, m_inCloseQuery and
 * m_closeAccepted, which keep the show and state-change handlers quiet while the window is being
 * put away or shut down. closeQuery may turn a close into going to the tray, or wait for a final
 * sync.
 */
#include "MainWindow.h"

#include "platform/Clock.h"
#include "platform/DayChangeWatcher.h"
#include "platform/GermanFormats.h"
#include "platform/UserDialogs.h"
#include "storage/WindowSections.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/main/TrayIcon.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

namespace tirsanel {

namespace {

// Sets a flag for the lifetime of the guard.
class FlagGuard
{
public:
    // Remembers the flag's previous value and restores it on destruction, so nested guards and
    // early returns leave the flag as they found it.
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

// True when the rectangle overlaps the available area of at least one attached screen.
bool onSomeScreen(const QRect& geometry)
{
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->availableGeometry().intersects(geometry);
    });
}

} // namespace

// Each row gives a timer's object name, its interval in milliseconds, and its start-at-creation
// and single-shot flags. The table is built once and shared by all callers.
const QList<MainWindow::TimerSetup>& MainWindow::timerTable()
{
    static const QList<TimerSetup> table = {
        {"Mitternacht", DayChangeWatcher::intervalMs, false, false},
        {"TimerSync", 60000, true, false},
        {"syncro", 60000, false, false},
        {"WeckerTimer", 59000, false, false},
        {"MinuetlichKlingeln", 60000, false, false},
        {"EierUhr", 1000, false, false},
        {"MouseRestore", 2000, false, false},
        {"Timer3", 100, false, true},
        {"HintTimer", 3000, false, false},
        {"AnzeigebereichScrollen", 100, false, false},
        {"dhgtimer", 1000, false, false},
        {"DesignRefreshTimer", 3000, false, false},
    };
    return table;
}

// m_random yields a value in 0..bound-1 from the global generator. Tray availability is asked
// through a stored callable each time it is needed.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_sleep(threadSleeper()),
      m_random([](int bound) { return int(QRandomGenerator::global()->bounded(bound)); }),
      m_trayAvailable(&TrayIcon::systemTrayAvailable)
{
    setObjectName(WindowSections::Main);
    setWindowTitle(caption);
    resize(1000, 720);
    Accessibility::install();

    auto* placeholder = new QLabel(QStringLiteral("Kalender"), this);
    placeholder->setObjectName(QStringLiteral("CalendarPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    setCentralWidget(placeholder);

    m_bottomBar = new QToolBar(QStringLiteral("Werkzeugleiste unten"), this);
    m_bottomBar->setObjectName(QStringLiteral("BottomToolBar"));
    m_bottomBar->setMovable(false);
    m_todayLabel = new QLabel(m_bottomBar);
    m_todayLabel->setObjectName(QStringLiteral("heutelabel"));
    m_bottomBar->addWidget(m_todayLabel);
    addToolBar(Qt::BottomToolBarArea, m_bottomBar);

    m_watcher = new DayChangeWatcher(this);
    // Each tick saves the to-do note if it changed; the day change itself runs changeDay.
    connect(m_watcher, &DayChangeWatcher::ticked, this, [this] { call(m_hooks.saveTodoIfChanged); });
    connect(m_watcher, &DayChangeWatcher::dayChanged, this, &MainWindow::changeDay);

    m_tray = new TrayIcon(this);
    // The day's picture is drawn once the window has its first picture (or the start
    // goes straight to the tray).
    m_tray->hold();
    connect(m_tray, &TrayIcon::showRequested, this, &MainWindow::showFromTray);
    connect(m_tray, &TrayIcon::quitRequested, this, &MainWindow::quitFromTray);
    connect(m_tray, &TrayIcon::noticeRequested, this,
            [this] { m_tray->showBalloon(QLatin1Char('\n') + m_startNoticeText); });

    createTimers();
    buildShowSteps();
    takeToday();
    if (trayAvailable())
        m_tray->show();
}

MainWindow::~MainWindow() = default;

void MainWindow::createTimers()
{
    for (const TimerSetup& setup : timerTable()) {
        // The watcher's interval comes from this table, but its timer is not created here.
        if (qstrcmp(setup.name, "Mitternacht") == 0)
            continue; // the day-change watcher owns it
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(setup.name));
        timer->setInterval(setup.intervalMs);
        timer->setSingleShot(setup.singleShot);
        if (setup.runningFromCreation)
            timer->start();
    }
    // Finishes a minimised start whose window had to be shown first.
    connect(timer(QStringLiteral("Timer3")), &QTimer::timeout, this, &MainWindow::applicationMinimize);
}

QTimer* MainWindow::timer(const QString& name) const
{
    // Looks the timer up by object name among the window's descendants. Before createTimers has
    // run it finds nothing and returns null.
    return findChild<QTimer*>(name);
}

void MainWindow::setCommandLine(const CommandLine& line)
{
    m_autostarted = line.autostarted();
    m_importFileArg = line.importFileArg();
}

void MainWindow::setCentralContent(QWidget* content)
{
    setCentralWidget(content);
}

QString MainWindow::todayText(const QDate& day)
{
    // Three leading spaces pad the label text; the accessible name drops them with trimmed().
    return QStringLiteral("   ") + german::formatLongDate(day);
}

void MainWindow::takeToday()
{
    // Both the start time and today come from Clock::instance(), read once here.
    m_startdatum = Clock::instance().currentDateTime();
    m_today = m_startdatum.date();
    m_todayLabel->setText(todayText(m_today));
    m_todayLabel->setAccessibleName(todayText(m_today).trimmed());
    m_tray->setDay(m_today.day());
    if (!m_tray->held())
        setWindowIcon(TrayIcon::dayIcon(m_today.day()));
}

void MainWindow::releaseDayPicture()
{
    // Only the first call after hold() does anything: it releases the tray, sets the window icon
    // and emits firstPictureDone.
    if (!m_tray->held())
        return;
    m_tray->release();
    setWindowIcon(TrayIcon::dayIcon(m_today.day()));
    Q_EMIT firstPictureDone();
}

bool MainWindow::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    // After a paint while the tray is still held, the release is queued rather than done inside
    // event handling. Several paints may queue it, but only the first queued call finds the tray
    // held.
    if (event->type() == QEvent::Paint && m_tray->held())
        QTimer::singleShot(0, this, &MainWindow::releaseDayPicture);
    return handled;
}

bool MainWindow::trayAvailable() const
{
    // An unset callable counts as no tray.
    return m_trayAvailable && m_trayAvailable();
}

QStringList MainWindow::showStepNames() const
{
    QStringList names;
    for (const ShowStep& step : m_showSteps)
        names << step.name;
    return names;
}

void MainWindow::buildShowSteps()
{
    // Makes a step that calls one Hooks member through a member pointer, so the hook is read when
    // the step runs, after the hooks have been set.
    auto hookStep = [this](const char* name, std::function<void()> Hooks::*hook) {
        return ShowStep{QString::fromLatin1(name), [this, hook](ShowReason) { call(m_hooks.*hook); }};
    };
    m_showSteps = {
        {QStringLiteral("designs"),
         [this](ShowReason) {
             // If the designs cannot be loaded, the program ends. The close is marked accepted so
             // closeEvent lets it through and showEvent stays quiet, and m_ending stops
             // runShowSequence after this step.
             if (m_hooks.loadDesigns && !m_hooks.loadDesigns()) {
                 UserDialogs::instance().message(noDesignMessage, UserDialogs::Icon::Error);
                 m_ending = true;
                 m_closeAccepted = true;
                 hide();
                 Q_EMIT programEndRequested();
             }
         }},
        {QStringLiteral("firstPage"),
         [this](ShowReason) {
             m_inTray = false;
             call(m_hooks.showFirstPage);
         }},
        hookStep("todoNote", &Hooks::loadTodoNote),
        hookStep("customColours", &Hooks::loadCustomColours),
        hookStep("categories", &Hooks::loadCategories),
        hookStep("termineLaden", &Hooks::termineLaden),
        hookStep("autostartSetting", &Hooks::readAutostartSetting),
        hookStep("dayList", &Hooks::rebuildDayList),
        {QStringLiteral("infoWindow"),
         [this](ShowReason reason) {
             // The info window appears only on the first show of a run, before startup is done and
             // without auto-sync, and then with a chance of 1 in 52: bounded(52) yields 0..51, and
             // only 2 matches.
             if (reason == ShowReason::FirstShow && !m_startupDone && !ask(m_hooks.autoSyncActive) &&
                 m_random(52) == 2)
                 call(m_hooks.showInfoWindow);
         }},
        hookStep("backup", &Hooks::runAutomaticBackupIfDue),
        hookStep("goToToday", &Hooks::goToToday),
        {QStringLiteral("mouseRestore"),
         [this](ShowReason reason) {
             // A day change leaves the mouse-restore timer alone; changeDay restarts it itself if
             // it was running.
             if (reason != ShowReason::DayChange)
                 stopMouseRestoreUnlessEggTimerHidden();
         }},
        hookStep("monthPopup", &Hooks::rebuildMonthPopup),
        {QStringLiteral("minimisedStart"),
         [this](ShowReason) {
             // Timer3 finishes a minimised autostart only when the window actually appeared
             // normally. start() handles the case where the window is never shown.
             if (m_autostarted && ask(m_hooks.startMinimized) && isVisible() && !isMinimized())
                 timer(QStringLiteral("Timer3"))->start();
         }},
        hookStep("alarm", &Hooks::armAlarm),
        {QStringLiteral("startupDone"),
         [this](ShowReason) {
             m_startupDone = true;
             m_startNoticePending = false;
         }},
        {QStringLiteral("exchangeFile"),
         [this](ShowReason) {
             // Offered at every show while the file is there.
             if (!m_importFileArg.isEmpty() && QFileInfo(m_importFileArg).isFile() &&
                 m_hooks.offerExchangeFile)
                 m_hooks.offerExchangeFile(m_importFileArg);
         }},
        {QStringLiteral("wallpaperTimer"),
         [this](ShowReason) {
             if (ask(m_hooks.wallpaperActive))
                 timer(QStringLiteral("dhgtimer"))->start();
         }},
        {QStringLiteral("syncTimer"),
         [this](ShowReason) {
             // The sync timer is set up only before the first show sequence completes. A last sync
             // 0..30 minutes ago picks the hourly interval. Otherwise, including an unknown time
             // (-1), the quick interval is used; for example, 31 minutes gives syncQuickMs.
             if (m_firstShowDone || !ask(m_hooks.autoSyncActive))
                 return;
             const int minutes = m_hooks.minutesSinceLastSync ? m_hooks.minutesSinceLastSync() : -1;
             QTimer* syncro = timer(QStringLiteral("syncro"));
             syncro->setInterval(minutes >= 0 && minutes <= 30 ? syncHourlyMs : syncQuickMs);
             syncro->start();
         }},
        {QStringLiteral("timers"),
         [this](ShowReason) {
             m_watcher->start();
             QTimer* alarm = timer(QStringLiteral("WeckerTimer"));
             if (ask(m_hooks.alarmActive))
                 alarm->start();
             else
                 alarm->stop();
             call(m_hooks.refreshTaskPanel);
             call(m_hooks.startSyncDisplay);
         }},
        {QStringLiteral("migration"),
         [this](ShowReason) {
             // Migration is offered at most once per run, and m_firstRun is cleared before the
             // hook runs.
             if (!m_firstRun)
                 return;
             m_firstRun = false;
             call(m_hooks.offerMigration);
         }},
        {QStringLiteral("firstShowDone"), [this](ShowReason) { m_firstShowDone = true; }},
    };
}

void MainWindow::runShowSequence(ShowReason reason)
{
    // Sequences never nest. A show or day change that arrives during a running sequence is
    // dropped, and so is any call once the program has begun ending.
    if (m_inShowSequence || m_ending)
        return;
    FlagGuard guard(m_inShowSequence);
    // The placement is restored before the first step; later calls return at once.
    restorePlacementOnce();
    for (const ShowStep& step : m_showSteps) {
        step.run(reason);
        if (m_ending)
            return;
    }
    Q_EMIT showSequenceFinished(reason);
}

void MainWindow::start()
{
    restorePlacementOnce();
    // A minimised autostart never shows the window. The day picture is released directly, the
    // sequence runs as a first show, and the window goes to the tray unless a step ended the
    // program.
    if (m_autostarted && ask(m_hooks.startMinimized)) {
        releaseDayPicture(); // no window to paint first
        runShowSequence(ShowReason::FirstShow);
        if (!m_ending)
            applicationMinimize();
        return;
    }
    show();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Nothing starts for a spontaneous show from the window system, a show during a running
    // sequence, or a show caused while putting the window away or after the close was accepted.
    if (event->spontaneous() || m_inShowSequence || m_puttingAway || m_closeAccepted)
        return;
    runShowSequence(m_firstShowDone ? ShowReason::ShowAgain : ShowReason::FirstShow);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // Any activation of the visible, non-minimised window counts as leaving the tray.
        if (isActiveWindow() && isVisible() && !isMinimized())
            m_inTray = false;
        return;
    }
    if (event->type() != QEvent::WindowStateChange || m_puttingAway || m_closeAccepted)
        return;
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    const bool nowMinimized = windowState() & Qt::WindowMinimized;
    // The minimise becomes applicationMinimize on the next event loop pass. The check there drops
    // it if the window was restored or put away in the meantime.
    if (!wasMinimized && nowMinimized && !m_inTray) {
        // The minimise button counts as going to the tray; not inside the state change.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && !m_inTray)
                applicationMinimize();
        });
    } else if (wasMinimized && !nowMinimized && isVisible() && m_inTray) {
        // Restoring a window that was put away counts as a manual show: the autostart flag is
        // dropped and the sequence runs as a repeated show.
        m_autostarted = false;
        appRestore();
        runShowSequence(ShowReason::ShowAgain);
    }
}

void MainWindow::applicationMinimize()
{
    if (m_closeAccepted)
        return;
    call(m_hooks.saveTodoIfChanged);
    {
        // m_puttingAway keeps the hide and the state change below from starting a show sequence or
        // another minimise.
        FlagGuard guard(m_puttingAway);
        timer(QStringLiteral("Timer3"))->stop();
        if (trayAvailable()) {
            hide();
            // The minimised bit is cleared on the hidden window, so a later show() brings it back
            // in its normal state.
            setWindowState(windowState() & ~Qt::WindowMinimized);
        } else if (!isVisible() || !isMinimized()) {
            // Without a notification area a hidden window could not be reached again.
            showMinimized();
        }
    }
    m_inTray = true;
    call(m_hooks.wallpaperOnTray);
    if (ask(m_hooks.mouseRestoreOnTray))
        timer(QStringLiteral("MouseRestore"))->start();
}

void MainWindow::appRestore()
{
    m_inTray = false;
    stopMouseRestoreUnlessEggTimerHidden();
}

void MainWindow::stopMouseRestoreUnlessEggTimerHidden()
{
    // While the egg timer runs hidden, the mouse-restore timer keeps running.
    if (!ask(m_hooks.eggTimerRunningHidden))
        timer(QStringLiteral("MouseRestore"))->stop();
}

void MainWindow::showFromTray()
{
    // During or after closing, a request to show from the tray does nothing.
    if (m_closeAccepted || m_inCloseQuery)
        return;
    m_autostarted = false;
    timer(QStringLiteral("Timer3"))->stop();
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::handleRestoreRequest()
{
    showFromTray();
}

void MainWindow::quitFromTray()
{
    m_quitChosen = true;
    close();
}

bool MainWindow::closeQuery()
{
    if (m_inTray) {
        // A close from the tray always goes ahead. A pending auto-sync is committed first, unless
        // an exit sync is already running.
        if (ask(m_hooks.autoSyncActive) && ask(m_hooks.syncPending) && !m_exitSyncRunning) {
            m_exitSyncRunning = true;
            call(m_hooks.finalCommit);
            m_exitSyncRunning = false;
        }
        return true;
    }
    // The window's close button only minimises when that setting is on; the tray's quit sets
    // m_quitChosen and goes past this check.
    if (!m_quitChosen && ask(m_hooks.minimizeOnClose)) {
        applicationMinimize();
        return false;
    }
    if (ask(m_hooks.eggTimerRunning) &&
        UserDialogs::instance().question(eggTimerQuestion) != UserDialogs::Answer::Yes) {
        // Declining resets the quit choice, so a later close again honours minimizeOnClose.
        m_quitChosen = false;
        return false;
    }
    if (ask(m_hooks.autoSyncActive) && ask(m_hooks.syncPending)) {
        // The window is hidden before the final commit. When the sync does not run synchronously,
        // the close then blocks for exitSyncWaitMs.
        m_exitSyncRunning = true; // stays set until the end
        hide();
        call(m_hooks.finalCommit);
        if (ask(m_hooks.syncNotSynchronous))
            m_sleep(exitSyncWaitMs);
    }
    return true;
}

void MainWindow::formClose()
{
    // The final saves run in this order; wallpaperAtExit learns whether a show sequence ever
    // completed.
    call(m_hooks.syncTimerOnce);
    call(m_hooks.saveTodoIfChanged);
    call(m_hooks.saveCustomColours);
    if (m_hooks.wallpaperAtExit)
        m_hooks.wallpaperAtExit(m_firstShowDone);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Once the close is accepted, further close events pass straight through.
    if (m_closeAccepted) {
        event->accept();
        return;
    }
    // A second close (tray "Beenden", another instance) while the first one waits for
    // the final sync: the first one goes on.
    if (m_inCloseQuery) {
        event->ignore();
        return;
    }
    bool allowed = false;
    {
        FlagGuard guard(m_inCloseQuery);
        allowed = closeQuery();
    }
    if (!allowed) {
        event->ignore();
        return;
    }
    formClose();
    m_closeAccepted = true;
    m_watcher->stop();
    // Only the window's direct child timers are stopped; the watcher was stopped separately above.
    for (QTimer* timer : findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        timer->stop();
    storePlacement();
    call(m_hooks.storeWindowSettings);
    event->accept();
    Q_EMIT programEndRequested();
}

void MainWindow::restorePlacementOnce()
{
    if (m_placementRestored)
        return;
    m_placementRestored = true;
    if (!m_hooks.loadPlacement)
        return;
    const std::optional<WindowPlacement> placement = m_hooks.loadPlacement();
    if (!placement)
        return;
    // An invalid stored rectangle keeps the current geometry, and the maximised state is applied
    // either way.
    if (placement->geometry.isValid()) {
        // A screen that is gone since must not leave the window out of reach.
        if (onSomeScreen(placement->geometry))
            setGeometry(placement->geometry);
        else
            resize(placement->geometry.size());
    }
    if (placement->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::storePlacement()
{
    if (!m_hooks.savePlacement)
        return;
    // For a maximised window the normal geometry is stored, so a restore gives the unmaximised
    // size plus the maximised flag. If that geometry is invalid, the current geometry is used.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    m_hooks.savePlacement(WindowPlacement{normal.isValid() ? normal : geometry(), isMaximized()});
}

// Returns the names of the empty hooks, in the order they are checked here; an empty list means
// every hook checked here is set.
QStringList MainWindow::Hooks::unset() const
{
    QStringList names;
    const auto note = [&names](const auto& hook, const char* name) {
        if (!hook)
            names << QString::fromLatin1(name);
    };
    note(loadDesigns, "loadDesigns");
    note(showFirstPage, "showFirstPage");
    note(loadTodoNote, "loadTodoNote");
    note(loadCustomColours, "loadCustomColours");
    note(loadCategories, "loadCategories");
    note(termineLaden, "termineLaden");
    note(readAutostartSetting, "readAutostartSetting");
    note(rebuildDayList, "rebuildDayList");
    note(showInfoWindow, "showInfoWindow");
    note(runAutomaticBackupIfDue, "runAutomaticBackupIfDue");
    note(goToToday, "goToToday");
    note(rebuildMonthPopup, "rebuildMonthPopup");
    note(armAlarm, "armAlarm");
    note(offerExchangeFile, "offerExchangeFile");
    note(refreshTaskPanel, "refreshTaskPanel");
    note(startSyncDisplay, "startSyncDisplay");
    note(offerMigration, "offerMigration");
    note(autoSyncActive, "autoSyncActive");
    note(syncPending, "syncPending");
    note(syncNotSynchronous, "syncNotSynchronous");
    note(minutesSinceLastSync, "minutesSinceLastSync");
    note(eggTimerRunning, "eggTimerRunning");
    note(eggTimerRunningHidden, "eggTimerRunningHidden");
    note(minimizeOnClose, "minimizeOnClose");
    note(startMinimized, "startMinimized");
    note(mouseRestoreOnTray, "mouseRestoreOnTray");
    note(wallpaperActive, "wallpaperActive");
    note(alarmActive, "alarmActive");
    note(saveTodoIfChanged, "saveTodoIfChanged");
    note(wallpaperOnTray, "wallpaperOnTray");
    note(syncTimerOnce, "syncTimerOnce");
    note(finalCommit, "finalCommit");
    note(saveCustomColours, "saveCustomColours");
    note(wallpaperAtExit, "wallpaperAtExit");
    note(storeWindowSettings, "storeWindowSettings");
    note(loadPlacement, "loadPlacement");
    note(savePlacement, "savePlacement");
    note(applyDisplaySettings, "applyDisplaySettings");
    note(focusTodayButton, "focusTodayButton");
    note(focusDayList, "focusDayList");
    note(clearWorkingLists, "clearWorkingLists");
    return names;
}

void MainWindow::changeDay()
{
    // The mouse-restore state and the tray state are saved first and put back at the end, because
    // the sequence below changes them: the firstPage step clears m_inTray.
    const bool mouseRestoreRan = timer(QStringLiteral("MouseRestore"))->isActive();
    const bool wasInTray = m_inTray;
    m_dayChangeRunning = true;
    call(m_hooks.syncTimerOnce);
    // Marks the start notice as due again; the startupDone step clears the flag at the end of the
    // sequence.
    m_startNoticePending = true;
    takeToday();
    m_watcher->resetToClock();
    call(m_hooks.applyDisplaySettings);
    if (isVisible())
        call(m_hooks.focusTodayButton);
    m_wallpaperOutdated = true;
    // m_startupDone is false while the sequence runs, as it is on the first start, and true again
    // afterwards.
    m_startupDone = false;
    m_dayChangeRebuild = true;
    call(m_hooks.clearWorkingLists);
    runShowSequence(ShowReason::DayChange);
    m_dayChangeRebuild = false;
    m_startupDone = true;
    if (isVisible())
        call(m_hooks.focusDayList);
    m_inTray = wasInTray;
    if (mouseRestoreRan)
        timer(QStringLiteral("MouseRestore"))->start();
    m_dayChangeRunning = false;
    Q_EMIT dayChanged(m_today);
}

} // namespace tirsanel
