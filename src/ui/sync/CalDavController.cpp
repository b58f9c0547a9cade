/*
 * Runs a CalDAV sync after the program's own sync as one chain. verketten wraps the own start
 * function: when CalDAV is set up, the own run goes first, eigenerLaufBeendet then starts CalDAV,
 * and calDavBeendet reports the combined end. m_kette marks a chain in progress, and m_eigenOk
 * holds the own run's result. m_sync stays null until verbinden is called, and ends are reported
 * to it only after that.
 */
#include "CalDavController.h"

#include "caldav/CalDavKonto.h"
#include "caldav/CalDavLauf.h"
#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"
#include "storage/PasswordStore.h"
#include "ui/sync/CalDavSettingsPage.h"

namespace tirsanel {

CalDavController::CalDavController(Kalender& kalender, SettingsStore& settings,
                                   std::shared_ptr<KeyringBackend> keyring, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_settings(settings), m_keyring(std::move(keyring)),
      m_lauf(new CalDavLauf(kalender, this))
{
    connect(m_lauf, &CalDavLauf::beendet, this, &CalDavController::calDavBeendet);
}

CalDavController::~CalDavController() = default;

bool CalDavController::eingerichtet() const
{
    // CalDAV counts as set up when its section has a non-empty "Kalender" value.
    return !m_settings.value(CalDavKonto::Abschnitt, QStringLiteral("Kalender")).isEmpty();
}

SyncController::LaufStarten CalDavController::verketten(SyncController::LaufStarten eigener,
                                                        std::function<bool()> eigenesKonto)
{
    m_eigenesKonto = std::move(eigenesKonto);
    return [this, eigener = std::move(eigener)](bool nurUpdate) {
        // Without CalDAV, the own start function is used unchanged.
        if (!eingerichtet())
            return eigener(nurUpdate);
        m_kette = true;
        m_eigenOk = true;
        // If there is an own account and its run started, the chain continues when that run ends.
        if (m_eigenesKonto && m_eigenesKonto() && eigener(nurUpdate))
            return true; // ours follows in eigenerLaufBeendet()
        // The own run may end during the call; eigenerLaufBeendet then has already started CalDAV,
        // or has cleared m_kette and reported the end.
        if (!m_kette)
            return true; // the own run ended at once and started ours
        // With no own account, or when the own run did not start, CalDAV runs alone.
        if (calDavStarten())
            return true;
        m_kette = false;
        return false;
    };
}

void CalDavController::verbinden(SyncController& sync, QObject* einstellungen)
{
    m_sync = &sync;
    connect(m_lauf, &CalDavLauf::logZeile, &sync, &SyncController::logZeile);
    connect(m_lauf, &CalDavLauf::termineGeaendert, &sync, &SyncController::termineZusammengefuehrt);
    connect(m_lauf, &CalDavLauf::meldung, this,
            [](const QString& text) { UserDialogs::instance().message(text, UserDialogs::Icon::Warning); });
    if (einstellungen)
        seiteVerbinden(sync, *einstellungen);
}

void CalDavController::seiteVerbinden(SyncController& sync, QObject& einstellungen)
{
    if (auto* seite = einstellungen.findChild<CalDavSettingsPage*>())
        connect(seite, &CalDavSettingsPage::jetztAbgleichen, &sync, &SyncController::BitBtn6Click);
}

bool CalDavController::calDavStarten()
{
    const PasswordStore passwoerter(m_settings, m_keyring, CalDavKonto::Abschnitt);
    Result gelesen;
    const CalDavKonto konto = CalDavKonto::laden(m_settings, passwoerter, &gelesen);
    // The result of reading the account is passed to UserDialogs::tell, and the run is started
    // with whatever was loaded.
    UserDialogs::instance().tell(gelesen);
    return m_lauf->starten(konto);
}

void CalDavController::eigenerLaufBeendet(bool abgeschlossen)
{
    if (!m_kette) {
        if (m_sync)
            m_sync->laufBeendet(abgeschlossen);
        return;
    }
    // Kept so that the combined report reflects the own run as well.
    m_eigenOk = abgeschlossen;
    if (!calDavStarten()) {
        m_kette = false;
        if (m_sync)
            m_sync->laufBeendet(abgeschlossen);
    }
}

void CalDavController::calDavBeendet(bool abgeschlossen, const QString& fehler)
{
    if (m_sync && !fehler.isEmpty())
        m_sync->logZeile(QStringLiteral("CalDAV: Fehler: ") + fehler);
    const bool nurCalDav = !m_eigenesKonto || !m_eigenesKonto();
    // Without an own account nobody else clears the mark of waiting changes.
    if (abgeschlossen && nurCalDav)
        m_kalender.setSyncPending(false);
    if (!m_kette)
        return;
    m_kette = false;
    if (m_sync)
        m_sync->laufBeendet(abgeschlossen && m_eigenOk);
}

} // namespace tirsanel
