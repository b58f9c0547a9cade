#pragma once

#include "ui/settings/SettingsFields.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QSpinBox;

namespace tirsanel {

class BackupSettingsSection;
class Kalender;
class SettingsStore;

// The page "Wartung" of the settings window: the data and program folders, the backup
// commands and automatic backups, the clean-up of old entries and deleting everything.
class MaintenanceSettingsPage : public QWidget
{
    Q_OBJECT
public:
    // Both folders with trailing separator.
    MaintenanceSettingsPage(Kalender& kalender, SettingsStore& settings, const QString& datenordner,
                            const QString& programmordner, QWidget* parent = nullptr);

    void inSteuerelemente(const Einstellungen& e);
    void ausSteuerelementen(Einstellungen& e) const;
    // Shows the two folders in their fields.
    void ordnerZeigen();

    BackupSettingsSection* sicherung() const { return m_sicherung; }
    // The clean-up of old entries (the entry commands own it): gets the months.
    void setAlteTermineLoeschen(std::function<int(int monate)> aktion)
    {
        m_alteTermineLoeschen = std::move(aktion);
    }

    void programmordnerOeffnen(); // F9
    void datenordnerOeffnen();    // F10

Q_SIGNALS:
    void programmBeenden(); // all data deleted: end at once, without the closing sequence

private:
    void ordnerOeffnen(const QString& ordner);
    void alteTermineLoeschen();
    void alleTermineLoeschen();

    Kalender& m_kalender;
    SettingsStore& m_settings;
    QString m_datenordner;
    QString m_programmordner;
    SettingsFields::Bindungen m_felder;
    BackupSettingsSection* m_sicherung = nullptr;
    QLineEdit* m_datapath = nullptr;
    QLineEdit* m_apppath = nullptr;
    QSpinBox* m_delTermineAlter = nullptr;
    std::function<int(int)> m_alteTermineLoeschen;
};

} // namespace tirsanel
