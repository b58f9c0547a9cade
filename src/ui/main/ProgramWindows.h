#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace tirsanel {

class MainWindow;

// The windows of the calendar. Each is created once at start, in a fixed order (the main
// window first, the settings window right after it, so that every later window may read
// the settings), and reused for the whole run: a window keeps the state of its controls
// between uses.
enum class WindowId
{
    Main,
    Settings,
    Info,
    GoTo,
    ImportExport,
    Help,
    DayNote,
    Print,
    EggTimer,
    BackupContent,
    Search,
    EntryEditor,
    YearOverview,
};

struct WindowInfo
{
    WindowId id;
    QString objectName; // also the name of the window's section in the settings
    QString caption;
    bool ownTopLevel; // a window of its own rather than a dialog of the main window
};

class ProgramWindows
{
public:
    // Builds one window; the main window is its parent, which owns and frees it.
    using Factory = std::function<QWidget*(MainWindow& mainWindow, const WindowInfo& info)>;

    ProgramWindows();
    ~ProgramWindows();

    static const QList<WindowInfo>& table();
    static const WindowInfo& info(WindowId id);

    // Replaces the placeholder of a window; only before createAll().
    void setFactory(WindowId id, Factory factory);
    // Creates all windows once; later calls change nothing.
    void createAll();

    MainWindow& mainWindow() const { return *m_main; }
    QWidget* window(WindowId id) const;
    template <class T> T* windowAs(WindowId id) const { return qobject_cast<T*>(window(id)); }
    const QList<QWidget*>& inCreationOrder() const { return m_windows; }

private:
    std::unique_ptr<MainWindow> m_main;
    QList<Factory> m_factories;
    QList<QWidget*> m_windows; // indexed like table()
};

} // namespace tirsanel
