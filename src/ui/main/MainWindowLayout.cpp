/*
 * Builds the main window's central content: a top bar above a horizontal splitter, with tabbed
 * pages on one side and the task panel on the other. bauen creates the day list first, then the
 * month strip and date panel that both take it. It then calls buildTopBar, buildCalendarPage and
 * buildSidePanel, and each of these keeps the widgets it makes in members. The top-bar buttons
 * only emit this object's request signals. The reminder, exchange, sync and sync-status widgets
 * come from the Werkzeuge passed in, each built with the parent given here.
 */
#include "MainWindowLayout.h"

#include "calendar/Kalender.h"
#include "ui/main/CategoryFilterBar.h"
#include "ui/main/DatePanel.h"
#include "ui/main/DayList.h"
#include "ui/main/DesignSelector.h"
#include "ui/main/MainWindow.h"
#include "ui/main/MonthStrip.h"
#include "ui/main/SeriesListTab.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TwoGroupBarLayout.h"
#include "ui/main/YearlyListTab.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tirsanel {

// Only keeps the calendar, designs and settings; no widget exists until bauen runs.
MainWindowLayout::MainWindowLayout(Kalender& kalender, DesignVerwaltung& designs, SettingsStore& settings,
                                   QObject* parent)
    : QObject(parent), m_kalender(kalender), m_designs(designs), m_settings(settings)
{
}

// Every call builds a new widget tree under window and overwrites the stored widget pointers, so a
// second call leaves the first tree's widgets owned only by their Qt parents.
QWidget* MainWindowLayout::bauen(MainWindow& window, GoToDateDialog* geheZu, int seitenleisteBreite,
                                 const Werkzeuge& werkzeuge)
{
    auto* content = new QWidget(&window);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Made before everything else because the month strip, the date panel and the calendar page
    // all take the list. It starts as a child of content and is moved onto the calendar page in
    // buildCalendarPage.
    m_dayList =
        new DayList(m_kalender, m_designs, m_kalender.kategorien(), m_kalender.sichtbarkeit(), content);
    m_dayList->setObjectName(QStringLiteral("C"));
    m_monthStrip = new MonthStrip(*m_dayList, content);
    m_datePanel = new DatePanel(*m_dayList, geheZu, content);

    // Added before the splitter, so the vertical layout puts the bar above the pages.
    layout->addWidget(buildTopBar(content, werkzeuge));

    m_splitter = new QSplitter(Qt::Horizontal, content);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_pages = new QTabWidget(m_splitter);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildCalendarPage(m_pages), QStringLiteral("Kalender"));
    m_yearlyTab = new YearlyListTab(m_kalender, m_pages);
    m_pages->addTab(m_yearlyTab, QStringLiteral("jährliche Termine"));
    m_seriesTab = new SeriesListTab(m_kalender, m_pages);
    m_pages->addTab(m_seriesTab, QStringLiteral("Serientermine"));
    m_splitter->addWidget(m_pages);
    m_splitter->addWidget(buildSidePanel(m_splitter, werkzeuge));
    // Only the pages take extra width on resize; the side panel keeps its size.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    const int breite = seitenleisteBreite;
    // The pages never start narrower than 200. For example, a 1000-wide window with a side panel
    // of 250 gives sizes 750 and 250, while a 300-wide window gives 200 and 250.
    m_splitter->setSizes({qMax(200, window.width() - breite), breite});
    layout->addWidget(m_splitter, 1);

    // At the top right of the pages, beside their tabs.
    m_pages->setCornerWidget(m_datePanel, Qt::TopRightCorner);
    // Tab goes as the eye does: the top bar, the page tabs, the month strip left of the day
    // list, the list, then the task panel (the list was made first, for the others to use).
    QWidget::setTabOrder(m_pages->tabBar(), m_monthStrip);
    // The day list was created before the month strip, so without this the default tab order would
    // reach the list first.
    QWidget::setTabOrder(m_monthStrip, m_dayList);
    return content;
}

// The two container widgets become the two groups of the TwoGroupBarLayout. The first holds the
// design selector, the category filter and the three tool widgets; the second holds the navigation
// and window buttons.
QWidget* MainWindowLayout::buildTopBar(QWidget* parent, const Werkzeuge& werkzeuge)
{
    auto* bar = new QWidget(parent);
    auto* barLayout = new TwoGroupBarLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    auto* links = new QWidget(bar);
    auto* layout = new QHBoxLayout(links);
    layout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(links);
    m_designSelector = new DesignSelector(m_designs, &m_settings, bar);
    m_designSelector->setObjectName(QStringLiteral("CBDesign"));
    layout->addWidget(m_designSelector);
    m_filterBar = new CategoryFilterBar(m_kalender.sichtbarkeit(), m_kalender.kategorien(), bar);
    layout->addWidget(m_filterBar);
    layout->addWidget(werkzeuge.erinnerungen(bar));
    layout->addWidget(werkzeuge.austausch(bar));
    layout->addWidget(werkzeuge.sync(bar));

    auto* rechts = new QWidget(bar);
    // The same pointer is reused, so every addWidget call below goes into the second group.
    layout = new QHBoxLayout(rechts);
    layout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(rechts);

    auto* jahr = new QPushButton(QStringLiteral("Jahr"), bar);
    jahr->setObjectName(QStringLiteral("BtnJUe"));
    jahr->setToolTip(QStringLiteral("Zeigt die Jahresübersicht an [F12]"));
    connect(jahr, &QPushButton::clicked, this, &MainWindowLayout::jahrAngefordert);
    auto* heute = new QPushButton(QStringLiteral("Heute"), bar);
    heute->setObjectName(QStringLiteral("BitBtn2"));
    heute->setToolTip(QStringLiteral("Springt zum heutigen Tag [F5]"));
    connect(heute, &QPushButton::clicked, this, &MainWindowLayout::heuteAngefordert);
    auto* geheZuKnopf = new QPushButton(QStringLiteral("Gehe zu..."), bar);
    geheZuKnopf->setObjectName(QStringLiteral("dxButton6"));
    geheZuKnopf->setToolTip(
        QStringLiteral("Öffnet ein Fenster, mit dem zum eingegebenen Datum gesprungen werden kann. [F4]"));
    connect(geheZuKnopf, &QPushButton::clicked, this, &MainWindowLayout::geheZuAngefordert);
    // A right-click offers the months, as on the month strip.
    geheZuKnopf->setContextMenuPolicy(Qt::CustomContextMenu);
    // pos is in the button's own coordinates, and mapToGlobal turns it into a screen position.
    // m_monthStrip is set in bauen before this bar is built, so it exists by the time of any
    // click.
    connect(geheZuKnopf, &QWidget::customContextMenuRequested, this, [this, geheZuKnopf](const QPoint& pos) {
        m_monthStrip->monatePopup()->popup(geheZuKnopf->mapToGlobal(pos));
    });
    auto* einstellungen = new QPushButton(QStringLiteral(" Einstellungen"), bar);
    einstellungen->setObjectName(QStringLiteral("dxButton3"));
    // The caption's leading space only spaces it from its icon.
    einstellungen->setAccessibleName(QStringLiteral("Einstellungen"));
    einstellungen->setToolTip(QStringLiteral("Öffnet das Einstellungen-Fenster.[F11]"));
    connect(einstellungen, &QPushButton::clicked, this, &MainWindowLayout::einstellungenAngefordert);
    m_einstellungenKnopf = einstellungen;
    auto* hilfe = new QPushButton(QStringLiteral("Hilfe"), bar);
    hilfe->setToolTip(QStringLiteral("Hilfe, Tipps und Tastenkombinationen [F1]"));
    connect(hilfe, &QPushButton::clicked, this, &MainWindowLayout::hilfeAngefordert);
    auto* info = new QPushButton(QStringLiteral("Info"), bar);
    info->setToolTip(QStringLiteral("Info über Tirsanel"));
    connect(info, &QPushButton::clicked, this, &MainWindowLayout::infoAngefordert);
    layout->addWidget(jahr);
    layout->addWidget(heute);
    layout->addWidget(geheZuKnopf);
    layout->addWidget(einstellungen);
    layout->addWidget(hilfe);
    layout->addWidget(info);
    return bar;
}

// Moves the list and strip made in bauen from content onto this page. The strip keeps its own
// width and the list, at stretch 1, takes the rest.
QWidget* MainWindowLayout::buildCalendarPage(QWidget* parent)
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

QWidget* MainWindowLayout::buildSidePanel(QWidget* parent, const Werkzeuge& werkzeuge)
{
    // The side panel is the task panel itself. Its sync status widget is created with the panel as
    // parent and then handed back to it.
    m_taskPanel = new TaskPanel(m_kalender, parent);
    m_taskPanel->setObjectName(QStringLiteral("Panel1"));
    m_taskPanel->setSyncStatusWidget(werkzeuge.syncStatus(m_taskPanel));
    return m_taskPanel;
}

} // namespace tirsanel
