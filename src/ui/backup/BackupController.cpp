/*
 * Connects the calendar's backup, take-over and migration commands to the program's windows and
 * keys. The constructor sets default save dialog, folder dialog and program end as replaceable
 * std::function members. registerWindows has to run before the windows are created so the factory
 * can build the TakeOverWindow, and attach afterwards stores the main window, settings model and
 * task panel that the other methods use, so those are called only after attach. Backups go through
 * BackupRunner with the active modal widget or else the main window as parent, and outcomes are
 * reported through UserDialogs.
 */
#include "BackupController.h"

#include "calendar/Kalender.h"
#include "calendar/Migration.h"
#include "platform/Clock.h"
#include "platform/SystemPaths.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsModel.h"
#include "storage/Sicherung.h"
#include "ui/backup/BackupRunner.h"
#include "ui/backup/BackupSettingsSection.h"
#include "ui/backup/TakeOverWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgramWindows.h"
#include "ui/main/TaskPanel.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QShortcut>
#include <QTimer>

namespace tirsanel {

BackupController::BackupController(Kalender& kalender, const QString& programFolder, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_programFolder(programFolder),
      m_vorversionsordner(DataFolder(DataFolder::Environment::system()).previousVersionFolder())
{
    m_speicherWahl = [this](const QString& vorschlag) {
        // fenster() is evaluated when the dialog opens, so it sits over whatever modal window is
        // active then.
        QFileDialog dialog(fenster(), QString(), vorschlag, QStringLiteral("ZIP-Archive (*.zip)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added when the user types a name without an extension.
        dialog.setDefaultSuffix(QStringLiteral("ZIP"));
        dialog.selectFile(vorschlag);
        // A cancelled dialog gives an empty string, and so does an accepted one with no selected
        // file, through value(0).
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    // Not quit(): since Qt 6 it closes every window first, and the main window's closing
    // sequence would write its settings (and the to-do note) over the copied files.
    m_programmEnde = [] { QCoreApplication::exit(0); };
    m_ordnerWahl = [this]() -> std::optional<QString> {
        const QString ordner =
            QFileDialog::getExistingDirectory(fenster(), QStringLiteral("Ordner auswählen"));
        // A cancelled folder dialog returns an empty path, turned into nullopt so the migration
        // can tell cancelling apart.
        if (ordner.isEmpty())
            return std::nullopt;
        return ordner;
    };
}

void BackupController::registerWindows(ProgramWindows& windows)
{
    // Runs when ProgramWindows builds the window; the TakeOverWindow is owned by the main window,
    // and m_takeOver is set only here.
    windows.setFactory(WindowId::BackupContent, [this](MainWindow& main, const WindowInfo&) {
        TakeOverWindow::Kontext k;
        k.datenordner = m_kalender.datenordner();
        k.programmordner = m_programFolder;
        k.vorversionsordner = m_vorversionsordner;
        // Read at the time of the call, so the take-over window sees current settings; before
        // attach it gets defaults.
        k.einstellungen = [this] { return m_einstellungen ? m_einstellungen->werte() : Einstellungen(); };
        // Backups the take-over logic makes before replacing data run through BackupRunner over
        // the main window.
        k.sichern = BackupRunner::fuer(&main);
        m_takeOver = new TakeOverWindow(k, &main);
        // Forwarded as this controller's signal, which attach connects to m_programmEnde.
        connect(m_takeOver, &TakeOverWindow::programmBeenden, this, &BackupController::programmBeenden);
        return m_takeOver;
    });
}

void BackupController::attach(MainWindow& window, SettingsModel& einstellungen,
                              SettingsWindowHandle& settingsWindow, TaskPanel& taskPanel)
{
    m_window = &window;
    m_einstellungen = &einstellungen;
    m_taskPanel = &taskPanel;
    MainWindow::Hooks& h = window.hooks();
    // The main window calls this during its show sequence; the backup runs only when due.
    h.runAutomaticBackupIfDue = [this] {
        if (automatischeSicherungFaellig())
            doAutomaticBackup();
    };
    h.offerMigration = [this] { migrationAnbieten(); };

    auto* f7 = new QShortcut(QKeySequence(Qt::Key_F7), &window);
    // WindowShortcut: the key fires only while the main window is the active window.
    f7->setContext(Qt::WindowShortcut);
    connect(f7, &QShortcut::activated, this, &BackupController::takeOverZeigen);
    auto* ctrlF7 = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F7), &window);
    ctrlF7->setContext(Qt::WindowShortcut);
    connect(ctrlF7, &QShortcut::activated, this, &BackupController::Button3Click);

    // The settings page's signals can be connected only once the settings window has been built.
    settingsWindow.whenBuilt([this](SettingsWindow& fenster) {
        BackupSettingsSection* seite = fenster.sicherung();
        connect(seite, &BackupSettingsSection::sichernAngefordert, this, &BackupController::Button3Click);
        connect(seite, &BackupSettingsSection::migrationAngefordert, this, &BackupController::convert5to6);
        // The take-over window is not modal: the settings window makes way for it.
        connect(seite, &BackupSettingsSection::wiederherstellenAngefordert, this, [this, &fenster] {
            fenster.accept();
            // Deferred to the event loop so the take-over window appears after the settings window
            // has closed.
            QTimer::singleShot(0, this, &BackupController::takeOverZeigen);
        });
    });
    // m_programmEnde is read at emission, so a replacement set after attach still applies.
    connect(this, &BackupController::programmBeenden, this, [this] { m_programmEnde(); });
}

QWidget* BackupController::fenster() const
{
    // A modal dialog that is open becomes the parent so new dialogs stack above it; otherwise the
    // main window, null before attach.
    if (QWidget* aktiv = QApplication::activeModalWidget())
        return aktiv;
    return m_window;
}

bool BackupController::automatischeSicherungFaellig() const
{
    const Einstellungen& e = m_einstellungen->werte();
    // Today's date and the last backup are compared as day numbers against the interval in days.
    return Sicherung::faellig(e.AutoBackupActive, dayNumber(toDateValue(Clock::instance().currentDate())),
                              e.AutoBackupEveryXDays, e.AutoBackupLastBackupTag);
}

void BackupController::doAutomaticBackup()
{
    const QString daten = m_kalender.datenordner();
    const ResultWith<std::optional<QString>> gefunden =
        Sicherung::automatischerOrdner(m_einstellungen->werte(), daten, m_programFolder);
    // Whatever message the search result carries is shown first; a missing folder then ends the
    // backup silently.
    UserDialogs::instance().tell(gefunden);
    const std::optional<QString>& ordner = gefunden.value();
    if (!ordner)
        return;
    const QDateTime jetzt = Clock::instance().currentDateTime();
    // The file name is built from today's date.
    const QString ziel = *ordner + Sicherung::automatischerName(jetzt.date());
    const Sicherung::Ergebnis r = BackupRunner::sichern(fenster(), daten, ziel);
    if (!r.ok) {
        // The last-backup values stay: the next show tries again.
        UserDialogs::instance().message(Sicherung::fehlerMeldung(ziel, r.fehler), UserDialogs::Icon::Error);
        return;
    }
    // Written only after success, and caption and day number both come from the same jetzt, so
    // they always agree.
    Einstellungen e = m_einstellungen->werte();
    e.AutoBackupLastBackupCaption = Sicherung::letzteSicherungText(jetzt);
    e.AutoBackupLastBackupTag = int(dayNumber(toDateValue(jetzt.date())));
    m_einstellungen->uebernehmen(e);
}

void BackupController::Button3Click()
{
    // A documents folder the system names but that was never created is no place to
    // propose: the save dialog would open somewhere else and the name would not fit.
    QString start = GetSpecialFolderPath(SpecialFolder::Documents);
    // Falls back to the home folder when the system names no documents folder or it is not an
    // existing directory.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString vorschlag =
        SystemPaths::withTrailingSeparator(start) + Sicherung::manuellerName(Clock::instance().currentDate());
    const QString datei = m_speicherWahl(vorschlag);
    // An empty choice means the dialog was cancelled: no backup and no message.
    if (datei.isEmpty())
        return;
    const Sicherung::Ergebnis r = BackupRunner::sichern(fenster(), m_kalender.datenordner(), datei);
    if (r.ok)
        UserDialogs::instance().message(QStringLiteral("Die Daten und Einstellungen wurden gesichert!"));
    else
        UserDialogs::instance().message(Sicherung::fehlerMeldung(datei, r.fehler), UserDialogs::Icon::Error);
}

void BackupController::takeOverZeigen()
{
    // Brings the one take-over window built by the factory to the front instead of creating
    // another.
    m_takeOver->show();
    m_takeOver->raise();
    m_takeOver->activateWindow();
}

void BackupController::convert5to6()
{
    // The backup made first has to hold what the to-do note shows now.
    m_taskPanel->todoSpeichernWennGeaendert();
    Migration::Umgebung u;
    u.programmordner = m_programFolder;
    u.vorversionsordner = m_vorversionsordner;
    // Whether the program folder holds a file named DateiNamen::Datenpfad.
    u.datapathDatei = QFileInfo::exists(m_programFolder + DateiNamen::Datenpfad);
    u.ordnerWaehlen = m_ordnerWahl;
    u.sichern = BackupRunner::fuer(fenster());
    // After appointments are taken over the task panel refills its list and tasks; after page
    // files it reloads the to-do note.
    u.termineUebernommen = [this] {
        m_taskPanel->fillCBListe();
        m_taskPanel->AufgabenRefresh();
    };
    u.seitendateienUebernommen = [this] { m_taskPanel->todoLaden(); };
    u.fragen = &UserDialogs::jaGesagt;
    u.melden = UserDialogs::teller();
    Migration(m_kalender, u).convert5to6();
}

void BackupController::migrationAnbieten()
{
    // Offered only when the previous version's folder holds T3.txt; otherwise nothing is asked.
    if (!QFileInfo::exists(m_vorversionsordner + QStringLiteral("T3.txt")))
        return;
    if (UserDialogs::instance().question(MigrationsFrage) == UserDialogs::Answer::Yes)
        convert5to6();
}

} // namespace tirsanel
