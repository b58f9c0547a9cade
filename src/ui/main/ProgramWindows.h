#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace tirsanel {

class MainWindow;

// The windows of the calendar. Each is created once, at start in a fixed order (the main
// window first, the settings window right after it) or, when its factory asks for it, the
// first time it is needed; it is reused for the whole run: a window keeps the state of
// its controls between uses.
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

    enum class Creation
    {
        AtStart,
        OnFirstUse, // nothing before the first paint pays for a window nobody opened yet
    };

    // How a window is built; every window but the main one needs one, set before createAll().
    void setFactory(WindowId id, Factory factory, Creation creation = Creation::AtStart);
    // The object names of the windows that have no factory; none once the program is put
    // together (a window without one would be null, and so would its feature).
    QStringList withoutFactory() const;
    // Creates all windows made at start once; later calls change nothing.
    void createAll();
    // Told of each window made on first use, right after it is made.
    void setCreatedLater(std::function<void(QWidget*)> told) { m_createdLater = std::move(told); }

    MainWindow& mainWindow() const { return *m_main; }
    // The window, created now when it is made on first use and nobody needed it yet.
    QWidget* window(WindowId id) const;
    template <class T> T* windowAs(WindowId id) const { return qobject_cast<T*>(window(id)); }
    // Indexed like table(); null for a window made on first use that is not there yet.
    const QList<QWidget*>& inCreationOrder() const { return m_windows; }

private:
    QWidget* create(int index) const;

    std::unique_ptr<MainWindow> m_main;
    QList<Factory> m_factories;
    QList<Creation> m_creation;
    mutable QList<QWidget*> m_windows; // indexed like table()
    std::function<void(QWidget*)> m_createdLater;
};

} // namespace tirsanel
