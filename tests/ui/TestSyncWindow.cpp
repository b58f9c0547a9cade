// The sync of the running calendar against the real tirsanel-syncd on a loopback port:
// an entry typed into one calendar reaches a second one of the same account, whatever
// starts the run, and the window shows what happened.
#include "../caldav/CalDavServer.h"
#include "SyncdHarness.h"
#include "caldav/CalDavKonto.h"
#include "calendar/Kalender.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "storage/DataFolder.h"
#include "storage/Einstellungen.h"
#include "storage/PasswordStore.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"
#include "sync/SyncAnfrage.h"
#include "sync/SyncKonto.h"
#include "sync/SyncStatus.h"
#include "ui/common/QtUserDialogs.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/DayList.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TaskPanel.h"
#include "ui/main/TaskPanelList.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/sync/SyncController.h"
#include "ui/sync/SyncFortschritt.h"
#include "ui/sync/SyncSettingsPage.h"
#include "ui/sync/SyncStatusPanel.h"
#include "view/TagZeichner.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Each test's manual clock starts here.
const QDateTime kStart(QDate(2026, 3, 10), QTime(9, 0));
const QString kDatenpasswort = QStringLiteral("Daten-Fenster-1");
// The last log line of a finished run.
const QString kFertig = QStringLiteral("        .... fertig.");

// Types into whatever has the focus, key by key: the editor moves the focus itself
// when a letter comes into its time field.
void tippen(const QString& text)
{
    // The focus widget is looked up again for every character because the editor moves the focus
    // while typing. Only Latin-1 characters can be typed this way.
    for (const QChar c : text) {
        QWidget* ziel = QApplication::focusWidget();
        QVERIFY2(ziel, "no focus widget");
        QTest::keyClick(ziel, c.toLatin1());
    }
}

// One installation: a data folder with its settings file and the calendar on it.
class Geraet
{
public:
    // Writes the account, the automatic-sync flag and an optional CalDAV account into the new
    // folder's settings file, then starts a calendar program on that folder.
    Geraet(const QString& ordner, const SyncKonto& konto, bool automatisch,
           const std::optional<CalDavKonto>& calDav = std::nullopt)
        : m_daten(ordner + u'/')
    {
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(programDir() + u'/', m_daten);
        {
            SettingsStore s(ini());
            PasswordStore passwoerter(s, nullptr, Einstellungen::Fenster);
            konto.speichern(s, passwoerter);
            s.setBool(Einstellungen::Fenster, QStringLiteral("SynchronisationAktiv.Checked"), automatisch);
            if (calDav) {
                PasswordStore calDavPasswort(s, nullptr, CalDavKonto::Abschnitt);
                calDav->speichern(s, calDavPasswort);
            }
        }
        programm = std::make_unique<CalendarProgram>(programDir() + u'/', m_daten, ini());
        // Any wait the window asks for returns at once.
        fenster().setSleeper([](int) {});
        fenster().resize(1000, 700);
        fenster().start();
    }

    QString ini() const { return m_daten + QStringLiteral("settings41.ini"); }
    MainWindow& fenster() { return programm->mainWindow(); }
    MainWindowController& controller() { return programm->controller(); }
    Kalender& kalender() { return controller().kalender(); }
    SyncController& sync() { return *controller().sync(); }
    SyncStatusPanel& panel() { return *sync().panel(); }
    DayList& liste() { return *controller().dayList(); }
    QStringList log() { return panel().log()->toPlainText().split(u'\n'); }

    // First entry with exactly this text whose del is 0; a null pointer when there is none.
    TerminPtr finde(const QString& text)
    {
        for (const TerminPtr& t : kalender().termine())
            if (t->Text == text && t->del == 0)
                return t;
        return {};
    }

    // The entry's text as the day rows draw it.
    QString zeilenText(const TTermin& t)
    {
        // Draws with the window's own sync-account setting; the tests look for a "²" at the end.
        return eintragsText(t, t.Text, liste().zeichenOptionen().syncKontoGesetzt, false);
    }

    bool aktivieren()
    {
        // Key clicks need the window active, so F9 and Insert go through this.
        fenster().activateWindow();
        return QTest::qWaitForWindowActive(&fenster());
    }

    // A run started by F9 and ended; false when none started or it did not end.
    bool f9()
    {
        if (!aktivieren())
            return false;
        // Set up before the key press, so a run that ends inside keyClick is still seen. Otherwise
        // the spy waits up to 60 s.
        QSignalSpy ende(&sync(), &SyncController::laufZuEnde);
        QTest::keyClick(&fenster(), Qt::Key_F9);
        return !ende.isEmpty() || ende.wait(60000);
    }

    std::unique_ptr<CalendarProgram> programm;

private:
    QString m_daten;
};

} // namespace

class TestSyncWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One database for the whole case. Every neuesKonto() adds an account to it.
    QString m_db;
    // Started once in initTestCase and stopped in cleanupTestCase, where stop() must return 0.
    SyncdInstance m_dienst;
    // Started by the first CalDAV row that needs it. m_radicaleFehlt keeps the reason it could not
    // start, so later rows skip without trying again.
    std::unique_ptr<CalDavServer> m_radicale;
    QString m_radicaleFehlt;
    // Gives each CalDAV row a calendar of its own: fenster1, fenster2, and so on.
    int m_kalender = 0;
    std::unique_ptr<ScopedManualClock> m_uhr;
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    // Numbers the device folders geraet1, geraet2, and so on.
    int m_geraete = 0;

    // A fresh account per call, so tests never share data on the service. It uses the loopback
    // port of syncd without SSL.
    SyncKonto neuesKonto()
    {
        SyncKonto k;
        k.zugriffsschluessel = createAccount(m_db, {{QStringLiteral("anna"), "geheim"}});
        k.server = QStringLiteral("127.0.0.1:%1").arg(m_dienst.port());
        k.useSSL = false;
        k.benutzername = QStringLiteral("anna");
        k.benutzerpasswort = QStringLiteral("geheim");
        k.datenpasswort = kDatenpasswort;
        return k;
    }

    std::unique_ptr<Geraet> geraet(const SyncKonto& konto, bool automatisch = false,
                                   const std::optional<CalDavKonto>& calDav = std::nullopt)
    {
        auto g = std::make_unique<Geraet>(m_dir.filePath(QStringLiteral("geraet%1").arg(++m_geraete)), konto,
                                          automatisch, calDav);
        // The welcome of a first start is no concern here.
        m_dialoge->dialogs().messages.clear();
        return g;
    }

    // A new appointment typed into the editor on the day list's current day.
    TerminPtr eintippen(Geraet& g, const QString& text)
    {
        // QVERIFY returns from the function it sits in. The lambda lets a failure end only the
        // lambda, since this method must return a value.
        [&] { QVERIFY(g.aktivieren()); }();
        g.liste().setFocus();
        bool offen = false;
        // Insert opens the editor modally, so keyClick does not return until it closes. This 20 ms
        // timer runs inside that modal loop, waits for the editor, types the text and presses
        // Return. If the editor never becomes active it is closed, so the key click returns and
        // offen stays false.
        QTimer suche;
        connect(&suche, &QTimer::timeout, this, [&] {
            QWidget* editor = QApplication::activeModalWidget();
            if (!editor)
                return;
            suche.stop();
            if (!QTest::qWaitForWindowActive(editor)) {
                editor->close();
                return;
            }
            offen = true;
            tippen(text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        suche.start(20);
        QTest::keyClick(&g.liste(), Qt::Key_Insert);
        [&] { QVERIFY2(offen, "the editor did not open"); }();
        // Null when the editor did not save the entry.
        return g.finde(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = m_dir.filePath(QStringLiteral("syncd.sqlite"));
        QString problem;
        QVERIFY2(m_dienst.start(m_db, problem), qPrintable(problem));
    }

    void init()
    {
        // Time moves only through advanceMs or advanceSecs.
        m_uhr = std::make_unique<ScopedManualClock>(kStart);
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
    }

    void cleanup()
    {
        // On failure the collected messages are printed before they are dropped.
        if (QTest::currentTestFailed())
            qWarning() << "Meldungen:" << m_dialoge->dialogs().messages;
        m_dialoge.reset();
        m_uhr.reset();
    }

    void cleanupTestCase()
    {
        // Radicale stops before syncd.
        m_radicale.reset();
        QCOMPARE(m_dienst.stop(), 0);
    }

    // With a CalDAV calendar set up, every run of the window, however it starts, goes on
    // to it once the own account's run has ended; that part runs in a worker thread, and
    // what it did or why it failed shows in the window's sync log.
    void theCalDavRunFollowsOurs_data()
    {
        QTest::addColumn<QString>("ausloeser");
        QTest::addColumn<QString>("passwort");
        QTest::newRow("F9") << "F9" << CalDavServer::Passwort;
        QTest::newRow("the automatic run after 5 s of quiet") << "takt" << CalDavServer::Passwort;
        QTest::newRow("a refused password") << "F9"
                                            << "falsch";
    }

    void theCalDavRunFollowsOurs()
    {
        QFETCH(QString, ausloeser);
        QFETCH(QString, passwort);
        // Only the first row that gets here checks for a CalDAV peer and starts the server; the
        // result is kept either way.
        if (!m_radicale && m_radicaleFehlt.isEmpty()) {
            m_radicaleFehlt = CalDavPeer::fehlt();
            if (m_radicaleFehlt.isEmpty()) {
                auto s = std::make_unique<CalDavServer>(CalDavServer::Art::Radicale);
                m_radicaleFehlt = s->starten();
                if (m_radicaleFehlt.isEmpty())
                    m_radicale = std::move(s);
            }
        }
        if (!m_radicale)
            QSKIP(qPrintable(m_radicaleFehlt));
        // Uses the server's own credentials, so the check below sees what arrived whatever
        // password the window holds.
        const CalDavPeer peer(m_radicale->wurzel(), CalDavServer::Benutzer, CalDavServer::Passwort);
        const QString url = peer.kalenderAnlegen(QStringLiteral("fenster%1").arg(++m_kalender));
        QVERIFY(!url.isEmpty());
        CalDavKonto calDav;
        calDav.adresse = url;
        calDav.kalender = url;
        calDav.benutzer = CalDavServer::Benutzer;
        // The "falsch" row stores a wrong password, so the server refuses the upload.
        calDav.passwort = passwort;
        calDav.ssl = false;
        const bool ok = passwort == CalDavServer::Passwort;

        auto a = geraet(neuesKonto(), ausloeser == QLatin1String("takt"), calDav);
        const TerminPtr neu = eintippen(*a, QStringLiteral("Probe"));
        QVERIFY(neu);
        const QString tuid = neu->TUID;
        QSignalSpy ende(&a->sync(), &SyncController::laufZuEnde);
        if (ausloeser == QLatin1String("F9")) {
            QVERIFY(a->f9());
        } else {
            // Advances the manual clock by the quiet time and calls syncroTimer() directly, in
            // place of a real timer.
            m_uhr->clock().advanceMs(SyncController::kRuheMs);
            a->sync().syncroTimer();
            QVERIFY(!ende.isEmpty() || ende.wait(60000));
        }
        QVERIFY(!a->sync().laeuft());
        const QStringList log = a->log();
        // The CalDAV line must come after the own run's commit line.
        const qsizetype eigener = log.indexOf(QStringLiteral("Commit.........."));
        QVERIFY2(eigener >= 0, qPrintable(log.join(u'|')));
        const QString erwartet =
            ok ? QStringLiteral("CalDAV: 1 hochgeladen") : QStringLiteral("CalDAV: Fehler:");
        qsizetype calDavZeile = -1;
        // The last matching line is kept.
        for (qsizetype i = 0; i < log.size(); ++i) {
            if (log.at(i).startsWith(erwartet))
                calDavZeile = i;
        }
        QVERIFY2(calDavZeile > eigener, qPrintable(log.join(u'|')));
        if (ok) {
            QCOMPARE(m_dialoge->dialogs().messages, QStringList());
            QCOMPARE(a->panel().statusText(), SyncStatus::ledText(2));
            // Under the manual clock a run just finished counts as 0 minutes ago.
            QCOMPARE(SyncStatus::getWannLastUpdateInMinutes(a->sync().lastSyncMinutes()), 0);
            // The server keeps the entry under its TUID plus "@tirsanel".
            QVERIFY(peer.inhalt(url)
                        .value(tuid + QStringLiteral("@tirsanel"))
                        .contains(QStringLiteral("SUMMARY:Probe")));
        } else {
            // The refusal is logged with "(401)", and nothing reaches the calendar.
            QVERIFY2(log.at(calDavZeile).contains(QStringLiteral("(401)")), qPrintable(log.at(calDavZeile)));
            QVERIFY(peer.inhalt(url).isEmpty());
        }
    }

    // An entry typed in A is sent by the run however it starts, loses its "²" and
    // stays selected; B fetches it with F9.
    void anEntryTypedInOneCalendarReachesTheOther_data()
    {
        QTest::addColumn<QString>("ausloeser");
        QTest::newRow("F9") << "F9";
        QTest::newRow("the tool-bar button") << "knopf";
        QTest::newRow("the automatic run after 5 s of quiet") << "takt";
        QTest::newRow("the final run at exit") << "schliessen";
    }

    void anEntryTypedInOneCalendarReachesTheOther()
    {
        QFETCH(QString, ausloeser);
        const SyncKonto konto = neuesKonto();
        QVERIFY(!konto.zugriffsschluessel.isEmpty());
        const QString text = QStringLiteral("Zahnarzt mit Anna & Bert");

        // Only the timer and exit rows switch automatic sync on.
        auto a =
            geraet(konto, ausloeser == QLatin1String("takt") || ausloeser == QLatin1String("schliessen"));
        const TerminPtr neu = eintippen(*a, text);
        QVERIFY(neu);
        const QString tuid = neu->TUID;
        // A new entry has Rev 0 and shows the "²" mark before any run.
        QCOMPARE(neu->Rev, 0);
        QVERIFY(a->zeilenText(*neu).endsWith(QStringLiteral("²")));
        const int index = static_cast<int>(a->liste().aktuellerTag()->termine.indexOf(neu));
        QVERIFY(index >= 0);
        // Selected, so the check after the merge can see whether the selection holds.
        a->liste().setAusgewaehlterTermin(index);

        // Spy set before the trigger, so a run ending at once is still counted.
        QSignalSpy ende(&a->sync(), &SyncController::laufZuEnde);
        if (ausloeser == QLatin1String("F9")) {
            QVERIFY(a->f9());
        } else if (ausloeser == QLatin1String("knopf")) {
            a->sync().knopf()->click();
        } else if (ausloeser == QLatin1String("takt")) {
            QVERIFY(a->kalender().syncPending());
            m_uhr->clock().advanceMs(SyncController::kRuheMs);
            a->sync().syncroTimer();
        } else {
            // Closing requests the program's end once and starts the final run the spy waits for.
            QSignalSpy programmEnde(&a->fenster(), &MainWindow::programEndRequested);
            a->fenster().close();
            QCOMPARE(programmEnde.count(), 1);
        }
        QVERIFY(!ende.isEmpty() || ende.wait(60000));
        QVERIFY(!a->sync().laeuft());
        QCOMPARE(m_dialoge->dialogs().messages, QStringList());

        QVERIFY(!a->kalender().syncPending());
        QCOMPARE(SyncStatus::getWannLastUpdateInMinutes(a->sync().lastSyncMinutes()), 0);
        // The first commit to a fresh account gives revision 1.
        QCOMPARE(a->kalender().store().CurrentRev(), 1);
        // The window is closing in that row, so the panel and the list are not checked.
        if (ausloeser != QLatin1String("schliessen")) {
            QCOMPARE(a->panel().statusText(), SyncStatus::ledText(2));
            QCOMPARE(a->panel().zustand(), 2);
            const QStringList log = a->log();
            QVERIFY2(log.contains(QStringLiteral("Commit..........")), qPrintable(log.join(u'|')));
            QVERIFY(log.contains(QStringLiteral("Termin [") + text + QStringLiteral("] aktualisiert")));
            QVERIFY(log.contains(QStringLiteral("Aktueller Stand: Rev. 1")));
            QCOMPARE(log.last(), kFertig);
            // The merge put the service's copy in the entry's place: the list shows it
            // without the mark and keeps it selected.
            const TerminPtr gewaehlt = a->liste().ausgewaehlterTermin();
            QVERIFY(gewaehlt);
            QCOMPARE(gewaehlt->TUID, tuid);
            QVERIFY(a->kalender().termine().contains(gewaehlt));
            QCOMPARE(gewaehlt->Rev, 1);
            QCOMPARE(a->zeilenText(*gewaehlt).endsWith(QStringLiteral("²")), false);
        }
        // A closes before B starts on a folder of its own.
        a.reset();

        auto b = geraet(konto);
        QVERIFY(b->aktivieren());
        QVERIFY(b->f9());
        QCOMPARE(m_dialoge->dialogs().messages, QStringList());
        const QStringList log = b->log();
        QVERIFY2(log.contains(QStringLiteral("Update..........")), qPrintable(log.join(u'|')));
        QVERIFY(log.contains(QStringLiteral("Termin [") + text + QStringLiteral("] hinzugefügt")));
        QCOMPARE(log.last(), kFertig);
        QCOMPARE(b->panel().statusText(), SyncStatus::ledText(2));
        const TerminPtr angekommen = b->finde(text);
        QVERIFY(angekommen);
        QCOMPARE(angekommen->TUID, tuid);
        QCOMPARE(angekommen->Rev, 1);
        QCOMPARE(b->zeilenText(*angekommen).endsWith(QStringLiteral("²")), false);
        // On its day in the list, not only in the entry list.
        QVERIFY(b->kalender().GetTag(dateOf(angekommen->DatumZeit))->termine.contains(angekommen));
    }

    // A move with the keys that is under way when the merge replaces its entry ends:
    // dropping the old object would move nothing that is stored.
    void aMoveOfAReplacedEntryEnds()
    {
        auto a = geraet(neuesKonto());
        const TerminPtr neu = eintippen(*a, QStringLiteral("Friseur"));
        QVERIFY(neu);
        const double datum = neu->DatumZeit;
        DayList& liste = a->liste();
        liste.setAusgewaehlterTermin(static_cast<int>(liste.aktuellerTag()->termine.indexOf(neu)));
        liste.setFocus();
        // Ctrl+Down starts a keyboard move of the selected entry.
        QTest::keyClick(&liste, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(liste.verschiebungLaeuft());
        QVERIFY(a->f9());
        QCOMPARE(m_dialoge->dialogs().messages, QStringList());
        // The run ends the move.
        QVERIFY(!liste.verschiebungLaeuft());
        liste.setFocus();
        QTest::keyClick(&liste, Qt::Key_Return);
        const TerminPtr danach = a->finde(QStringLiteral("Friseur"));
        QVERIFY(danach);
        // Return after the run moves nothing: the date stays and Rev is the merged 1.
        QCOMPARE(danach->DatumZeit, datum);
        QCOMPARE(danach->Rev, 1);
    }

    // A task changed elsewhere comes back as a new object at the end of the entry list;
    // the task panel keeps the user's selection on it.
    void theTaskPanelKeepsItsSelectionThroughAMerge()
    {
        const SyncKonto konto = neuesKonto();
        auto a = geraet(konto);
        TaskPanel* aufgaben = a->controller().taskPanel();
        for (const QString& text : {QStringLiteral("Steuer"), QStringLiteral("Garten")}) {
            // Tasks are added straight to the calendar, and AufgabenRefresh then lists them in the
            // panel.
            auto t = std::make_shared<TTermin>();
            t->Typ = TerminTyp::Aufgabe;
            t->DatumZeit = toDateValue(kStart.date());
            t->Text = text;
            a->kalender().TerminHinzufuegen(t);
        }
        aufgaben->AufgabenRefresh();
        QVERIFY(a->aktivieren());
        QVERIFY(a->f9());

        auto b = geraet(konto);
        QVERIFY(b->aktivieren());
        QVERIFY(b->f9());
        const TerminPtr steuerB = b->finde(QStringLiteral("Steuer"));
        QVERIFY(steuerB);
        // A change carries the time it was made; the service takes one with the stored
        // time for the stored change sent again.
        m_uhr->clock().advanceSecs(60);
        steuerB->Text = QStringLiteral("Steuererklärung");
        steuerB->changed();
        // Marks the entry changed and tells the calendar, so F9 sends it.
        b->kalender().DataHasChanged();
        QVERIFY(b->f9());
        QVERIFY2(b->log().contains(QStringLiteral("Termin [Steuererklärung] aktualisiert")),
                 qPrintable(b->log().join(u'|')));
        b.reset();

        TaskPanelList* offen = aufgaben->findChild<TaskPanelList*>(QStringLiteral("TasksActive"));
        QVERIFY(offen);
        int zeile = -1;
        // A still holds the old copy, so the row is found by its old text.
        for (int i = 0; i < offen->count(); ++i)
            if (offen->termin(i)->Text == QStringLiteral("Steuer"))
                zeile = i;
        QVERIFY(zeile >= 0);
        offen->setCurrentRow(zeile);
        QVERIFY(a->aktivieren());
        QVERIFY(a->f9());
        QCOMPARE(m_dialoge->dialogs().messages, QStringList());
        QVERIFY2(a->log().contains(QStringLiteral("Termin [Steuererklärung] aktualisiert")),
                 qPrintable(a->log().join(u'|')));
        // After the merge exactly one row is selected, and it is the renamed task.
        QCOMPARE(offen->selectedItems().size(), 1);
        QCOMPARE(offen->termin(offen->currentRow())->Text, QStringLiteral("Steuererklärung"));
    }

    // A message of a run (a conflict, more than 1000 entries to send) is a real message
    // box here. It stays the window that takes the answer also when the run's progress
    // window is due meanwhile, and the run ends once it is answered.
    void messagesOfARunStayAnswerable_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("takt");
        QTest::addColumn<QString>("meldung");
        // Four rows: each case started by F9 and by the timer.
        for (const bool takt : {false, true}) {
            const char* wie = takt ? "timed run" : "F9";
            QTest::addRow("conflict, %s", wie)
                << QStringLiteral("konflikt") << takt << QStringLiteral("Konflikt");
            QTest::addRow("more than 1000, %s", wie)
                << QStringLiteral("viele") << takt << QStringLiteral("1000 Termine wurden");
        }
    }
    void messagesOfARunStayAnswerable()
    {
        QFETCH(QString, fall);
        QFETCH(bool, takt);
        QFETCH(QString, meldung);
        const SyncKonto konto = neuesKonto();
        auto a = geraet(konto, takt);
        // The entry reaches both calendars. B changes and sends it, then A changes its copy later
        // without sending, so A's next run meets B's change.
        if (fall == QLatin1String("konflikt")) {
            auto t = std::make_shared<TTermin>();
            t->DatumZeit = toDateValue(kStart.date());
            t->Text = QStringLiteral("Treffen");
            a->kalender().TerminHinzufuegen(t);
            QVERIFY(a->f9());
            auto b = geraet(konto);
            QVERIFY(b->f9());
            const TerminPtr dort = b->finde(QStringLiteral("Treffen"));
            QVERIFY(dort);
            m_uhr->clock().advanceSecs(60);
            dort->Text = QStringLiteral("Treffen verschoben");
            dort->changed();
            b->kalender().DataHasChanged();
            QVERIFY(b->f9());
            b.reset();
            const TerminPtr hier = a->finde(QStringLiteral("Treffen"));
            QVERIFY(hier);
            m_uhr->clock().advanceSecs(60);
            hier->Text = QStringLiteral("Treffen abgesagt");
            hier->changed();
        } else {
            // MaxCommitTermine plus one changed entries over 40 days, appended to the list
            // directly. setTermine then rebuilds the days from it.
            for (int i = 0; i < SyncAnfrage::MaxCommitTermine + 1; ++i) {
                auto t = std::make_shared<TTermin>();
                t->DatumZeit = toDateValue(kStart.date().addDays(i % 40));
                t->Text = QStringLiteral("Termin %1").arg(i);
                t->changed();
                a->kalender().termine().append(t);
            }
            a->kalender().tage().setTermine(a->kalender().termine());
        }
        a->kalender().DataHasChanged();
        // No message may come up before the run under test.
        QCOMPARE(m_dialoge->dialogs().messages, QStringList());

        // Real boxes from here on; the recording ones come back for cleanup().
        m_dialoge.reset();
        UserDialogs::setInstance(std::make_unique<QtUserDialogs>());
        // Brings recording dialogs back on every way out of this method, including a failed
        // QVERIFY, so cleanup() finds m_dialoge set.
        struct Zurueck
        {
            std::unique_ptr<ScopedHeadlessDialogs>& d;
            ~Zurueck() { d = std::make_unique<ScopedHeadlessDialogs>(); }
        } zurueck{m_dialoge};

        QStringList texte;
        bool verdeckt = false;
        QElapsedTimer offenSeit;
        QTimer wache;
        // Every 30 ms: times an open message box from its first sighting and notes whether the
        // progress window became visible meanwhile. Once the box has been open for the progress
        // delay plus 500 ms, it records the box's text and clicks its first button. Without a box
        // the time is reset, so each box counts from its own appearance.
        connect(&wache, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                offenSeit.invalidate();
                return;
            }
            if (!offenSeit.isValid())
                offenSeit.start();
            const QDialog* fortschritt = a->sync().fortschritt()->fenster();
            if (fortschritt && fortschritt->isVisible())
                verdeckt = true;
            // Long enough for the progress window to have been due.
            if (offenSeit.elapsed() < SyncFortschritt::kVerzoegerungMs + 500)
                return;
            texte << box->text();
            box->buttons().first()->click();
        });
        wache.start(30);

        QSignalSpy ende(&a->sync(), &SyncController::laufZuEnde);
        if (takt) {
            m_uhr->clock().advanceMs(SyncController::kRuheMs);
            a->sync().syncroTimer();
        } else {
            QVERIFY(a->aktivieren());
            QTest::keyClick(&a->fenster(), Qt::Key_F9);
        }
        QVERIFY(ende.wait(60000) || !ende.isEmpty());
        wache.stop();
        QVERIFY(!a->sync().laeuft());
        // Exactly one message per run.
        QCOMPARE(texte.size(), 1);
        QVERIFY2(texte.first().contains(meldung), qPrintable(texte.first()));
        QVERIFY(!verdeckt);
        const QDialog* fortschritt = a->sync().fortschritt()->fenster();
        QVERIFY(!fortschritt || !fortschritt->isVisible());
    }

    // The settings page's new data password goes through the window's sync, without the
    // operator: every entry is sent again under it, the page holds it from then on, and
    // another calendar set up with it reads the entries.
    void aNewDataPasswordReachesEveryEntry()
    {
        SyncKonto konto = neuesKonto();
        auto a = geraet(konto);
        for (const QString& text : {QStringLiteral("Eins"), QStringLiteral("Zwei")}) {
            auto t = std::make_shared<TTermin>();
            t->DatumZeit = toDateValue(kStart.date());
            t->Text = text;
            a->kalender().TerminHinzufuegen(t);
        }
        QVERIFY(a->f9());
        m_uhr->clock().advanceSecs(60);
        SettingsWindow* einstellungen = a->controller().settingsWindow();
        // Emitted straight away, as if the page's dialog had been confirmed with the old password
        // kDatenpasswort and the new one Neu-2.
        Q_EMIT einstellungen->syncSeite()->neuVerschluesselnAngefordert(kDatenpasswort,
                                                                        QStringLiteral("Neu-2"));
        // Waits up to 60 s for the report of the finished change.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialoge->dialogs().messages.isEmpty(), 60000);
        QVERIFY2(m_dialoge->dialogs().messages.first().startsWith(
                     QStringLiteral("Das Datenverschlüsselungspasswort wurde geändert")),
                 qPrintable(m_dialoge->dialogs().messages.join(u'|')));
        QCOMPARE(einstellungen->passwort(PasswortArt::Datenpasswort), QStringLiteral("Neu-2"));
        // The progress widget is gone once the change has ended.
        QTRY_VERIFY(!einstellungen->findChild<QWidget*>(QStringLiteral("NeuVerschluesselnFortschritt")));
        a.reset();

        // B only reads the entries if they were sent again under Neu-2.
        konto.datenpasswort = QStringLiteral("Neu-2");
        auto b = geraet(konto);
        QVERIFY(b->f9());
        QCOMPARE(m_dialoge->dialogs().messages, QStringList());
        QVERIFY(b->finde(QStringLiteral("Eins")));
        QVERIFY(b->finde(QStringLiteral("Zwei")));
    }
};

QTEST_MAIN(TestSyncWindow)
#include "TestSyncWindow.moc"
