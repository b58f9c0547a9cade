/*
 * Keeps one static table of window descriptions, ordered like WindowId, and for each window a
 * factory and a creation time. Factories must be set before createAll, which makes the main window
 * itself, builds every AtStart window and leaves a null slot for each OnFirstUse one. window()
 * fills a null slot on demand and then tells the m_createdLater callback.
 */
#include "ProgramWindows.h"

#include "storage/WindowSections.h"
#include "ui/main/MainWindow.h"

namespace tirsanel {

const QList<WindowInfo>& ProgramWindows::table()
{
    // The row order must follow the WindowId enumerators, since info() and every list here index
    // by the enumerator's value.
    static const QList<WindowInfo> windows = {
        {WindowId::Main, WindowSections::Main, MainWindow::caption, true},
        {WindowId::Settings, WindowSections::Settings, QStringLiteral("Einstellungen"), false},
        {WindowId::Info, WindowSections::Info, QStringLiteral("Info"), false},
        {WindowId::GoTo, WindowSections::GoTo, QStringLiteral("Gehe zu..."), false},
        {WindowId::ImportExport, WindowSections::ImportExport,
         QStringLiteral("Import / Export von einzelnen Terminen"), false},
        {WindowId::Help, WindowSections::Help, QStringLiteral("Hilfe, Tipps und Tastenkombinationen"), false},
        // Completed with the date whenever a note is opened.
        {WindowId::DayNote, WindowSections::DayNote, QStringLiteral("Notizen zum "), false},
        {WindowId::Print, WindowSections::Print, QStringLiteral("Drucken..."), false},
        {WindowId::EggTimer, WindowSections::EggTimer, QStringLiteral("Eieruhr"), false},
        {WindowId::BackupContent, WindowSections::BackupContent, QStringLiteral("Dateninhalt"), false},
        {WindowId::Search, WindowSections::Search, QStringLiteral("Suchen..."), false},
        {WindowId::EntryEditor, WindowSections::EntryEditor, QStringLiteral("Termin bearbeiten..."), false},
        {WindowId::YearOverview, WindowSections::YearOverview,
         QStringLiteral("Tirsanel Jahresübersicht (mit dem Mausrad oder mit den Pfeiltasten links/rechts "
                        "scrollen)"),
         true},
    };
    return windows;
}

const WindowInfo& ProgramWindows::info(WindowId id)
{
    return table().at(static_cast<int>(id));
}

// Both lists are sized to the table, so every id has a slot: an empty factory and AtStart until
// setFactory is called.
ProgramWindows::ProgramWindows() : m_factories(table().size()), m_creation(table().size(), Creation::AtStart)
{
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::setFactory(WindowId id, Factory factory, Creation creation)
{
    // Factories are fixed once the main window exists; a later change would not reach windows
    // already built.
    Q_ASSERT(!m_main);
    m_factories[static_cast<int>(id)] = std::move(factory);
    m_creation[static_cast<int>(id)] = creation;
}

void ProgramWindows::createAll()
{
    if (m_main)
        return;
    m_main = std::make_unique<MainWindow>();
    m_windows = {m_main.get()};
    // Starts at 1 because index 0 is the main window made just above; m_windows stays in table
    // order.
    for (int i = 1; i < table().size(); ++i)
        m_windows << (m_creation.at(i) == Creation::AtStart ? create(i) : nullptr);
}

QStringList ProgramWindows::withoutFactory() const
{
    QStringList names;
    for (int i = 1; i < table().size(); ++i)
        if (!m_factories.at(i))
            names << table().at(i).objectName;
    return names;
}

QWidget* ProgramWindows::create(int index) const
{
    const Factory& factory = m_factories.at(index);
    Q_ASSERT_X(factory, "ProgramWindows::create", "a window without a factory");
    // Without a factory, debug builds stop at the assert and release builds get a null window.
    return factory ? factory(*m_main, table().at(index)) : nullptr;
}

QWidget* ProgramWindows::window(WindowId id) const
{
    const int index = static_cast<int>(id);
    // An index beyond m_windows, e.g. before createAll has run, yields null.
    if (index >= m_windows.size())
        return nullptr;
    if (!m_windows.at(index)) {
        m_windows[index] = create(index);
        // Called only for windows made here on first use, never for those built by createAll.
        if (m_createdLater)
            m_createdLater(m_windows.at(index));
    }
    return m_windows.at(index);
}

} // namespace tirsanel
