#pragma once

#include "calendar/Kalender.h"
#include "calendar/TerminBefehle.h"
#include "ui/main/MainWindowState.h"
#include "view/DesignVerwaltung.h"

#include <QObject>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QTabWidget;

namespace tirsanel {

class CategoryToggles;
class EntryMenus;
class OutsideChanges;
class SyncRunWiring;
class DataFolder;
class DayList;
class GoToDateDialog;
class MainWindow;
class MainWindowLayout;
class ProgramWindows;
class AboutWindow;
class BackupController;
class ExchangeController;
class WallpaperController;
class DayNoteWindow;
class HelpWindow;
class KeyringBackend;
class ReminderController;
class SearchWindow;
class SettingsWindow;
class SettingsWindowHandle;
class TaskPanel;
class SettingsModel;
class SettingsStore;
class SyncController;
class SubscriptionController;
class SyncLauf;
class SyncNeuverschluesselung;
class EntryEditor;
class TerminBefehle;
class YearOverviewWindow;

// Puts the calendar into the main window: owns the calendar session and the designs,
// builds the day list with its tool bars and the side panel, fills the main window's
// show and close steps and routes the gestures of the list to the entry commands.
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    // Without a keyring the stored passwords take their protected form in the settings.
    MainWindowController(const QString& programFolder, const QString& dataFolder, SettingsStore& settings,
                         std::shared_ptr<KeyringBackend> keyring = {}, QObject* parent = nullptr);
    ~MainWindowController() override;

    // Before ProgramWindows::createAll(): the windows this controller provides.
    void registerWindows(ProgramWindows& windows);
    // After createAll(): builds the main window's content and fills its hooks.
    void attach(ProgramWindows& windows);

    Kalender& kalender() { return m_kalender; }
    SubscriptionController& abonnements() { return *m_abos; }
    DesignVerwaltung& designs() { return m_designs; }
    DayList* dayList() const;
    TerminBefehle* befehle() const { return m_befehle.get(); }
    YearOverviewWindow* yearOverview() const { return m_yearOverview; }
    EntryEditor* editor() const { return m_editor; }
    TaskPanel* taskPanel() const;
    QTabWidget* pages() const;
    SearchWindow* searchWindow() const { return m_search; }
    // The program's options; the settings window edits them.
    SettingsModel& einstellungen() const { return *m_einstellungen; }
    // Built on first use.
    SettingsWindow* settingsWindow() const;
    // Built on first use.
    HelpWindow* helpWindow() const;
    ReminderController* reminders() const { return m_reminders.get(); }
    BackupController* backups() const { return m_backups.get(); }
    ExchangeController* exchange() const { return m_exchange.get(); }
    WallpaperController* wallpaper() const { return m_wallpaper.get(); }
    SyncController* sync() const { return m_sync.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void kalenderSeiteZeigen();
    void kalenderFokusAufSeite();
    void heuteZeigen();
    void geheZuOeffnen();
    QWidget* buildCentralContent(MainWindow& window);
    void connectTopBar();
    void connectPanels();
    void showTakenOverEntries();
    void showSyncedEntries();
    void openSearch(bool fortsetzen);
    AboutWindow& about();
    void connectSettings();
    void connectSettingsWindow(SettingsWindow& fenster);
    void openSettings(int seite);
    void openSettings(); // on the page shown last
    bool openDayNote(const QDate& tag);
    void applyDisplaySettings();
    void fillHooks(MainWindow& window);
    void connectDayList();
    void installShortcuts(MainWindow& window);
    void ordnerOeffnen(const QString& ordner);
    void applyCategories();
    void mouseRestoreCheck();
    MainWindowState::Teile fensterTeile() const;
    int anzeigeMonate() const;
    int heuteYOffset() const;

    QString m_programFolder;
    std::shared_ptr<KeyringBackend> m_keyring;
    SettingsStore& m_settings;
    std::unique_ptr<SettingsModel> m_einstellungen;
    Kalender m_kalender;
    DesignVerwaltung m_designs;
    std::unique_ptr<TerminBefehle> m_befehle;
    std::unique_ptr<ReminderController> m_reminders;
    std::unique_ptr<BackupController> m_backups;
    std::unique_ptr<ExchangeController> m_exchange;
    std::unique_ptr<WallpaperController> m_wallpaper;
    std::unique_ptr<SyncController> m_sync;
    std::unique_ptr<SubscriptionController> m_abos;
    // Declared after the controller it reports to, so it goes first.
    std::unique_ptr<SyncRunWiring> m_syncRun;
    std::unique_ptr<MainWindowState> m_fensterZustand;
    EntryMenus* m_menus = nullptr;
    CategoryToggles* m_toggles = nullptr;
    OutsideChanges* m_outside = nullptr;

    MainWindow* m_window = nullptr;
    MainWindowLayout* m_layout = nullptr;
    SearchWindow* m_search = nullptr;
    std::unique_ptr<SettingsWindowHandle> m_settingsWindow;
    HelpWindow* m_help = nullptr;
    AboutWindow* m_about = nullptr; // built on first use: see about()
    ProgramWindows* m_windows = nullptr;
    DayNoteWindow* m_dayNote = nullptr;
    bool m_filterGelesen = false;
    QLabel* m_heuteLabel = nullptr;
    GoToDateDialog* m_goTo = nullptr;
    YearOverviewWindow* m_yearOverview = nullptr;
    EntryEditor* m_editor = nullptr;
};

} // namespace tirsanel
