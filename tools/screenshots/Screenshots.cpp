// Starts the calendar on a data folder, as a user would see it, and saves pictures
// of its windows as PNG files:
//   tirsanel-screenshots OUTPUT_FOLDER
// The data folder is found like the calendar finds it (XDG_DATA_HOME/Tirsanel6/);
// tools/screenshots.sh prepares a sample calendar there and runs this under Xvfb.
#include "platform/GermanFormats.h"
#include "platform/SystemPaths.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "ui/DayList.h"
#include "ui/MainWindow.h"
#include "ui/CalendarProgram.h"
#include "ui/TerminForm.h"
#include "ui/YearOverviewWindow.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

using namespace tirsanel;

namespace {

void save(QWidget* w, const QString& folder, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (w->grab().save(path))
        std::printf("%s\n", qPrintable(path));
    else
        std::fprintf(stderr, "Konnte %s nicht speichern\n", qPrintable(path));
}

// The editor is modal; it is captured from a timer while it is open and then closed.
void captureEditorPage(TTerminForm* editor, int page, const QString& folder, const QString& name)
{
    TerminFormWerte werte = editor->werte();
    werte.seite = page;
    editor->setWerte(werte);
    QTimer::singleShot(300, editor, [=] {
        save(editor, folder, name);
        editor->reject();
    });
    editor->ausfuehren();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: tirsanel-screenshots AUSGABEORDNER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QApplication::setApplicationName(QStringLiteral("Tirsanel"));
    QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
    german::applyProgramFormats();

    DataFolder dataFolder;
    if (!dataFolder.determine())
        return 1;
    CalendarProgram program(SystemPaths::programFolder(), dataFolder.dataFolder(), dataFolder.settingsFile());
    MainWindowController& controller = program.controller();
    MainWindow& main = program.mainWindow();
    main.resize(1280, 860);
    main.start();
    QTimer::singleShot(800, &main, [&] {
        save(&main, out, QStringLiteral("hauptfenster"));
        YearOverviewWindow* year = controller.yearOverview();
        year->resize(1400, 800);
        year->show();
        QTimer::singleShot(500, year, [&, year] {
            save(year, out, QStringLiteral("jahresuebersicht"));
            year->hide();
            const QStringList pages{QStringLiteral("editor-jaehrlich"), QStringLiteral("editor-serie"),
                                    QStringLiteral("editor-aufgabe"), QStringLiteral("editor-termin"),
                                    QStringLiteral("editor-mehrtaegig")};
            for (int i = 0; i < pages.size(); ++i)
                captureEditorPage(controller.editor(), i, out, pages[i]);
            QApplication::exit(0);
        });
    });
    return QApplication::exec();
}
