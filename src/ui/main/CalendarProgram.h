#pragma once

#include "calendar/Kalender.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "ui/main/MainWindowController.h"
#include "ui/main/ProgramWindows.h"
#include "ui/main/TaskPanel.h"

namespace tirsanel {

// The calendar's windows on one data folder, created once in their order and put
// together: what the program, the screenshot tool and the benchmarks start.
class CalendarProgram
{
public:
    CalendarProgram(const QString& programFolder, const QString& dataFolder, const QString& settingsFile,
                    std::shared_ptr<KeyringBackend> keyring = {})
        : m_settings(settingsFile), m_controller(programFolder, dataFolder, m_settings, std::move(keyring))
    {
        // The entries are read while the windows are built; the show sequence's load
        // then finds them ready, for a large store those of the days shown first.
        m_controller.kalender().vorauslesen(
            m_controller.einstellungen().werte().AnzeigeMonate,
            TaskPanel::gespeicherteAuswahl(m_settings, MainWindowState::Fenster));
        m_controller.registerWindows(m_windows);
        m_windows.createAll();
        m_controller.attach(m_windows);
    }

    SettingsStore& settings() { return m_settings; }
    MainWindowController& controller() { return m_controller; }
    ProgramWindows& windows() { return m_windows; }
    MainWindow& mainWindow() { return m_windows.mainWindow(); }

private:
    SettingsStore m_settings;
    MainWindowController m_controller;
    ProgramWindows m_windows;
};

} // namespace tirsanel
