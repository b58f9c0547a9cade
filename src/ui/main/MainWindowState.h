#pragma once

#include "storage/WindowSections.h"

#include <QString>

class QSplitter;

namespace tirsanel {

class CategoryFilterBar;
class DatePanel;
class MainWindow;
class SearchWindow;
class SettingsStore;
class SideFiles;
class TaskPanel;
class YearOverviewWindow;
class YearlyListTab;

// What the main window keeps between runs apart from the options: the state of its
// panels and windows in its section of the settings file, the width of the side panel,
// its own placement and the custom colours of the colour dialog ("Farben.ini").
class MainWindowState
{
public:
    static inline const QString Fenster = WindowSections::Main;

    struct Teile
    {
        TaskPanel* taskPanel = nullptr;
        YearlyListTab* yearlyTab = nullptr;
        DatePanel* datePanel = nullptr;
        YearOverviewWindow* yearOverview = nullptr;
        SearchWindow* search = nullptr;
        CategoryFilterBar* filterBar = nullptr;
        QSplitter* splitter = nullptr;
    };

    MainWindowState(SettingsStore& settings, const SideFiles& seitendateien);

    // The width of the side panel as stored (300 when none is).
    int seitenleisteBreite() const;

    // Fills the window's hooks for its placement and the custom colours.
    void hooksFuellen(MainWindow& window);
    void laden(const Teile& teile);
    void speichern(const Teile& teile);

private:
    void farbenLaden();
    void farbenSpeichern();

    SettingsStore& m_settings;
    const SideFiles& m_seitendateien;
    QString m_farbenText; // "Farben.ini" as read, to write it back only after a change
};

} // namespace tirsanel
