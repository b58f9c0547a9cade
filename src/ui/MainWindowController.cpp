/*
 * Builds the main calendar window and wires its parts together. The constructor creates the
 * calendar model, the design set and the sub-controllers for reminders, backups, exchange,
 * wallpaper, sync and subscriptions. registerWindows gives ProgramWindows one factory per
 * secondary window, and each factory stores the window it creates in a member pointer. attach runs
 * once those windows exist: it builds the central widgets, fills the main window's hooks, and
 * connects the day list, side panels, settings window, outside changes, sync run and shortcuts.
 * Most display state is read from the settings window's Einstellungen when it is needed, and the
 * main window's own keys live in the settings section "Form1".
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
#include "storage/SettingsStore.h"
#include "sync/SyncKonto.h"
#include "sync/SyncLauf.h"
#include "sync/SyncNeuverschluesselung.h"
#include "ui/AboutWindow.h"
#include "ui/BackupController.h"
#include "ui/CalDavController.h"
#include "ui/CategoryFilterBar.h"
#include "ui/CircumflexKey.h"
#include "ui/DatePanel.h"
#include "ui/DayList.h"
#include "ui/DayNoteWindow.h"
#include "ui/DesignSelector.h"
#include "ui/ExchangeController.h"
#include "ui/GoToDateDialog.h"
#include "ui/HelpWindow.h"
#include "ui/KlappListenTasten.h"
#include "ui/MainWindow.h"
#include "ui/MonthStrip.h"
#include "ui/ProgramWindows.h"
#include "ui/ReminderController.h"
#include "ui/SearchWindow.h"
#include "ui/SeriesListTab.h"
#include "ui/SettingsWindow.h"
#include "ui/SubscriptionController.h"
#include "ui/SyncController.h"
#include "ui/SyncStatusPanel.h"
#include "ui/TaskPanel.h"
#include "ui/TerminForm.h"
#include "ui/TwoGroupBarLayout.h"
#include "ui/WallpaperController.h"
#include "ui/WallpaperSettingsPage.h"
#include "ui/YearOverviewWindow.h"
#include "ui/YearlyListTab.h"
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
    // Only the topmost popup counts; without one there is nothing to close, and the Esc handler
    // goes on to its next step.
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    // The list of a combo box has the combo among its parent widgets, so walking upward finds it
    // and hidePopup lets the combo close its own list; any other popup, such as a menu, is closed
    // directly.
    for (QWidget* w = popup; w; w = w->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->hidePopup();
            return true;
        }
    }
    popup->close();
    return true;
}

} // namespace

namespace {
// Section of the settings file that holds the main window's keys: the side panel width, the window
// geometry and the stored states of the panels and tabs.
const QString kHauptfenster = QStringLiteral("Form1");
} // namespace

// The subscription controller gets the member m_keyring, not the parameter, because the parameter
// has already been moved from. The wallpaper folder is the settings file's directory with a
// trailing slash; a settings file "/cfg/tirsanel.ini" gives "/cfg/".
MainWindowController::MainWindowController(const QString& programFolder, const QString& dataFolder,
                                           SettingsStore& settings, std::shared_ptr<KeyringBackend> keyring,
                                           QObject* parent)
    : QObject(parent), m_programFolder(programFolder), m_keyring(std::move(keyring)), m_settings(settings),
      m_kalender(dataFolder, &settings), m_designs(programFolder),
      m_reminders(std::make_unique<ReminderController>(m_kalender, settings, programFolder)),
      m_backups(std::make_unique<BackupController>(m_kalender, programFolder)),
      m_exchange(std::make_unique<ExchangeController>(m_kalender, m_designs)),
      m_wallpaper(std::make_unique<WallpaperController>(
          m_kalender, m_designs, QFileInfo(settings.fileName()).absolutePath() + QLatin1Char('/'))),
      m_sync(std::make_unique<SyncController>(m_kalender, settings)),
      m_abos(std::make_unique<SubscriptionController>(m_kalender, settings, m_keyring))
{
}

// Defined here, where the includes above make the types behind the unique_ptr members complete, so
// they can be destroyed.
MainWindowController::~MainWindowController() = default;

// The factories only record how each window is made. Every member pointer set inside them stays
// null until ProgramWindows calls that factory, and attach dereferences them without a check. Each
// window is parented to the main window, which owns it through Qt's parent-child tree.
void MainWindowController::registerWindows(ProgramWindows& windows)
{
    // The settings window comes right after the main window and restores the options at
    // once: everything else reads them from it.
    windows.setFactory(WindowId::Settings, [this](MainWindow& main, const WindowInfo&) {
        // The trailing {} leaves the context's last member default-constructed.
        m_settingsWindow = new TForm3(
            SettingsWindowContext{
                m_settings, m_kalender, m_programFolder, m_kalender.datenordner(), m_keyring, {}},
            &main);
        return m_settingsWindow;
    });
    windows.setFactory(WindowId::Info, [this](MainWindow& main, const WindowInfo&) {
        // The about window gets the web host stored under the standard section, read once when the
        // window is created.
        m_about = new AboutWindow(
            m_settings.value(SettingsStore::StdSection, Einstellungen::WebHostSchluessel), &main);
        return m_about;
    });
    windows.setFactory(WindowId::Help, [this](MainWindow& main, const WindowInfo&) {
        m_help = new HelpWindow(m_programFolder, m_kalender.seitendateien(), &m_settings, &main);
        return m_help;
    });
    windows.setFactory(WindowId::DayNote, [this](MainWindow& main, const WindowInfo&) {
        m_dayNote = new DayNoteWindow(m_kalender.seitendateien(), &m_settings, &main);
        return m_dayNote;
    });
    windows.setFactory(WindowId::GoTo, [this](MainWindow& main, const WindowInfo&) {
        m_goTo = new GoToDateDialog(&main);
        return m_goTo;
    });
    windows.setFactory(WindowId::EntryEditor, [this](MainWindow& main, const WindowInfo&) {
        m_editor = new TTerminForm(&main, &m_settings);
        return m_editor;
    });
    windows.setFactory(WindowId::Search, [this](MainWindow& main, const WindowInfo&) {
        m_search = new SearchWindow(m_kalender, m_designs, &main);
        return m_search;
    });
    windows.setFactory(WindowId::YearOverview, [this](MainWindow& main, const WindowInfo&) {
        m_yearOverview = new YearOverviewWindow(m_kalender, m_designs, m_kalender.kategorien(),
                                                m_kalender.sichtbarkeit(), &main);
        // Despite its parent, the flag makes the year overview a separate top-level window instead
        // of a child drawn inside the main window.
        m_yearOverview->setWindowFlag(Qt::Window);
        return m_yearOverview;
    });
    // The sub-controllers add factories for their own windows to the same registry.
    m_reminders->registerWindows(windows);
    m_backups->registerWindows(windows);
    m_exchange->registerWindows(windows);
}

void MainWindowController::attach(ProgramWindows& windows)
{
    // Every call below needs the windows made by the factories: TerminBefehle takes the editor by
    // reference, so the editor factory must already have run.
    m_window = &windows.mainWindow();
    m_befehle = std::make_unique<TerminBefehle>(m_kalender, *m_editor);
    // Creates the day list, month strip, date panel, pages and side panel; the connect steps that
    // follow use those pointers and must come after this.
    m_window->setCentralContent(buildCentralContent(*m_window));
    fillHooks(*m_window);
    connectDayList();
    connectPanels();
    connectOutsideChanges();
    connectSettings();
    // The sub-controllers get the settings window, the day list and the command object only now,
    // after buildCentralContent and the connect steps have created them.
    m_reminders->attach(*m_window, *m_settingsWindow, *m_dayList, *m_befehle);
    m_backups->attach(*m_window, *m_settingsWindow, *m_taskPanel);
    m_exchange->attach(*m_window, *m_dayList, *m_befehle, *m_settingsWindow, *m_taskPanel);
    m_exchange->connectYearlyTab(*m_yearlyTab);
    m_wallpaper->attach(*m_window, *m_settingsWindow, *m_settingsWindow->hintergrundSeite(),
                        [this] { return m_dayList->zeichenOptionen(); });
    // The sync controller gets every other program window in creation order, with the main window
    // removed.
    QList<QWidget*> andereFenster = windows.inCreationOrder();
    andereFenster.removeOne(m_window);
    m_sync->attach(*m_window, *m_settingsWindow, *m_dayList, andereFenster);
    m_abos->attach(*m_settingsWindow);
    // Entries changed by a subscription refresh the views exactly as a sync merge does.
    connect(m_abos.get(), &SubscriptionController::termineGeaendert, this,
            &MainWindowController::showSyncedEntries);
    connectSyncRun();
    installShortcuts(*m_window);
    tagesAktionenAnlegen();
    // "^" reaches the window's key handling wherever the focus is, text fields included.
    CircumflexKey::install();
    // Installed on the whole application, so eventFilter sees key presses from every widget; it
    // ignores widgets outside the main window.
    qApp->installEventFilter(this);
    KlappListenTasten::einrichten();
    m_heuteLabel = m_window->todayLabel();
    // The filter turns a left click on the today label into a jump to today.
    m_heuteLabel->installEventFilter(this);
    m_heuteLabel->setToolTip(QStringLiteral("Springt zum heutigen Tag [F5]"));
    // The timer is looked up by name and connected only if the main window has one.
    if (QTimer* t = m_window->timer(QStringLiteral("MouseRestore")))
        connect(t, &QTimer::timeout, this, &MainWindowController::mouseRestoreCheck);
    // Runs last: the panels, tabs, date panel, year overview and search window it fills all exist
    // by now.
    restoreWindowSettings();
}

// The day list is created first because the month strip and date panel take it by reference. Both
// are parented to content here and moved onto the calendar page by buildCalendarPage. m_goTo comes
// from the GoTo factory and must already be set.
QWidget* MainWindowController::buildCentralContent(MainWindow& window)
{
    auto* content = new QWidget(&window);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_dayList =
        new DayList(m_kalender, m_designs, m_kalender.kategorien(), m_kalender.sichtbarkeit(), content);
    m_dayList->setObjectName(QStringLiteral("C"));
    m_monthStrip = new MonthStrip(*m_dayList, content);
    m_datePanel = new DatePanel(*m_dayList, m_goTo, content);

    // The top bar is built here, before the splitter, so it sits above the pages in the vertical
    // layout.
    layout->addWidget(buildTopBar(content));

    m_splitter = new QSplitter(Qt::Horizontal, content);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_pages = new QTabWidget(m_splitter);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // The calendar page must stay tab 0: kalenderSeiteZeigen, kalenderFokusAufSeite and the date
    // panel's predicate all test or set index 0.
    m_pages->addTab(buildCalendarPage(m_pages), QStringLiteral("Kalender"));
    m_yearlyTab = new YearlyListTab(m_kalender, m_pages);
    m_pages->addTab(m_yearlyTab, QStringLiteral("jährliche Termine"));
    m_seriesTab = new SeriesListTab(m_kalender, m_pages);
    m_pages->addTab(m_seriesTab, QStringLiteral("Serientermine"));
    m_splitter->addWidget(m_pages);
    m_splitter->addWidget(buildSidePanel(m_splitter));
    // Only the pages grow when the window widens; the side panel keeps its width.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // The stored side panel width, 300 when missing, is the same value storeWindowSettings writes
    // back.
    const int breite = m_settings.intValue(kHauptfenster, QStringLiteral("Panel1.Width"), 300);
    // With a window 1000 wide and a stored width of 300 the sizes are {700, 300}; with a window
    // 400 wide they are {200, 300}, since the pages never get less than 200.
    m_splitter->setSizes({qMax(200, window.width() - breite), breite});
    layout->addWidget(m_splitter, 1);

    // At the top right of the pages, beside their tabs.
    m_pages->setCornerWidget(m_datePanel, Qt::TopRightCorner);
    return content;
}

// TwoGroupBarLayout gets two containers: the left one holds the design selector, the category
// filters and the sub-controllers' tool buttons, the right one holds the navigation and window
// buttons.
QWidget* MainWindowController::buildTopBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* barLayout = new TwoGroupBarLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    auto* links = new QWidget(bar);
    auto* layout = new QHBoxLayout(links);
    layout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(links);
    // The design selector reads and writes its choice through the settings store it is given.
    m_designSelector = new DesignSelector(m_designs, &m_settings, bar);
    m_designSelector->setObjectName(QStringLiteral("CBDesign"));
    layout->addWidget(m_designSelector);
    m_filterBar = new CategoryFilterBar(m_kalender.sichtbarkeit(), m_kalender.kategorien(), bar);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_reminders->buildToolButtons(bar));
    layout->addWidget(m_exchange->buildToolButton(bar));
    layout->addWidget(m_sync->buildToolButton(bar));

    auto* rechts = new QWidget(bar);
    layout = new QHBoxLayout(rechts);
    layout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(rechts);

    // The year button only shows the year overview window created by its factory; it does not move
    // the focus.
    auto* jahr = new QPushButton(QStringLiteral("Jahr"), bar);
    jahr->setObjectName(QStringLiteral("BtnJUe"));
    jahr->setToolTip(QStringLiteral("Zeigt die Jahresübersicht an [F12]"));
    connect(jahr, &QPushButton::clicked, this, [this] { m_yearOverview->show(); });
    auto* heute = new QPushButton(QStringLiteral("Heute"), bar);
    // fillHooks' focusTodayButton finds this button by the object name "BitBtn2", so renaming it
    // breaks that hook.
    heute->setObjectName(QStringLiteral("BitBtn2"));
    heute->setToolTip(QStringLiteral("Springt zum heutigen Tag [F5]"));
    connect(heute, &QPushButton::clicked, this, &MainWindowController::heuteZeigen);
    auto* geheZu = new QPushButton(QStringLiteral("Gehe zu..."), bar);
    geheZu->setObjectName(QStringLiteral("dxButton6"));
    geheZu->setToolTip(
        QStringLiteral("Öffnet ein Fenster, mit dem zum eingegebenen Datum gesprungen werden kann. [F4]"));
    connect(geheZu, &QPushButton::clicked, this, &MainWindowController::geheZuOeffnen);
    // A right-click offers the months, as on the month strip.
    geheZu->setContextMenuPolicy(Qt::CustomContextMenu);
    // geheZu is captured by pointer; the button and the connection both belong to the bar, so the
    // pointer stays valid while the lambda can run.
    connect(geheZu, &QWidget::customContextMenuRequested, this, [this, geheZu](const QPoint& pos) {
        m_monthStrip->monatePopup()->popup(geheZu->mapToGlobal(pos));
    });
    auto* einstellungen = new QPushButton(QStringLiteral(" Einstellungen"), bar);
    einstellungen->setObjectName(QStringLiteral("dxButton3"));
    einstellungen->setToolTip(QStringLiteral("Öffnet das Einstellungen-Fenster.[F11]"));
    connect(einstellungen, &QPushButton::clicked, this, [this] { openSettings(); });
    // Kept so the F10 shortcut can move the focus to this button before the settings window opens.
    m_einstellungenKnopf = einstellungen;
    auto* hilfe = new QPushButton(QStringLiteral("Hilfe"), bar);
    hilfe->setToolTip(QStringLiteral("Hilfe, Tipps und Tastenkombinationen [F1]"));
    // Help tries to hand the focus back to the calendar before showing, while Info shows first and
    // then does so.
    connect(hilfe, &QPushButton::clicked, this, [this] {
        kalenderFokusAufSeite();
        m_help->zeigen();
    });
    auto* info = new QPushButton(QStringLiteral("Info"), bar);
    info->setToolTip(QStringLiteral("Info über Tirsanel"));
    connect(info, &QPushButton::clicked, this, [this] {
        m_about->zeigen();
        kalenderFokusAufSeite();
    });
    layout->addWidget(jahr);
    layout->addWidget(heute);
    layout->addWidget(geheZu);
    layout->addWidget(einstellungen);
    layout->addWidget(hilfe);
    layout->addWidget(info);
    return bar;
}

// Moves the day list and month strip from content onto the calendar page: the month strip sits on
// the left at its own width, and the day list takes all remaining space through stretch 1.
QWidget* MainWindowController::buildCalendarPage(QWidget* parent)
{
    auto* seite = new QWidget(parent);
    seite->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QHBoxLayout(seite);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_dayList->setParent(seite);
    m_monthStrip->setParent(seite);
    layout->addWidget(m_monthStrip);
    layout->addWidget(m_dayList, 1);
    return seite;
}

QWidget* MainWindowController::buildSidePanel(QWidget* parent)
{
    // The side panel also hosts the sync controller's status panel, which is created with the task
    // panel as parent.
    m_taskPanel = new TaskPanel(m_kalender, parent);
    m_taskPanel->setObjectName(QStringLiteral("Panel1"));
    m_taskPanel->setSyncStatusWidget(m_sync->buildStatusPanel(m_taskPanel));
    return m_taskPanel;
}

// Read from the settings window on each call, so it always reflects the current options.
int MainWindowController::anzeigeMonate() const
{
    return m_settingsWindow->einstellungen().AnzeigeMonate;
}

int MainWindowController::heuteYOffset() const
{
    return m_settingsWindow->einstellungen().HeuteYOffset;
}

// Builds one set of drawing options from the current settings and pushes it to the day list, year
// overview and search window, so all three draw alike.
void MainWindowController::applyDisplaySettings()
{
    const Einstellungen& e = m_settingsWindow->einstellungen();
    ZeichenOptionen o = ZeichenOptionen::aus(e);
    // The moon phase switches come from the loaded holidays, so this must run after the holidays
    // are loaded (see termineLaden).
    const QString spezial = m_kalender.feiertage().spezialFlags();
    // Four switches taken from flag positions 5 to 8: mondphasen[0] gets position 5 and
    // mondphasen[3] gets position 8.
    for (int i = 0; i < 4; ++i)
        o.mondphasen[i] = Feiertage::flag(spezial, 5 + i);
    m_dayList->setZeichenOptionen(o);
    m_yearOverview->setZeichenOptionen(o);
    m_search->setZeichenOptionen(o);
    // Also hands the automatic-sync option on to the calendar every time the display settings are
    // applied.
    m_kalender.setSyncAutomatisch(e.SynchronisationAktiv);
}

// Each connection uses the widget it acts on as receiver, so the connection ends when that widget
// is destroyed.
void MainWindowController::connectSettings()
{
    TForm3* f = m_settingsWindow;
    // The settings window deletes old entries through the command object; the lambda returns that
    // command's result to the window.
    f->setAlteTermineLoeschen([this](int monate) { return m_befehle->deleteOldTermins(monate); });
    // A new month count rebuilds the list around today and then jumps back to today.
    connect(f, &TForm3::anzeigeMonateGeaendert, m_dayList, [this](int monate) {
        m_dayList->umHeuteAufbauen(monate);
        m_dayList->BitBtn2Click();
    });
    connect(f, &TForm3::heuteYOffsetGeaendert, m_dayList, [this](int offset) {
        m_dayList->setHeuteYOffset(offset);
        m_dayList->BitBtn2Click();
    });
    connect(f, &TForm3::darstellungGeaendert, this, [this] { applyDisplaySettings(); });
    connect(f, &TForm3::feiertageNeuGeladen, this, [this] {
        applyDisplaySettings();
        m_dayList->CneuFuellenClick();
    });
    // Editing categories only repaints the list; kategorienUebernommen then applies them fully
    // through applyCategories.
    connect(f, &TForm3::kategorienBearbeitet, m_dayList->viewport(), qOverload<>(&QWidget::update));
    connect(f, &TForm3::kategorienUebernommen, this, [this] { applyCategories(); });
    connect(f, &TForm3::syncInformationZurueckgesetzt, m_dayList, [this] { m_dayList->CneuFuellenClick(); });
    connect(f, &TForm3::hilfeAngefordert, m_help, &HelpWindow::zeigen);
    connect(f, &TForm3::geschlossen, this, [this] {
        applyDisplaySettings();
        m_dayList->viewport()->update();
    });
    // Both the settings window and the commands can end the program; each goes straight to
    // QApplication::quit.
    connect(f, &TForm3::programmBeenden, qApp, &QApplication::quit);
    connect(m_filterBar, &CategoryFilterBar::kategorienBearbeiten, this,
            [this] { openSettings(TForm3::KategorienSeite); });
    connect(m_befehle.get(), &TerminBefehle::tagesNotizAngefordert, this, &MainWindowController::openDayNote);
    connect(m_dayList, &DayList::notizOeffnen, this, &MainWindowController::openDayNote);
}

// The int is cast to TForm3::Seite, so it must be a valid page value; the category filter bar
// passes TForm3::KategorienSeite.
void MainWindowController::openSettings(int seite)
{
    m_settingsWindow->oeffnen(static_cast<TForm3::Seite>(seite));
}

void MainWindowController::openSettings()
{
    m_settingsWindow->oeffnen();
}

// Switches to the calendar tab first so the jump to today happens in a visible list.
void MainWindowController::heuteZeigen()
{
    kalenderSeiteZeigen();
    m_dayList->BitBtn2Click();
}

void MainWindowController::geheZuOeffnen()
{
    kalenderSeiteZeigen();
    // The dialog receives the day list so it can move it to the date the user enters.
    m_goTo->dxButton6Click(*m_dayList);
}

// After the help or the about window the user goes on in the calendar, when it is showing.
void MainWindowController::kalenderFokusAufSeite()
{
    // The focus goes to the day list only when the calendar tab is current and the list is enabled
    // and visible; otherwise it stays where it is.
    if (m_pages->currentIndex() == 0 && m_dayList->isEnabled() && m_dayList->isVisible())
        m_dayList->setFocus();
}

// OpenTagesNotiz is given the day's record and a callback that opens the note window on the
// prepared content; the list is repainted as soon as the call returns.
void MainWindowController::openDayNote(const QDate& tag)
{
    OpenTagesNotiz(m_kalender, tag, m_kalender.GetTag(tag),
                   [this](const TagesNotizInhalt& inhalt) { m_dayNote->bearbeiten(inhalt); });
    m_dayList->viewport()->update();
}

// The main window calls these hooks at points of its own choosing. Each lambda reads the
// controller's state when it runs, so the values are current at that moment and not fixed at
// attach time.
void MainWindowController::fillHooks(MainWindow& window)
{
    MainWindow::Hooks& h = window.hooks();
    h.loadDesigns = [this] {
        // The design list is loaded for the screen's logical DPI, rounded; without a screen the
        // default of 96 is used.
        const int dpi = m_window->screen() ? qRound(m_window->screen()->logicalDotsPerInch()) : 96;
        return m_designSelector->designListeLaden(dpi);
    };
    h.loadTodoNote = [this] { m_taskPanel->todoLaden(); };
    h.readAutostartSetting = [this] { m_settingsWindow->autostartAusSystemLesen(); };
    h.applyDisplaySettings = [this] { applyDisplaySettings(); };
    h.minimizeOnClose = [this] { return m_settingsWindow->einstellungen().MinimizeOnClose; };
    h.startMinimized = [this] { return m_settingsWindow->einstellungen().startminimized; };
    h.mouseRestoreOnTray = [this] { return m_settingsWindow->einstellungen().DoMouseRestore; };
    h.autoSyncActive = [this] { return m_settingsWindow->einstellungen().SynchronisationAktiv; };
    h.loadCustomColours = [this] { loadCustomColours(); };
    h.saveCustomColours = [this] { saveCustomColours(); };
    h.loadCategories = [this] {
        // Every show reads the list again; the marks of the further categories come back
        // from their hint, as long as it fits the list.
        const QString marken = m_kalender.sichtbarkeit().weitereHint();
        m_kalender.KategorienLaden();
        applyCategories();
        m_kalender.sichtbarkeit().weitereAusHint(marken);
        m_filterBar->zustandUebernehmen();
    };
    // The order matters: applyDisplaySettings reads the moon flags from the holidays just loaded;
    // the note files and entries follow, and watching for changes starts only once everything is
    // in memory.
    h.termineLaden = [this] {
        m_kalender.FeiertageLaden(m_kalender.gespeicherteFeiertagsEinstellungen());
        applyDisplaySettings();
        m_kalender.NotizdateienLaden();
        m_kalender.TermineLaden();
        m_kalender.aenderungenBeobachten();
    };
    h.rebuildDayList = [this] {
        // The offset is set before the rebuild so the new rows are placed with it.
        m_dayList->setHeuteYOffset(heuteYOffset());
        m_dayList->umHeuteAufbauen(anzeigeMonate());
    };
    h.showFirstPage = [this] { kalenderSeiteZeigen(); };
    h.showInfoWindow = [this] {
        m_about->zeigenMitTimer();
        kalenderFokusAufSeite();
    };
    h.goToToday = [this] { m_dayList->BitBtn2Click(); };
    h.rebuildMonthPopup = [this] { m_monthStrip->setPopupMonths(); };
    h.saveTodoIfChanged = [this] { m_taskPanel->todoSpeichernWennGeaendert(); };
    h.refreshTaskPanel = [this] {
        m_taskPanel->fillCBListe();
        m_taskPanel->AufgabenRefresh();
    };
    h.storeWindowSettings = [this] { storeWindowSettings(); };
    h.focusDayList = [this] { m_dayList->setFocus(); };
    // The main window's place is kept in its section of the settings file.
    h.loadPlacement = [this]() -> std::optional<WindowPlacement> {
        const auto geometry = m_settings.geometry(kHauptfenster);
        if (!geometry)
            return std::nullopt;
        // Stored state 2 means maximized; any other stored state gives a normal window, and
        // savePlacement writes only 2 or 0.
        return WindowPlacement{geometry->rect, geometry->state == 2};
    };
    h.savePlacement = [this](const WindowPlacement& placement) {
        m_settings.setGeometry(kHauptfenster,
                               SettingsStore::Geometry{placement.geometry, placement.maximized ? 2 : 0});
    };
    // The button is looked up by its object name each time; if it is not found, the focus stays
    // unchanged.
    h.focusTodayButton = [this, &window] {
        if (auto* heute = window.findChild<QPushButton*>(QStringLiteral("BitBtn2")))
            heute->setFocus();
    };
    // The rows of the new day are built from scratch: no day record or stacking level
    // of yesterday survives the change of day.
    h.clearWorkingLists = [this] { m_kalender.tage().neuFuellen(); };
}

// The 16 custom colours of the colour dialog live in "Farben.ini"; the file is
// written back only when they changed.
void MainWindowController::loadCustomColours()
{
    // A missing file leaves the dialog's colours and m_farbenText unchanged. Otherwise the file's
    // text is kept so saveCustomColours can compare against it.
    const SideFiles::FarbenDatei datei = m_kalender.seitendateien().loadFarben();
    if (!datei.vorhanden)
        return;
    m_farbenText = datei.text;
    // Slots without a stored value keep the dialog's current colour.
    for (int i = 0; i < int(datei.farben.size()); ++i) {
        if (datei.farben[i])
            QColorDialog::setCustomColor(i, qfarbe(static_cast<TColor>(*datei.farben[i])));
    }
}

void MainWindowController::saveCustomColours()
{
    // Starts with an empty EigeneFarben, so only the slots filled below carry a colour.
    EigeneFarben farben;
    for (int i = 0; i < int(farben.size()); ++i) {
        const QColor c = QColorDialog::customColor(i);
        // The dialog fills unset slots with white; only colours the user chose count.
        if (c.isValid() && c != QColor(Qt::white))
            farben[i] = static_cast<quint32>(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
    // m_farbenText is the text read at load time, the basis for the "only when changed" check.
    m_kalender.seitendateien().saveFarbenIfChanged(farben, m_farbenText);
}

// While the window is hidden, the mouse at the chosen screen edge brings it back.
void MainWindowController::mouseRestoreCheck()
{
    // Each timer tick reads the chosen edge from the current settings.
    const Einstellungen& e = m_settingsWindow->einstellungen();
    // Uses the screen under the cursor, falls back to the primary screen, and does nothing when
    // there is no screen at all.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const bool amRand =
        mausAmRand(QCursor::pos(), screen->geometry(), static_cast<Bildschirmrand>(e.welcherRand));
    // mouseRestoreSchritt returns three independent decisions from the edge test, the tray state
    // and whether the egg timer runs hidden; each is carried out below on its own.
    const MausRandAktion aktion =
        mouseRestoreSchritt(amRand, m_window->inTray(), m_reminders->eieruhrLaeuftVersteckt());
    if (aktion.timerStoppen)
        m_window->timer(QStringLiteral("MouseRestore"))->stop();
    if (aktion.hauptfensterZeigen)
        m_window->showFromTray();
    if (aktion.eieruhrZeigen)
        m_reminders->eieruhrZeigen();
}

// The editor's category list and the commands' default category are refreshed on every
// application, unlike the stored filter states.
void MainWindowController::applyCategories()
{
    m_filterBar->kategorienAnwenden();
    // The stored filter states and check marks are read once, after the first
    // application of the list: later applications must not undo the user's toggles.
    if (!m_filterGelesen) {
        m_filterBar->einstellungenLesen(m_settings);
        m_filterGelesen = true;
    }
    m_editor->setKategorien(m_kalender.kategorien());
    m_befehle->setStandardKategorie(m_kalender.kategorien().standard());
}

void MainWindowController::restoreWindowSettings()
{
    // Each panel reads its own keys from the main window's section; the search window uses its own
    // section.
    m_taskPanel->einstellungenLaden(m_settings, kHauptfenster);
    m_yearlyTab->einstellungenLaden(m_settings, kHauptfenster);
    m_datePanel->einstellungenLaden(m_settings, kHauptfenster);
    m_yearOverview->einstellungenLaden(m_settings, kHauptfenster);
    m_search->einstellungenLaden(m_settings);
}

void MainWindowController::storeWindowSettings()
{
    // The Batch object lives until the end of the method, so all the writes below are grouped into
    // one batch.
    SettingsStore::Batch batch(m_settings);
    m_filterBar->einstellungenSchreiben(m_settings);
    m_datePanel->einstellungenSpeichern(m_settings, kHauptfenster);
    m_yearOverview->einstellungenSpeichern(m_settings, kHauptfenster);
    m_taskPanel->einstellungenSpeichern(m_settings, kHauptfenster);
    m_yearlyTab->einstellungenSpeichern(m_settings, kHauptfenster);
    m_search->einstellungenSpeichern(m_settings);
    // Stores the width of the second pane, the side panel, under the key that buildCentralContent
    // reads; any other pane count leaves the key unchanged.
    if (m_splitter->sizes().size() == 2)
        m_settings.setInt(kHauptfenster, QStringLiteral("Panel1.Width"), m_splitter->sizes().at(1));
}

// Must run before each command: the command object works only on the state copied here. The
// current day, the dates of all selected rows, and a popup target of -1 are set, and -1 means no
// task panel entry is the target.
void MainWindowController::syncCommandState()
{
    m_befehle->setAktuellerTag(m_dayList->aktuellerTag());
    QList<QDate> tage;
    for (int row : m_dayList->selectedRows())
        tage.append(m_dayList->dateOfRow(row));
    m_befehle->setMarkierteTage(tage);
    m_befehle->setPopupZiel(-1);
}

// Handlers that start a command first call syncCommandState so it sees the current day and
// selection; moving and duplicating go straight to the command object with the data their signals
// carry.
void MainWindowController::connectDayList()
{
    TerminBefehle* b = m_befehle.get();
    connect(m_dayList, &DayList::neuerTermin, this, [this, b](const QDate&) {
        syncCommandState();
        b->NeuenTermin1Click();
    });
    connect(m_dayList, &DayList::terminAendern, this, [this, b](const TerminPtr& t, const QDate&) {
        syncCommandState();
        b->TerminAendern(t, QStringLiteral("Termin ändern..."));
    });
    connect(m_dayList, &DayList::terminLoeschen, this, [this, b](const TerminPtr& t, const QDate& tag) {
        syncCommandState();
        b->TerminAmTagLoeschen(t, tag);
    });
    connect(m_dayList, &DayList::terminVerschieben, b, &TerminBefehle::TerminVerschieben);
    connect(m_dayList, &DayList::duplikatAnlegen, b, &TerminBefehle::DuplikatAnlegen);
    connect(m_dayList, &DayList::tagesKontextMenue, this, &MainWindowController::showDayMenu);
    connect(m_dayList, &DayList::terminKontextMenue, this, [this](const TerminPtr&, const QPoint& global) {
        syncCommandState();
        showEntryMenu(global);
    });
    connect(m_dayList, &DayList::jahresuebersichtOeffnen, this, [this] { m_yearOverview->show(); });
    connect(m_yearOverview, &YearOverviewWindow::tagAnspringen, m_dayList,
            [this](qint64 tag) { m_dayList->JumpToDate(tag); });
    connect(m_designSelector, &DesignSelector::hauptDesignGeladen, m_dayList, &DayList::designGeaendert);
    connect(m_designSelector, &DesignSelector::jahresDesignGeladen, m_yearOverview,
            qOverload<>(&QWidget::update));
    // The selector is given a predicate instead of a flag, so it asks whether the year overview is
    // visible each time it needs to know.
    m_designSelector->setJahresuebersichtSichtbar([this] { return m_yearOverview->isVisible(); });
    connect(m_filterBar, &CategoryFilterBar::filterGeaendert, this,
            [this] { m_dayList->CneuFuellenClick(); });
    connect(b, &TerminBefehle::kalenderNeuZeichnen, m_dayList->viewport(), qOverload<>(&QWidget::update));
    connect(b, &TerminBefehle::kalenderFokus, m_dayList, qOverload<>(&QWidget::setFocus));
    connect(b, &TerminBefehle::duplizierModusGeaendert, m_dayList, &DayList::setDuplizierModus);
    // The command object chooses the label's text and whether it gets a yellow background; without
    // yellow the style sheet is cleared.
    connect(b, &TerminBefehle::heuteLabelSetzen, this, [this](const QString& text, bool gelb) {
        m_window->todayLabel()->setText(text);
        m_window->todayLabel()->setStyleSheet(gelb ? QStringLiteral("background: yellow;") : QString());
    });
    connect(b, &TerminBefehle::programmBeenden, qApp, &QApplication::quit);
}

// The day menu's actions live on the list: their shortcuts work whenever it has the focus,
// not only while the menu is open.
void MainWindowController::tagesAktionenAnlegen()
{
    // Actions are made in menu order, separators skipped; showDayMenu pairs them with the menu
    // entries by walking the same list in the same order, so both loops must skip the same
    // entries.
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (e.trenner())
            continue;
        auto* a = new QAction(e.text, m_dayList);
        a->setObjectName(e.name);
        if (!e.kuerzel.isEmpty())
            a->setShortcut(QKeySequence(e.kuerzel));
        // With a widget context the key works only while the day list itself has the focus.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(!e.immerAus);
        m_dayList->addAction(a);
        // Every entry that is not a separator carries a command, which is dereferenced here and
        // copied into the lambda.
        const Befehl befehl = *e.befehl;
        connect(a, &QAction::triggered, this, [this, befehl] { tagesBefehl(befehl); });
        m_tagesAktionen.append(a);
    }
}

// Shared by the day menu and the day list shortcuts: the clipboard command is handled here,
// exchange commands go to the exchange controller, and everything else goes to the command object.
void MainWindowController::tagesBefehl(Befehl befehl)
{
    // A shortcut may come while more rows are selected than the command takes.
    if (!tagesMenueAktiv(befehl, m_dayList->selectedCount()))
        return;
    syncCommandState();
    // Copies the selected days as text lines, keeping only the entries the current filters show,
    // joined with CR LF.
    if (befehl == Befehl::MarkierteTageZwischenablage) {
        QList<TagPtr> tage;
        for (int row : m_dayList->selectedRows())
            tage.append(m_kalender.GetTag(m_dayList->dateOfRow(row)));
        const Sichtbarkeit& sicht = m_kalender.sichtbarkeit();
        QApplication::clipboard()->setText(MarkierteTageText::zeilen(tage, [&sicht](const TTermin& t) {
                                               return sicht.showThisT(t);
                                           }).join(QStringLiteral("\r\n")));
        return;
    }
    // A true result means the exchange controller handled the command itself.
    if (m_exchange->tagesBefehl(befehl))
        return;
    m_befehle->ausfuehren(befehl);
}

// The shared actions are enabled for the current selection only while the menu is open, and reset
// afterward.
void MainWindowController::showDayMenu(const QPoint& global)
{
    syncCommandState();
    QMenu menu(m_dayList);
    const int markiert = m_dayList->selectedCount();
    int i = 0;
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (e.trenner()) {
            menu.addSeparator();
            continue;
        }
        // i counts only non-separator entries, so it matches the index in m_tagesAktionen given by
        // tagesAktionenAnlegen.
        QAction* a = m_tagesAktionen.at(i++);
        a->setEnabled(!e.immerAus && tagesMenueAktiv(*e.befehl, markiert));
        menu.addAction(a);
    }
    // The subscription controller may add entries of its own after the day entries.
    m_abos->menueErgaenzen(menu, m_window);
    // exec blocks until the menu closes, so the reset below runs only after the chosen action has
    // been carried out.
    menu.exec(global);
    // The shortcuts stay on; the command checks the selection when it comes.
    int k = 0;
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (!e.trenner())
            m_tagesAktionen[k++]->setEnabled(!e.immerAus);
    }
}

// The actions are made anew each time and belong to the menu on the stack, so they are destroyed
// when the method returns.
void MainWindowController::showEntryMenu(const QPoint& global)
{
    QMenu menu(m_dayList);
    for (const MenuEintrag& e : terminPopupMenue()) {
        if (e.trenner()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(e.text);
        a->setObjectName(e.name);
        a->setEnabled(!e.immerAus);
        // The checkable entry shows whether the command object is in duplicate mode at the moment
        // the menu opens.
        if (e.abhakbar) {
            a->setCheckable(true);
            a->setChecked(m_befehle->duplizierModus());
        }
        const Befehl befehl = *e.befehl;
        connect(a, &QAction::triggered, this, [this, befehl] { m_befehle->ausfuehren(befehl); });
    }
    menu.exec(global);
}

// All shortcuts belong to the main window and work while any widget in it has the focus, unlike
// the day actions, which need the list to have the focus.
void MainWindowController::installShortcuts(MainWindow& window)
{
    auto kurz = [&window, this](const QKeySequence& taste, auto&& aktion) {
        auto* s = new QShortcut(taste, &window);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, aktion);
    };
    kurz(QKeySequence(Qt::Key_F2), [this] { m_designSelector->naechstesDesign(); });
    kurz(QKeySequence(Qt::Key_F4), [this] { geheZuOeffnen(); });
    kurz(QKeySequence(Qt::Key_F5), [this] { heuteZeigen(); });
    kurz(QKeySequence(Qt::Key_F8), [this] { m_taskPanel->todo()->setFocus(); });
    kurz(QKeySequence(Qt::SHIFT | Qt::Key_Insert), [this] { m_taskPanel->BtnNewTaskClick(); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openSearch(false); });
    // F3 continues the last search when it has results; otherwise it opens a new one, as Ctrl+F
    // does.
    kurz(QKeySequence(Qt::Key_F3), [this] { openSearch(m_search->hatErgebnisse()); });
    kurz(QKeySequence(Qt::Key_F12), [this] { m_yearOverview->show(); });
    kurz(QKeySequence(Qt::Key_F1), [this] { m_help->zeigen(); });
    kurz(QKeySequence(Qt::Key_F10), [this] {
        m_einstellungenKnopf->setFocus();
        openSettings();
    });
    kurz(QKeySequence(Qt::Key_F11), [this] { openSettings(); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { m_dayList->selectAll(); });
    kurz(QKeySequence(Qt::Key_F6), [this] { ordnerOeffnen(m_kalender.datenordner()); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { ordnerOeffnen(m_programFolder); });

    // Ctrl+1 ... Ctrl+4 toggle the colour categories, Ctrl+5 ... Ctrl+0 the further ones.
    const int ziffern[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                           Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    // The digit at index i gives category i + 1: Ctrl+1 gives 1 and Ctrl+0, at index 9, gives 10.
    for (int i = 0; i < 10; ++i)
        kurz(QKeySequence(Qt::CTRL | ziffern[i]), [this, i] { kategorieUmschalten(i + 1); });
    // "^" and Ctrl+^ are no shortcuts: as a dead key "^" is no key sequence (eventFilter).
    kurz(QKeySequence(Qt::Key_Escape), [this] {
        // An open drop-down list (list or design selector) takes Esc for itself.
        if (klappListeSchliessen() || KlappListenTasten::gehoertKlappListe(Qt::Key_Escape))
            return;
        // Esc undoes one thing at a time, in order: a running move, then duplicate mode, then the
        // entry selection of the focused list; only when none applies does it close the main
        // window.
        if (m_dayList->verschiebungAbbrechen())
            return;
        if (m_befehle->DuplizierenBeenden())
            return;
        if (m_dayList->hasFocus() && m_dayList->terminAuswahlAufheben())
            return;
        m_window->close();
    });
}

// Watches two things: clicks on the today label, and key presses anywhere in the application,
// which come through the filter installed in attach.
bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_heuteLabel) {
        // Only a left press on the label is consumed; all other label events pass on.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            heuteZeigen();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* taste = static_cast<QKeyEvent*>(event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Ignores keys from other top-level windows and any key that CircumflexKey does not recognise
    // as "^".
    if (!w || w->window() != m_window || !CircumflexKey::matches(*taste))
        return false;
    // Also in the to-do note: the key switches and is never typed there.
    if (taste->modifiers() & Qt::ControlModifier)
        kategorieUmschalten(0);
    else
        alleFilterUmschalten();
    // Accepting and returning true stops the key, so it never reaches the focused widget.
    taste->accept();
    return true;
}

// Gives the side panel and the list tabs callbacks into the command object, and links their
// signals to the day list so all views stay consistent.
void MainWindowController::connectPanels()
{
    TerminBefehle* b = m_befehle.get();
    // The lambdas hold a raw pointer to the command object, which the controller owns for its
    // whole lifetime.
    auto aendern = [b](const TerminPtr& t, const QString& titel) { return b->TerminAendern(t, titel); };
    auto loeschen = [b](const TerminPtr& t, const QDate& tag) { return b->TerminLoeschen(t, tag); };
    m_taskPanel->setTerminAendern(aendern);
    m_taskPanel->setAktuellesDatum([b] { return b->aktuellesDatum(); });
    m_taskPanel->setStandardKategorie([this] { return m_kalender.kategorien().standard(); });
    m_yearlyTab->setTerminAendern(aendern);
    m_yearlyTab->setTerminLoeschen(loeschen);
    m_seriesTab->setTerminAendern(aendern);
    m_seriesTab->setTerminLoeschen(loeschen);

    connect(m_taskPanel, &TaskPanel::kalenderNeuFuellen, m_dayList,
            [this] { m_dayList->CneuFuellenClick(); });
    connect(m_taskPanel, &TaskPanel::kalenderNeuZeichnen, m_dayList->viewport(),
            qOverload<>(&QWidget::update));
    connect(m_taskPanel, &TaskPanel::kalenderFokus, m_dayList, qOverload<>(&QWidget::setFocus));
    connect(m_taskPanel, &TaskPanel::terminPopupAngefordert, this, [this](int index, const QPoint& global) {
        syncCommandState();
        // syncCommandState resets the popup target to -1, so the task panel's index must be set
        // after it for the menu's commands to act on that entry.
        m_befehle->setPopupZiel(index);
        showEntryMenu(global);
    });
    connect(b, &TerminBefehle::aufgabenGeaendert, m_taskPanel, [this] {
        m_taskPanel->fillCBListe();
        m_taskPanel->AufgabenRefresh();
    });
    connect(m_dayList, &DayList::terminAbgehakt, m_taskPanel, &TaskPanel::AufgabenRefresh);
    connect(b, &TerminBefehle::jaehrlicheGeaendert, m_yearlyTab, [this] {
        // The yearly list is refilled only while it is visible.
        if (m_yearlyTab->isVisible())
            m_yearlyTab->TabSheet3Show();
    });
    connect(m_yearlyTab, &YearlyListTab::neuAngefordert, b, [b] { b->dxButton9Click(false); });
    connect(m_seriesTab, &SeriesListTab::neuAngefordert, b, [b] { b->NeuerSerientermin1Click(); });
    // The same refill is shared by the yearly and series tabs.
    auto neuFuellen = [this] { m_dayList->CneuFuellenClick(); };
    connect(m_yearlyTab, &YearlyListTab::termineGeaendert, m_dayList, neuFuellen);
    connect(m_seriesTab, &SeriesListTab::termineGeaendert, m_dayList, neuFuellen);
    connect(m_filterBar, &CategoryFilterBar::filterGeaendert, m_taskPanel, [this] {
        m_taskPanel->fillCBListe();
        m_taskPanel->AufgabenRefresh();
    });
    connect(m_monthStrip, &MonthStrip::kalenderSeiteAnfordern, this,
            &MainWindowController::kalenderSeiteZeigen);
    connect(m_datePanel, &DatePanel::kalenderSeiteAnfordern, this,
            &MainWindowController::kalenderSeiteZeigen);
    // The date panel asks through this predicate each time whether the calendar tab, index 0, is
    // current.
    m_datePanel->setKalenderSeiteAktiv([this] { return m_pages->currentIndex() == 0; });
    connect(m_search, &SearchWindow::trefferGewaehlt, this, [this](qint64 tag, int index) {
        kalenderSeiteZeigen();
        m_dayList->JumpToDate(tag);
        const TagPtr t = m_kalender.GetTag(dateOfDay(tag));
        // The hit index counts entries within the day, and subscribed entries are included when
        // the calendar shows them.
        m_dayList->setAusgewaehlterTermin(trefferImTag(*t, m_kalender.mitAbonnierten(), index));
    });
}

// Entries that tirsanel-cli or another user of the folder stored while the window is
// open appear without a restart. An open editor (or any other modal dialog) may hold an
// entry; the changes then wait until it is closed.
void MainWindowController::connectOutsideChanges()
{
    // A single-shot retry timer for external changes.
    m_outsideRetry = new QTimer(this);
    m_outsideRetry->setSingleShot(true);
    // While a modal dialog is open, takeOverOutsideChanges restarts the timer, so it tries again
    // every 500 ms until no modal dialog is active.
    m_outsideRetry->setInterval(500);
    connect(m_outsideRetry, &QTimer::timeout, this, &MainWindowController::takeOverOutsideChanges);
    connect(&m_kalender, &Kalender::termineVonAussenGeaendert, this,
            &MainWindowController::takeOverOutsideChanges);
    connect(&m_kalender, &Kalender::termineUebernommen, this, &MainWindowController::showTakenOverEntries);
}

void MainWindowController::takeOverOutsideChanges()
{
    // If a change signal arrives while the timer is already waiting, start restarts it, so the
    // countdown begins again from 500 ms.
    if (QApplication::activeModalWidget()) {
        m_outsideRetry->start();
        return;
    }
    m_kalender.aenderungenVonAussenUebernehmen();
}

// Refills the day list and task panel, and the yearly and series tabs only when they are visible.
void MainWindowController::showTakenOverEntries()
{
    m_dayList->CneuFuellenClick();
    m_taskPanel->fillCBListe();
    m_taskPanel->AufgabenRefresh();
    if (m_yearlyTab->isVisible())
        m_yearlyTab->TabSheet3Show();
    if (m_seriesTab->isVisible())
        m_seriesTab->TabSheet2Show();
}

// The sync run works on the window's calendar with the account as the settings window
// holds it at the start of each run, passwords included.
void MainWindowController::connectSyncRun()
{
    // SyncLauf works on the window's calendar and is owned by this controller;
    // connectNewDataPassword also needs it, so it is created first.
    m_syncLauf = std::make_unique<SyncLauf>(m_kalender);
    SyncLauf* lauf = m_syncLauf.get();
    m_sync->setLauf(
        [this, lauf](bool nurUpdate) {
            SyncKonto konto = SyncKonto::aus(m_settingsWindow->einstellungen(), &m_settings);
            konto.benutzerpasswort = m_settingsWindow->passwort(PasswortArt::Benutzerpasswort);
            konto.datenpasswort = m_settingsWindow->passwort(PasswortArt::Datenpasswort);
            konto.proxyPasswort = m_settingsWindow->passwort(PasswortArt::Proxypasswort);
            lauf->setKonto(konto);
            return lauf->starten(nurUpdate ? SyncLauf::Art::Update : SyncLauf::Art::Commit);
        },
        [lauf] { lauf->abbrechen(); });
    // The CalDAV calendar is synced with each run, after the own account's.
    auto* calDav = new CalDavController(m_kalender, m_settings, m_keyring, this);
    // Replaces the run function with a chain that includes the own run; the predicate is false
    // when the server URL is empty or only whitespace. Cancelling still goes to the own run.
    m_sync->setLauf(calDav->verketten(
                        m_sync->lauf(),
                        [this] { return !m_settingsWindow->einstellungen().ServerURL.trimmed().isEmpty(); }),
                    [lauf] { lauf->abbrechen(); });
    SyncController* sync = m_sync.get();
    connect(lauf, &SyncLauf::ledGeaendert, sync, &SyncController::setSyncLED);
    connect(lauf, &SyncLauf::logZeile, sync, &SyncController::logZeile);
    connect(lauf, &SyncLauf::serverLogZeile, sync, &SyncController::serverLogZeile);
    connect(lauf, &SyncLauf::einstellungenOeffnen, sync, &SyncController::einstellungenOeffnen);
    connect(lauf, &SyncLauf::trayHinweis, sync, &SyncController::trayHinweis);
    connect(lauf, &SyncLauf::termineZusammengefuehrt, sync, &SyncController::termineZusammengefuehrt);
    // The CalDAV controller learns that the own run has ended, so the chained step can go on.
    connect(lauf, &SyncLauf::beendet, calDav, &CalDavController::eigenerLaufBeendet);
    calDav->verbinden(*sync, m_settingsWindow);
    // The sync controller's exit-sync state is passed on to the run.
    connect(sync, &SyncController::exitSyncRunningGeaendert, lauf, &SyncLauf::setExitSyncRunning);
    connect(sync, &SyncController::kalenderNeuAnzeigen, this, &MainWindowController::showSyncedEntries);
    // Runs after m_syncLauf exists, which it needs.
    connectNewDataPassword();
}

// A new data password is asked for in the settings window; the entries go out again
// through the window's sync run, with a small window that can cancel it.
void MainWindowController::connectNewDataPassword()
{
    m_neuVerschluesselung = new SyncNeuverschluesselung(m_kalender, *m_syncLauf, this);
    SyncSettingsPage* seite = m_settingsWindow->syncSeite();
    connect(m_neuVerschluesselung, &SyncNeuverschluesselung::passwortGewechselt, seite,
            &SyncSettingsPage::datenpasswortUebernehmen);
    connect(m_neuVerschluesselung, &SyncNeuverschluesselung::beendet, this,
            [](SyncNeuverschluesselung::Ergebnis ergebnis, const QString& meldung) {
                // A run that ends with Fertig is reported as information, any other result as a
                // warning.
                UserDialogs::instance().message(meldung, ergebnis == SyncNeuverschluesselung::Ergebnis::Fertig
                                                             ? UserDialogs::Icon::Information
                                                             : UserDialogs::Icon::Warning);
            });
    connect(seite, &SyncSettingsPage::neuVerschluesselnAngefordert, this,
            [this, seite](const QString& alt, const QString& neu) {
                // Refused while a sync is running, since the re-encryption sends through the same
                // sync run.
                if (m_sync->laeuft()) {
                    UserDialogs::instance().message(
                        QStringLiteral("Es läuft gerade eine Synchronisation. "
                                       "Bitte versuchen Sie es gleich noch einmal."));
                    return;
                }
                SyncKonto konto = SyncKonto::aus(m_settingsWindow->einstellungen(), &m_settings);
                konto.benutzerpasswort = m_settingsWindow->passwort(PasswortArt::Benutzerpasswort);
                konto.datenpasswort = m_settingsWindow->passwort(PasswortArt::Datenpasswort);
                konto.proxyPasswort = m_settingsWindow->passwort(PasswortArt::Proxypasswort);
                // Minimum and maximum both 0 make the dialog show a busy indicator instead of a
                // percentage.
                auto* fortschritt = new QProgressDialog(
                    QStringLiteral("Die Termine werden mit dem neuen Passwort verschlüsselt übertragen..."),
                    QStringLiteral("Abbrechen"), 0, 0, seite->window());
                fortschritt->setObjectName(QStringLiteral("NeuVerschluesselnFortschritt"));
                fortschritt->setWindowTitle(QStringLiteral("Datenverschlüsselungspasswort ändern"));
                fortschritt->setWindowModality(Qt::WindowModal);
                // Shown at once, and kept open by the disabled auto-close and auto-reset until the
                // re-encryption reports beendet and deleteLater removes it.
                fortschritt->setMinimumDuration(0);
                fortschritt->setAutoClose(false);
                fortschritt->setAutoReset(false);
                connect(fortschritt, &QProgressDialog::canceled, m_neuVerschluesselung,
                        &SyncNeuverschluesselung::abbrechen);
                connect(m_neuVerschluesselung, &SyncNeuverschluesselung::beendet, fortschritt,
                        &QObject::deleteLater);
                // If starting fails the dialog is removed without being shown, and a warning
                // appears only when the result carries a message.
                if (const Result gestartet = m_neuVerschluesselung->starten(konto, alt, neu); !gestartet) {
                    fortschritt->deleteLater();
                    if (!gestartet.message().isEmpty())
                        UserDialogs::instance().message(gestartet.message(), UserDialogs::Icon::Warning);
                    return;
                }
                fortschritt->show();
            });
}

// The merge put new objects in the place of the entries it received: every view and
// the alarm list take them from the calendar again.
void MainWindowController::showSyncedEntries()
{
    // The wallpaper is marked outdated so the merged entries reach it too.
    m_kalender.setWallpaperOutdated(true);
    showTakenOverEntries();
    m_reminders->WeckerActiveClick();
}

void MainWindowController::kalenderSeiteZeigen()
{
    m_pages->setCurrentIndex(0);
}

// The day list is told that the search window is open while oeffnen runs, and it is repainted once
// oeffnen has returned.
void MainWindowController::openSearch(bool fortsetzen)
{
    m_dayList->setSuchfensterOffen(true);
    m_search->oeffnen(fortsetzen);
    m_dayList->setSuchfensterOffen(false);
    m_dayList->viewport()->update();
}

// Colour categories toggle their switch directly. Other numbers address the further categories,
// where k - 5 is the index: k = 7 uses index 2 and needs at least three further categories. A
// number that fits neither returns without refreshing anything.
void MainWindowController::kategorieUmschalten(int k)
{
    Sichtbarkeit& sicht = m_kalender.sichtbarkeit();
    if (bool* schalter = sicht.farbSchalter(k))
        *schalter = !*schalter;
    else if (k - 5 < sicht.weitere().size())
        sicht.setWeitere(k, !sicht.KatAktiviert(k));
    else
        return;
    filterAnwenden();
}

void MainWindowController::alleFilterUmschalten()
{
    Sichtbarkeit& s = m_kalender.sichtbarkeit();
    // When every one of the eight switches is off, all are turned on; otherwise all are turned
    // off. With only ShowR on, alleAus is false and everything, the further categories included,
    // goes off.
    const bool alleAus =
        !s.ShowR && !s.ShowG && !s.ShowB && !s.ShowY && !s.ShowN && !s.ShowST && !s.ShowJ && !s.ShowM;
    s.ShowR = s.ShowG = s.ShowB = s.ShowY = s.ShowN = s.ShowST = s.ShowJ = s.ShowM = alleAus;
    s.alleWeiterenSetzen(alleAus);
    filterAnwenden();
}

// The filter bar takes over the new state first, then the day list and task panel are refilled
// with it.
void MainWindowController::filterAnwenden()
{
    m_filterBar->zustandUebernehmen();
    m_dayList->CneuFuellenClick();
    m_taskPanel->fillCBListe();
    m_taskPanel->AufgabenRefresh();
}

// A missing folder only gets a warning. For an existing folder the desktop's file manager opens
// it, and the result of openUrl is not checked.
void MainWindowController::ordnerOeffnen(const QString& ordner)
{
    if (!QFileInfo(ordner).isDir()) {
        UserDialogs::instance().message(QStringLiteral("Der Ordner [") + ordner +
                                            QStringLiteral("] wurde nicht gefunden."),
                                        UserDialogs::Icon::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(ordner));
}

} // namespace tirsanel
