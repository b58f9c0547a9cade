#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QPushButton;
class QTimer;
class QWidget;

namespace tirsanel {

class DayList;
class Kalender;
class MainWindow;
class SettingsStore;
class SyncFortschritt;
class SyncStatusPanel;
class SettingsModel;
class SettingsWindow;
class SettingsWindowHandle;

// Puts the sync into the main window: when a run starts by itself (after a change, once
// the user has been idle for 5 seconds with no other window open, and hourly), the
// status panel with its indicator, age text and log, F9 and the tool-bar button, and
// the final run at exit. The run itself (commit or update) is handed in; it reports
// back through the public slots. Only one run goes at a time, and while it goes the
// window paints but takes no input.
class SyncController : public QObject
{
    Q_OBJECT
public:
    static inline const QString KnopfText = QStringLiteral("Synchronisieren ²");
    static inline const QString KnopfHinweis = QStringLiteral(
        "Synchronisiert die lokalen Termine mit dem Tirsanel Online Konto . Termine, die noch nicht "
        "synchronisiert wurden, werden mit ² gekennzeichnet (F9)");
    static constexpr int kRuheMs = 5000;
    // Longest wait for the final run at exit; its requests time out well before.
    static constexpr int kFinalerLaufMaxMs = 180000;

    // Starts a run: a commit (which updates instead when there is nothing to send) or,
    // with nurUpdate, only an update. False when no run was started; a started run ends
    // with laufBeendet().
    using LaufStarten = std::function<bool(bool nurUpdate)>;
    using LaufAbbrechen = std::function<void()>;

    SyncController(Kalender& kalender, SettingsStore& settings, QObject* parent = nullptr);
    ~SyncController() override;

    void setLauf(LaufStarten starten, LaufAbbrechen abbrechen);
    const LaufStarten& lauf() const { return m_starten; }

    // Before attach(): the status panel for the side panel and the tool-bar button.
    SyncStatusPanel* buildStatusPanel(QWidget* parent);
    QPushButton* buildToolButton(QWidget* parent);
    // Timers, hooks of the main window and F9. While one of `andereFenster` is visible
    // (or any modal dialog is open) the automatic run waits.
    void attach(MainWindow& window, SettingsModel& einstellungen, SettingsWindowHandle& settingsWindow,
                DayList& dayList, const QList<QWidget*>& andereFenster);
    // A window built after attach() joins `andereFenster`.
    void weiteresFenster(QWidget* fenster);

    // The handlers of the main window.
    void BitBtn6Click(); // F9 and "Synchronisieren ²"
    void syncroTimer();
    void TimerSyncTimer();
    // The run at exit; returns when it has ended.
    void finalCommit();

    bool laeuft() const { return m_laufAktiv; }
    // LastSyncMinutes as stored with the main window's properties.
    QString lastSyncMinutes() const;
    SyncStatusPanel* panel() const { return m_panel; }
    QPushButton* knopf() const { return m_knopf; }
    SyncFortschritt* fortschritt() const { return m_fortschritt; }

public Q_SLOTS:
    // Indicator 0 not synchronous, 1 updating, 2 updated, with its text; nothing without
    // an access key.
    void setSyncLED(int state);
    void logZeile(const QString& zeile);       // the sync log
    void serverLogZeile(const QString& zeile); // the settings' server log
    void laufBeendet(bool abgeschlossen);
    // After the run: the settings window on the given page ("Synchronisation") or on the
    // page shown last (empty).
    void einstellungenOeffnen(const QString& seite);
    void trayHinweis(const QString& text);
    void termineZusammengefuehrt();

Q_SIGNALS:
    void exitSyncRunningGeaendert(bool laeuft);
    // A merge changed the entries: task lists, days and panel are shown afresh.
    void kalenderNeuAnzeigen();
    void laufZuEnde(); // the run has ended, completed or not

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool laufStarten(bool nurUpdate);
    void syncroNeuStarten(int intervallMs);
    bool anderesFensterOffen() const;
    bool zugriffsschluesselGesetzt() const;
    bool automatisch() const;
    void warten(int maxMs);
    void einstellungenNachLauf();
    QTimer* syncro() const;

    Kalender& m_kalender;
    SettingsStore& m_settings;
    LaufStarten m_starten;
    LaufAbbrechen m_abbrechen;
    QPointer<MainWindow> m_window;
    SettingsModel* m_einstellungen = nullptr;
    SettingsWindowHandle* m_settingsWindow = nullptr;
    QPointer<DayList> m_dayList;
    QList<QWidget*> m_andereFenster;
    SyncStatusPanel* m_panel = nullptr;
    QPushButton* m_knopf = nullptr;
    SyncFortschritt* m_fortschritt = nullptr;
    bool m_laufAktiv = false;
    bool m_syncroNachLauf = false; // syncro stopped for its own run, started again after it
    bool m_einstellungenAngefordert = false;
    QString m_einstellungenSeite;
};

} // namespace tirsanel
