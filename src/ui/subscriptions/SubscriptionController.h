#pragma once

#include <QObject>
#include <memory>

class QMenu;
class QWidget;

namespace tirsanel {

class AboVerwaltung;
class Kalender;
class KeyringBackend;
class SettingsStore;

// The subscribed calendars in the running program: their entries in the days from the
// start, the fetches on their schedule through the proxy of the settings, the page
// "Abonnements" of the settings window and "Kalender abonnieren…".
class SubscriptionController : public QObject
{
    Q_OBJECT
public:
    // How often the schedule looks for due fetches and for changes of another process.
    static constexpr int PruefIntervallMs = 60000;

    SubscriptionController(Kalender& kalender, SettingsStore& settings,
                           std::shared_ptr<KeyringBackend> keyring, QObject* parent = nullptr);
    ~SubscriptionController() override;

    // Loads the kept copies, binds the settings window's page (found among its
    // children) and starts the schedule.
    void attach(QWidget& settingsWindow);
    // The same in two steps, for a settings window that is built later.
    void start();
    void bindPage(QWidget& settingsWindow);

    AboVerwaltung& verwaltung() { return *m_verwaltung; }

    // "Kalender abonnieren…"
    void abonnieren(QWidget* parent);
    // Puts "Kalender abonnieren…" and, with subscriptions, the menu that shows or hides
    // each of them (as the category switches do) at the end of a menu.
    void menueErgaenzen(QMenu& menu, QWidget* parent);

Q_SIGNALS:
    // The shown subscribed entries changed: rows, alarm and wallpaper take them anew.
    void termineGeaendert();

private:
    AboVerwaltung* m_verwaltung;
};

} // namespace tirsanel
