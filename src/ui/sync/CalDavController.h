#pragma once

#include "ui/sync/SyncController.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tirsanel {

class CalDavLauf;
class Kalender;
class KeyringBackend;
class SettingsStore;

// Puts the CalDAV sync into the window's sync: whenever the sync controller starts a run
// (after changes once the user is idle, hourly, F9, at exit) the CalDAV calendar is
// synced after the own account's run, or alone when only CalDAV is set up. The sync
// controller sees one run that ends when both have ended.
class CalDavController : public QObject
{
    Q_OBJECT
public:
    CalDavController(Kalender& kalender, SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                     QObject* parent = nullptr);
    ~CalDavController() override;

    // The run to hand to the sync controller: `eigener` starts the own account's run,
    // `eigenesKonto` says whether that account is set up.
    SyncController::LaufStarten verketten(SyncController::LaufStarten eigener,
                                          std::function<bool()> eigenesKonto);
    // Log lines, conflicts, refreshed views and the end of the run go to `sync`; the
    // settings page's "Jetzt abgleichen" (a child of `einstellungen`) starts a run there.
    void verbinden(SyncController& sync, QObject* einstellungen);
    // Only the page's button, for a settings window built after the rest.
    void seiteVerbinden(SyncController& sync, QObject& einstellungen);

public Q_SLOTS:
    // The own account's run has ended; the CalDAV run follows.
    void eigenerLaufBeendet(bool abgeschlossen);

private:
    bool eingerichtet() const;
    bool calDavStarten();
    void calDavBeendet(bool abgeschlossen, const QString& fehler);

    Kalender& m_kalender;
    SettingsStore& m_settings;
    std::shared_ptr<KeyringBackend> m_keyring;
    CalDavLauf* m_lauf;
    SyncController* m_sync = nullptr;
    std::function<bool()> m_eigenesKonto;
    bool m_kette = false; // the sync controller's run includes ours
    bool m_eigenOk = true;
};

} // namespace tirsanel
