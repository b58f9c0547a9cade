#pragma once

#include "calendar/Kalender.h"
#include "view/DesignVerwaltung.h"

#include <QObject>

#include <memory>

class QPlainTextEdit;
class QMenu;
class QSplitter;

namespace tirsanel {

class CategoryFilterBar;
class DataFolder;
class DatePanel;
class DayList;
class DesignSelector;
class GoToDateDialog;
class MainWindow;
class MonthStrip;
class ProgramWindows;
class SettingsStore;
class TTerminForm;
class TerminBefehle;
class YearOverviewWindow;

// Puts the calendar into the main window: owns the calendar session and the designs,
// builds the day list with its tool bars and the side panel, fills the main window's
// show and close steps and routes the gestures of the list to the entry commands.
class MainWindowController : public QObject
{
    Q_OBJECT
public:
    MainWindowController(const QString& programFolder, const QString& dataFolder, SettingsStore& settings,
                         QObject* parent = nullptr);
    ~MainWindowController() override;

    // Before ProgramWindows::createAll(): the windows this controller provides.
    void registerWindows(ProgramWindows& windows);
    // After createAll(): builds the main window's content and fills its hooks.
    void attach(ProgramWindows& windows);

    Kalender& kalender() { return m_kalender; }
    DesignVerwaltung& designs() { return m_designs; }
    DayList* dayList() const { return m_dayList; }
    TerminBefehle* befehle() const { return m_befehle.get(); }
    YearOverviewWindow* yearOverview() const { return m_yearOverview; }
    TTerminForm* editor() const { return m_editor; }

private:
    QWidget* buildCentralContent(MainWindow& window);
    QWidget* buildTopBar(QWidget* parent);
    QWidget* buildSidePanel(QWidget* parent);
    void fillHooks(MainWindow& window);
    void connectDayList();
    void installShortcuts(MainWindow& window);
    void kategorieUmschalten(int k);
    void alleFilterUmschalten();
    void filterAnwenden();
    void ordnerOeffnen(const QString& ordner);
    void showDayMenu(const QPoint& global);
    void showEntryMenu(const QPoint& global);
    void syncCommandState();
    void applyCategories();
    void loadTodo();
    void saveTodoIfChanged();
    void storeWindowSettings();
    int anzeigeMonate() const;
    int heuteYOffset() const;

    QString m_programFolder;
    SettingsStore& m_settings;
    Kalender m_kalender;
    DesignVerwaltung m_designs;
    std::unique_ptr<TerminBefehle> m_befehle;

    MainWindow* m_window = nullptr;
    DayList* m_dayList = nullptr;
    MonthStrip* m_monthStrip = nullptr;
    DatePanel* m_datePanel = nullptr;
    DesignSelector* m_designSelector = nullptr;
    CategoryFilterBar* m_filterBar = nullptr;
    QPlainTextEdit* m_todo = nullptr;
    QSplitter* m_splitter = nullptr;
    GoToDateDialog* m_goTo = nullptr;
    YearOverviewWindow* m_yearOverview = nullptr;
    TTerminForm* m_editor = nullptr;
    bool m_todoChanged = false;
};

} // namespace tirsanel
