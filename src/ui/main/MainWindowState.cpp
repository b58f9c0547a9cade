/*
 * Connects the main window and its panels to the settings file and to the colour side file.
 * hooksFuellen installs lambdas on the window's hooks that read and write its placement and the
 * custom colours. laden and speichern pass the main section name to each panel so that it reads or
 * writes its own keys there. The colour text read at load is kept, so that saving can compare the
 * new colours against it.
 */
#include "MainWindowState.h"

#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/DatePanel.h"
#include "ui/main/MainWindow.h"
#include "ui/main/SearchWindow.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/YearOverviewWindow.h"
#include "ui/main/YearlyListTab.h"
#include "view/Farben.h"

#include <QColorDialog>
#include <QSplitter>

namespace tirsanel {

MainWindowState::MainWindowState(SettingsStore& settings, const SideFiles& seitendateien)
    : m_settings(settings), m_seitendateien(seitendateien)
{
}

int MainWindowState::seitenleisteBreite() const
{
    // Key Panel1.Width in the main section; speichern writes the splitter's second pane there, so
    // the value is the side panel's width.
    return m_settings.intValue(Fenster, QStringLiteral("Panel1.Width"), 300);
}

void MainWindowState::hooksFuellen(MainWindow& window)
{
    MainWindow::Hooks& h = window.hooks();
    // The lambdas capture this, so this object must outlive any call the window makes through
    // these hooks.
    h.loadCustomColours = [this] { farbenLaden(); };
    h.saveCustomColours = [this] { farbenSpeichern(); };
    // The main window's place is kept in its section of the settings file.
    h.loadPlacement = [this]() -> std::optional<WindowPlacement> {
        const auto geometry = m_settings.geometry(Fenster);
        if (!geometry)
            return std::nullopt;
        // State 2 is the value savePlacement writes for a maximized window; any other state reads
        // as not maximized.
        return WindowPlacement{geometry->rect, geometry->state == 2};
    };
    h.savePlacement = [this](const WindowPlacement& placement) {
        m_settings.setGeometry(Fenster,
                               SettingsStore::Geometry{placement.geometry, placement.maximized ? 2 : 0});
    };
}

// The 16 custom colours of the colour dialog live in "Farben.ini"; the file is
// written back only when they changed.
void MainWindowState::farbenLaden()
{
    Result gelesen;
    const SideFiles::FarbenDatei datei = m_seitendateien.loadFarben(&gelesen);
    // The read result is reported before the existence check, so a read problem is passed to the
    // user even when no file is found.
    UserDialogs::instance().tell(gelesen);
    if (!datei.vorhanden)
        return;
    m_farbenText = datei.text;
    for (int i = 0; i < int(datei.farben.size()); ++i) {
        // An empty slot leaves the dialog's colour at that index as it was.
        if (datei.farben[i])
            QColorDialog::setCustomColor(i, qfarbe(static_cast<TColor>(*datei.farben[i])));
    }
}

void MainWindowState::farbenSpeichern()
{
    EigeneFarben farben;
    for (int i = 0; i < int(farben.size()); ++i) {
        const QColor c = QColorDialog::customColor(i);
        // The dialog fills unset slots with white; only colours the user chose count.
        if (c.isValid() && c != QColor(Qt::white))
            farben[i] = static_cast<quint32>(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    UserDialogs::instance().tell(m_seitendateien.saveFarbenIfChanged(farben, m_farbenText));
}

void MainWindowState::laden(const Teile& t)
{
    // Each panel reads its own keys from the main section; the search window is given no section
    // name.
    t.taskPanel->einstellungenLaden(m_settings, Fenster);
    t.yearlyTab->einstellungenLaden(m_settings, Fenster);
    t.datePanel->einstellungenLaden(m_settings, Fenster);
    t.yearOverview->einstellungenLaden(m_settings, Fenster);
    t.search->einstellungenLaden(m_settings);
}

void MainWindowState::speichern(const Teile& t)
{
    // Every write below happens while this Batch object is alive, up to the end of the function.
    SettingsStore::Batch batch(m_settings);
    t.filterBar->einstellungenSchreiben(m_settings);
    t.datePanel->einstellungenSpeichern(m_settings, Fenster);
    t.yearOverview->einstellungenSpeichern(m_settings, Fenster);
    t.taskPanel->einstellungenSpeichern(m_settings, Fenster);
    t.yearlyTab->einstellungenSpeichern(m_settings, Fenster);
    t.search->einstellungenSpeichern(m_settings);
    // Only with exactly two panes is index 1 the side panel; e.g. sizes {900, 300} store 300.
    if (t.splitter->sizes().size() == 2)
        m_settings.setInt(Fenster, QStringLiteral("Panel1.Width"), t.splitter->sizes().at(1));
}

} // namespace tirsanel
