// The sync in the running calendar: when the automatic run starts (moved by the
// injectable clock), the status panel, one run at a time, no input while a run goes,
// and the run at exit. The network run is a stand-in that records its starts and ends
// when the test says so.
#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "sync/SyncLauf.h"
#include "sync/SyncStatus.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/YearOverviewWindow.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/sync/SyncController.h"
#include "ui/sync/SyncFortschritt.h"
#include "ui/sync/SyncStatusPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tirsanel;

namespace {

const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 0));
const QString kSchluessel = QStringLiteral("Zugriff42");

TerminPtr neuerTermin(const QString& text)
{
    auto t = std::make_shared<TTermin>();
    t->DatumZeit = toDateValue(kStart.date());
    t->Text = text;
    return t;
}

// What the network run would do, as far as the window sees it.
struct Lauf
{
    QList<bool> starts; // nurUpdate of each start
    int abbrueche = 0;
    // Each started run ends by itself after a moment, completed or not; none: it runs on.
    std::optional<bool> endetMit;
};

} // namespace

class TestSyncController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    QTemporaryDir m_dir;
    QString m_daten;
    std::unique_ptr<CalendarProgram> m_programm;
    Lauf m_lauf;
    QList<int> m_geschlafen;

    QString ini() const { return m_daten + QStringLiteral("settings41.ini"); }
    SyncController& sync() { return *m_programm->controller().sync(); }
    MainWindow& fenster() { return m_programm->mainWindow(); }
    Kalender& kalender() { return m_programm->controller().kalender(); }
    QTimer* syncro() { return fenster().timer(QStringLiteral("syncro")); }
    SyncStatusPanel& panel() { return *sync().panel(); }

    void optionen(bool automatisch, const QString& schluessel = kSchluessel)
    {
        SettingsStore s(ini());
        SettingsStore::Batch gruppe(s);
        s.setValue(Einstellungen::Fenster, QStringLiteral("ServerURL.Text"), schluessel);
        s.setBool(Einstellungen::Fenster, QStringLiteral("SynchronisationAktiv.Checked"), automatisch);
    }

    void letzteSynchronisation(qint64 minutenHer)
    {
        SettingsStore(ini()).setValue(
            SyncStatus::Fenster, SyncStatus::Eigenschaft,
            QString::number(SyncStatus::lastSyncMinutesNow(Clock::instance()) - minutenHer));
    }

    // The stand-in ends a run as the network run does: indicator, SyncPending cleared
    // when it completed, then the end.
    void laufEnde(bool abgeschlossen)
    {
        sync().setSyncLED(abgeschlossen ? 2 : 0);
        if (abgeschlossen)
            kalender().setSyncPending(false);
        sync().laufBeendet(abgeschlossen);
    }

    void programmStarten()
    {
        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten, ini());
        sync().setLauf(
            [this](bool nurUpdate) {
                m_lauf.starts << nurUpdate;
                if (m_lauf.endetMit) {
                    const bool erfolg = *m_lauf.endetMit;
                    QTimer::singleShot(20, &sync(), [this, erfolg] { laufEnde(erfolg); });
                }
                return true;
            },
            [this] { ++m_lauf.abbrueche; });
        fenster().setSleeper([this](int ms) { m_geschlafen << ms; });
        fenster().resize(1000, 700);
        fenster().start();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster()));
        QCoreApplication::processEvents();
    }

    // One step of a scenario; false when an expectation failed.
    bool schritt(const QString& s)
    {
        const QStringList teil = s.split(u' ');
        const QString wort = teil.first();
        const int zahl = teil.size() > 1 ? teil.at(1).toInt() : 0;
        if (wort.startsWith(u'+'))
            m_uhr->clock().advanceMs(wort.mid(1).toLongLong());
        else if (wort == QStringLiteral("ändern"))
            kalender().TerminHinzufuegen(neuerTermin(QStringLiteral("Neu")));
        else if (wort == QLatin1String("tippen"))
            QTest::keyClick(m_programm->controller().taskPanel()->todo(), Qt::Key_X);
        else if (wort == QLatin1String("einstellungen"))
            teil.at(1) == QLatin1String("auf") ? m_programm->controller().settingsWindow()->show()
                                               : m_programm->controller().settingsWindow()->accept();
        else if (wort == QLatin1String("automatik"))
            m_programm->controller()
                .settingsWindow()
                ->findChild<QCheckBox*>(QStringLiteral("SynchronisationAktiv"))
                ->setChecked(true);
        else if (wort == QLatin1String("jahr"))
            m_programm->controller().yearOverview()->setVisible(teil.at(1) == QLatin1String("auf"));
        else if (wort == QLatin1String("takt"))
            sync().syncroTimer();
        else if (wort == QLatin1String("F9"))
            QTest::keyClick(&fenster(), Qt::Key_F9);
        else if (wort == QLatin1String("knopf"))
            sync().knopf()->click();
        else if (wort == QLatin1String("tageswechsel"))
            fenster().changeDay();
        else if (wort == QLatin1String("fertig") || wort == QLatin1String("gescheitert"))
            laufEnde(wort == QLatin1String("fertig"));
        else if (wort == QStringLiteral("läufe"))
            return m_lauf.starts.size() == zahl;
        else if (wort == QLatin1String("intervall"))
            return syncro()->interval() == zahl;
        else if (wort == QLatin1String("aktiv"))
            return syncro()->isActive() == bool(zahl);
        else if (wort == QLatin1String("wartet"))
            return kalender().syncPending() == bool(zahl);
        else
            qFatal("unknown step %s", qPrintable(s));
        // What the step made the window paint is painted now, at the clock's time.
        QCoreApplication::processEvents();
        return true;
    }

private Q_SLOTS:
    void init()
    {
        m_uhr = std::make_unique<ScopedManualClock>(kStart);
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_daten = m_dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(test::programDir() + u'/', m_daten);
        TerminListe liste{neuerTermin(QStringLiteral("Brunch"))};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));
        m_lauf = Lauf{};
        m_geschlafen = {}; // not clear(): an emptied list compares with memcmp on a null pointer
    }

    void cleanup()
    {
        m_programm.reset();
        m_dialoge.reset();
        m_uhr.reset();
        QDir(m_daten).removeRecursively();
    }

    void whenTheAutomaticRunStarts_data()
    {
        QTest::addColumn<bool>("automatisch");
        QTest::addColumn<QStringList>("schritte");
        QTest::newRow("a change goes 5 s after the last painting, then hourly")
            << true << QStringList{"ändern",  "aktiv 1",           "intervall 5000", "+4999",
                                   "takt",    "läufe 0",           "intervall 5000", "+1",
                                   "takt",    "läufe 1",           "aktiv 0",        "fertig",
                                   "aktiv 1", "intervall 3600000", "wartet 0",       "ändern",
                                   "aktiv 1", "intervall 5000",    "wartet 1"};
        QTest::newRow("typing keeps postponing in steps of 5 s")
            << true
            << QStringList{"ändern", "+3000", "tippen", "+3000",   "takt", "läufe 0", "intervall 5000",
                           "tippen", "+4999", "takt",   "läufe 0", "+1",   "takt",    "läufe 1"};
        QTest::newRow("the settings window holds it back until closed and 5 s quiet")
            << true << QStringList{"ändern",
                                   "einstellungen auf",
                                   "+60000",
                                   "takt",
                                   "läufe 0",
                                   "intervall 5000",
                                   "einstellungen zu",
                                   "+4999",
                                   "takt",
                                   "läufe 0",
                                   "+1",
                                   "takt",
                                   "läufe 1"};
        QTest::newRow("the year overview holds it back as well")
            << true << QStringList{"ändern",  "jahr auf", "+10000", "takt",   "läufe 0",
                                   "jahr zu", "+5000",    "takt",   "läufe 1"};
        QTest::newRow("without changes the first run comes 5 s after the show")
            << true << QStringList{"aktiv 1", "intervall 5000",   "+5000", "takt", "läufe 1",
                                   "fertig",  "intervall 3600000"};
        QTest::newRow("a failed run leaves the change waiting, the hourly poll tries again")
            << true << QStringList{"ändern",      "+5000",    "takt",    "läufe 1",
                                   "gescheitert", "wartet 1", "aktiv 1", "intervall 3600000"};
        QTest::newRow("the change of day polls once")
            << true << QStringList{"ändern", "+5000", "tageswechsel", "läufe 1"};
        QTest::newRow("automatic sync off: changes never start a run")
            << false << QStringList{"ändern", "aktiv 0", "wartet 0",     "+10000",
                                    "takt",   "läufe 0", "tageswechsel", "läufe 0"};
        QTest::newRow("switched on in the settings: the poll starts at once")
            << false << QStringList{"aktiv 0",          "einstellungen auf", "automatik an",
                                    "einstellungen zu", "aktiv 1",           "intervall 5000"};
        QTest::newRow("automatic sync off: F9 and the button still do")
            << false << QStringList{"F9", "läufe 1", "fertig", "knopf", "läufe 2"};
        QTest::newRow("one run at a time: F9, the button and the timer wait for it")
            << true << QStringList{"F9",   "läufe 1", "F9",     "knopf", "ändern", "+5000",
                                   "takt", "läufe 1", "fertig", "F9",    "läufe 2"};
    }

    void whenTheAutomaticRunStarts()
    {
        QFETCH(bool, automatisch);
        QFETCH(QStringList, schritte);
        optionen(automatisch);
        programmStarten();
        for (const QString& s : schritte) {
            if (!schritt(s))
                QFAIL(qPrintable(QStringLiteral("step \"%1\" of %2").arg(s, schritte.join(u','))));
        }
        for (bool nurUpdate : std::as_const(m_lauf.starts))
            QVERIFY(!nurUpdate); // always the commit, which updates by itself when nothing is to be sent
    }

    void firstShowChoosesTheInterval_data()
    {
        QTest::addColumn<bool>("automatisch");
        QTest::addColumn<int>("minutenHer"); // -1: never
        QTest::addColumn<int>("intervall");  // 0: not running
        QTest::newRow("never synchronised") << true << -1 << 5000;
        QTest::newRow("just now") << true << 0 << 3600000;
        QTest::newRow("30 minutes ago") << true << 30 << 3600000;
        QTest::newRow("31 minutes ago") << true << 31 << 5000;
        QTest::newRow("clock set back") << true << -20 << 5000;
        QTest::newRow("automatic sync off") << false << 0 << 0;
    }

    void firstShowChoosesTheInterval()
    {
        QFETCH(bool, automatisch);
        QFETCH(int, minutenHer);
        QFETCH(int, intervall);
        optionen(automatisch);
        if (minutenHer != -1)
            letzteSynchronisation(minutenHer);
        programmStarten();
        QCOMPARE(syncro()->isActive(), intervall != 0);
        if (intervall)
            QCOMPARE(syncro()->interval(), intervall);
    }

    void statusTextShowsTheAge_data()
    {
        QTest::addColumn<QString>("letzte"); // the stored minutes; "vor N" for N minutes ago
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anzeige");
        const QString bleibt = SyncStatus::ledText(0);
        QTest::newRow("never") << "" << bleibt << 0;
        QTest::newRow("not a number") << "12a" << bleibt << 0;
        QTest::newRow("0") << "vor 0"
                           << "Aktuell" << 2;
        QTest::newRow("1") << "vor 1"
                           << "Akt. vor 1 Minute" << 2;
        QTest::newRow("2") << "vor 2"
                           << "Akt. vor 2 Minuten" << 2;
        QTest::newRow("60") << "vor 60"
                            << "Akt. vor 60 Minuten" << 2;
        QTest::newRow("clock set back") << "vor -5"
                                        << "Akt. vor -5 Minuten" << 2;
        QTest::newRow("61") << "vor 61"
                            << "Akt. vor 1 Stunde" << 0;
        QTest::newRow("90") << "vor 90"
                            << "Akt. vor 1 Stunde" << 0;
        QTest::newRow("150") << "vor 150"
                             << "Akt. vor 2 Stunden" << 0;
        QTest::newRow("1440") << "vor 1440"
                              << "Akt. vor 24 Stunden" << 0;
        QTest::newRow("1441") << "vor 1441"
                              << "Akt.: gestern" << 0;
        QTest::newRow("1500") << "vor 1500"
                              << "Akt.: gestern" << 0;
        QTest::newRow("2880") << "vor 2880"
                              << "Akt. vor 2 Tagen" << 0;
        QTest::newRow("years") << "vor 2000000"
                               << "Akt. vor 1388 Tagen" << 0;
    }

    void statusTextShowsTheAge()
    {
        QFETCH(QString, letzte);
        QFETCH(QString, text);
        QFETCH(int, anzeige);
        optionen(false);
        programmStarten();
        // The show sequence set "not synchronous" and found no completed run.
        QCOMPARE(panel().statusText(), SyncStatus::ledText(0));
        QCOMPARE(panel().zustand(), 0);
        if (letzte.startsWith(QLatin1String("vor ")))
            letzteSynchronisation(letzte.mid(4).toLongLong());
        else
            SettingsStore(ini()).setValue(SyncStatus::Fenster, SyncStatus::Eigenschaft, letzte);
        fenster().timer(QStringLiteral("TimerSync"))->setInterval(1);
        // Waits for the timer however busy the machine is.
        QTRY_COMPARE(panel().statusText(), text);
        QCOMPARE(panel().zustand(), anzeige);
    }

    void withoutAccessKeyNothingChanges()
    {
        optionen(false, QString());
        letzteSynchronisation(5);
        programmStarten();
        QCOMPARE(panel().statusText(), QString());
        QCOMPARE(panel().zustand(), -1);
        sync().setSyncLED(1);
        sync().TimerSyncTimer();
        QCOMPARE(panel().statusText(), QString());
        QCOMPARE(panel().zustand(), -1);
    }

    void theIndicatorFollowsTheRun_data()
    {
        QTest::addColumn<int>("zustand");
        QTest::addColumn<QString>("text");
        QTest::newRow("not synchronous") << 0 << SyncStatus::ledText(0);
        QTest::newRow("updating") << 1 << SyncStatus::ledText(1);
        QTest::newRow("updated") << 2 << SyncStatus::ledText(2);
    }

    void theIndicatorFollowsTheRun()
    {
        QFETCH(int, zustand);
        QFETCH(QString, text);
        optionen(false);
        letzteSynchronisation(3);
        programmStarten();
        QTest::keyClick(&fenster(), Qt::Key_F9);
        sync().setSyncLED(zustand);
        // The age text waits while the run shows its state.
        sync().TimerSyncTimer();
        QCOMPARE(panel().statusText(), text);
        QCOMPARE(panel().zustand(), zustand);
        QCOMPARE(sync().panel()->anzeige()->icon().isNull(), false);
    }

    void theLastCompletedRunSurvivesARestart_data()
    {
        QTest::addColumn<bool>("abgeschlossen");
        QTest::addColumn<QString>("textDanach");
        QTest::newRow("completed") << true << "Akt. vor 1 Stunde";
        QTest::newRow("failed") << false << SyncStatus::ledText(0);
    }

    void theLastCompletedRunSurvivesARestart()
    {
        QFETCH(bool, abgeschlossen);
        QFETCH(QString, textDanach);
        optionen(true);
        programmStarten();
        kalender().TerminHinzufuegen(neuerTermin(QStringLiteral("Neu")));
        QVERIFY(kalender().syncPending());
        QTest::keyClick(&fenster(), Qt::Key_F9);
        laufEnde(abgeschlossen);
        QCOMPARE(kalender().syncPending(), !abgeschlossen);
        QCOMPARE(sync().lastSyncMinutes().isEmpty(), !abgeschlossen);
        m_programm.reset();

        m_uhr->clock().advanceSecs(90 * 60);
        optionen(false);
        programmStarten();
        QCOMPARE(panel().statusText(), textDanach);
    }

    // While a run goes, the window paints but takes no keys, clicks or shortcuts; a run
    // that takes longer can be cancelled.
    void aRunHoldsInputBackAndCanBeCancelled()
    {
        optionen(false);
        programmStarten();
        fenster().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fenster()));
        DayList* liste = m_programm->controller().dayList();
        QPlainTextEdit* notiz = m_programm->controller().taskPanel()->todo();
        liste->setFocus();
        const int markiert = liste->selectedCount();
        const QString notizVorher = notiz->toPlainText();

        QTest::keyClick(&fenster(), Qt::Key_F9);
        QVERIFY(sync().laeuft());
        QTest::keyClicks(notiz, QStringLiteral("ab"));
        QCOMPARE(notiz->toPlainText(), notizVorher);
        QTest::keyClick(liste, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(liste->selectedCount(), markiert);
        // Painting goes on.
        m_uhr->clock().advanceSecs(2);
        liste->viewport()->update();
        QTRY_COMPARE(liste->letzteAktivitaet(), Clock::instance().currentDateTime());

        QTRY_VERIFY(sync().fortschritt()->fenster() && sync().fortschritt()->fenster()->isVisible());
        QDialog* fortschritt = sync().fortschritt()->fenster();
        auto* abbrechen = fortschritt->findChild<QPushButton*>(QStringLiteral("SyncAbbrechen"));
        QVERIFY(abbrechen);
        abbrechen->click();
        QCOMPARE(m_lauf.abbrueche, 1);
        QVERIFY(!abbrechen->isEnabled());
        laufEnde(false);
        QVERIFY(!fortschritt->isVisible());
        QVERIFY(!sync().laeuft());

        QTest::keyClicks(notiz, QStringLiteral("ab"));
        QVERIFY(notiz->toPlainText() != notizVorher);
        liste->setFocus();
        QTest::keyClick(liste, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(liste->selectedCount() > markiert);
    }

    void theFinalRunAtExit_data()
    {
        QTest::addColumn<bool>("automatisch");
        QTest::addColumn<bool>("geaendert");
        QTest::addColumn<std::optional<bool>>("laufendEndet"); // a run going at the close, and how it ends
        QTest::addColumn<bool>("endetMit");                    // how the runs started at exit end
        QTest::addColumn<int>("laeufe");
        QTest::addColumn<QList<int>>("wartezeit");
        QTest::newRow("a waiting change is sent")
            << true << true << std::optional<bool>() << true << 1 << QList<int>{};
        QTest::newRow("the final run fails: the window waits")
            << true << true << std::optional<bool>() << false << 1 << QList<int>{MainWindow::exitSyncWaitMs};
        QTest::newRow("nothing waiting: no run at exit")
            << true << false << std::optional<bool>() << true << 0 << QList<int>{};
        QTest::newRow("automatic sync off: no run at exit")
            << false << true << std::optional<bool>() << true << 0 << QList<int>{};
        QTest::newRow("a running run is waited for and has sent the change")
            << true << true << std::optional<bool>(true) << true << 1 << QList<int>{};
        QTest::newRow("a running run failed: the change follows")
            << true << true << std::optional<bool>(false) << true << 2 << QList<int>{};
    }

    void theFinalRunAtExit()
    {
        QFETCH(bool, automatisch);
        QFETCH(bool, geaendert);
        QFETCH(std::optional<bool>, laufendEndet);
        QFETCH(bool, endetMit);
        QFETCH(int, laeufe);
        optionen(automatisch);
        programmStarten();
        if (geaendert)
            kalender().TerminHinzufuegen(neuerTermin(QStringLiteral("Neu")));
        if (laufendEndet) {
            QTest::keyClick(&fenster(), Qt::Key_F9);
            QTimer::singleShot(30, &sync(), [this, e = *laufendEndet] { laufEnde(e); });
        }
        m_lauf.endetMit = endetMit;
        QSignalSpy exitSync(&sync(), &SyncController::exitSyncRunningGeaendert);
        QSignalSpy ende(&fenster(), &MainWindow::programEndRequested);
        fenster().close();
        QCOMPARE(ende.count(), 1);
        QCOMPARE(m_lauf.starts.size(), laeufe);
        QVERIFY(!sync().laeuft());
        QTEST(m_geschlafen, "wartezeit");
        if (automatisch && geaendert) {
            QCOMPARE(exitSync.count(), 2);
            QCOMPARE(exitSync.first().first().toBool(), true);
            QVERIFY(fenster().exitSyncRunning());
        } else {
            QCOMPARE(exitSync.count(), 0);
        }
    }

    // A second close while the final run goes changes nothing: the first close ends the program once.
    void aCloseDuringTheFinalRunIsIgnored()
    {
        optionen(true);
        programmStarten();
        kalender().TerminHinzufuegen(neuerTermin(QStringLiteral("Neu")));
        QSignalSpy ende(&fenster(), &MainWindow::programEndRequested);
        QTimer::singleShot(20, &fenster(), [this] { fenster().quitFromTray(); });
        QTimer::singleShot(60, &sync(), [this] { laufEnde(true); });
        fenster().close();
        QCOMPARE(m_lauf.starts.size(), 1);
        QTRY_COMPARE(ende.count(), 1);
        QTest::qWait(20);
        QCOMPARE(ende.count(), 1);
    }

    void whatTheRunReportsIsShown()
    {
        optionen(false);
        programmStarten();
        QSignalSpy ballon(fenster().trayIcon(), &TrayIcon::balloonShown);
        sync().logZeile(QStringLiteral("Commit.........."));
        sync().serverLogZeile(QStringLiteral("Verbunden"));
        sync().trayHinweis(QStringLiteral("Synchronisationsfehler: \r\nKeine Verbindung..."));
        QVERIFY(panel().log()->toPlainText().endsWith(QStringLiteral("Commit..........")));
        QVERIFY(m_programm->controller().settingsWindow()->letzteServerAntwort()->toPlainText().endsWith(
            QStringLiteral("Verbunden")));
        QCOMPARE(ballon.count(), 1);
        QCOMPARE(ballon.first().first().toString(),
                 QStringLiteral("Synchronisationsfehler: \r\nKeine Verbindung..."));
    }

    // The settings window asked for by a run opens after it, on the page asked for.
    void theSettingsWindowOpensAfterTheRun()
    {
        optionen(false);
        programmStarten();
        SettingsWindow* einstellungen = m_programm->controller().settingsWindow();
        einstellungen->seiten()->setCurrentIndex(SettingsWindow::Darstellung);
        QTest::keyClick(&fenster(), Qt::Key_F9);
        sync().einstellungenOeffnen(SyncLauf::SeiteSynchronisation);
        QTest::qWait(30);
        QVERIFY(!einstellungen->isVisible());
        int seite = -1;
        QTimer::singleShot(0, &sync(), [this] { laufEnde(false); });
        QTimer beobachter;
        connect(&beobachter, &QTimer::timeout, einstellungen, [&] {
            if (!einstellungen->isVisible())
                return;
            seite = einstellungen->seiten()->currentIndex();
            einstellungen->accept();
        });
        beobachter.start(10);
        QTRY_COMPARE(seite, int(SettingsWindow::Synchronisation));
    }
};

QTEST_MAIN(TestSyncController)
#include "TestSyncController.moc"
