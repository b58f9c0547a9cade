#pragma once

#include "platform/Autostart.h"
#include "ui/settings/SettingsFields.h"

#include <QWidget>

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLabel;

namespace tirsanel {

// The page "Start && Ende" of the settings window: the autostart entry, how the program
// starts and ends, and what it shows of the entries at start.
class StartSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // autostartOrdner: empty for the user's XDG autostart folder.
    explicit StartSettingsPage(const QString& autostartOrdner, QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;

    // Sets "Autostart aktivieren" from the system without writing anything; until then
    // (and while it runs) the box does not touch the autostart entry.
    void autostartAusSystemLesen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void erinnernBeschriften();
    void SilentModeClick();
    void HideModeClick();
    void CBAutostartClick();

    Autostart m_autostart;
    SettingsFields::Bindungen m_felder;
    QAbstractSlider* m_anzTageErinnern = nullptr;
    QLabel* m_anzTageLabel = nullptr;
    QComboBox* m_welcherRand = nullptr;
    QCheckBox* m_autostartBox = nullptr;
    QCheckBox* m_silentMode = nullptr;
    QCheckBox* m_silentAlways = nullptr;
    QCheckBox* m_hideMode = nullptr;
    bool m_autostartBereit = false;
};

} // namespace tirsanel
