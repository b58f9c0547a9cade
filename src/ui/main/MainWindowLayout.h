#pragma once

#include <QObject>
#include <functional>

class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;

namespace tirsanel {

class CategoryFilterBar;
class DatePanel;
class DayList;
class DesignSelector;
class DesignVerwaltung;
class GoToDateDialog;
class Kalender;
class MainWindow;
class MonthStrip;
class SeriesListTab;
class SettingsStore;
class TaskPanel;
class YearlyListTab;

// The main window's content: the top bar (design selector, category filters, the tool
// buttons of alarm, exchange and sync, and "Jahr" ... "Info"), the pages (the calendar
// with month strip and day list, the yearly and the series entries) with the date panel
// in their corner, and the side panel beside them. The buttons only ask; the controller
// answers.
class MainWindowLayout : public QObject
{
    Q_OBJECT
public:
    // What other controllers put into the bars, each built for the given parent.
    struct Werkzeuge
    {
        std::function<QWidget*(QWidget*)> erinnerungen;
        std::function<QWidget*(QWidget*)> austausch;
        std::function<QWidget*(QWidget*)> sync;
        std::function<QWidget*(QWidget*)> syncStatus;
    };

    MainWindowLayout(Kalender& kalender, DesignVerwaltung& designs, SettingsStore& settings,
                     QObject* parent = nullptr);

    QWidget* bauen(MainWindow& window, GoToDateDialog* geheZu, int seitenleisteBreite,
                   const Werkzeuge& werkzeuge);

    DayList* dayList() const { return m_dayList; }
    MonthStrip* monthStrip() const { return m_monthStrip; }
    DatePanel* datePanel() const { return m_datePanel; }
    DesignSelector* designSelector() const { return m_designSelector; }
    CategoryFilterBar* filterBar() const { return m_filterBar; }
    TaskPanel* taskPanel() const { return m_taskPanel; }
    QTabWidget* pages() const { return m_pages; }
    YearlyListTab* yearlyTab() const { return m_yearlyTab; }
    SeriesListTab* seriesTab() const { return m_seriesTab; }
    QSplitter* splitter() const { return m_splitter; }
    QPushButton* einstellungenKnopf() const { return m_einstellungenKnopf; }

Q_SIGNALS:
    void jahrAngefordert();
    void heuteAngefordert();
    void geheZuAngefordert();
    void einstellungenAngefordert();
    void hilfeAngefordert();
    void infoAngefordert();

private:
    QWidget* buildTopBar(QWidget* parent, const Werkzeuge& werkzeuge);
    QWidget* buildCalendarPage(QWidget* parent);
    QWidget* buildSidePanel(QWidget* parent, const Werkzeuge& werkzeuge);

    Kalender& m_kalender;
    DesignVerwaltung& m_designs;
    SettingsStore& m_settings;
    DayList* m_dayList = nullptr;
    MonthStrip* m_monthStrip = nullptr;
    DatePanel* m_datePanel = nullptr;
    DesignSelector* m_designSelector = nullptr;
    CategoryFilterBar* m_filterBar = nullptr;
    TaskPanel* m_taskPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    YearlyListTab* m_yearlyTab = nullptr;
    SeriesListTab* m_seriesTab = nullptr;
    QSplitter* m_splitter = nullptr;
    QPushButton* m_einstellungenKnopf = nullptr;
};

} // namespace tirsanel
