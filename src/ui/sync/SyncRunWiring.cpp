/*
 * Builds the sync run for the main window and links it to the sync controller, the CalDAV
 * controller, the message dialogs and the settings window. The controller gets a start function
 * that fetches the account fresh from the options and the settings window before every run,
 * wrapped so the CalDAV calendar follows the own run, and a cancel function that stops the own
 * run. The run's signals are passed on to the controller. The re-encryption of all entries with a
 * new data password uses the same run object, is started from the settings window's sync page and
 * is shown with a busy dialog.
 */
#include "SyncRunWiring.h"

#include "platform/UserDialogs.h"
#include "storage/SettingsModel.h"
#include "sync/SyncKonto.h"
#include "sync/SyncLauf.h"
#include "sync/SyncNeuverschluesselung.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"
#include "ui/sync/CalDavController.h"
#include "ui/sync/SyncController.h"
#include "ui/sync/SyncSettingsPage.h"

#include <QProgressDialog>

namespace tirsanel {

SyncRunWiring::SyncRunWiring(Kalender& kalender, SettingsModel& einstellungen, SettingsStore& settings,
                             SettingsWindowHandle& settingsWindow, SyncController& sync,
                             std::shared_ptr<KeyringBackend> keyring, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_einstellungen(einstellungen), m_settings(settings),
      m_settingsWindow(settingsWindow), m_sync(sync), m_lauf(std::make_unique<SyncLauf>(kalender))
{
    // Raw pointer captured by the lambdas; the run lives as long as this object through m_lauf.
    SyncLauf* lauf = m_lauf.get();
    m_sync.setLauf(
        [this, lauf](bool nurUpdate) {
            lauf->setKonto(konto());
            return lauf->starten(nurUpdate ? SyncLauf::Art::Update : SyncLauf::Art::Commit);
        },
        [lauf] { lauf->abbrechen(); });
    // The CalDAV calendar is synced with each run, after the own account's.
    auto* calDav = new CalDavController(m_kalender, m_settings, std::move(keyring), this);
    // Replaces the function set just above: m_sync.lauf() still returns the plain run, which
    // verketten wraps; the predicate passed with it tests whether ServerURL is non-blank after
    // trimming.
    m_sync.setLauf(
        calDav->verketten(m_sync.lauf(),
                          [this] { return !m_einstellungen.werte().ServerURL.trimmed().isEmpty(); }),
        [lauf] { lauf->abbrechen(); });
    connect(lauf, &SyncLauf::mitteilung, this, [](const Result& r) { UserDialogs::instance().tell(r); });
    connect(lauf, &SyncLauf::ledGeaendert, &m_sync, &SyncController::setSyncLED);
    connect(lauf, &SyncLauf::logZeile, &m_sync, &SyncController::logZeile);
    connect(lauf, &SyncLauf::serverLogZeile, &m_sync, &SyncController::serverLogZeile);
    connect(lauf, &SyncLauf::einstellungenOeffnen, &m_sync, &SyncController::einstellungenOeffnen);
    connect(lauf, &SyncLauf::trayHinweis, &m_sync, &SyncController::trayHinweis);
    connect(lauf, &SyncLauf::termineZusammengefuehrt, &m_sync, &SyncController::termineZusammengefuehrt);
    connect(lauf, &SyncLauf::beendet, calDav, &CalDavController::eigenerLaufBeendet);
    calDav->verbinden(m_sync, nullptr);
    connect(&m_sync, &SyncController::exitSyncRunningGeaendert, lauf, &SyncLauf::setExitSyncRunning);

    m_neuVerschluesselung = new SyncNeuverschluesselung(m_kalender, *m_lauf, this);
    // The page connections can only be made once the settings window exists, so they wait until it
    // is built.
    m_settingsWindow.whenBuilt([this, calDav](SettingsWindow& fenster) {
        calDav->seiteVerbinden(m_sync, fenster);
        SyncSettingsPage* seite = fenster.syncSeite();
        connect(m_neuVerschluesselung, &SyncNeuverschluesselung::passwortGewechselt, seite,
                &SyncSettingsPage::datenpasswortUebernehmen);
        connect(seite, &SyncSettingsPage::neuVerschluesselnAngefordert, this,
                &SyncRunWiring::neuVerschluesseln);
    });
    // One connection for all re-encryptions: a finished one is reported as information, any other
    // result as a warning, with the text it brings.
    connect(m_neuVerschluesselung, &SyncNeuverschluesselung::beendet, this,
            [](SyncNeuverschluesselung::Ergebnis ergebnis, const QString& meldung) {
                UserDialogs::instance().message(meldung, ergebnis == SyncNeuverschluesselung::Ergebnis::Fertig
                                                             ? UserDialogs::Icon::Information
                                                             : UserDialogs::Icon::Warning);
            });
}

SyncRunWiring::~SyncRunWiring() = default;

SyncKonto SyncRunWiring::konto() const
{
    SyncKonto konto = SyncKonto::aus(m_einstellungen.werte(), &m_settings);
    // Passwords are not part of the options; all three are taken from the settings window for each
    // account built.
    const SettingsWindow& fenster = m_settingsWindow.get();
    konto.benutzerpasswort = fenster.passwort(PasswortArt::Benutzerpasswort);
    konto.datenpasswort = fenster.passwort(PasswortArt::Datenpasswort);
    konto.proxyPasswort = fenster.passwort(PasswortArt::Proxypasswort);
    return konto;
}

void SyncRunWiring::neuVerschluesseln(const QString& alt, const QString& neu)
{
    // A normal sync and a re-encryption share the one run object, so the request is refused while
    // a sync is running.
    if (m_sync.laeuft()) {
        UserDialogs::instance().message(QStringLiteral("Es läuft gerade eine Synchronisation. "
                                                       "Bitte versuchen Sie es gleich noch einmal."));
        return;
    }
    const SyncKonto k = konto();
    // A range of 0 to 0 makes the dialog a busy indicator without a percentage; it is window-modal
    // over the settings window, so that window takes no input while the entries go out.
    auto* fortschritt = new QProgressDialog(
        QStringLiteral("Die Termine werden mit dem neuen Passwort verschlüsselt übertragen..."),
        QStringLiteral("Abbrechen"), 0, 0, m_settingsWindow.get().syncSeite()->window());
    fortschritt->setObjectName(QStringLiteral("NeuVerschluesselnFortschritt"));
    fortschritt->setWindowTitle(QStringLiteral("Datenverschlüsselungspasswort ändern"));
    fortschritt->setWindowModality(Qt::WindowModal);
    // Neither auto close nor auto reset: the dialog stays until the re-encryption emits beendet,
    // which deletes it.
    fortschritt->setMinimumDuration(0);
    fortschritt->setAutoClose(false);
    fortschritt->setAutoReset(false);
    connect(fortschritt, &QProgressDialog::canceled, m_neuVerschluesselung,
            &SyncNeuverschluesselung::abbrechen);
    connect(m_neuVerschluesselung, &SyncNeuverschluesselung::beendet, fortschritt, &QObject::deleteLater);
    // On a failed start the dialog is deleted at once, never having been shown, and only a
    // non-empty message is reported.
    if (const Result gestartet = m_neuVerschluesselung->starten(k, alt, neu); !gestartet) {
        fortschritt->deleteLater();
        if (!gestartet.message().isEmpty())
            UserDialogs::instance().message(gestartet.message(), UserDialogs::Icon::Warning);
        return;
    }
    fortschritt->show();
}

} // namespace tirsanel
