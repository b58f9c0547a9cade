#pragma once

#include "platform/CommandLine.h"
#include "platform/Version.h"

#include <QDate>
#include <QDateTime>
#include <QMainWindow>
#include <QRect>
#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QToolBar;

namespace tirsanel {

class DayChangeWatcher;
class TrayIcon;

// Where the main window stood at its last accepted close.
struct WindowPlacement
{
    QRect geometry; // of the normal (not maximised) window
    bool maximized = false;
};

// The frame of the main window: its show sequence, hiding to and returning from the
// tray, closing, and the rebuild at the change of day. What happens inside each step
// belongs to other parts of the program; they plug in through Hooks. An empty hook is
// skipped, an empty query answers "no".
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // Why the show sequence runs.
    enum class ShowReason
    {
        FirstShow, // the first show of the run (also a minimised start that stays hidden)
        ShowAgain, // back from the tray or from being minimised
        DayChange  // rebuild at the change of day; the window may stay hidden
    };

    struct Hooks
    {
        // Show sequence, in the order they are called.
        std::function<bool()> loadDesigns; // false: no design file, the program ends
        std::function<void()> showFirstPage;
        std::function<void()> loadTodoNote;
        std::function<void()> loadCustomColours;
        std::function<void()> loadCategories;
        std::function<void()> termineLaden;
        std::function<void()> readAutostartSetting;
        std::function<void()> rebuildDayList; // around today
        std::function<void()> showInfoWindow; // modal, with its closing timer
        std::function<void()> runAutomaticBackupIfDue;
        std::function<void()> goToToday; // also gives the start-of-day notice while pending
        std::function<void()> rebuildMonthPopup;
        std::function<void()> armAlarm;
        std::function<void(const QString& path)> offerExchangeFile;
        std::function<void()> refreshTaskPanel;
        std::function<void()> startSyncDisplay; // indicator "not synchronous", age text once
        std::function<void()> offerMigration;   // first run only

        // Questions the frame asks the settings and the other parts.
        std::function<bool()> autoSyncActive;
        std::function<bool()> syncPending;
        std::function<bool()> syncNotSynchronous;  // status after the final commit
        std::function<int()> minutesSinceLastSync; // negative: never
        std::function<bool()> eggTimerRunning;
        std::function<bool()> eggTimerRunningHidden;
        std::function<bool()> minimizeOnClose;
        std::function<bool()> startMinimized;
        std::function<bool()> mouseRestoreOnTray;
        std::function<bool()> wallpaperActive;
        std::function<bool()> alarmActive;

        // Hiding, closing and the change of day.
        std::function<void()> saveTodoIfChanged;
        std::function<void()> wallpaperOnTray;
        std::function<void()> syncTimerOnce;
        std::function<void()> finalCommit;
        std::function<void()> saveCustomColours;
        std::function<void(bool mayHideWindow)> wallpaperAtExit;
        std::function<void()> storeWindowSettings;
        std::function<std::optional<WindowPlacement>()> loadPlacement;
        std::function<void(const WindowPlacement&)> savePlacement;
        std::function<void()> applyDisplaySettings;
        std::function<void()> focusTodayButton;
        std::function<void()> focusDayList;
        std::function<void()> clearWorkingLists;

        // The names of the hooks nobody set: a step that would silently do nothing.
        QStringList unset() const;
    };

    struct ShowStep
    {
        QString name;
        std::function<void(ShowReason)> run;
    };

    struct TimerSetup
    {
        const char* name;
        int intervalMs;
        bool runningFromCreation;
        bool singleShot;
    };
    static const QList<TimerSetup>& timerTable();

    // Fixed for the whole run: a second instance finds the first by this very text.
    static inline const QString caption =
        QStringLiteral("Tirsanel " TIRSANEL_VERSION_TEXT " vom " TIRSANEL_RELEASE_DATE_TEXT);
    static inline const QString noDesignMessage =
        QStringLiteral("Fehler: Keine Design-Datei (*.des) gefunden.");
    static inline const QString eggTimerQuestion =
        QStringLiteral("Die Eieruhr läuft noch - wollen Sie Tirsanel wirklich beenden?");
    static constexpr int syncQuickMs = 5000;
    static constexpr int syncHourlyMs = 3600000;
    static constexpr int exitSyncWaitMs = 5000;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Hooks& hooks() { return m_hooks; }
    void setCommandLine(const CommandLine& line);
    void setFirstRun(bool firstRun) { m_firstRun = firstRun; }
    void setSleeper(Sleeper sleeper) { m_sleep = std::move(sleeper); }
    // Returns a random integer in 0..bound-1.
    void setRandom(std::function<int(int bound)> random) { m_random = std::move(random); }
    // Tests decide whether a notification area exists.
    void setTrayCheck(std::function<bool()> check) { m_trayAvailable = std::move(check); }
    bool trayAvailable() const;

    // Restores the placement and shows the window, or, at a minimised autostart, runs
    // the show sequence and goes straight to the tray without ever appearing.
    void start();

    // Ways in and out.
    void showFromTray();         // tray icon, "Tirsanel", "Anzeigen"
    void handleRestoreRequest(); // a later start of the program asks for the window
    void applicationMinimize();  // to the tray (or minimised when there is none)
    void quitFromTray();         // "Beenden": a real close, never just hiding
    void changeDay();
    void runShowSequence(ShowReason reason);

    // Plug-in points for the calendar's own widgets.
    void setCentralContent(QWidget* content);
    QToolBar* bottomToolBar() const { return m_bottomBar; }
    QLabel* todayLabel() const { return m_todayLabel; }
    TrayIcon* trayIcon() const { return m_tray; }
    DayChangeWatcher* dayChangeWatcher() const { return m_watcher; }
    QTimer* timer(const QString& name) const;
    QStringList showStepNames() const;

    // The last start-of-day notice, repeated by the tray's "Termine?".
    void setStartNoticeText(const QString& text) { m_startNoticeText = text; }
    QString startNoticeText() const { return m_startNoticeText; }

    // State of the run.
    bool startupDone() const { return m_startupDone; }
    bool firstShowDone() const { return m_firstShowDone; }
    bool firstRun() const { return m_firstRun; }
    bool inTray() const { return m_inTray; }
    bool autostarted() const { return m_autostarted; }
    bool dayChangeRunning() const { return m_dayChangeRunning; }
    bool startNoticePending() const { return m_startNoticePending; }
    void setStartNoticePending(bool pending) { m_startNoticePending = pending; }
    bool wallpaperOutdated() const { return m_wallpaperOutdated; }
    void setWallpaperOutdated(bool outdated) { m_wallpaperOutdated = outdated; }
    bool exitSyncRunning() const { return m_exitSyncRunning; }
    bool dayChangeRebuild() const { return m_dayChangeRebuild; } // while the rebuild re-runs the sequence
    QString importFileArg() const { return m_importFileArg; }
    QDate today() const { return m_today; }
    QDateTime startdatum() const { return m_startdatum; }

    static QString todayText(const QDate& day);

    // No menu for switching the tool bars off: hidden, the today label and the date panel
    // would have no way back.
    QMenu* createPopupMenu() override { return nullptr; }

Q_SIGNALS:
    void showSequenceFinished(tirsanel::MainWindow::ShowReason reason);
    void dayChanged(const QDate& newDay);
    // The window's first picture is painted, or the start went straight to the tray:
    // what the first picture did not need may follow now.
    void firstPictureDone();
    // The close was accepted and everything is saved: end the message loop.
    void programEndRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void createTimers();
    void buildShowSteps();
    void takeToday();
    void releaseDayPicture();
    bool ask(const std::function<bool()>& query) const { return query && query(); }
    void call(const std::function<void()>& hook) const
    {
        if (hook)
            hook();
    }
    void appRestore();
    bool closeQuery();
    void formClose();
    void restorePlacementOnce();
    void storePlacement();
    void stopMouseRestoreUnlessEggTimerHidden();

    Hooks m_hooks;
    QList<ShowStep> m_showSteps;
    Sleeper m_sleep;
    std::function<int(int)> m_random;
    std::function<bool()> m_trayAvailable;

    QToolBar* m_bottomBar = nullptr;
    QLabel* m_todayLabel = nullptr;
    TrayIcon* m_tray = nullptr;
    DayChangeWatcher* m_watcher = nullptr;

    QString m_importFileArg;
    QString m_startNoticeText;
    QDate m_today;
    QDateTime m_startdatum;
    bool m_startupDone = false;
    bool m_firstShowDone = false;
    bool m_firstRun = false;
    bool m_inTray = false;
    bool m_autostarted = false;
    bool m_startNoticePending = true;
    bool m_dayChangeRunning = false;
    bool m_wallpaperOutdated = true;
    bool m_exitSyncRunning = false;
    bool m_quitChosen = false;
    bool m_dayChangeRebuild = false;
    bool m_placementRestored = false;
    bool m_inShowSequence = false;
    bool m_ending = false;
    bool m_closeAccepted = false;
    bool m_inCloseQuery = false; // a final sync may run, with the events going on
    bool m_puttingAway = false;
};

} // namespace tirsanel
