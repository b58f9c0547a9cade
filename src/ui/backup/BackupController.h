#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tirsanel {

class Kalender;
class MainWindow;
class ProgramWindows;
class SettingsModel;
class SettingsWindowHandle;
class TakeOverWindow;
class TaskPanel;

// Puts backups, taking over data and the migration from the previous major version
// into the calendar: the automatic backup of the show sequence, the commands of the
// settings page "Wartung", F7 (the window "Dateninhalt") and Ctrl+F7 (backup as ZIP
// archive), and the migration offer at the first run. The work itself is done by the
// storage and calendar libraries; backups run on a thread of their own.
class BackupController : public QObject
{
    Q_OBJECT
public:
    static inline const QString MigrationsFrage = QStringLiteral(
        "Möchten Sie nun die bestehenden Termine aus der letzten Version (Tirsanel 5) "
        "übernehmen?\r\nHinweis: "
        "Dabei werden Ihre Termine nur kopiert, d.h. Sie können \"das alte\" Tirsanel trotzdem noch "
        "weiterverwenden während Sie die neue Version mit Ihren Termine ausprobieren.\r\nDie Datenübernahme "
        "kann auch später jederzeit unter [Einstellungen > Wartung > Daten aus Tirsanel 5 übernehmen] "
        "gestartet "
        "werden.");

    BackupController(Kalender& kalender, const QString& programFolder, QObject* parent = nullptr);

    // Before ProgramWindows::createAll(): the window "Dateninhalt".
    void registerWindows(ProgramWindows& windows);
    // After createAll(): hooks of the show sequence, keys and the settings page.
    void attach(MainWindow& window, SettingsModel& einstellungen, SettingsWindowHandle& settingsWindow,
                TaskPanel& taskPanel);

    TakeOverWindow* takeOverWindow() const { return m_takeOver; }

    bool automatischeSicherungFaellig() const;
    void doAutomaticBackup();
    void Button3Click(); // backup as ZIP archive, with the save dialog
    void takeOverZeigen();
    void convert5to6();
    void migrationAnbieten(); // first run: when the previous version left data

    // The save dialog (proposal in, chosen file out, empty when cancelled) and the
    // folder dialog of the migration. Tests replace them.
    using SpeicherWahl = std::function<QString(const QString& vorschlag)>;
    void setSpeicherWahl(SpeicherWahl wahl) { m_speicherWahl = std::move(wahl); }
    using OrdnerWahl = std::function<std::optional<QString>()>;
    void setOrdnerWahl(OrdnerWahl wahl) { m_ordnerWahl = std::move(wahl); }
    void setVorversionsordner(const QString& ordner) { m_vorversionsordner = ordner; }
    // How the program ends after taking over: at once, without the closing sequence.
    void setProgrammEnde(std::function<void()> ende) { m_programmEnde = std::move(ende); }

Q_SIGNALS:
    void programmBeenden(); // after taking over: end at once, without the closing sequence

private:
    QWidget* fenster() const;

    Kalender& m_kalender;
    QString m_programFolder;
    QString m_vorversionsordner;
    MainWindow* m_window = nullptr;
    SettingsModel* m_einstellungen = nullptr;
    TaskPanel* m_taskPanel = nullptr;
    TakeOverWindow* m_takeOver = nullptr;
    SpeicherWahl m_speicherWahl;
    OrdnerWahl m_ordnerWahl;
    std::function<void()> m_programmEnde;
};

} // namespace tirsanel
