#pragma once

#include "reminders/Eieruhr.h"
#include "reminders/Klang.h"
#include "reminders/Wecker.h"

#include <QObject>
#include <functional>
#include <memory>

class QTimer;
class QToolButton;
class QWidget;

namespace tirsanel {

class DayList;
class DesktopNotifier;
class EggTimerWindow;
class Kalender;
class MainWindow;
class ProgramWindows;
class SettingsStore;
class SettingsModel;
class SettingsWindowHandle;
class TerminBefehle;
struct Einstellungen;

// Puts the reminders into the main window: the alarm button with its count and hint,
// the alarm check and its messages, the start-of-day notice (message box, tray balloon
// or desktop notification, sound), the egg timer with its window and tool-bar
// countdown. What rings when, and every text, comes from the reminders library; this
// class only shows it.
//
// The alarm's messages do not wait: the check returns at once, so its timer keeps
// firing while a message is open and a later check opens a message of its own.
class ReminderController : public QObject
{
    Q_OBJECT
public:
    static inline const QString spaeterKnopf = QStringLiteral("Später erinnern");
    static inline const QString abgelaufen = QStringLiteral("Timer abgelaufen!");
    static constexpr int eieruhrBreiteLaufend = 90;
    static constexpr int eieruhrBreite = 30;

    // A notice for the desktop when there is no tray: title and text; false when it
    // could not be shown.
    using Benachrichtigung = std::function<bool(const QString& titel, const QString& text)>;

    ReminderController(Kalender& kalender, SettingsStore& settings, const QString& programFolder,
                       QObject* parent = nullptr);
    ~ReminderController() override;

    // Before ProgramWindows::createAll(): the egg-timer window.
    void registerWindows(ProgramWindows& windows);
    // The alarm and egg-timer buttons for the main tool bar.
    QWidget* buildToolButtons(QWidget* parent);
    // After createAll(): timers, hooks of the show sequence and the re-arming signals.
    void attach(MainWindow& window, SettingsModel& einstellungen, SettingsWindowHandle& settingsWindow,
                DayList& dayList, TerminBefehle& befehle);

    // Tests replace the sound output and the desktop notification.
    void setKlangAusgabe(std::unique_ptr<KlangAusgabe> ausgabe);
    void setBenachrichtigung(Benachrichtigung benachrichtigung)
    {
        m_benachrichtigung = std::move(benachrichtigung);
    }

    Wecker& wecker() { return m_wecker; }
    Eieruhr& eieruhr() { return m_eieruhr; }
    EggTimerWindow* eggTimerWindow() const { return m_eggTimer; }
    QToolButton* weckerKnopf() const { return m_weckerKnopf; }
    QToolButton* eieruhrKnopf() const { return m_eieruhrKnopf; }

    // The alarm.
    void WeckerActiveClick();
    void WeckerTimerTimer();
    void MinuetlichKlingelnTimer();
    void klingeln(const WeckerKlingeln& klingeln);
    // The start-of-day notice, while the main window has it pending.
    void startHinweis();

    // The egg timer.
    void dxButton20Click();
    void StartStoppClick();
    void EierUhrTimer();
    bool eieruhrLaeuftVersteckt() const;
    void eieruhrZeigen();

private:
    Einstellungen einstellungen() const;
    QTimer* timer(const char* name) const;
    void fillHooks();
    void connectRearming(DayList& dayList, TerminBefehle& befehle);
    void weckerKnopfAktualisieren();
    void hauptfensterNachVorn();
    // Plays the alarm sound and melody and opens the message without waiting for it; rings
    // every minute while it is open when so set, and once it is closed reports a faulty
    // melody and hands the chosen button to `fertig`.
    void meldungMitKlingeln(const QString& text, const QStringList& knoepfe, QObject* besitzer,
                            std::function<void(int)> fertig);
    void benachrichtigen(const QString& text);
    void eieruhrKnopfZeigen(const QString& text);
    void weckerKnopfBenennen();
    void eieruhrStoppen();
    void eieruhrKlingeln();

    Kalender& m_kalender;
    SettingsStore& m_settings;
    Wecker m_wecker;
    Eieruhr m_eieruhr;
    std::unique_ptr<Klang> m_klang;
    Benachrichtigung m_benachrichtigung;
    DesktopNotifier* m_notifier = nullptr;

    MainWindow* m_window = nullptr;
    SettingsModel* m_einstellungen = nullptr;
    DayList* m_dayList = nullptr;
    EggTimerWindow* m_eggTimer = nullptr;
    QToolButton* m_weckerKnopf = nullptr;
    QToolButton* m_eieruhrKnopf = nullptr;
    int m_offeneMeldungen = 0; // alarm messages open at the moment
};

} // namespace tirsanel
