// The reminders in the running calendar: the alarm button and its messages, the start
// notice, and the egg timer with its window and tool-bar countdown.
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "ui/common/QtUserDialogs.h"
#include "ui/common/TimeEdit.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/reminders/EggTimerWindow.h"
#include "ui/reminders/ReminderController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tirsanel;

namespace {

const QDate kHeute(2026, 3, 11);
const QString kForm1 = QStringLiteral("Form1");
const QString kForm3 = QStringLiteral("Form3");

TerminPtr termin(const QTime& zeit, const QString& text)
{
    auto t = std::make_shared<TTermin>();
    t->DatumZeit = toDateValue(kHeute, zeit);
    t->Text = text;
    return t;
}

class Aufnahme : public KlangAusgabe
{
public:
    explicit Aufnahme(QStringList& dateien) : m_dateien(dateien) {}
    void wavAbspielen(const QString& pfad) override { m_dateien << QFileInfo(pfad).fileName(); }
    void toeneAbspielen(const QList<Ton>&) override { m_dateien << QStringLiteral("Melodie"); }

private:
    QStringList& m_dateien;
};

// Counts the paintings of a widget.
class Maler : public QObject
{
public:
    int anzahl = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++anzahl;
        return false;
    }
};

// The message boxes open at the moment, oldest first.
QList<QMessageBox*> offeneMeldungen()
{
    QList<QMessageBox*> boxen;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->isVisible())
            boxen.append(box);
    }
    return boxen;
}

QStringList meldungsTexte()
{
    QStringList texte;
    for (QMessageBox* box : offeneMeldungen())
        texte << box->text();
    texte.sort();
    return texte;
}

void alleSchliessen()
{
    for (QMessageBox* box : offeneMeldungen())
        box->buttons().first()->click();
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    QTemporaryDir m_dir;
    QString m_daten;
    std::unique_ptr<CalendarProgram> m_programm;
    ReminderController* m_erinnerung = nullptr;
    QStringList m_klaenge;
    QStringList m_notizen;

    QString ini() const { return m_daten + QStringLiteral("settings41.ini"); }
    ManualClock& uhr() { return m_uhr->clock(); }
    HeadlessDialogs& dialoge() { return m_dialoge->dialogs(); }
    MainWindow& fenster() { return m_programm->mainWindow(); }
    EggTimerWindow* eieruhr() { return m_erinnerung->eggTimerWindow(); }

    void setze(const QString& schluessel, bool wert)
    {
        SettingsStore(ini()).setBool(kForm3, schluessel, wert);
    }

    void starten()
    {
        m_programm.reset();
        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten, ini());
        m_erinnerung = m_programm->controller().reminders();
        m_erinnerung->setKlangAusgabe(std::make_unique<Aufnahme>(m_klaenge));
        m_erinnerung->setBenachrichtigung([this](const QString& titel, const QString& text) {
            m_notizen << titel + u'|' + text;
            return true;
        });
        fenster().resize(1000, 700);
        fenster().start();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster()));
    }

private Q_SLOTS:
    void init()
    {
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(kHeute, QTime(8, 0)));
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_daten = m_dir.path() + QStringLiteral("/daten/");
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(test::programDir() + u'/', m_daten);
        TerminListe liste{termin(QTime(10, 0), QStringLiteral("Zahnarzt")),
                          termin(QTime(12, 30), QStringLiteral("Mittag"))};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));
        dialoge().messages.clear(); // the welcome of a new data folder
        m_klaenge.clear();
        m_notizen.clear();
    }

    void cleanup()
    {
        m_programm.reset();
        UserDialogs::setInstance(nullptr);
        m_dialoge.reset();
        m_uhr.reset();
        QDir(m_daten).removeRecursively();
    }

    void alarmButtonShowsCountAndHint()
    {
        starten();
        QToolButton* knopf = m_erinnerung->weckerKnopf();
        QCOMPARE(knopf->objectName(), QStringLiteral("WeckerActive"));
        QVERIFY(knopf->isChecked());
        QCOMPARE(knopf->text(), QStringLiteral("2"));
        QCOMPARE(knopf->width(), 34);
        QCOMPARE(knopf->toolTip(),
                 QStringLiteral("Aktiviert / deaktiviert den Wecker. Derzeit 2 aktive Termine:\n"
                                "    10:00:00 Zahnarzt\n"
                                "    12:30:00 Mittag\n"
                                "Vorweckzeit: 15 Minuten."));
        QVERIFY(fenster().timer(QStringLiteral("WeckerTimer"))->isActive());

        knopf->click();
        QCOMPARE(knopf->text(), QString());
        QCOMPARE(knopf->width(), 28);
        QCOMPARE(knopf->toolTip(),
                 QStringLiteral("Aktiviert / deaktiviert den Wecker. Derzeit deaktiviert."));
        QVERIFY(!fenster().timer(QStringLiteral("WeckerTimer"))->isActive());
        QVERIFY(!SettingsStore(ini()).boolValue(kForm1, QStringLiteral("WeckerActive.Down"), true));

        // The stored state holds at the next start.
        starten();
        QVERIFY(!m_erinnerung->weckerKnopf()->isChecked());
        QVERIFY(!fenster().timer(QStringLiteral("WeckerTimer"))->isActive());
    }

    // The timer's check rings with sound and message; "Später erinnern" rings once more
    // five minutes later. The button's count follows the appointments that are left.
    void alarmRingsAndRemindsLater()
    {
        setze(QStringLiteral("DoAkustikBeepPCSpeaker.Checked"), true);
        starten();
        QTimer* pruefung = fenster().timer(QStringLiteral("WeckerTimer"));
        pruefung->setInterval(20);
        dialoge().scriptedChoices = {1};
        uhr().setLocal(QDateTime(kHeute, QTime(9, 45, 20)));
        QTRY_COMPARE(dialoge().messages, QStringList{QStringLiteral("10:00:00 Zahnarzt")});
        QCOMPARE(m_klaenge, (QStringList{QStringLiteral("wecker.wav"), QStringLiteral("Melodie")}));
        QVERIFY(
            m_erinnerung->weckerKnopf()->toolTip().contains(QStringLiteral("Zahnarzt (erneut um 09:50)")));

        // More checks in the same minute ring nothing.
        QSignalSpy pruefungen(pruefung, &QTimer::timeout);
        QTRY_VERIFY_WITH_TIMEOUT(pruefungen.count() >= 3, 30000);
        QCOMPARE(dialoge().messages.size(), 1);
        uhr().setLocal(QDateTime(kHeute, QTime(9, 50, 5)));
        QTRY_COMPARE(dialoge().messages.size(), 2);
        uhr().setLocal(QDateTime(kHeute, QTime(10, 0, 5)));
        QTRY_COMPARE(dialoge().messages.size(), 3);
        QCOMPARE(dialoge().messages.last(), QStringLiteral("10:00:00 Zahnarzt"));
        QTRY_COMPARE(m_erinnerung->weckerKnopf()->text(), QStringLiteral("1"));
    }

    // A bad line in "melodie.ini" costs no reminder: the alarm rings, the tones before the
    // line play, and the fault is told once, after the alarm's message.
    void faultyMelodyIsToldOnceAndTheAlarmStillRings()
    {
        setze(QStringLiteral("DoAkustikBeepPCSpeaker.Checked"), true);
        test::writeAll(m_daten + QStringLiteral("melodie.ini"), "440\r\n100\r\n20\r\nlaut\r\n100\r\n0\r\n");
        starten();
        WeckerKlingeln k;
        k.eintrag.text = QStringLiteral("10:00:00 Zahnarzt");
        m_erinnerung->klingeln(k);
        m_erinnerung->klingeln(k);
        QCOMPARE(dialoge().messages,
                 (QStringList{
                     QStringLiteral("10:00:00 Zahnarzt"),
                     QStringLiteral("Die Melodie-Datei \"melodie.ini\" enthält in Zeile 4 keine ganze Zahl "
                                    "(\"laut\"). Der Wecker spielt nur die Töne vor dieser Zeile."),
                     QStringLiteral("10:00:00 Zahnarzt")}));
        QCOMPARE(m_klaenge.count(QStringLiteral("Melodie")), 2);
    }

    // A new data folder rings with the shipped settings: at the lead minute and at the
    // appointment's own minute, each with a message box over the calendar.
    void freshFolderRingsWithTheShippedSettings()
    {
        starten();
        UserDialogs::setInstance(std::make_unique<QtUserDialogs>());
        QVERIFY(m_erinnerung->weckerKnopf()->isChecked());
        QTimer* pruefung = fenster().timer(QStringLiteral("WeckerTimer"));
        // Under a real display the show sequence finishes in the event loop.
        QTRY_VERIFY(pruefung->isActive());
        pruefung->setInterval(20);

        uhr().setLocal(QDateTime(kHeute, QTime(9, 45, 20)));
        QTRY_COMPARE(meldungsTexte(), QStringList{QStringLiteral("10:00:00 Zahnarzt")});
        QCOMPARE(m_klaenge.first(), QStringLiteral("wecker.wav"));
        alleSchliessen();
        uhr().setLocal(QDateTime(kHeute, QTime(10, 0, 5)));
        QTRY_COMPARE(meldungsTexte(), QStringList{QStringLiteral("10:00:00 Zahnarzt")});
        alleSchliessen();
    }

    // What rang is kept in the data folder: a restart in the same minute rings nothing
    // again, also not as a late ring at the next check.
    void restartDoesNotRingAgain()
    {
        uhr().setLocal(QDateTime(kHeute, QTime(10, 0, 5)));
        starten();
        QTimer* pruefung = fenster().timer(QStringLiteral("WeckerTimer"));
        pruefung->setInterval(20);
        QTRY_COMPARE(dialoge().messages, QStringList{QStringLiteral("10:00:00 Zahnarzt")});
        QVERIFY(QFileInfo::exists(m_daten + QStringLiteral("wecker.dat")));

        uhr().setLocal(QDateTime(kHeute, QTime(10, 0, 15)));
        starten();
        pruefung = fenster().timer(QStringLiteral("WeckerTimer"));
        pruefung->setInterval(20);
        QSignalSpy pruefungen(pruefung, &QTimer::timeout);
        uhr().setLocal(QDateTime(kHeute, QTime(10, 1, 10)));
        QTRY_VERIFY(pruefungen.count() >= 3);
        QCOMPARE(dialoge().messages, QStringList{QStringLiteral("10:00:00 Zahnarzt")});
    }

    // While an alarm message is open, the real timer goes on checking: the next
    // appointment's message opens beside it, the day list still paints, the egg timer
    // counts, and the sound repeats every minute until the last message is closed.
    void openMessageBlocksNothing()
    {
        setze(QStringLiteral("KlingelbisKlick.Checked"), true);
        starten();
        UserDialogs::setInstance(std::make_unique<QtUserDialogs>());
        QTimer* pruefung = fenster().timer(QStringLiteral("WeckerTimer"));
        pruefung->setInterval(20);
        QTimer* minuetlich = fenster().timer(QStringLiteral("MinuetlichKlingeln"));
        minuetlich->setInterval(50);
        m_erinnerung->eggTimerWindow()->secs()->setValue(600);
        m_erinnerung->StartStoppClick();
        Maler maler;
        DayList* liste = m_programm->controller().dayList();
        liste->viewport()->installEventFilter(&maler);

        uhr().setLocal(QDateTime(kHeute, QTime(9, 45, 20)));
        QTRY_COMPARE(meldungsTexte(), QStringList{QStringLiteral("10:00:00 Zahnarzt")});
        QVERIFY(!QApplication::activeModalWidget());
        uhr().setLocal(QDateTime(kHeute, QTime(10, 0, 5)));
        QTRY_COMPARE(meldungsTexte(),
                     (QStringList{QStringLiteral("10:00:00 Zahnarzt"), QStringLiteral("10:00:00 Zahnarzt")}));
        liste->viewport()->update();
        QTRY_VERIFY(maler.anzahl > 0);
        QTRY_VERIFY(m_erinnerung->eieruhr().rest() < 600 * 60);
        QTRY_VERIFY(m_klaenge.count(QStringLiteral("wecker.wav")) >= 4);

        offeneMeldungen().first()->buttons().first()->click();
        QVERIFY(minuetlich->isActive());
        alleSchliessen();
        QTRY_VERIFY(!minuetlich->isActive());
        m_erinnerung->StartStoppClick();
    }

    void startNoticeGoesToTheDesktopWithoutTray()
    {
        starten();
        const QString text = QStringLiteral("Heute:\n    10:00 Zahnarzt\n    12:30 Mittag\n\n");
        QCOMPARE(m_notizen, QStringList{QStringLiteral("Tirsanel 6|") + text});
        QCOMPARE(fenster().startNoticeText(), text);
        QVERIFY(dialoge().messages.isEmpty());
        QVERIFY(m_klaenge.isEmpty());
    }

    // With "nur einmal pro Tag" the second start of the day shows nothing; the day of the
    // notice is kept in the settings file.
    void onlyOncePerDayAcrossTwoStarts()
    {
        setze(QStringLiteral("NurEinmalTermineZeigen.Checked"), true);
        setze(QStringLiteral("Meldung.Checked"), true);
        setze(QStringLiteral("sound.Checked"), true);
        starten();
        QCOMPARE(dialoge().messages,
                 QStringList{QStringLiteral(
                     "Die nächsten Termine:\n\r\n\rHeute:\n    10:00 Zahnarzt\n    12:30 Mittag\n\n")});
        QCOMPARE(m_klaenge, QStringList{QStringLiteral("kuckuck.wav")});
        QCOMPARE(SettingsStore(ini()).intValue(kForm3, QStringLiteral("NurEinmalTermineZeigen.Tag"), 0),
                 int(dayNumber(toDateValue(kHeute))));

        dialoge().messages.clear();
        m_klaenge.clear();
        uhr().setLocal(QDateTime(kHeute, QTime(15, 0)));
        starten();
        QVERIFY(dialoge().messages.isEmpty());
        QVERIFY(m_notizen.size() == 1);
        QVERIFY(m_klaenge.isEmpty());
    }

    void eggTimerCountsOnTheButton()
    {
        starten();
        QToolButton* knopf = m_erinnerung->eieruhrKnopf();
        QCOMPARE(knopf->width(), 30);
        knopf->click();
        EggTimerWindow* w = eieruhr();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("Eieruhr"));
        QCOMPARE(w->countdown()->text(), QStringLiteral("0:00"));
        w->secs()->setValue(1);
        QTest::mouseClick(w->startStopp(), Qt::LeftButton);
        QCOMPARE(w->countdown()->text(), QStringLiteral("0h 1m 00s"));
        QCOMPARE(w->startStopp()->text(), QStringLiteral("Stopp"));
        QVERIFY(knopf->width() >= 90); // wider when the text needs it
        QVERIFY(knopf->width() >= knopf->sizeHint().width());
        QCOMPARE(m_klaenge, QStringList{QStringLiteral("ticktack.wav")});
        QVERIFY(fenster().timer(QStringLiteral("EierUhr"))->isActive());

        uhr().advanceSecs(1);
        m_erinnerung->EierUhrTimer();
        QCOMPARE(w->countdown()->text(), QStringLiteral("0h 00m 59s"));
        QCOMPARE(knopf->text(), QStringLiteral("0h00m59s"));

        QTest::mouseClick(w->startStopp(), Qt::LeftButton);
        QCOMPARE(w->countdown()->text(), QStringLiteral("0:00"));
        QCOMPARE(w->startStopp()->text(), QStringLiteral("Start"));

        // Ten hours and more still fit on the button.
        w->secs()->setValue(700);
        QTest::mouseClick(w->startStopp(), Qt::LeftButton);
        QCOMPARE(knopf->text(), QStringLiteral("11h40m00s"));
        QVERIFY(knopf->width() >= 90);
        QVERIFY(knopf->width() >= knopf->sizeHint().width());
        QTest::mouseClick(w->startStopp(), Qt::LeftButton);
        QCOMPARE(knopf->width(), 30);
        QCOMPARE(knopf->text(), QString());
        QVERIFY(!fenster().timer(QStringLiteral("EierUhr"))->isActive());
    }

    // The field left last decides: a time of day before now counts to that time tomorrow.
    void eggTimerTimeOfDayBeforeNowMeansTomorrow()
    {
        uhr().setLocal(QDateTime(kHeute, QTime(9, 0)));
        starten();
        m_erinnerung->dxButton20Click();
        EggTimerWindow* w = eieruhr();
        QTRY_VERIFY(w->isActiveWindow());
        w->timeEdit()->setTime(QTime(8, 0));
        w->timeEdit()->setFocus();
        w->okKnopf()->setFocus();
        QCOMPARE(w->modus(), Eieruhr::Modus::Uhrzeit);
        w->startStopp()->click();
        QCOMPARE(w->countdown()->text(), QStringLiteral("23h 0m 00s"));
        w->secs()->setFocus();
        w->okKnopf()->setFocus();
        QCOMPARE(w->modus(), Eieruhr::Modus::Minuten);
        w->startStopp()->click();
    }

    // Closed with Esc, the egg timer goes on counting on the button and, when it runs out,
    // comes back with the main window and rings.
    void eggTimerRingsWithItsWindowClosed()
    {
        starten();
        m_erinnerung->dxButton20Click();
        EggTimerWindow* w = eieruhr();
        QTRY_VERIFY(w->isActiveWindow());
        w->secs()->setValue(1);
        w->startStopp()->click();
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(fenster().hooks().eggTimerRunningHidden());
        for (int i = 0; i < 59; ++i) {
            uhr().advanceSecs(1);
            m_erinnerung->EierUhrTimer();
        }
        QCOMPARE(m_erinnerung->eieruhrKnopf()->text(), QStringLiteral("0h00m01s"));
        QVERIFY(dialoge().messages.isEmpty());
        uhr().advanceSecs(1);
        m_erinnerung->EierUhrTimer();
        QCOMPARE(dialoge().messages, QStringList{QStringLiteral("Timer abgelaufen!")});
        QVERIFY(w->isVisible());
        QCOMPARE(w->countdown()->text(), QStringLiteral("0:00"));
        QCOMPARE(m_erinnerung->eieruhrKnopf()->width(), 30);
        QVERIFY(m_klaenge.contains(QStringLiteral("wecker.wav")));
    }

    // The egg-timer window stays on top, so its "Timer abgelaufen!" belongs to it: shown
    // over it, and the calendar below still takes clicks while it is open.
    void eggTimerMessageIsAChildOfItsWindow()
    {
        starten();
        UserDialogs::setInstance(std::make_unique<QtUserDialogs>());
        m_erinnerung->dxButton20Click();
        EggTimerWindow* w = eieruhr();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        w->secs()->setValue(1);
        w->startStopp()->click();
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        fenster().timer(QStringLiteral("EierUhr"))->setInterval(5);

        QTRY_COMPARE(meldungsTexte(), QStringList{ReminderController::abgelaufen});
        QMessageBox* box = offeneMeldungen().first();
        QVERIFY(w->isVisible());
        QCOMPARE(box->parentWidget(), w);
        QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!QApplication::activeModalWidget());
        box->buttons().first()->click();
        QTRY_VERIFY(offeneMeldungen().isEmpty());
    }

    // Closing the calendar while the egg timer runs asks first; "Nein" keeps it open.
    void closingAsksWhileTheEggTimerRuns()
    {
        starten();
        eieruhr()->startStopp()->click();
        dialoge().scriptedAnswers = {UserDialogs::Answer::No};
        QVERIFY(!fenster().close());
        QCOMPARE(dialoge().questions, QStringList{MainWindow::eggTimerQuestion});
        QVERIFY(fenster().isVisible());
    }
};

QTEST_MAIN(TestReminders)
#include "TestReminders.moc"
