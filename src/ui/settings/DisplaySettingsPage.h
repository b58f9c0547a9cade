#pragma once

#include "ui/settings/SettingsFields.h"

#include <QWidget>

class QAbstractSlider;
class QLabel;

namespace tirsanel {

// The page "Darstellung" of the settings window: how many months the day list holds,
// what its rows show and where today stands. Every change shows in the list at once.
class DisplaySettingsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DisplaySettingsPage(QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;

Q_SIGNALS:
    // Each comes after the change has reached the options (see geaendert()).
    void anzeigeMonateGeaendert(int monate); // rebuild the rows of the day list
    void heuteYOffsetGeaendert(int offset);  // repaint and go to today
    void darstellungGeaendert();             // repaint the day list
    // Something the user changed, before any of the above.
    void geaendert();

private:
    void beschriften();

    SettingsFields::Bindungen m_felder;
    QLabel* m_anzeigeLabel = nullptr;
    QAbstractSlider* m_anzeigeMonate = nullptr;
};

} // namespace tirsanel
