#include "SyncController.h"

#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "sync/SyncLauf.h"
#include "sync/SyncStatus.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TrayIcon.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"
#include "ui/sync/SyncFortschritt.h"
#include "ui/sync/SyncStatusPanel.h"

#include <QApplication>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace tirsanel {

SyncController::SyncController(Kalender& kalender, SettingsStore& settings, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_settings(settings)
{
}

SyncController::~SyncController()
{
    qApp->removeEventFilter(this);
}

void SyncController::setLauf(LaufStarten starten, LaufAbbrechen abbrechen)
{
    m_starten = std::move(starten);
    m_abbrechen = std::move(abbrechen);
}

SyncStatusPanel* SyncController::buildStatusPanel(QWidget* parent)
{
    m_panel = new SyncStatusPanel(parent);
    return m_panel;
}

QPushButton* SyncController::buildToolButton(QWidget* parent)
{
    m_knopf = new QPushButton(KnopfText, parent);
    m_knopf->setObjectName(QStringLiteral("BitBtn6"));
    m_knopf->setToolTip(KnopfHinweis);
    // The "²" repeats the mark of entries not yet sent; read aloud it is only noise.
    m_knopf->setAccessibleName(QStringLiteral("Synchronisieren"));
    connect(m_knopf, &QPushButton::clicked, this, &SyncController::BitBtn6Click);
    return m_knopf;
}

void SyncController::attach(MainWindow& window, SettingsModel& einstellungen,
                            SettingsWindowHandle& settingsWindow, DayList& dayList,
                            const QList<QWidget*>& andereFenster)
{
    m_window = &window;
    m_einstellungen = &einstellungen;
    m_settingsWindow = &settingsWindow;
    m_dayList = &dayList;
    m_andereFenster = andereFenster;
    m_fortschritt = new SyncFortschritt(window, this);
    connect(m_fortschritt, &SyncFortschritt::abbrechenAngefordert, this, [this] {
        if (m_abbrechen)
            m_abbrechen();
    });

    MainWindow::Hooks& h = window.hooks();
    h.syncPending = [this] { return m_kalender.syncPending(); };
    h.syncNotSynchronous = [this] { return m_panel && m_panel->statusText() == SyncStatus::ledText(0); };
    h.minutesSinceLastSync = [this] { return SyncStatus::getWannLastUpdateInMinutes(lastSyncMinutes()); };
    h.startSyncDisplay = [this] {
        if (m_laufAktiv)
            return;
        setSyncLED(0);
        TimerSyncTimer();
    };
    // At exit a pending change has just been committed; an hourly poll would fetch what
    // nobody sees before the next start, which fetches it anyway.
    h.syncTimerOnce = [this] {
        if (m_window->dayChangeRunning())
            syncroTimer();
    };
    h.finalCommit = [this] { finalCommit(); };

    connect(window.timer(QStringLiteral("TimerSync")), &QTimer::timeout, this,
            &SyncController::TimerSyncTimer);
    connect(syncro(), &QTimer::timeout, this, &SyncController::syncroTimer);
    connect(&m_kalender, &Kalender::syncAngefordert, this,
            [this] { syncroNeuStarten(MainWindow::syncQuickMs); });
    settingsWindow.whenBuilt([this](SettingsWindow& fenster) {
        // Closing it counts as work like closing the other windows.
        m_andereFenster.insert(0, &fenster);
        // Switched on in the settings, the automatic run need not wait for a change or a restart.
        connect(&fenster, &SettingsWindow::geschlossen, this, [this] {
            if (automatisch() && m_window->firstShowDone() && !syncro()->isActive())
                syncroNeuStarten(MainWindow::syncQuickMs);
        });
    });
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), &window);
    f9->setContext(Qt::WindowShortcut);
    connect(f9, &QShortcut::activated, this, &SyncController::BitBtn6Click);
    qApp->installEventFilter(this);
}

void SyncController::weiteresFenster(QWidget* fenster)
{
    if (!m_andereFenster.contains(fenster))
        m_andereFenster.append(fenster);
}

QTimer* SyncController::syncro() const
{
    return m_window->timer(QStringLiteral("syncro"));
}

void SyncController::syncroNeuStarten(int intervallMs)
{
    QTimer* t = syncro();
    t->stop();
    t->setInterval(intervallMs);
    t->start();
}

// A key in the main window counts as work like a click or a painted row of the list;
// so does closing one of the windows that hold the run back.
bool SyncController::eventFilter(QObject* watched, QEvent* event)
{
    // isNull(), not a conversion: this filter also sees the events of the windows' own
    // destruction, when they are no longer of their class.
    if (m_dayList.isNull() || m_window.isNull())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() == m_window)
            m_dayList->aktivitaetMerken();
    } else if (event->type() == QEvent::Hide) {
        if (auto* w = qobject_cast<QWidget*>(watched); w && m_andereFenster.contains(w))
            m_dayList->aktivitaetMerken();
    }
    return false;
}

// --- settings read here ---------------------------------------------------------------------

bool SyncController::zugriffsschluesselGesetzt() const
{
    return m_einstellungen && !m_einstellungen->werte().ServerURL.trimmed().isEmpty();
}

bool SyncController::automatisch() const
{
    return m_einstellungen && m_einstellungen->werte().SynchronisationAktiv;
}

bool SyncController::anderesFensterOffen() const
{
    // Any modal dialog as well: a message box or file dialog may hold an entry the merge
    // would replace.
    if (QApplication::activeModalWidget())
        return true;
    return std::any_of(m_andereFenster.begin(), m_andereFenster.end(),
                       [](const QWidget* w) { return w && w->isVisible(); });
}

// --- starting and ending a run -----------------------------------------------------------

bool SyncController::laufStarten(bool nurUpdate)
{
    if (m_laufAktiv || !m_starten || !m_fortschritt)
        return false;
    m_laufAktiv = true;
    m_fortschritt->beginnen();
    const bool gestartet = m_starten(nurUpdate);
    // A run may also end before starten() returns.
    if (!gestartet && m_laufAktiv) {
        m_laufAktiv = false;
        m_fortschritt->beenden();
        einstellungenNachLauf();
    }
    return gestartet;
}

void SyncController::laufBeendet(bool abgeschlossen)
{
    if (!m_laufAktiv)
        return;
    m_laufAktiv = false;
    m_fortschritt->beenden();
    // The run itself has cleared SyncPending; the time it completed is the window's.
    if (abgeschlossen)
        SyncStatus::hintSpeichern(m_settings, SyncStatus::lastSyncMinutesNow(Clock::instance()));
    if (m_syncroNachLauf) {
        m_syncroNachLauf = false;
        syncro()->start();
    }
    // The focus stays where the user left it; the list takes it only when nothing has it.
    if (m_window->isActiveWindow() && !m_window->focusWidget() && m_dayList->isVisible() &&
        m_dayList->isEnabled())
        m_dayList->setFocus();
    einstellungenNachLauf();
    Q_EMIT laufZuEnde();
}

void SyncController::BitBtn6Click()
{
    laufStarten(false);
}

void SyncController::syncroTimer()
{
    if (!automatisch() || m_window->exitSyncRunning())
        return;
    QTimer* t = syncro();
    const QDateTime letzte = m_dayList->letzteAktivitaet();
    const qint64 ruhe = letzte.isValid() ? letzte.msecsTo(Clock::instance().currentDateTime()) : kRuheMs;
    if (m_laufAktiv)
        return; // that run serves as this one
    if ((ruhe >= 0 && ruhe < kRuheMs) || anderesFensterOffen()) {
        t->setInterval(MainWindow::syncQuickMs);
        return;
    }
    t->stop();
    t->setInterval(MainWindow::syncHourlyMs);
    m_syncroNachLauf = true;
    if (!laufStarten(false) && m_syncroNachLauf) {
        m_syncroNachLauf = false;
        t->start();
    }
}

void SyncController::finalCommit()
{
    Q_EMIT exitSyncRunningGeaendert(true);
    // Only one run at a time: one that is going is waited for, and what it left is sent.
    warten(kFinalerLaufMaxMs);
    if (m_kalender.syncPending() && laufStarten(false))
        warten(kFinalerLaufMaxMs);
    Q_EMIT exitSyncRunningGeaendert(false);
}

// The window is hidden by now; the loop keeps the tray and the run's requests going.
void SyncController::warten(int maxMs)
{
    if (!m_laufAktiv)
        return;
    QEventLoop schleife;
    connect(this, &SyncController::laufZuEnde, &schleife, &QEventLoop::quit);
    QTimer grenze;
    grenze.setSingleShot(true);
    connect(&grenze, &QTimer::timeout, &schleife, [this, &schleife] {
        if (m_abbrechen)
            m_abbrechen();
        schleife.quit();
    });
    grenze.start(maxMs);
    schleife.exec();
}

// --- what the run reports ----------------------------------------------------------------

void SyncController::setSyncLED(int state)
{
    if (!m_panel || state < 0 || state >= SyncStatusPanel::kZustaende || !zugriffsschluesselGesetzt())
        return;
    m_panel->setZustand(state);
    m_panel->setStatusText(SyncStatus::ledText(state));
}

void SyncController::logZeile(const QString& zeile)
{
    if (m_panel)
        m_panel->logZeile(zeile);
}

void SyncController::serverLogZeile(const QString& zeile)
{
    // The log is the settings window's: it is built for the first line it keeps.
    if (m_settingsWindow)
        m_settingsWindow->get().letzteServerAntwort()->appendPlainText(zeile);
}

void SyncController::trayHinweis(const QString& text)
{
    if (m_window)
        m_window->trayIcon()->showBalloon(text);
}

void SyncController::termineZusammengefuehrt()
{
    Q_EMIT kalenderNeuAnzeigen();
}

void SyncController::einstellungenOeffnen(const QString& seite)
{
    m_einstellungenAngefordert = true;
    m_einstellungenSeite = seite;
    if (!m_laufAktiv)
        einstellungenNachLauf();
}

// The settings window is modal: it opens once the run has ended, never inside it, and
// not at exit.
void SyncController::einstellungenNachLauf()
{
    if (!m_einstellungenAngefordert)
        return;
    m_einstellungenAngefordert = false;
    if (!m_settingsWindow || m_window->exitSyncRunning())
        return;
    const bool syncSeite = m_einstellungenSeite == SyncLauf::SeiteSynchronisation;
    SettingsWindow* fenster = &m_settingsWindow->get();
    QTimer::singleShot(0, fenster, [fenster, syncSeite] {
        if (syncSeite)
            fenster->oeffnen(SettingsWindow::Synchronisation);
        else
            fenster->oeffnen();
    });
}

// --- the age of the last completed run ---------------------------------------------------

QString SyncController::lastSyncMinutes() const
{
    return SyncStatus::gespeicherterHint(m_settings);
}

void SyncController::TimerSyncTimer()
{
    // A run shows its own state until it has ended.
    if (m_laufAktiv || !m_panel || !zugriffsschluesselGesetzt())
        return;
    const SyncStatus::Anzeige a =
        SyncStatus::TimerSyncAnzeige(SyncStatus::getWannLastUpdateInMinutes(lastSyncMinutes()));
    if (!a.textAendern)
        return;
    if (a.aktualisiertZeigen)
        setSyncLED(2);
    m_panel->setStatusText(a.text);
}

} // namespace tirsanel
