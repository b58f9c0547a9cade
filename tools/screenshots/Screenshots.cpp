// Starts the calendar on a data folder, as a user would see it, and saves pictures
// of its windows as PNG files, with a printed page (PDF turned into PNG by pdftoppm)
// and a composed desktop wallpaper:
//   tirsanel-screenshots OUTPUT_FOLDER
// The data folder is found like the calendar finds it (XDG_DATA_HOME/Tirsanel6/);
// tools/screenshots.sh prepares a sample calendar there and runs this under Xvfb.
#include "calendar/TagesNotiz.h"
#include "exchange/AustauschDatei.h"
#include "exchange/NotizenDokument.h"
#include "platform/DesktopWallpaper.h"
#include "platform/GermanFormats.h"
#include "platform/SystemPaths.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/Einstellungen.h"
#include "ui/common/QtUserDialogs.h"
#include "ui/editor/EntryEditor.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/exchange/ExchangeWindow.h"
#include "ui/exchange/MarkedDaysPicture.h"
#include "ui/exchange/PrintDialog.h"
#include "ui/main/AboutWindow.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/DayList.h"
#include "ui/main/DayNoteWindow.h"
#include "ui/main/DesignSelector.h"
#include "ui/main/GoToDateDialog.h"
#include "ui/main/HelpWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MoveHint.h"
#include "ui/main/SearchWindow.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TaskPanelList.h"
#include "ui/main/YearOverviewWindow.h"
#include "ui/reminders/EggTimerWindow.h"
#include "ui/reminders/ReminderController.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/sync/SyncController.h"
#include "ui/sync/SyncStatusPanel.h"
#include "ui/wallpaper/WallpaperController.h"
#include "wallpaper/DesktopHintergrund.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

using namespace tirsanel;

namespace {

// Pending events are handled first, so layouts and repaints from the steps before are in the grab.
// A failed save is only reported on stderr; the run goes on. Each saved path is printed on stdout.
void save(QWidget* w, const QString& folder, const QString& name)
{
    QApplication::processEvents();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (w->grab().save(path))
        std::printf("%s\n", qPrintable(path));
    else
        std::fprintf(stderr, "Konnte %s nicht speichern\n", qPrintable(path));
}

// With a sync service prepared by the script: F9, and the window and its status panel
// once the run has ended.
void captureSync(MainWindow& main, MainWindowController& controller, const QString& folder)
{
    // Without this variable the sync pictures are left out.
    if (qEnvironmentVariableIsEmpty("TIRSANEL_SCREENSHOT_SYNC"))
        return;
    SyncController* sync = controller.sync();
    QEventLoop loop;
    // The loop ends when the run reports its end, or after 60 seconds at most.
    QObject::connect(sync, &SyncController::laufZuEnde, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    sync->BitBtn6Click();
    // If the run has already ended inside the click, the loop is not entered, since no end signal
    // would come.
    if (sync->laeuft())
        loop.exec();
    // The same loop waits another 400 ms, so the window shows the finished run before it is
    // grabbed.
    QTimer pause;
    pause.setSingleShot(true);
    QObject::connect(&pause, &QTimer::timeout, &loop, &QEventLoop::quit);
    pause.start(400);
    loop.exec();
    save(&main, folder, QStringLiteral("hauptfenster-synchronisiert"));
    save(sync->panel(), folder, QStringLiteral("sync-panel"));
}

// Modal windows are captured from a timer while they are open, then closed.
void captureModal(QDialog* dialog, const QString& folder, const QString& name,
                  const std::function<void()>& open)
{
    // The timer is armed before open(), since open() may not return while the dialog is shown. The
    // timer fires inside the dialog's own event loop, grabs it, and reject() closes it. The dialog
    // is the timer's context, so the shot is dropped if the dialog goes away.
    QTimer::singleShot(400, dialog, [=] {
        save(dialog, folder, name);
        dialog->reject();
    });
    open();
}

// The alarm's message for the first appointment of today that may ring, captured once
// it has been drawn, then closed. Real message boxes only for this picture.
void captureAlarm(MainWindowController& controller, const QString& folder)
{
    const QDate heute = QDate::currentDate();
    // The default text is used when no appointment of today may ring.
    WeckerKlingeln klingeln;
    klingeln.eintrag.text = QStringLiteral("09:00:00 Teambesprechung");
    for (const WeckerEintrag& e :
         Wecker::kandidaten(controller.kalender(), controller.settingsWindow()->einstellungen(), heute)) {
        if (e.termin.date() == heute) {
            klingeln.eintrag = e;
            break;
        }
    }
    UserDialogs::setInstance(std::make_unique<QtUserDialogs>());
    controller.reminders()->klingeln(klingeln);
    QEventLoop loop;
    // klingeln returns while its box is open; 400 ms lets the box be drawn before it is looked
    // for.
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible()) {
            save(box, folder, QStringLiteral("wecker-meldung"));
            // Clicking the first button closes the box so that it does not cover later pictures.
            box->buttons().first()->click();
        }
    }
    UserDialogs::setInstance(nullptr);
}

// The main window once in every shipped design, then back in the one it had.
void captureDesigns(MainWindow& main, const QString& folder)
{
    // The selector is looked up by its object name; without it no design pictures are made.
    auto* auswahl = main.findChild<DesignSelector*>(QStringLiteral("CBDesign"));
    if (!auswahl)
        return;
    const int vorher = auswahl->currentIndex();
    for (int i = 0; i < auswahl->count(); ++i) {
        auswahl->setCurrentIndex(i);
        // Each file name ends in the design's name as the selector shows it.
        save(&main, folder, QStringLiteral("hauptfenster-design-") + auswahl->itemText(i));
    }
    // Puts back the design that was chosen before, so the later pictures use it.
    auswahl->setCurrentIndex(vorher);
}

// The subscribed calendars the script prepared: the day rows with their entries and
// one of them in the editor, read-only.
void captureSubscriptions(MainWindowController& controller, const QString& folder)
{
    const TerminListe& abonniert = controller.kalender().abonnierteTermine();
    if (abonniert.isEmpty())
        return;
    save(controller.dayList(), folder, QStringLiteral("tage-mit-abonnements"));
    TerminPtr termin = abonniert.first();
    // Prefers the first appointment from today on; otherwise the first subscribed entry is shown.
    for (const TerminPtr& t : abonniert) {
        if (t->Typ == TerminTyp::Termin && dateOf(t->DatumZeit) >= QDate::currentDate()) {
            termin = t;
            break;
        }
    }
    EntryEditor* editor = controller.editor();
    // termin is captured by value, since the lambda runs inside captureModal.
    captureModal(editor, folder, QStringLiteral("editor-abonniert"), [&controller, termin] {
        controller.befehle()->TerminAendern(termin, QStringLiteral("Termin ändern..."));
    });
}

// The hint that follows a moved entry, with a text of one long line.
void captureMoveHint(MainWindowController& controller, const QString& folder)
{
    MoveHint* hint = controller.dayList()->moveHint();
    hint->zeigen(QStringLiteral("09:00 Teambesprechung mit allen Abteilungen im großen Saal"),
                 QPoint(100, 100));
    save(hint, folder, QStringLiteral("verschiebehinweis"));
    hint->verbergen();
}

// The exchange window with both pages: every entry on "Export", read back on "Import".
void captureExchangeWindow(MainWindowController& controller, const QString& folder)
{
    ExchangeWindow* austausch = controller.exchange()->window();
    if (!austausch)
        return;
    // Fills the export list with every entry before the export page is shown.
    austausch->menu()->actions().at(12)->trigger(); // "alle Termine exportieren"
    austausch->zeigeSeite(0);
    save(austausch, folder, QStringLiteral("austausch-export"));
    const QString datei = QDir(folder).filePath(QStringLiteral("austausch.tir6"));
    // The export list is written to a .tir6 file and loaded back, so the import page shows the
    // same entries. The file is removed once it has been read.
    AustauschDatei::tir6Schreiben(datei, austausch->exportListe().termine());
    austausch->loadExchangeFile(datei);
    QFile::remove(datei);
    austausch->zeigeSeite(1);
    save(austausch, folder, QStringLiteral("austausch-import"));
    austausch->hide();
}

// The printed page as the printer gets it: written as PDF, then turned into a PNG by
// poppler's pdftoppm, which shows it as a reader of the file would.
void capturePrintedPage(PrintDialog& druck, MainWindowController& controller, const QImage& bild,
                        const QList<QDate>& tage, const QString& folder)
{
    // The file name follows the dialog's orientation, so the upright and the landscape page do not
    // overwrite each other.
    const QString name = druck.querformat() ? QStringLiteral("druckseite-querformat")
                                            : QStringLiteral("druckseite-hochformat");
    const QString pdf = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    {
        // The writer lives in its own block, so the PDF is finished and closed before pdftoppm
        // reads it.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(druck.querformat() ? QPageLayout::Landscape : QPageLayout::Portrait);
        writer.setResolution(300);
        // No to-do note gives an empty text rather than a failure.
        const QString todo =
            controller.kalender().seitendateien().loadTodo().value_or(QStringList()).join(u'\n');
        const QStringList notizen =
            NotizenDokument::zeilen(controller.kalender().seitendateien(), tage, true);
        // The open tasks as the task panel lists them.
        QStringList aufgaben;
        const TaskPanelList* offen = controller.taskPanel()->offeneListe();
        for (int i = 0; i < offen->count(); ++i) {
            // Rows without an entry are skipped.
            if (const TerminPtr t = offen->termin(i))
                aufgaben << QStringLiteral("* ") + t->Text;
        }
        // Each panel from the dialog is paired with its text: the to-do note, the day notes of the
        // shown days, and the open tasks.
        ExchangeController::bildSeiteDrucken(writer, bild, druck.titel(), druck.untertitel(),
                                             druck.bildPanel(), druck.blatt(), druck.zoom(),
                                             {{druck.todoPanel(), todo},
                                              {druck.notizenPanel(), notizen.join(u'\n')},
                                              {druck.aufgabenPanel(), aufgaben.join(u'\n')}},
                                             druck.schriftgroesse());
    }
    const QString png = QDir(folder).filePath(name);
    // The 300 dpi page is turned into an 80 dpi PNG. With -singlefile, pdftoppm adds ".png" to the
    // given name, which is why the printed name adds it too. The PDF is kept in both cases.
    if (QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-singlefile"), pdf, png}) == 0)
        std::printf("%s.png\n", qPrintable(png));
    else
        std::fprintf(stderr, "pdftoppm (poppler-utils) fehlt: %s bleibt als PDF\n", qPrintable(pdf));
}

// Both stages of the print dialog for the coming two weeks, with the to-do note, the day
// notes and the tasks where a fresh dialog puts them, and the page it prints, upright and
// across.
void capturePrintDialog(MainWindow& main, MainWindowController& controller, const QString& folder)
{
    auto* druck = main.findChild<PrintDialog*>();
    if (!druck)
        return;
    QList<QDate> tage;
    // Fourteen days starting today.
    for (int i = 0; i < 14; ++i)
        tage << QDate::currentDate().addDays(i);
    // The picture is drawn as wide as the day list's visible area.
    const QImage bild = MarkedDaysPicture::rendern(controller.kalender(), controller.designs(),
                                                   controller.dayList()->zeichenOptionen(), tage,
                                                   controller.dayList()->viewport()->width(), {});
    const QString titel = QStringLiteral("Kalender: ") + tage.first().toString(QStringLiteral("dd.MM.yyyy")) +
                          QStringLiteral(" bis ") + tage.last().toString(QStringLiteral("dd.MM.yyyy"));
    const QString untertitel = QStringLiteral("Erstellt am ") +
                               QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
                               QStringLiteral(" mit Tirsanel - www.tirsanel.de");
    captureModal(druck, folder, QStringLiteral("drucken-stufe1"),
                 [druck] { druck->ersteStufe(PrintDialog::DruckenTitel); });
    for (const char* name : {"ToDoMitdrucken", "NotizenMitdrucken", "AufgabenMitdrucken"})
        druck->findChild<QCheckBox*>(QLatin1String(name))->setChecked(true);
    // The second stage starts upright, and zuruecksetzen puts the panels where a fresh dialog has
    // them.
    druck->setQuerformat(false);
    druck->zuruecksetzen();
    captureModal(druck, folder, QStringLiteral("drucken-stufe2"),
                 [=] { druck->zweiteStufe(bild, titel, untertitel); });
    // The printed page follows each second stage, because capturePrintedPage reads the orientation
    // from the dialog.
    capturePrintedPage(*druck, controller, bild, tage, folder);
    druck->setQuerformat(true);
    captureModal(druck, folder, QStringLiteral("drucken-stufe2-querformat"),
                 [=] { druck->zweiteStufe(bild, titel, untertitel); });
    capturePrintedPage(*druck, controller, bild, tage, folder);
}

// The composed wallpaper of this calendar on a template of an evening sky, with the to-do
// note and the task boxes, saved beside the other pictures as PNG. It is composed in a
// folder of its own: neither the data folder's template nor the desktop is touched.
void captureWallpaper(MainWindowController& controller, const QString& folder)
{
    // The temporary folder is removed when the function returns, so the result is copied out
    // before then.
    QTemporaryDir ordner;
    const QString pfad = ordner.path() + QLatin1Char('/');
    const QSize bildschirm = WallpaperController::bildschirmGroesse();
    QImage himmel(bildschirm, QImage::Format_RGB32);
    {
        QPainter p(&himmel);
        QLinearGradient verlauf(0, 0, 0, bildschirm.height());
        verlauf.setColorAt(0, QColor(24, 44, 92));
        verlauf.setColorAt(0.7, QColor(196, 112, 96));
        verlauf.setColorAt(1, QColor(64, 52, 60));
        p.fillRect(himmel.rect(), verlauf);
    }
    // The gradient is saved as hg.bmp, the template this folder's composer draws on.
    himmel.save(pfad + QStringLiteral("hg.bmp"), "BMP");

    // A copy of the settings is changed, so the calendar's own settings stay as they were.
    Einstellungen e = controller.settingsWindow()->einstellungen();
    e.DHGAlpha = 90;
    e.TodoOnDHG = true;
    e.AufgabenOnDHG = true;
    e.DHGAufgabenListenProZeile = 2;
    e.DHGAufgabenListenYAbstand = 180;
    e.DHGNotizenPosiX = 440;
    e.DHGAufgabenPosiX = 680;
    // The temporary folder is passed for both folders.
    DesktopHintergrund hg(controller.kalender(), controller.designs(), pfad, pfad,
                          DesktopWallpaper(DesktopArt::X11));
    hg.setDesktopSetzen(false);
    hg.setBildschirm(bildschirm);
    hg.setZeichenOptionen(controller.dayList()->zeichenOptionen());
    // The to-do lines are joined with \r\n for the wallpaper's note box.
    const QString notiz =
        controller.kalender().seitendateien().loadTodo().value_or(QStringList()).join(QStringLiteral("\r\n"));
    if (!hg.doDesktopHG(e, notiz)) {
        std::fprintf(stderr, "Das Desktopbild konnte nicht zusammengesetzt werden\n");
        return;
    }
    const QString png = QDir(folder).filePath(QStringLiteral("desktophintergrund.png"));
    // The composed picture is copied as PNG into the output folder before the temporary folder
    // goes away.
    if (QImage(hg.desktopPfad()).save(png))
        std::printf("%s\n", qPrintable(png));
}

} // namespace

int main(int argc, char* argv[])
{
    // QApplication comes before the font change and the argument check, since both need it.
    QApplication app(argc, argv);
    // The desktop's large text: TIRSANEL_SCREENSHOT_TEXT_SCALE=1.5 gives a font half again as large.
    if (const double text = qEnvironmentVariable("TIRSANEL_SCREENSHOT_TEXT_SCALE").toDouble(); text > 0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * text);
        QApplication::setFont(font);
    }
    // Exits with code 2 when no output folder is given.
    if (argc < 2) {
        std::fprintf(stderr, "Aufruf: tirsanel-screenshots AUSGABEORDNER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // Creates the output folder if it is missing.
    QDir().mkpath(out);
    QApplication::setApplicationName(QStringLiteral("Tirsanel"));
    QTranslator translator;
    // Qt's German texts are used when they can be found; otherwise the default texts stay.
    if (translator.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
    german::applyProgramFormats();

    DataFolder dataFolder;
    // Without a data folder there is nothing to show, so the program ends with code 1.
    if (!dataFolder.determine())
        return 1;
    CalendarProgram program(SystemPaths::programFolder(), dataFolder.dataFolder(), dataFolder.settingsFile());
    MainWindowController& controller = program.controller();
    MainWindow& main = program.mainWindow();
    main.resize(1280, 860);
    main.start();
    // The pictures are taken in one chain of timers. Each step waits until the window before has
    // been drawn, and the last step ends the program. The lambdas hold references to main,
    // controller and out, which stay alive until exec returns.
    QTimer::singleShot(800, &main, [&] {
        save(&main, out, QStringLiteral("hauptfenster"));
        // A narrow window: the tool bar's right group moves onto a line of its own.
        main.resize(860, 700);
        save(&main, out, QStringLiteral("hauptfenster-schmal"));
        // Goes back to the full size for the pictures that follow.
        main.resize(1280, 860);
        captureDesigns(main, out);
        captureMoveHint(controller, out);
        captureSubscriptions(controller, out);
        YearOverviewWindow* year = controller.yearOverview();
        year->resize(1400, 800);
        year->show();
        // Waits 500 ms so the year overview is drawn before it is grabbed.
        QTimer::singleShot(500, year, [&, year] {
            save(year, out, QStringLiteral("jahresuebersicht"));
            year->hide();
            const QStringList pages{QStringLiteral("editor-jaehrlich"), QStringLiteral("editor-serie"),
                                    QStringLiteral("editor-aufgabe"), QStringLiteral("editor-termin"),
                                    QStringLiteral("editor-mehrtaegig")};
            EntryEditor* editor = controller.editor();
            for (int i = 0; i < pages.size(); ++i) {
                // Changes only the page of the current values, then opens the editor on that page.
                TerminFormWerte werte = editor->werte();
                werte.seite = i;
                editor->setWerte(werte);
                captureModal(editor, out, pages[i], [editor] { editor->ausfuehren(); });
            }
            const QStringList settingsPages{QStringLiteral("einstellungen-darstellung"),
                                            QStringLiteral("einstellungen-start-ende"),
                                            QStringLiteral("einstellungen-desktophintergrund"),
                                            QStringLiteral("einstellungen-feiertage"),
                                            QStringLiteral("einstellungen-wecker"),
                                            QStringLiteral("einstellungen-synchronisation"),
                                            QStringLiteral("einstellungen-wartung"),
                                            QStringLiteral("einstellungen-kategorien"),
                                            QStringLiteral("einstellungen-debug"),
                                            QStringLiteral("einstellungen-abonnements"),
                                            QStringLiteral("einstellungen-caldav")};
            SettingsWindow* settingsWindow = controller.settingsWindow();
            // The page names must follow the order of SettingsWindow::Seite, since index i is cast
            // to that enum.
            for (int i = 0; i < settingsPages.size(); ++i)
                captureModal(settingsWindow, out, settingsPages[i], [settingsWindow, i] {
                    settingsWindow->oeffnen(static_cast<SettingsWindow::Seite>(i));
                });
            SearchWindow* search = controller.searchWindow();
            captureModal(search, out, QStringLiteral("suche"), [search] { search->oeffnen(false); });
            // Dialogs looked up with findChild are only captured when they exist.
            if (auto* info = main.findChild<AboutWindow*>())
                captureModal(info, out, QStringLiteral("info"), [info] { info->zeigen(); });
            if (auto* geheZu = main.findChild<GoToDateDialog*>())
                captureModal(geheZu, out, QStringLiteral("gehe-zu"),
                             [geheZu, &controller] { geheZu->dxButton6Click(*controller.dayList()); });
            if (auto* notiz = main.findChild<DayNoteWindow*>()) {
                const QDate heute = QDate::currentDate();
                captureModal(notiz, out, QStringLiteral("tagesnotiz"), [notiz, &controller, heute] {
                    notiz->bearbeiten(tagesNotizInhalt(controller.kalender().seitendateien(), heute));
                });
            }
            captureExchangeWindow(controller, out);
            capturePrintDialog(main, controller, out);
            captureWallpaper(controller, out);
            captureAlarm(controller, out);
            // The egg timer a moment after its start: the window and the tool-bar countdown.
            ReminderController* reminders = controller.reminders();
            EggTimerWindow* eggTimer = reminders->eggTimerWindow();
            // Opens the egg timer, sets 5 seconds and starts it. After 2.3 seconds it is still
            // counting, and both the window and the tool bar show this.
            reminders->dxButton20Click();
            eggTimer->secs()->setValue(5);
            reminders->StartStoppClick();
            QTimer::singleShot(2300, eggTimer, [&, reminders, eggTimer] {
                save(eggTimer, out, QStringLiteral("eieruhr"));
                save(&main, out, QStringLiteral("hauptfenster-eieruhr"));
                // Stops the timer, so it does not ring during the later pictures.
                reminders->StartStoppClick();
                eggTimer->hide();
                HelpWindow* help = controller.helpWindow();
                help->resize(900, 700);
                help->zeigen();
                // After the help window, the sync pictures are taken last, and exit(0) ends the
                // exec call below.
                QTimer::singleShot(400, help, [=, &main, &controller] {
                    save(help, out, QStringLiteral("hilfe"));
                    help->hide();
                    captureSync(main, controller, out);
                    QApplication::exit(0);
                });
            });
        });
    });
    return QApplication::exec();
}
