#include "platform/CommandLine.h"
#include "platform/GermanFormats.h"
#include "platform/SingleInstance.h"
#include "platform/SystemPaths.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsStore.h"
#include "ui/common/QtUserDialogs.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProgramWindows.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace tirsanel;

namespace {

// Stock texts of Qt's own dialogs (file chooser, colour dialog) in German.
void installGermanTranslations(QApplication& app, QTranslator& translator)
{
    if (translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

// Requests of later starts can arrive while the first-run messages are still open, before
// the main window exists; they are kept until it does.
class LaterStartRequests
{
public:
    explicit LaterStartRequests(SingleInstance& instance)
    {
        QObject::connect(&instance, &SingleInstance::restoreRequested, [this] { m_restore = true; });
        QObject::connect(&instance, &SingleInstance::closeRequested, [this] { m_close = true; });
        QObject::connect(&instance, &SingleInstance::restoreRequested, &m_relay, [this] { deliver(); });
        QObject::connect(&instance, &SingleInstance::closeRequested, &m_relay, [this] { deliver(); });
    }
    void deliverTo(MainWindow& window)
    {
        m_window = &window;
        QTimer::singleShot(0, &m_relay, [this] { deliver(); });
    }

private:
    void deliver()
    {
        if (!m_window)
            return;
        const bool close = std::exchange(m_close, false);
        if (std::exchange(m_restore, false))
            m_window->handleRestoreRequest();
        if (close)
            m_window->close();
    }

    QObject m_relay;
    MainWindow* m_window = nullptr;
    bool m_restore = false;
    bool m_close = false;
};

// For measuring the start-up (TIRSANEL_EXIT_AFTER_FIRST_PAINT set): the process ends
// right after the main window's first paint, so that its whole run is the way to the
// first picture and nothing of a session or its end.
class ExitAfterFirstPaint : public QObject
{
public:
    static void installOn(QWidget& window)
    {
        if (qEnvironmentVariableIsSet("TIRSANEL_EXIT_AFTER_FIRST_PAINT"))
            window.installEventFilter(new ExitAfterFirstPaint(&window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            // After the paint and the flush that follows it in the same event.
            QTimer::singleShot(0, watched, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    using QObject::QObject;
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tirsanel"));
    // Lets the desktop match the windows to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("de.tirsanel.Tirsanel"));
    // Hidden in the tray is still running; only the main window's close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QTranslator translator;
    installGermanTranslations(app, translator);
    german::applyProgramFormats();
    UserDialogs::setInstance(std::make_unique<QtUserDialogs>());

    const CommandLine commandLine = CommandLine::parse(QApplication::arguments().mid(1));
    const QString programFolder = SystemPaths::programFolder();

    SingleInstance instance;
    LaterStartRequests requests(instance);
    if (!marker::exists(programFolder, marker::allowMultipleInstances)) {
        const auto request =
            commandLine.closeRequested() ? SingleInstance::Request::Close : SingleInstance::Request::Restore;
        if (instance.claim(request) != SingleInstance::Outcome::Primary)
            return 0;
    }
    commandLine.waitBeforeStart(programFolder, threadSleeper());

    DataFolder dataFolder;
    const Result bestimmt = dataFolder.determine();
    UserDialogs::instance().tell(bestimmt);
    if (!bestimmt)
        return 1;
    CalendarProgram program(programFolder, dataFolder.dataFolder(), dataFolder.settingsFile(),
                            std::make_shared<QtKeychainBackend>());
    MainWindow& mainWindow = program.mainWindow();
    mainWindow.setCommandLine(commandLine);
    mainWindow.setFirstRun(dataFolder.firstRun());

    requests.deliverTo(mainWindow);
    QObject::connect(&mainWindow, &MainWindow::programEndRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);

    ExitAfterFirstPaint::installOn(mainWindow);
    mainWindow.start();
    const int result = QApplication::exec();
    instance.release();
    return result;
}
