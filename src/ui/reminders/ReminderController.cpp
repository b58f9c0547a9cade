/*
 * Ties the alarm, the sounds, the start-of-day notice and the egg timer to the main window. The
 * constructor builds the Wecker with its memory file, the Klang over MultimediaSound, and the
 * desktop notifier. registerWindows installs the egg-timer window's factory and buildToolButtons
 * creates the alarm and egg-timer buttons; attach then connects to both, so they must exist by
 * then. attach also wires the main window's named timers, the settings window, the main window's
 * hooks and the signals that rearm the alarm. Alarm and egg-timer messages share
 * meldungMitKlingeln, which keeps the minutely ring going while any of them is open.
 */
#include "ReminderController.h"

#include "calendar/Kalender.h"
#include "calendar/TerminBefehle.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "reminders/StartHinweis.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "storage/WindowSections.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgramWindows.h"
#include "ui/main/SeriesListTab.h"
#include "ui/main/TrayIcon.h"
#include "ui/reminders/AlarmSettingsPage.h"
#include "ui/reminders/DesktopNotifier.h"
#include "ui/reminders/EggTimerWindow.h"
#include "ui/reminders/MultimediaSound.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace tirsanel {

namespace {

// The main window's settings section, which holds the two keys below.
const QString& kHauptfenster = WindowSections::Main;
const QString kWeckerAktiv = QStringLiteral("WeckerActive.Down");
const QString kMinuetlichIntervall = QStringLiteral("MinuetlichKlingeln.Interval");
// Beside the settings file, as it belongs to the user: what rang today.
const QString kGedaechtnis = QStringLiteral("wecker.dat");

QIcon glocke()
{
    // A bell on a transparent 32×32 pixmap: a body of two mirrored curve pairs, a clapper below
    // and a knob on top.
    QPixmap bild(32, 32);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath glocke;
    glocke.moveTo(16, 4);
    glocke.cubicTo(24, 4, 24, 12, 24, 17);
    glocke.cubicTo(24, 21, 27, 23, 28, 25);
    glocke.lineTo(4, 25);
    glocke.cubicTo(5, 23, 8, 21, 8, 17);
    glocke.cubicTo(8, 12, 8, 4, 16, 4);
    p.setPen(QPen(QColor(120, 85, 10), 1.5));
    p.setBrush(QColor(235, 180, 40));
    p.drawPath(glocke);
    p.drawEllipse(QPointF(16, 27.5), 3, 3);
    p.drawEllipse(QPointF(16, 3), 1.5, 1.5);
    return QIcon(bild);
}

// An auto-raised button with a 20×20 icon and its text beside the icon; the text carries the alarm
// count or the egg-timer countdown.
QToolButton* werkzeugKnopf(QWidget* parent, const char* name, const QIcon& icon, const QString& hinweis)
{
    auto* k = new QToolButton(parent);
    k->setObjectName(QString::fromLatin1(name));
    k->setIcon(icon);
    k->setIconSize(QSize(20, 20));
    k->setToolTip(hinweis);
    k->setAutoRaise(true);
    k->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return k;
}

} // namespace

ReminderController::ReminderController(Kalender& kalender, SettingsStore& settings,
                                       const QString& programFolder, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_settings(settings), m_wecker(kalender),
      m_klang(std::make_unique<Klang>(programFolder, kalender.datenordner(),
                                      std::make_unique<MultimediaSound>())),
      m_notifier(new DesktopNotifier(this))
{
    // benachrichtigen uses this only when there is no tray.
    m_benachrichtigung = [this](const QString& titel, const QString& text) {
        return m_notifier->zeigen(titel, text);
    };
    // The memory file lives in the same folder as the settings file.
    m_wecker.setGedaechtnis(QFileInfo(settings.fileName()).absolutePath() + u'/' + kGedaechtnis);
}

ReminderController::~ReminderController() = default;

void ReminderController::setKlangAusgabe(std::unique_ptr<KlangAusgabe> ausgabe)
{
    m_klang->setAusgabe(std::move(ausgabe));
}

void ReminderController::registerWindows(ProgramWindows& windows)
{
    windows.setFactory(WindowId::EggTimer, [this](MainWindow& main, const WindowInfo&) {
        // The window is a child of the main window. The pointer is kept for the egg timer's whole
        // run, including while the window is hidden.
        m_eggTimer = new EggTimerWindow(&main);
        return m_eggTimer;
    });
}

QWidget* ReminderController::buildToolButtons(QWidget* parent)
{
    auto* leiste = new QWidget(parent);
    auto* layout = new QHBoxLayout(leiste);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_weckerKnopf = werkzeugKnopf(leiste, "WeckerActive", glocke(), Wecker::hinweisAus());
    m_weckerKnopf->setCheckable(true);
    // The alarm is on unless the settings say otherwise.
    m_weckerKnopf->setChecked(m_settings.boolValue(kHauptfenster, kWeckerAktiv, true));
    m_weckerKnopf->setFixedWidth(Wecker::breiteOhne);
    m_weckerKnopf->setAccessibleName(QStringLiteral("Wecker"));
    m_eieruhrKnopf =
        werkzeugKnopf(leiste, "dxButton20", QIcon(EggTimerWindow::bild(32)), QStringLiteral("Eieruhr"));
    m_eieruhrKnopf->setFixedWidth(eieruhrBreite);
    m_eieruhrKnopf->setAccessibleName(QStringLiteral("Eieruhr"));
    layout->addWidget(m_weckerKnopf);
    layout->addWidget(m_eieruhrKnopf);
    connect(m_weckerKnopf, &QToolButton::clicked, this, [this](bool an) {
        // The new state is stored before rearming, so a restart keeps it.
        m_settings.setBool(kHauptfenster, kWeckerAktiv, an);
        WeckerActiveClick();
    });
    connect(m_eieruhrKnopf, &QToolButton::clicked, this, &ReminderController::dxButton20Click);
    return leiste;
}

void ReminderController::attach(MainWindow& window, SettingsModel& einstellungen,
                                SettingsWindowHandle& settingsWindow, DayList& dayList,
                                TerminBefehle& befehle)
{
    m_window = &window;
    m_einstellungen = &einstellungen;
    m_dayList = &dayList;

    // The timers belong to the main window and are looked up by name; this code only connects
    // them.
    connect(timer("WeckerTimer"), &QTimer::timeout, this, &ReminderController::WeckerTimerTimer);
    QTimer* minuetlich = timer("MinuetlichKlingeln");
    // A stored interval overrides the timer's own, which serves as the default.
    minuetlich->setInterval(m_settings.intValue(kHauptfenster, kMinuetlichIntervall, minuetlich->interval()));
    connect(minuetlich, &QTimer::timeout, this, &ReminderController::MinuetlichKlingelnTimer);
    QTimer* eieruhr = timer("EierUhr");
    // A precise timer keeps the countdown ticks on their exact interval, rather than the looser
    // accuracy of the default coarse timer.
    eieruhr->setTimerType(Qt::PreciseTimer);
    connect(eieruhr, &QTimer::timeout, this, &ReminderController::EierUhrTimer);
    // m_eggTimer has to be built by the factory before this point for the start button to reach
    // the controller.
    connect(m_eggTimer, &EggTimerWindow::startStoppGeklickt, this, &ReminderController::StartStoppClick);

    settingsWindow.whenBuilt([this, &window](SettingsWindow& fenster) {
        // The alarm page shows the colours of the main window's category buttons.
        fenster.weckerSeite()->setKategorieFarben([&window] {
            QList<QColor> farben;
            const auto* leiste = window.findChild<CategoryFilterBar*>();
            for (const char* name : {"ShowR", "ShowG", "ShowB", "ShowY"}) {
                const QToolButton* k = leiste ? leiste->knopf(QString::fromLatin1(name)) : nullptr;
                farben.append(k ? k->palette().color(QPalette::ButtonText) : QColor(Qt::black));
            }
            return farben;
        });
        // Closing the settings window rearms the alarm with whatever settings it left behind.
        connect(&fenster, &SettingsWindow::geschlossen, this, &ReminderController::WeckerActiveClick);
    });
    fillHooks();
    connectRearming(dayList, befehle);
}

void ReminderController::fillHooks()
{
    MainWindow::Hooks& h = m_window->hooks();
    h.armAlarm = [this] { WeckerActiveClick(); };
    // The main window asks these hooks without knowing the alarm or the egg timer.
    h.alarmActive = [this] { return m_weckerKnopf->isChecked(); };
    h.eggTimerRunning = [this] { return m_eieruhr.laeuft(); };
    h.eggTimerRunningHidden = [this] { return eieruhrLaeuftVersteckt(); };
    // Going to today at the show sequence gives the start-of-day notice while it is due.
    h.goToToday = [this, heute = std::move(h.goToToday)] {
        if (heute)
            heute();
        if (m_window->startNoticePending())
            startHinweis();
    };
}

void ReminderController::connectRearming(DayList& dayList, TerminBefehle& befehle)
{
    connect(&dayList, &DayList::neuGefuellt, this, &ReminderController::WeckerActiveClick);
    connect(&befehle, &TerminBefehle::weckerNeuStellen, this, &ReminderController::WeckerActiveClick);
    // The series tab is only connected if the main window has one.
    if (auto* serien = m_window->findChild<SeriesListTab*>())
        connect(serien, &SeriesListTab::weckerNeuStellen, this, &ReminderController::WeckerActiveClick);
}

Einstellungen ReminderController::einstellungen() const
{
    // Read afresh on every call, so changes made in the settings window apply at the next rebuild
    // or check.
    return m_einstellungen->werte();
}

QTimer* ReminderController::timer(const char* name) const
{
    return m_window->timer(QString::fromLatin1(name));
}

// --- the alarm ------------------------------------------------------------------------

void ReminderController::WeckerActiveClick()
{
    // Before attach there are no window, timers or hooks, so nothing is rebuilt.
    if (!m_window)
        return;
    const bool an = m_weckerKnopf->isChecked();
    m_wecker.aufbauen(einstellungen(), an);
    weckerKnopfAktualisieren();
    QTimer* t = timer("WeckerTimer");
    // A running check keeps its pace: frequent rebuilds must not put it off.
    if (!an)
        t->stop();
    else if (!t->isActive())
        t->start();
}

void ReminderController::weckerKnopfAktualisieren()
{
    m_weckerKnopf->setToolTip(m_wecker.hinweis());
    m_weckerKnopf->setText(m_wecker.beschriftung());
    weckerKnopfBenennen();
    // The width follows the label, which shows the count of pending alarms.
    m_weckerKnopf->setFixedWidth(m_wecker.knopfBreite());
}

void ReminderController::WeckerTimerTimer()
{
    // pruefen returns every due alarm at once, and each one rings with its own message.
    const QList<WeckerKlingeln> faellig = m_wecker.pruefen(einstellungen());
    weckerKnopfAktualisieren();
    for (const WeckerKlingeln& k : faellig)
        klingeln(k);
}

void ReminderController::klingeln(const WeckerKlingeln& k)
{
    hauptfensterNachVorn();
    // A copy, because the message's callback runs after this call returns, when k may be gone.
    const WeckerEintrag eintrag = k.eintrag;
    QPointer<ReminderController> self(this);
    meldungMitKlingeln(
        Wecker::meldung(k), {QStringLiteral("OK"), spaeterKnopf}, m_window, [self, eintrag](int wahl) {
            if (!self || wahl != 1)
                return;
            self->m_wecker.spaeterErinnern(eintrag, self->einstellungen().WeckerSpaeterMinuten);
            self->weckerKnopfAktualisieren();
        });
    // After the appointment's own minute the list drops it.
    if (k.art == WeckerArt::Genau)
        WeckerActiveClick();
    else
        weckerKnopfAktualisieren();
}

void ReminderController::meldungMitKlingeln(const QString& text, const QStringList& knoepfe,
                                            QObject* besitzer, std::function<void(int)> fertig)
{
    const Einstellungen e = einstellungen();
    m_klang->playEinSound(Klang::wecker);
    // The melody's error text is held back until the message closes, so it doesn't cover the
    // alarm.
    const QString melodieFehler = m_klang->dopieps(e.DoAkustikBeepPCSpeaker);
    QTimer* minuetlich = timer("MinuetlichKlingeln");
    // Counts the open messages. Two alarms at once raise it to 2; closing one keeps the minutely
    // ring going, and closing the second stops it.
    ++m_offeneMeldungen;
    // The minutely ring starts only if ringing until a click is set and it isn't already running.
    if (e.KlingelbisKlick && !minuetlich->isActive())
        minuetlich->start();
    QPointer<ReminderController> self(this);
    // chooseOpen returns at once, and the callback runs when the message is answered.
    UserDialogs::instance().chooseOpen(
        text, knoepfe, besitzer, [self, melodieFehler, fertig = std::move(fertig)](int wahl) {
            // The QPointer is empty if the controller was destroyed first, and then nothing is
            // touched.
            if (!self)
                return;
            if (--self->m_offeneMeldungen == 0)
                self->timer("MinuetlichKlingeln")->stop();
            if (!melodieFehler.isEmpty())
                UserDialogs::instance().message(melodieFehler, UserDialogs::Icon::Warning);
            if (fertig)
                fertig(wahl);
        });
}

void ReminderController::MinuetlichKlingelnTimer()
{
    m_klang->playEinSound(Klang::wecker);
    // The error text is ignored here; the message that started the ring already reports it.
    m_klang->dopieps(einstellungen().DoAkustikBeepPCSpeaker);
}

void ReminderController::hauptfensterNachVorn()
{
    // A message already in front (the start-of-day notice, say) stays there; the alarm's
    // own message opens over it.
    if (m_window->isActiveWindow() || (m_window->isVisible() && QApplication::activeModalWidget()))
        return;
    // showFromTray brings back a hidden window, and alert flags it if it still isn't active.
    m_window->showFromTray();
    QApplication::alert(m_window);
}

// --- the start-of-day notice ----------------------------------------------------------

void ReminderController::startHinweis()
{
    const Einstellungen e = einstellungen();
    const QDate heute = Clock::instance().currentDate();
    const QString text = StartHinweis::text(m_kalender, heute, e.AnzTageErinnern);
    StartHinweis::Lage lage;
    // The Lage carries everything StartHinweis::entscheiden needs to choose the steps, so the
    // decision itself needs no window.
    lage.heute = dayNumber(toDateValue(heute));
    lage.textLeer = text.isEmpty();
    lage.autostarted = m_window->autostarted();
    lage.tagesWechsel = m_window->dayChangeRunning();
    // Whether Ctrl is held at this moment.
    lage.strgGedrueckt = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    const StartHinweis::Schritte s = StartHinweis::entscheiden(e, lage);
    if (!s.laeuft)
        return;
    // The remembered day is written through the settings model only when it changes.
    if (s.gemerkterTag != e.NurEinmalTermineZeigenTag) {
        Einstellungen neu = e;
        neu.NurEinmalTermineZeigenTag = int(s.gemerkterTag);
        m_einstellungen->uebernehmen(neu);
    }
    if (s.zeigen) {
        QString melodieFehler;
        if (s.klang) {
            m_klang->playEinSound(Klang::kuckuck);
            melodieFehler = m_klang->dopieps(e.DoAkustikBeepPCSpeaker);
        }
        if (s.meldung) {
            m_window->raise();
            m_window->activateWindow();
            UserDialogs::instance().message(StartHinweis::meldungsKopf + text);
        }
        if (s.sprechblase)
            benachrichtigen(text);
        // The text goes to the main window even if only the sound or the bubble was chosen.
        // Clearing the pending flag keeps the goToToday hook from showing it again.
        m_window->setStartNoticeText(text);
        m_window->setStartNoticePending(false);
        if (!melodieFehler.isEmpty())
            UserDialogs::instance().message(melodieFehler, UserDialogs::Icon::Warning);
    }
    // Not inside the show sequence: it finishes first.
    if (s.beenden)
        QTimer::singleShot(0, m_window, &MainWindow::quitFromTray);
    if (s.verstecken)
        timer("Timer3")->start();
}

void ReminderController::benachrichtigen(const QString& text)
{
    // The tray balloon is preferred; the desktop notice is used only without a tray.
    if (m_window->trayAvailable())
        m_window->trayIcon()->showBalloon(QLatin1Char('\n') + text);
    else if (m_benachrichtigung)
        m_benachrichtigung(TrayIcon::balloonTitle, text);
}

// --- the egg timer --------------------------------------------------------------------

bool ReminderController::eieruhrLaeuftVersteckt() const
{
    // Also false while the egg-timer window does not exist yet.
    return m_eieruhr.laeuft() && m_eggTimer && !m_eggTimer->isVisible();
}

void ReminderController::eieruhrZeigen()
{
    // Shown and raised without taking focus, unlike the tool-button click.
    m_eggTimer->show();
    m_eggTimer->raise();
}

void ReminderController::dxButton20Click()
{
    // The day list gets focus first, if it is shown, before the dialog opens.
    if (m_dayList && m_dayList->isVisible())
        m_dayList->setFocus();
    m_eggTimer->show();
    m_eggTimer->raise();
    m_eggTimer->activateWindow();
}

void ReminderController::StartStoppClick()
{
    if (m_eieruhr.laeuft()) {
        eieruhrStoppen();
        return;
    }
    // startSekunden turns the mode, the minutes or the time of day, and the current moment into
    // the seconds to count.
    const qint64 sekunden =
        Eieruhr::startSekunden(m_eggTimer->modus(), m_eggTimer->minuten(), m_eggTimer->uhrzeit(),
                               Clock::instance().currentDateTime());
    m_eieruhr.starten(sekunden);
    timer("EierUhr")->start();
    m_eggTimer->setCountdown(Eieruhr::startText(sekunden));
    m_eggTimer->setLaeuft(true);
    eieruhrKnopfZeigen(Eieruhr::knopfText(sekunden));
    m_klang->playEinSound(Klang::ticktack);
    // Focus moves off Start/Stopp to Ok, only when the window is visible.
    if (m_eggTimer->isVisible())
        m_eggTimer->okKnopf()->setFocus();
}

void ReminderController::weckerKnopfBenennen()
{
    const QString anzahl = m_wecker.beschriftung();
    // An empty label gives "Wecker", "1" the singular, and for example "3" gives "Wecker, 3
    // anstehende Termine".
    m_weckerKnopf->setAccessibleName(anzahl.isEmpty() ? QStringLiteral("Wecker")
                                     : anzahl == QLatin1String("1")
                                         ? QStringLiteral("Wecker, 1 anstehender Termin")
                                         : QStringLiteral("Wecker, %1 anstehende Termine").arg(anzahl));
}

void ReminderController::eieruhrKnopfZeigen(const QString& text)
{
    m_eieruhrKnopf->setText(text);
    m_eieruhrKnopf->setAccessibleName(QStringLiteral("Eieruhr, läuft noch ") + text);
    // From ten hours on the count needs more than the usual width.
    m_eieruhrKnopf->setFixedWidth(std::max(eieruhrBreiteLaufend, m_eieruhrKnopf->sizeHint().width()));
}

void ReminderController::eieruhrStoppen()
{
    // Restores the idle state: the label text, the stopped timer, the button's width, text and
    // name, and the green "Start".
    m_eggTimer->setCountdown(Eieruhr::stoppText);
    timer("EierUhr")->stop();
    m_eieruhrKnopf->setFixedWidth(eieruhrBreite);
    m_eieruhrKnopf->setText(QString());
    m_eieruhrKnopf->setAccessibleName(QStringLiteral("Eieruhr"));
    m_eieruhr.stoppen();
    m_eggTimer->setLaeuft(false);
    if (m_eggTimer->isVisible())
        m_eggTimer->okKnopf()->setFocus();
}

void ReminderController::EierUhrTimer()
{
    // tick reports true once the time is up, and rest is the time still remaining.
    const bool abgelaufen = m_eieruhr.tick();
    const qint64 rest = m_eieruhr.rest();
    // The dialog's label changes only while it is visible; the tool button is always updated.
    if (m_eggTimer->isVisible())
        m_eggTimer->setCountdown(Eieruhr::laufText(rest));
    eieruhrKnopfZeigen(Eieruhr::knopfText(rest));
    if (!abgelaufen)
        return;
    // Stopped before ringing, so the button is already reset while the message is open.
    eieruhrStoppen();
    eieruhrKlingeln();
}

void ReminderController::eieruhrKlingeln()
{
    if (!m_eggTimer->isVisible()) {
        // A hidden dialog is brought back together with the main window, which may be in the tray.
        m_window->showFromTray();
        m_eggTimer->show();
    }
    m_window->raise();
    m_eggTimer->raise();
    m_eggTimer->activateWindow();
    // The window stays on top, so its message must belong to it to be seen.
    meldungMitKlingeln(abgelaufen, {QStringLiteral("OK")}, m_eggTimer, {});
}

} // namespace tirsanel
