#include "MainWindowController.h"

#include "calendar/TerminBefehle.h"
#include "exchange/MarkierteTageText.h"
#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "ui/CategoryFilterBar.h"
#include "ui/DatePanel.h"
#include "ui/DayList.h"
#include "ui/DesignSelector.h"
#include "ui/GoToDateDialog.h"
#include "ui/MainWindow.h"
#include "ui/MonthStrip.h"
#include "ui/ProgramWindows.h"
#include "ui/TerminForm.h"
#include "ui/YearOverviewWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace tirsanel {

namespace {
const QString kHauptfenster = QStringLiteral("Form1");
} // namespace

MainWindowController::MainWindowController(const QString& programFolder, const QString& dataFolder,
                                           SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_programFolder(programFolder)
    , m_settings(settings)
    , m_kalender(dataFolder, &settings)
    , m_designs(programFolder)
{
}

MainWindowController::~MainWindowController() = default;

void MainWindowController::registerWindows(ProgramWindows& windows)
{
    windows.setFactory(WindowId::GoTo, [this](MainWindow& main, const WindowInfo&) {
        m_goTo = new GoToDateDialog(&main);
        return m_goTo;
    });
    windows.setFactory(WindowId::EntryEditor, [this](MainWindow& main, const WindowInfo&) {
        m_editor = new TTerminForm(&main, &m_settings);
        return m_editor;
    });
    windows.setFactory(WindowId::YearOverview, [this](MainWindow& main, const WindowInfo&) {
        m_yearOverview =
            new YearOverviewWindow(m_kalender, m_designs, m_kalender.kategorien(), m_kalender.sichtbarkeit(), &main);
        m_yearOverview->setWindowFlag(Qt::Window);
        return m_yearOverview;
    });
}

void MainWindowController::attach(ProgramWindows& windows)
{
    m_window = &windows.mainWindow();
    m_befehle = std::make_unique<TerminBefehle>(m_kalender, *m_editor);
    m_window->setCentralContent(buildCentralContent(*m_window));
    fillHooks(*m_window);
    connectDayList();
    installShortcuts(*m_window);
}

QWidget* MainWindowController::buildCentralContent(MainWindow& window)
{
    auto* content = new QWidget(&window);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_dayList = new DayList(m_kalender, m_designs, m_kalender.kategorien(), m_kalender.sichtbarkeit(), content);
    m_dayList->setObjectName(QStringLiteral("C"));
    m_monthStrip = new MonthStrip(*m_dayList, content);
    m_datePanel = new DatePanel(*m_dayList, m_goTo, content);

    layout->addWidget(buildTopBar(content));

    m_splitter = new QSplitter(Qt::Horizontal, content);
    auto* kalenderSeite = new QWidget(m_splitter);
    auto* kalenderLayout = new QHBoxLayout(kalenderSeite);
    kalenderLayout->setContentsMargins(0, 0, 0, 0);
    kalenderLayout->setSpacing(0);
    kalenderLayout->addWidget(m_dayList, 1);
    kalenderLayout->addWidget(m_monthStrip);
    m_splitter->addWidget(kalenderSeite);
    m_splitter->addWidget(buildSidePanel(m_splitter));
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    layout->addWidget(m_splitter, 1);

    window.bottomToolBar()->addWidget(m_datePanel);
    return content;
}

QWidget* MainWindowController::buildTopBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    m_designSelector = new DesignSelector(m_designs, &m_settings, bar);
    m_designSelector->setObjectName(QStringLiteral("CBDesign"));
    layout->addWidget(m_designSelector);
    m_filterBar = new CategoryFilterBar(m_kalender.sichtbarkeit(), m_kalender.kategorien(), bar);
    layout->addWidget(m_filterBar);
    layout->addStretch(1);

    auto* jahr = new QPushButton(QStringLiteral("Jahr"), bar);
    jahr->setObjectName(QStringLiteral("BtnJUe"));
    jahr->setToolTip(QStringLiteral("Zeigt die Jahresübersicht an [F12]"));
    connect(jahr, &QPushButton::clicked, this, [this] { m_yearOverview->show(); });
    auto* heute = new QPushButton(QStringLiteral("Heute"), bar);
    heute->setObjectName(QStringLiteral("BitBtn2"));
    heute->setToolTip(QStringLiteral("Springt zum heutigen Tag [F5]"));
    connect(heute, &QPushButton::clicked, this, [this] { m_dayList->BitBtn2Click(); });
    auto* geheZu = new QPushButton(QStringLiteral("Gehe zu..."), bar);
    geheZu->setObjectName(QStringLiteral("dxButton6"));
    geheZu->setToolTip(QStringLiteral("Springt zu einem beliebigen Datum [F4]"));
    connect(geheZu, &QPushButton::clicked, this, [this] { m_goTo->dxButton6Click(*m_dayList); });
    layout->addWidget(jahr);
    layout->addWidget(heute);
    layout->addWidget(geheZu);
    return bar;
}

QWidget* MainWindowController::buildSidePanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 0, 0, 0);
    m_todo = new QPlainTextEdit(panel);
    m_todo->setObjectName(QStringLiteral("ToDo"));
    m_todo->setToolTip(QStringLiteral("Kleine to-do-Liste für alle anstehenden Arbeiten.[F8]"));
    connect(m_todo, &QPlainTextEdit::textChanged, this, [this] { m_todoChanged = true; });
    layout->addWidget(m_todo, 1);
    panel->resize(m_settings.intValue(kHauptfenster, QStringLiteral("Panel1.Width"), 260), panel->height());
    return panel;
}

int MainWindowController::anzeigeMonate() const
{
    return qBound(1, m_settings.intValue(Kalender::EinstellungenFenster, QStringLiteral("AnzeigeMonate.Value"), 10),
                  240);
}

int MainWindowController::heuteYOffset() const
{
    return m_settings.intValue(Kalender::EinstellungenFenster, QStringLiteral("HeuteYOffset.Value"), 3);
}

void MainWindowController::fillHooks(MainWindow& window)
{
    MainWindow::Hooks& h = window.hooks();
    h.loadDesigns = [this] {
        const int dpi = m_window->screen() ? qRound(m_window->screen()->logicalDotsPerInch()) : 96;
        return m_designSelector->designListeLaden(dpi);
    };
    h.loadTodoNote = [this] { loadTodo(); };
    h.loadCategories = [this] {
        m_kalender.KategorienLaden();
        applyCategories();
    };
    h.termineLaden = [this] {
        m_kalender.FeiertageLaden(m_kalender.gespeicherteFeiertagsEinstellungen());
        m_kalender.NotizdateienLaden();
        m_kalender.TermineLaden();
    };
    h.rebuildDayList = [this] {
        m_dayList->setHeuteYOffset(heuteYOffset());
        m_dayList->umHeuteAufbauen(anzeigeMonate());
    };
    h.goToToday = [this] { m_dayList->BitBtn2Click(); };
    h.rebuildMonthPopup = [this] { m_monthStrip->setPopupMonths(); };
    h.saveTodoIfChanged = [this] { saveTodoIfChanged(); };
    h.storeWindowSettings = [this] { storeWindowSettings(); };
    h.focusDayList = [this] { m_dayList->setFocus(); };
}

void MainWindowController::applyCategories()
{
    m_filterBar->kategorienAnwenden();
    m_filterBar->einstellungenLesen(m_settings);
    m_editor->setKategorien(m_kalender.kategorien());
    m_befehle->setStandardKategorie(m_kalender.kategorien().standard());
}

void MainWindowController::loadTodo()
{
    const QStringList zeilen = m_kalender.seitendateien().loadTodo();
    const QSignalBlocker block(m_todo);
    m_todo->setPlainText(zeilen.join(u'\n'));
    m_todoChanged = false;
}

void MainWindowController::saveTodoIfChanged()
{
    if (!m_todoChanged)
        return;
    if (m_kalender.seitendateien().saveTodo(m_todo->toPlainText().split(u'\n')))
        m_todoChanged = false;
}

void MainWindowController::storeWindowSettings()
{
    SettingsStore::Batch batch(m_settings);
    m_filterBar->einstellungenSchreiben(m_settings);
    m_datePanel->einstellungenSpeichern(m_settings, kHauptfenster);
    m_yearOverview->einstellungenSpeichern(m_settings, kHauptfenster);
    if (m_splitter->sizes().size() == 2)
        m_settings.setInt(kHauptfenster, QStringLiteral("Panel1.Width"), m_splitter->sizes().at(1));
}

void MainWindowController::syncCommandState()
{
    m_befehle->setAktuellerTag(m_dayList->aktuellerTag());
    QList<QDate> tage;
    for (int row : m_dayList->selectedRows())
        tage.append(m_dayList->dateOfRow(row));
    m_befehle->setMarkierteTage(tage);
    m_befehle->setPopupZiel(-1);
}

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
    connect(m_dayList, &DayList::terminKontextMenue, this,
            [this](const TerminPtr&, const QPoint& global) { showEntryMenu(global); });
    connect(m_dayList, &DayList::jahresuebersichtOeffnen, this, [this] { m_yearOverview->show(); });
    connect(m_yearOverview, &YearOverviewWindow::tagAnspringen, m_dayList,
            [this](qint64 tag) { m_dayList->JumpToDate(tag); });
    connect(m_designSelector, &DesignSelector::hauptDesignGeladen, m_dayList, &DayList::designGeaendert);
    connect(m_designSelector, &DesignSelector::jahresDesignGeladen, m_yearOverview, qOverload<>(&QWidget::update));
    connect(m_filterBar, &CategoryFilterBar::filterGeaendert, this, [this] { m_dayList->CneuFuellenClick(); });
    connect(b, &TerminBefehle::kalenderNeuZeichnen, m_dayList->viewport(), qOverload<>(&QWidget::update));
    connect(b, &TerminBefehle::kalenderFokus, m_dayList, qOverload<>(&QWidget::setFocus));
    connect(b, &TerminBefehle::duplizierModusGeaendert, m_dayList, &DayList::setDuplizierModus);
    connect(b, &TerminBefehle::heuteLabelSetzen, this, [this](const QString& text, bool gelb) {
        m_window->todayLabel()->setText(text);
        m_window->todayLabel()->setStyleSheet(gelb ? QStringLiteral("background: yellow;") : QString());
    });
    connect(b, &TerminBefehle::programmBeenden, qApp, &QApplication::quit);
}

void MainWindowController::showDayMenu(const QPoint& global)
{
    syncCommandState();
    QMenu menu(m_dayList);
    const int markiert = m_dayList->selectedCount();
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (e.trenner()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(e.text);
        a->setObjectName(e.name);
        if (!e.kuerzel.isEmpty())
            a->setShortcut(QKeySequence(e.kuerzel));
        a->setEnabled(!e.immerAus && tagesMenueAktiv(*e.befehl, markiert));
        const Befehl befehl = *e.befehl;
        connect(a, &QAction::triggered, this, [this, befehl] {
            if (befehl == Befehl::MarkierteTageZwischenablage) {
                QList<TagPtr> tage;
                for (int row : m_dayList->selectedRows())
                    tage.append(m_kalender.GetTag(m_dayList->dateOfRow(row)));
                const Sichtbarkeit& sicht = m_kalender.sichtbarkeit();
                QApplication::clipboard()->setText(
                    MarkierteTageText::zeilen(tage, [&sicht](const TTermin& t) { return sicht.showThisT(t); })
                        .join(QStringLiteral("\r\n")));
                return;
            }
            m_befehle->ausfuehren(befehl);
        });
    }
    menu.exec(global);
}

void MainWindowController::showEntryMenu(const QPoint& global)
{
    syncCommandState();
    QMenu menu(m_dayList);
    for (const MenuEintrag& e : terminPopupMenue()) {
        if (e.trenner()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(e.text);
        a->setObjectName(e.name);
        a->setEnabled(!e.immerAus);
        if (e.abhakbar) {
            a->setCheckable(true);
            a->setChecked(m_befehle->duplizierModus());
        }
        const Befehl befehl = *e.befehl;
        connect(a, &QAction::triggered, this, [this, befehl] { m_befehle->ausfuehren(befehl); });
    }
    menu.exec(global);
}

void MainWindowController::installShortcuts(MainWindow& window)
{
    auto kurz = [&window, this](const QKeySequence& taste, auto&& aktion) {
        auto* s = new QShortcut(taste, &window);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, aktion);
    };
    kurz(QKeySequence(Qt::Key_F2), [this] { m_designSelector->naechstesDesign(); });
    kurz(QKeySequence(Qt::Key_F4), [this] { m_goTo->dxButton6Click(*m_dayList); });
    kurz(QKeySequence(Qt::Key_F5), [this] { m_dayList->BitBtn2Click(); });
    kurz(QKeySequence(Qt::Key_F8), [this] { m_todo->setFocus(); });
    kurz(QKeySequence(Qt::Key_F12), [this] { m_yearOverview->show(); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_A), [this] { m_dayList->selectAll(); });
    kurz(QKeySequence(Qt::Key_F6), [this] { ordnerOeffnen(m_kalender.datenordner()); });
    kurz(QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { ordnerOeffnen(m_programFolder); });

    // Ctrl+1 ... Ctrl+4 toggle the colour categories, Ctrl+5 ... Ctrl+0 the further ones.
    const int ziffern[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                           Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
    for (int i = 0; i < 10; ++i)
        kurz(QKeySequence(Qt::CTRL | ziffern[i]), [this, i] { kategorieUmschalten(i + 1); });
    for (int taste : {int(Qt::Key_AsciiCircum), int(Qt::Key_Dead_Circumflex)}) {
        kurz(QKeySequence(Qt::CTRL | taste), [this] { kategorieUmschalten(0); });
        kurz(QKeySequence(taste), [this] { alleFilterUmschalten(); });
    }
    kurz(QKeySequence(Qt::Key_Escape), [this] {
        if (m_dayList->verschiebungAbbrechen())
            return;
        if (m_befehle->DuplizierenBeenden())
            return;
        if (m_dayList->hasFocus())
            m_dayList->terminAuswahlAufheben();
    });
}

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
    const bool alleAus = !s.ShowR && !s.ShowG && !s.ShowB && !s.ShowY && !s.ShowN && !s.ShowST && !s.ShowJ && !s.ShowM;
    s.ShowR = s.ShowG = s.ShowB = s.ShowY = s.ShowN = s.ShowST = s.ShowJ = s.ShowM = alleAus;
    s.alleWeiterenSetzen(alleAus);
    filterAnwenden();
}

void MainWindowController::filterAnwenden()
{
    m_filterBar->zustandUebernehmen();
    m_dayList->CneuFuellenClick();
}

void MainWindowController::ordnerOeffnen(const QString& ordner)
{
    if (!QFileInfo(ordner).isDir()) {
        UserDialogs::instance().message(QStringLiteral("Der Ordner [") + ordner + QStringLiteral("] wurde nicht gefunden."),
                                        UserDialogs::Icon::Warning);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(ordner));
}

} // namespace tirsanel
