#pragma once

#include <QObject>
#include <memory>

namespace tirsanel {

class Kalender;
class SettingsModel;
class SettingsStore;
class SyncController;
struct SyncKonto;
class SyncLauf;
class SyncNeuverschluesselung;
class KeyringBackend;
class SettingsWindowHandle;

// The sync run of the window: it works on the window's calendar with the account as the
// options hold it at the start of each run, passwords included, and reports to the sync
// controller. A new data password asked for in the settings window sends the entries out
// again through the same run, with a small window that can cancel it.
class SyncRunWiring : public QObject
{
    Q_OBJECT
public:
    SyncRunWiring(Kalender& kalender, SettingsModel& einstellungen, SettingsStore& settings,
                  SettingsWindowHandle& settingsWindow, SyncController& sync,
                  std::shared_ptr<KeyringBackend> keyring, QObject* parent = nullptr);
    ~SyncRunWiring() override;

private:
    SyncKonto konto() const;
    void neuVerschluesseln(const QString& alt, const QString& neu);

    Kalender& m_kalender;
    SettingsModel& m_einstellungen;
    SettingsStore& m_settings;
    SettingsWindowHandle& m_settingsWindow;
    SyncController& m_sync;
    std::unique_ptr<SyncLauf> m_lauf;
    SyncNeuverschluesselung* m_neuVerschluesselung = nullptr;
};

} // namespace tirsanel
