/*
 * Builds and wires the calendar's main window around one calendar model, one settings model and
 * the sub-controllers for reminders, backups, exchange, wallpaper, sync and subscriptions.
 * registerWindows() must run first: it installs the factories that create the secondary windows
 * and store their pointers in this object. attach() then builds the central layout, fills
 * MainWindow's hooks so the frame's show, hide and close steps reach the calendar, and connects
 * the widgets' signals to the entry commands and to each other. Most handlers go through m_layout
 * and m_befehle, so none of them may run before attach() has created both.
 */
#include "MainWindowController.h"

#include "calendar/InteraktionLogik.h"
#include "calendar/MarkierteTageText.h"
#include "calendar/Suche.h"
#include "calendar/TagesNotiz.h"
#include "calendar/TerminBefehle.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/Einstellungen.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "sync/SyncKonto.h"
#include "sync/SyncLauf.h"
#include "sync/SyncNeuverschluesselung.h"
#include "ui/backup/BackupController.h"
#include "ui/common/CircumflexKey.h"
#include "ui/common/KalenderFragen.h"
#include "ui/common/KlappListenTasten.h"
#include "ui/editor/EntryEditor.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/main/AboutWindow.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/CategoryToggles.h"
#include "ui/main/DatePanel.h"
#include "ui/main/DayList.h"
#include "ui/main/DayNoteWindow.h"
#include "ui/main/DesignSelector.h"
#include "ui/main/EntryMenus.h"
#include "ui/main/GoToDateDialog.h"
#include "ui/main/HelpWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/main/MonthStrip.h"
#include "ui/main/OutsideChanges.h"
#include "ui/main/ProgramWindows.h"
#include "ui/main/SearchWindow.h"
#include "ui/main/SeriesListTab.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TwoGroupBarLayout.h"
#include "ui/main/YearOverviewWindow.h"
#include "ui/main/YearlyListTab.h"
#include "ui/reminders/ReminderController.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/SettingsWindowHandle.h"
#include "ui/subscriptions/SubscriptionController.h"
#include "ui/sync/SyncController.h"
#include "ui/sync/SyncRunWiring.h"
#include "ui/sync/SyncStatusPanel.h"
#include "ui/wallpaper/WallpaperController.h"
#include "ui/wallpaper/WallpaperSettingsPage.h"
#include "view/Farben.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace tirsanel {

namespace {

// Closes the drop-down list open at the moment; false when there is none.
bool klappListeSchliessen()
{
    // The top popup is the one that takes the key. With none open, the caller goes on to its other
    // uses of Esc.
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    // A combo box's list is a child of the combo, so walking up from the popup finds the combo;
    // closing through hidePopup() keeps the combo's own state in step.
    for (QWidget* w = popup; w; w = w->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->hidePopup();
            return true;
        }
    }
    // No combo box was found above the popup, so it is another kind of popup, such as a context
    // menu, and is closed directly.
    popup->close();
    return true;
}

} // namespace

// The sub-controllers take references to m_kalender and m_designs, so those two must already be
// constructed. The wallpaper folder is the settings file's directory plus a slash, e.g. a settings
// file /home/u/.config/t.ini gives /home/u/.config/.
MainWindowController::MainWindowController(const QString& programFolder, const QString& dataFolder,
                                           SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                                           QObject* parent)
    : QObject(parent), m_programFolder(programFolder), m_keyring(std::move(keyring)), m_settings(settings),
      m_einstellungen(std::make_unique<SettingsModel>(settings)), m_kalender(dataFolder, &settings),
      m_designs(programFolder),
      m_reminders(std::make_unique<ReminderController>(m_kalender, settings, programFolder)),
      m_backups(std::make_unique<BackupController>(m_kalender, programFolder)),
      m_exchange(std::make_unique<ExchangeController>(m_kalender, m_designs)),
      m_wallpaper(std::make_unique<WallpaperController>(
          m_kalender, m_designs, QFileInfo(settings.fileName()).absolutePath() + QLatin1Char('/'))),
      m_sync(std::make_unique<SyncController>(m_kalender, settings)),
      m_abos(std::make_unique<SubscriptionController>(m_kalender, settings, m_keyring)),
      m_fensterZustand(std::make_unique<MainWindowState>(settings, m_kalender.seitendateien())),
      m_settingsWindow(std::make_unique<SettingsWindowHandle>())
{
    kalenderRueckfragenSetzen(m_kalender);
    // From here on, failures of the settings store are reported through the user dialogs' teller.
    settings.setFailureReport(UserDialogs::teller());
}

// Defined here, where the headers of all the unique_ptr members are included, so their types are
// complete when they are destroyed.
MainWindowController::~MainWindowController() = default;

// Only registers factories; ProgramWindows calls them later. Windows marked OnFirstUse are built
// on the first window() call; the others follow ProgramWindows' default creation.
void MainWindowController::registerWindows(ProgramWindows& windows)
{
    // The settings window only edits the options that everything else reads from the
    // model, so it waits until someone opens or needs it.
    windows.setFactory(
        WindowId::Settings,
        [this](MainWindow& main, const WindowInfo&) {
            auto* fenster = new SettingsWindow(SettingsWindowContext{m_settings,
                                                                     m_kalender,
                                                                     m_programFolder,
                                                                     m_kalender.datenordner(),
                                                                     m_keyring,
                                                                     {},
                                                                     m_einstellungen.get()},
                                               &main);
            // Hands the new window to the handle, so later calls to ifBuilt(), get() and the
            // whenBuilt callbacks can reach it.
            m_settingsWindow->built(*fenster);
            return fenster;
        },
        ProgramWindows::Creation::OnFirstUse);
    // The handle builds the window by asking ProgramWindows for it. `windows` is captured by
    // reference, so it must outlive m_settingsWindow.
    m_settingsWindow->setBuilder([&windows] { windows.window(WindowId::Settings); });
    // Its pictures are drawn when it is built; most runs never show it.
    windows.setFactory(
        WindowId::Info,
        [this](MainWindow& main, const WindowInfo&) {
            // The about window receives the web host value read from the standard section of the
            // settings.
            m_about = new AboutWindow(
                m_settings.value(SettingsStore::StdSection, Einstellungen::WebHostSchluessel), &main);
            return m_about;
        },
        ProgramWindows::Creation::OnFirstUse);
    // Kept for about() and helpWindow(), which have their windows built on demand.
    m_windows = &windows;
    // Reads its texts when it is built; the first picture does not wait for them.
    windows.setFactory(
        WindowId::Help,
        [this](MainWindow& main, const WindowInfo&) {
            m_help = new HelpWindow(m_programFolder, m_kalender.seitendateien(), &m_settings, &main);
            return m_help;
        },
        ProgramWindows::Creation::OnFirstUse);
    windows.setFactory(WindowId::DayNote, [this](MainWindow& main, const WindowInfo&) {
        m_dayNote = new DayNoteWindow(m_kalender.seitendateien(), &m_settings, &main);
        return m_dayNote;
    });
    windows.setFactory(WindowId::GoTo, [this](MainWindow& main, const WindowInfo&) {
        m_goTo = new GoToDateDialog(&main);
        return m_goTo;
    });
    windows.setFactory(WindowId::EntryEditor, [this](MainWindow& main, const WindowInfo&) {
        m_editor = new EntryEditor(&main, &m_settings);
        return m_editor;
    });
    windows.setFactory(WindowId::Search, [this](MainWindow& main, const WindowInfo&) {
        m_search = new SearchWindow(m_kalender, m_designs, &main);
        return m_search;
    });
    windows.setFactory(WindowId::YearOverview, [this](MainWindow& main, const WindowInfo&) {
        m_yearOverview = new YearOverviewWindow(m_kalender, m_designs, m_kalender.kategorien(),
                                                m_kalender.sichtbarkeit(), &main);
        // With this flag the year overview is its own top-level window, although it keeps the main
        // window as its parent.
        m_yearOverview->setWindowFlag(Qt::Window);
        return m_yearOverview;
    });
    // Each sub-controller adds the factories for its own windows to the same registry.
    m_reminders->registerWindows(windows);
    m_backups->registerWindows(windows);
    m_exchange->registerWindows(windows);
}

void MainWindowController::attach(ProgramWindows& windows)
{
    // attach() runs after registerWindows(), and the windows it dereferences must already be
    // built.
    m_window = &windows.mainWindow();
    // m_editor is set only by the EntryEditor factory, so that window must exist before this line
    // runs.
    m_befehle = std::make_unique<TerminBefehle>(m_kalender, *m_editor);
    // Every step below uses m_layout, which buildCentralContent() creates, so the layout is built
    // first.
    m_window->setCentralContent(buildCentralContent(*m_window));
    connectTopBar();
    m_menus = new EntryMenus(m_kalender, *m_layout->dayList(), *m_befehle, *m_exchange, this);
    m_toggles = new CategoryToggles(m_kalender.sichtbarkeit(), *m_layout->filterBar(), this);
    // Toggling a category changes which entries are visible, so the day list is refilled and the
    // task panel's list and tasks are read again.
    connect(m_toggles, &CategoryToggles::umgeschaltet, this, [this] {
        m_layout->dayList()->CneuFuellenClick();
        m_layout->taskPanel()->fillCBListe();
        m_layout->taskPanel()->AufgabenRefresh();
    });
    // The hooks call into the layout and into m_befehle, so they are filled only once both exist.
    fillHooks(*m_window);
    connectDayList();
    connectPanels();
    m_outside = new OutsideChanges(m_kalender, this);
    // Kalender::restLadenErlauben is connected to firstPictureDone, which the frame also emits
    // when a start goes straight to the tray.
    connect(m_window, &MainWindow::firstPictureDone, &m_kalender, &Kalender::restLadenErlauben);
    connect(m_outside, &OutsideChanges::uebernommen, this, &MainWindowController::showTakenOverEntries);
    // When the categories change outside the program, they are applied again and the filter bar
    // takes over the new state.
    connect(&m_kalender, &Kalender::kategorienVonAussenGeaendert, this, [this] {
        applyCategories();
        m_layout->filterBar()->zustandUebernehmen();
    });
    connectSettings();
    m_reminders->attach(*m_window, *m_einstellungen, *m_settingsWindow, *m_layout->dayList(), *m_befehle);
    m_backups->attach(*m_window, *m_einstellungen, *m_settingsWindow, *m_layout->taskPanel());
    m_exchange->attach(*m_window, *m_layout->dayList(), *m_befehle, *m_settingsWindow,
                       *m_layout->taskPanel());
    m_exchange->connectYearlyTab(*m_layout->yearlyTab());
    m_wallpaper->attach(*m_window, *m_einstellungen, *m_settingsWindow,
                        [this] { return m_layout->dayList()->zeichenOptionen(); });
    // The sync controller receives the windows built so far, with the main window and the slots
    // still empty removed. Windows built later reach it through setCreatedLater.
    QList<QWidget*> andereFenster = windows.inCreationOrder();
    andereFenster.removeOne(m_window);
    andereFenster.removeAll(nullptr); // the settings window joins once it is built
    m_sync->attach(*m_window, *m_einstellungen, *m_settingsWindow, *m_layout->dayList(), andereFenster);
    windows.setCreatedLater([this](QWidget* fenster) { m_sync->weiteresFenster(fenster); });
    m_syncRun = std::make_unique<SyncRunWiring>(m_kalender, *m_einstellungen, m_settings, *m_settingsWindow,
                                                *m_sync, m_keyring);
    connect(m_sync.get(), &SyncController::kalenderNeuAnzeigen, this,
            &MainWindowController::showSyncedEntries);
    // The subscription page can only be bound once the settings window exists, so that binding
    // waits for whenBuilt.
    m_abos->start();
    m_settingsWindow->whenBuilt([this](SettingsWindow& fenster) { m_abos->bindPage(fenster); });
    connect(m_abos.get(), &SubscriptionController::termineGeaendert, this,
            &MainWindowController::showSyncedEntries);
    m_menus->setTagesMenueErgaenzung([this](QMenu& menu) { m_abos->menueErgaenzen(menu, m_window); });
    installShortcuts(*m_window);
    m_toggles->tastenEinrichten(*m_window);
    m_menus->tagesAktionenAnlegen();
    // "^" reaches the window's key handling wherever the focus is, text fields included.
    CircumflexKey::install();
    m_toggles->zirkumflexEinrichten();
    KlappListenTasten::einrichten();
    // Clicks on the today label are caught by eventFilter() below.
    m_heuteLabel = m_window->todayLabel();
    m_heuteLabel->installEventFilter(this);
    m_heuteLabel->setToolTip(QStringLiteral("Springt zum heutigen Tag [F5]"));
    // Connected only when the frame created a timer of that name; mouseRestoreCheck() therefore
    // relies on the timer existing.
    if (QTimer* t = m_window->timer(QStringLiteral("MouseRestore")))
        connect(t, &QTimer::timeout, this, &MainWindowController::mouseRestoreCheck);
    // Window state is loaded last, because fensterTeile() needs the layout, the year overview and
    // the search window.
    m_fensterZustand->laden(fensterTeile());
}

QWidget* MainWindowController::buildCentralContent(MainWindow& window)
{
    m_layout = new MainWindowLayout(m_kalender, m_designs, m_settings, this);
    // These callbacks let the reminder, exchange and sync controllers build their own buttons and
    // the sync status panel into the layout's bars.
    MainWindowLayout::Werkzeuge w;
    w.erinnerungen = [this](QWidget* p) { return m_reminders->buildToolButtons(p); };
    w.austausch = [this](QWidget* p) { return m_exchange->buildToolButton(p); };
    w.sync = [this](QWidget* p) { return m_sync->buildToolButton(p); };
    w.syncStatus = [this](QWidget* p) { return m_sync->buildStatusPanel(p); };
    // m_goTo is passed in, so the GoTo dialog must already be built when attach() runs.
    return m_layout->bauen(window, m_goTo, m_fensterZustand->seitenleisteBreite(), w);
}

// The layout owns the widgets; before attach() there are none.
DayList* MainWindowController::dayList() const
{
    return m_layout ? m_layout->dayList() : nullptr;
}

TaskPanel* MainWindowController::taskPanel() const
{
    return m_layout ? m_layout->taskPanel() : nullptr;
}

QTabWidget* MainWindowController::pages() const
{
    return m_layout ? m_layout->pages() : nullptr;
}

void MainWindowController::connectTopBar()
{
    connect(m_layout, &MainWindowLayout::jahrAngefordert, this, [this] { m_yearOverview->show(); });
    connect(m_layout, &MainWindowLayout::heuteAngefordert, this, &MainWindowController::heuteZeigen);
    connect(m_layout, &MainWindowLayout::geheZuAngefordert, this, &MainWindowController::geheZuOeffnen);
    connect(m_layout, &MainWindowLayout::einstellungenAngefordert, this, [this] { openSettings(); });
    connect(m_layout, &MainWindowLayout::hilfeAngefordert, this, [this] {
        kalenderFokusAufSeite();
        helpWindow()->zeigen();
    });
    connect(m_layout, &MainWindowLayout::infoAngefordert, this, [this] {
        about().zeigen();
        kalenderFokusAufSeite();
    });
}

// Loading and saving both use this same list, so each part keeps its state in the same place
// across runs.
MainWindowState::Teile MainWindowController::fensterTeile() const
{
    return {m_layout->taskPanel(), m_layout->yearlyTab(), m_layout->datePanel(), m_yearOverview, m_search,
            m_layout->filterBar(), m_layout->splitter()};
}

int MainWindowController::anzeigeMonate() const
{
    return m_einstellungen->werte().AnzeigeMonate;
}

int MainWindowController::heuteYOffset() const
{
    return m_einstellungen->werte().HeuteYOffset;
}

void MainWindowController::applyDisplaySettings()
{
    // The drawing options start from the settings. The four moon-phase flags come from the holiday
    // data's special flags at positions 5 to 8: i = 0 reads flag 5 and i = 3 reads flag 8. The day
    // list, year overview and search all receive the same options.
    const Einstellungen& e = m_einstellungen->werte();
    ZeichenOptionen o = ZeichenOptionen::aus(e);
    const QString spezial = m_kalender.feiertage().spezialFlags();
    for (int i = 0; i < 4; ++i)
        o.mondphasen[i] = Feiertage::flag(spezial, 5 + i);
    m_layout->dayList()->setZeichenOptionen(o);
    m_yearOverview->setZeichenOptionen(o);
    m_search->setZeichenOptionen(o);
    // The calendar's automatic-sync switch follows the settings every time display settings are
    // applied.
    m_kalender.setSyncAutomatisch(e.SynchronisationAktiv);
}

AboutWindow& MainWindowController::about()
{
    // The first call runs the Info factory, which sets m_about; later calls return the window
    // already built.
    m_windows->window(WindowId::Info);
    return *m_about;
}

HelpWindow* MainWindowController::helpWindow() const
{
    // Builds the help window on first use through the registry, even though the method is const.
    m_windows->window(WindowId::Help);
    return m_help;
}

SettingsWindow* MainWindowController::settingsWindow() const
{
    // get() goes through the handle, whose builder was set in registerWindows().
    return &m_settingsWindow->get();
}

void MainWindowController::connectSettings()
{
    // The settings window is built lazily, so its signals are connected whenever it gets built,
    // not here.
    m_settingsWindow->whenBuilt([this](SettingsWindow& fenster) { connectSettingsWindow(fenster); });
    connect(m_layout->filterBar(), &CategoryFilterBar::kategorienBearbeiten, this,
            [this] { openSettings(SettingsWindow::KategorienSeite); });
    connect(m_befehle.get(), &TerminBefehle::tagesNotizAngefordert, this, &MainWindowController::openDayNote);
}

void MainWindowController::connectSettingsWindow(SettingsWindow& fenster)
{
    SettingsWindow* f = &fenster;
    // Deleting entries older than the given number of months is carried out by the entry commands.
    f->setAlteTermineLoeschen([this](int monate) { return m_befehle->deleteOldTermins(monate); });
    // A new number of display months rebuilds the list around today and then jumps to today.
    connect(f, &SettingsWindow::anzeigeMonateGeaendert, m_layout->dayList(), [this](int monate) {
        m_layout->dayList()->umHeuteAufbauen(monate);
        m_layout->dayList()->BitBtn2Click();
    });
    connect(f, &SettingsWindow::heuteYOffsetGeaendert, m_layout->dayList(), [this](int offset) {
        m_layout->dayList()->setHeuteYOffset(offset);
        m_layout->dayList()->BitBtn2Click();
    });
    connect(f, &SettingsWindow::darstellungGeaendert, this, [this] { applyDisplaySettings(); });
    connect(f, &SettingsWindow::feiertageNeuGeladen, this, [this] {
        applyDisplaySettings();
        m_layout->dayList()->CneuFuellenClick();
    });
    // Editing categories only needs a repaint of the day list.
    connect(f, &SettingsWindow::kategorienBearbeitet, m_layout->dayList()->viewport(),
            qOverload<>(&QWidget::update));
    connect(f, &SettingsWindow::kategorienUebernommen, this, [this] { applyCategories(); });
    connect(f, &SettingsWindow::syncInformationZurueckgesetzt, m_layout->dayList(),
            [this] { m_layout->dayList()->CneuFuellenClick(); });
    connect(f, &SettingsWindow::hilfeAngefordert, this, [this] { helpWindow()->zeigen(); });
    // Closing the settings window applies the display settings once more and repaints the day
    // list.
    connect(f, &SettingsWindow::geschlossen, this, [this] {
        applyDisplaySettings();
        m_layout->dayList()->viewport()->update();
    });
    connect(f, &SettingsWindow::programmBeenden, qApp, &QApplication::quit);
}

void MainWindowController::openSettings(int seite)
{
    // Callers pass a SettingsWindow::Seite value as an int, for example
    // SettingsWindow::KategorienSeite from the filter bar.
    m_settingsWindow->get().oeffnen(static_cast<SettingsWindow::Seite>(seite));
}

void MainWindowController::openSettings()
{
    m_settingsWindow->get().oeffnen();
}

void MainWindowController::heuteZeigen()
{
    // The calendar page is shown first, then the day list jumps to today, the same call the
    // goToToday hook makes.
    kalenderSeiteZeigen();
    m_layout->dayList()->BitBtn2Click();
}

void MainWindowController::geheZuOeffnen()
{
    kalenderSeiteZeigen();
    // The dialog is given the day list it will move to the chosen date.
    m_goTo->dxButton6Click(*m_layout->dayList());
}

// After the help or the about window the user goes on in the calendar, when it is showing.
void MainWindowController::kalenderFokusAufSeite()
{
    // Index 0 is the calendar page, as set by kalenderSeiteZeigen().
    if (m_layout->pages()->currentIndex() == 0 && m_layout->dayList()->isEnabled() &&
        m_layout->dayList()->isVisible())
        m_layout->dayList()->setFocus();
}

bool MainWindowController::openDayNote(const QDate& tag)
{
    // The day note is edited in DayNoteWindow. The result tells whether the note changed, which
    // notizOeffnen hands back to the day list. The list is repainted in either case.
    const bool geaendert =
        OpenTagesNotiz(m_kalender, tag, m_kalender.GetTag(tag),
                       [this](const TagesNotizInhalt& inhalt) { m_dayNote->bearbeiten(inhalt); });
    m_layout->dayList()->viewport()->update();
    return geaendert;
}

void MainWindowController::fillHooks(MainWindow& window)
{
    MainWindow::Hooks& h = window.hooks();
    h.loadDesigns = [this] {
        // Falls back to 96 DPI when the window has no screen yet; a 150 % display reports 144.
        const int dpi = m_window->screen() ? qRound(m_window->screen()->logicalDotsPerInch()) : 96;
        // The result is the show sequence's verdict: false means no design file, and the program
        // ends.
        return m_layout->designSelector()->designListeLaden(dpi);
    };
    h.loadTodoNote = [this] { m_layout->taskPanel()->todoLaden(); };
    // A window built later reads the system's entry itself.
    h.readAutostartSetting = [this] {
        // ifBuilt() returns null while the settings window does not exist yet.
        if (SettingsWindow* f = m_settingsWindow->ifBuilt())
            f->autostartAusSystemLesen();
    };
    h.applyDisplaySettings = [this] { applyDisplaySettings(); };
    // Each query reads the settings model at call time, so changed options take effect without
    // filling the hooks again.
    h.minimizeOnClose = [this] { return m_einstellungen->werte().MinimizeOnClose; };
    h.startMinimized = [this] { return m_einstellungen->werte().startminimized; };
    h.mouseRestoreOnTray = [this] { return m_einstellungen->werte().DoMouseRestore; };
    h.autoSyncActive = [this] { return m_einstellungen->werte().SynchronisationAktiv; };
    h.loadCategories = [this] {
        // Every show reads the list again; the marks of the further categories come back
        // from their hint, as long as it fits the list.
        const QString marken = m_kalender.sichtbarkeit().weitereHint();
        // Whatever KategorienLaden returns is passed to the user dialogs. The list is then applied
        // before the saved marks are restored, and only then does the filter bar take over the
        // state.
        UserDialogs::instance().tell(m_kalender.KategorienLaden());
        applyCategories();
        m_kalender.sichtbarkeit().weitereAusHint(marken);
        m_layout->filterBar()->zustandUebernehmen();
    };
    h.termineLaden = [this] {
        // Holidays are loaded first because applyDisplaySettings() reads their special flags for
        // the moon phases. Notes and entries come next, and watching for outside changes starts
        // last.
        m_kalender.FeiertageLaden(m_kalender.gespeicherteFeiertagsEinstellungen());
        applyDisplaySettings();
        m_kalender.NotizdateienLaden();
        m_kalender.TermineLaden();
        m_kalender.aenderungenBeobachten();
    };
    h.rebuildDayList = [this] {
        // The offset is set before the rebuild, so the rebuilt list already places today at it.
        m_layout->dayList()->setHeuteYOffset(heuteYOffset());
        m_layout->dayList()->umHeuteAufbauen(anzeigeMonate());
    };
    h.showFirstPage = [this] { kalenderSeiteZeigen(); };
    h.showInfoWindow = [this] {
        // The info window is shown with its closing timer; afterwards the day list gets the focus
        // if the calendar page is showing.
        about().zeigenMitTimer();
        kalenderFokusAufSeite();
    };
    h.goToToday = [this] { m_layout->dayList()->BitBtn2Click(); };
    h.rebuildMonthPopup = [this] { m_layout->monthStrip()->setPopupMonths(); };
    h.saveTodoIfChanged = [this] { m_layout->taskPanel()->todoSpeichernWennGeaendert(); };
    h.refreshTaskPanel = [this] {
        m_layout->taskPanel()->fillCBListe();
        m_layout->taskPanel()->AufgabenRefresh();
    };
    h.storeWindowSettings = [this] { m_fensterZustand->speichern(fensterTeile()); };
    h.focusDayList = [this] { m_layout->dayList()->setFocus(); };
    // MainWindowState fills the hooks it handles itself into the same set.
    m_fensterZustand->hooksFuellen(window);
    // `window` is captured by reference, so it must outlive the hooks. The button is found by its
    // object name; when no such button exists, the focus stays where it is.
    h.focusTodayButton = [this, &window] {
        if (auto* heute = window.findChild<QPushButton*>(QStringLiteral("BitBtn2")))
            heute->setFocus();
    };
    // The rows of the new day are built from scratch: no day record or stacking level
    // of yesterday survives the change of day.
    h.clearWorkingLists = [this] { m_kalender.tage().neuFuellen(); };
}

// While the window is hidden, the mouse at the chosen screen edge brings it back.
void MainWindowController::mouseRestoreCheck()
{
    // Uses the screen under the cursor, or the primary screen when the cursor is on none. With no
    // screen at all, the check does nothing.
    const Einstellungen& e = m_einstellungen->werte();
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const bool amRand =
        mausAmRand(QCursor::pos(), screen->geometry(), static_cast<Bildschirmrand>(e.welcherRand));
    // mouseRestoreSchritt decides three separate actions from whether the mouse is at the edge,
    // the window is in the tray and the egg timer runs hidden; any combination of them may apply.
    const MausRandAktion aktion =
        mouseRestoreSchritt(amRand, m_window->inTray(), m_reminders->eieruhrLaeuftVersteckt());
    // Safe to look up without a null check: this slot is only connected when attach() found the
    // timer.
    if (aktion.timerStoppen)
        m_window->timer(QStringLiteral("MouseRestore"))->stop();
    if (aktion.hauptfensterZeigen)
        m_window->showFromTray();
    if (aktion.eieruhrZeigen)
        m_reminders->eieruhrZeigen();
}

void MainWindowController::applyCategories()
{
    m_layout->filterBar()->kategorienAnwenden();
    // The stored filter states and check marks are read once, after the first
    // application of the list: later applications must not undo the user's toggles.
    if (!m_filterGelesen) {
        m_layout->filterBar()->einstellungenLesen(m_settings);
        m_filterGelesen = true;
    }
    // The editor and the entry commands take the new list and its default category.
    m_editor->setKategorien(m_kalender.kategorien());
    m_befehle->setStandardKategorie(m_kalender.kategorien().standard());
}

void MainWindowController::connectDayList()
{
    TerminBefehle* b = m_befehle.get();
    DayListCommands befehle;
    // The commands that open a dialog or a menu state first call befehlsstandSetzen(). Moving and
    // duplicating do not.
    befehle.neuerTermin = [this, b](const QDate&) {
        m_menus->befehlsstandSetzen();
        // A new entry counts as created when the command returns a non-null entry.
        return b->NeuenTermin1Click() != nullptr;
    };
    befehle.terminAendern = [this, b](const TerminPtr& t, const QDate&) {
        m_menus->befehlsstandSetzen();
        return b->TerminAendern(t, QStringLiteral("Termin ändern..."));
    };
    befehle.terminLoeschen = [this, b](const TerminPtr& t, const QDate& tag) {
        m_menus->befehlsstandSetzen();
        return b->TerminAmTagLoeschen(t, tag);
    };
    befehle.terminVerschieben = [b](const TerminPtr& t, const QDate& von, const QDate& nach) {
        return b->TerminVerschieben(t, von, nach);
    };
    befehle.duplikatAnlegen = [b](const QDate& tag) { return b->DuplikatAnlegen(tag) != nullptr; };
    befehle.notizOeffnen = [this](const QDate& tag) { return openDayNote(tag); };
    // The callbacks are moved into the day list, which calls them on its own user actions.
    m_layout->dayList()->setCommands(std::move(befehle));
    connect(m_layout->dayList(), &DayList::tagesKontextMenue, m_menus, &EntryMenus::tagesMenueZeigen);
    connect(m_layout->dayList(), &DayList::terminKontextMenue, this,
            [this](const TerminPtr&, const QPoint& global) {
                m_menus->befehlsstandSetzen();
                m_menus->terminMenueZeigen(global);
            });
    connect(m_layout->dayList(), &DayList::jahresuebersichtOeffnen, this, [this] { m_yearOverview->show(); });
    // The year overview reports days as qint64 day numbers, which JumpToDate takes directly.
    connect(m_yearOverview, &YearOverviewWindow::tagAnspringen, m_layout->dayList(),
            [this](qint64 tag) { m_layout->dayList()->JumpToDate(tag); });
    connect(m_layout->designSelector(), &DesignSelector::hauptDesignGeladen, m_layout->dayList(),
            &DayList::designGeaendert);
    connect(m_layout->designSelector(), &DesignSelector::jahresDesignGeladen, m_yearOverview,
            qOverload<>(&QWidget::update));
    // The design selector asks at call time whether the year overview is showing.
    m_layout->designSelector()->setJahresuebersichtSichtbar([this] { return m_yearOverview->isVisible(); });
    connect(m_layout->filterBar(), &CategoryFilterBar::filterGeaendert, this,
            [this] { m_layout->dayList()->CneuFuellenClick(); });
    connect(b, &TerminBefehle::kalenderNeuZeichnen, m_layout->dayList()->viewport(),
            qOverload<>(&QWidget::update));
    connect(b, &TerminBefehle::kalenderFokus, m_layout->dayList(), qOverload<>(&QWidget::setFocus));
    connect(b, &TerminBefehle::duplizierModusGeaendert, m_layout->dayList(), &DayList::setDuplizierModus);
    // The commands set the text of the today label and whether it gets a yellow background; an
    // empty style sheet removes the yellow.
    connect(b, &TerminBefehle::heuteLabelSetzen, this, [this](const QString& text, bool gelb) {
        m_window->todayLabel()->setText(text);
        m_window->todayLabel()->setStyleSheet(gelb ? QStringLiteral("background: yellow;") : QString());
    });
    connect(b, &TerminBefehle::programmBeenden, qApp, &QApplication::quit);
}

void MainWindowController::installShortcuts(MainWindow& window)
{
    // Each shortcut belongs to the main window with WindowShortcut context, so it fires only while
    // the main window or one of its children is active, not in separate top-level windows.
    auto kurz = [&window, this](const QKeySequence& taste, auto&& aktion) {
        auto* s = new QShortcut(taste, &window);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, aktion);
    };
    kurz(QKeySequence(Qt::Key_F2), [this] { m_layout->designSelector()->naechstesDesign(); });
    kurz(QKeySequence(Qt::Key_F4), [this] { geheZuOeffnen(); });
    kurz(QKeySequence(Qt::Key_F5), [this] { heuteZeigen(); });
    kurz(QKeySequence(Qt::Key_F8), [this] { m_layout->taskPanel()->todo()->setFocus(); });
    // Shift+Insert creates a new task in the task panel.
    kurz(QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { m_layout->taskPanel()->BtnNewTaskClick(); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openSearch(false); });
    // F3 continues the last search when there are results; otherwise it opens a fresh one, like
    // Ctrl+F.
    kurz(QKeySequence(Qt::Key_F3), [this] { openSearch(m_search->hatErgebnisse()); });
    kurz(QKeySequence(Qt::Key_F12), [this] { m_yearOverview->show(); });
    kurz(QKeySequence(Qt::Key_F1), [this] { helpWindow()->zeigen(); });
    // F10 first puts the focus on the settings button, then opens the settings.
    kurz(QKeySequence(Qt::Key_F10), [this] {
        m_layout->einstellungenKnopf()->setFocus();
        openSettings();
    });
    kurz(QKeySequence(Qt::Key_F11), [this] { openSettings(); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { m_layout->dayList()->selectAll(); });
    // F6 opens the data folder and Ctrl+F6 the program folder, each in the system's file viewer.
    kurz(QKeySequence(Qt::Key_F6), [this] { ordnerOeffnen(m_kalender.datenordner()); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { ordnerOeffnen(m_programFolder); });

    // Ctrl+1 ... Ctrl+0, "^" and Ctrl+^ switch the category filters (CategoryToggles).
    kurz(QKeySequence(Qt::Key_Escape), [this] {
        // An open drop-down list (list or design selector) takes Esc for itself.
        if (klappListeSchliessen() || KlappListenTasten::gehoertKlappListe(Qt::Key_Escape))
            return;
        // Esc undoes the first thing that applies, in this order: an open drop-down list, a move
        // in progress, duplicate mode, then an entry selection while the day list has focus. Only
        // when none applies does it close the main window.
        if (m_layout->dayList()->verschiebungAbbrechen())
            return;
        if (m_befehle->DuplizierenBeenden())
            return;
        if (m_layout->dayList()->hasFocus() && m_layout->dayList()->terminAuswahlAufheben())
            return;
        m_window->close();
    });
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button press on the today label is consumed and jumps to today. Every other
    // event passes through to the target.
    if (watched == m_heuteLabel && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        heuteZeigen();
        return true;
    }
    return false;
}

void MainWindowController::connectPanels()
{
    TerminBefehle* b = m_befehle.get();
    // The task panel, yearly tab and series tab share these two callbacks. Deleting here goes
    // through TerminLoeschen, unlike the day list's TerminAmTagLoeschen.
    auto aendern = [b](const TerminPtr& t, const QString& titel) { return b->TerminAendern(t, titel); };
    auto loeschen = [b](const TerminPtr& t, const QDate& tag) { return b->TerminLoeschen(t, tag); };
    m_layout->taskPanel()->setTerminAendern(aendern);
    m_layout->taskPanel()->setAktuellesDatum([b] { return b->aktuellesDatum(); });
    m_layout->taskPanel()->setStandardKategorie([this] { return m_kalender.kategorien().standard(); });
    m_layout->yearlyTab()->setTerminAendern(aendern);
    m_layout->yearlyTab()->setTerminLoeschen(loeschen);
    m_layout->seriesTab()->setTerminAendern(aendern);
    m_layout->seriesTab()->setTerminLoeschen(loeschen);

    connect(m_layout->taskPanel(), &TaskPanel::kalenderNeuFuellen, m_layout->dayList(),
            [this] { m_layout->dayList()->CneuFuellenClick(); });
    connect(m_layout->taskPanel(), &TaskPanel::kalenderNeuZeichnen, m_layout->dayList()->viewport(),
            qOverload<>(&QWidget::update));
    connect(m_layout->taskPanel(), &TaskPanel::kalenderFokus, m_layout->dayList(),
            qOverload<>(&QWidget::setFocus));
    connect(m_layout->taskPanel(), &TaskPanel::terminPopupAngefordert, this,
            [this](int index, const QPoint& global) {
                m_menus->befehlsstandSetzen();
                // The command object is told which task-panel row the menu is for before the menu
                // opens.
                m_befehle->setPopupZiel(index);
                m_menus->terminMenueZeigen(global);
            });
    connect(b, &TerminBefehle::aufgabenGeaendert, m_layout->taskPanel(), [this] {
        m_layout->taskPanel()->fillCBListe();
        m_layout->taskPanel()->AufgabenRefresh();
    });
    connect(m_layout->dayList(), &DayList::terminAbgehakt, m_layout->taskPanel(),
            &TaskPanel::AufgabenRefresh);
    // The yearly tab is refreshed only while it is visible.
    connect(b, &TerminBefehle::jaehrlicheGeaendert, m_layout->yearlyTab(), [this] {
        if (m_layout->yearlyTab()->isVisible())
            m_layout->yearlyTab()->TabSheet3Show();
    });
    connect(m_layout->yearlyTab(), &YearlyListTab::neuAngefordert, b, [b] { b->dxButton9Click(false); });
    connect(m_layout->seriesTab(), &SeriesListTab::neuAngefordert, b, [b] { b->NeuerSerientermin1Click(); });
    auto neuFuellen = [this] { m_layout->dayList()->CneuFuellenClick(); };
    connect(m_layout->yearlyTab(), &YearlyListTab::termineGeaendert, m_layout->dayList(), neuFuellen);
    connect(m_layout->seriesTab(), &SeriesListTab::termineGeaendert, m_layout->dayList(), neuFuellen);
    connect(m_layout->filterBar(), &CategoryFilterBar::filterGeaendert, m_layout->taskPanel(), [this] {
        m_layout->taskPanel()->fillCBListe();
        m_layout->taskPanel()->AufgabenRefresh();
    });
    connect(m_layout->monthStrip(), &MonthStrip::kalenderSeiteAnfordern, this,
            &MainWindowController::kalenderSeiteZeigen);
    connect(m_layout->datePanel(), &DatePanel::kalenderSeiteAnfordern, this,
            &MainWindowController::kalenderSeiteZeigen);
    // The date panel asks at call time whether page 0, the calendar, is current.
    m_layout->datePanel()->setKalenderSeiteAktiv([this] { return m_layout->pages()->currentIndex() == 0; });
    // A search hit switches to the calendar, jumps to the day, then selects the entry matching the
    // hit's index within that day, with subscribed entries included when the calendar shows them.
    connect(m_search, &SearchWindow::trefferGewaehlt, this, [this](qint64 tag, int index) {
        kalenderSeiteZeigen();
        m_layout->dayList()->JumpToDate(tag);
        const TagPtr t = m_kalender.GetTag(dateOfDay(tag));
        m_layout->dayList()->setAusgewaehlterTermin(trefferImTag(*t, m_kalender.mitAbonnierten(), index));
    });
}

// After outside changes are taken over, the day list and task panel are rebuilt; the yearly and
// series tabs are refreshed only when visible.
void MainWindowController::showTakenOverEntries()
{
    m_layout->dayList()->CneuFuellenClick();
    m_layout->taskPanel()->fillCBListe();
    m_layout->taskPanel()->AufgabenRefresh();
    if (m_layout->yearlyTab()->isVisible())
        m_layout->yearlyTab()->TabSheet3Show();
    if (m_layout->seriesTab()->isVisible())
        m_layout->seriesTab()->TabSheet2Show();
}

// The merge put new objects in the place of the entries it received: every view and
// the alarm list take them from the calendar again.
void MainWindowController::showSyncedEntries()
{
    // The wallpaper is marked outdated because the entries behind it were replaced.
    m_kalender.setWallpaperOutdated(true);
    showTakenOverEntries();
    m_reminders->WeckerActiveClick();
}

void MainWindowController::kalenderSeiteZeigen()
{
    m_layout->pages()->setCurrentIndex(0);
}

void MainWindowController::openSearch(bool fortsetzen)
{
    // The day list knows the search window is open only for the duration of oeffnen(); the flag is
    // cleared right after, and the list is repainted.
    m_layout->dayList()->setSuchfensterOffen(true);
    m_search->oeffnen(fortsetzen);
    m_layout->dayList()->setSuchfensterOffen(false);
    m_layout->dayList()->viewport()->update();
}

void MainWindowController::ordnerOeffnen(const QString& ordner)
{
    // A missing or non-directory path gives a warning naming it, e.g. "Der Ordner [/x] wurde nicht
    // gefunden."; otherwise the folder is opened through the desktop's default handler.
    if (!QFileInfo(ordner).isDir()) {
        UserDialogs::instance().message(QStringLiteral("Der Ordner [") + ordner +
                                            QStringLiteral("] wurde nicht gefunden."),
                                        UserDialogs::Icon::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(ordner));
}

} // namespace tirsanel
