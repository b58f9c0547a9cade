// Backups, taking over and the migration in the running calendar: the automatic backup
// of the show sequence, F7 and Ctrl+F7, the commands of the page "Wartung" and the
// migration offer of the first run.
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"
#include "platform/WebLinks.h"
#include "storage/DataFolder.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsStore.h"
#include "storage/ZipArchiv.h"
#include "support/TestSupport.h"
#include "ui/backup/BackupController.h"
#include "ui/backup/BackupSettingsSection.h"
#include "ui/backup/TakeOverWindow.h"
#include "ui/main/CalendarProgram.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using tirsanel::test::writeAll;

namespace {

// Date the manual clock is set to in init, at 10:00. Expected backup names and day numbers come
// from it; for example, automatisch(kHeute) ends in "_2026-12-13.zip".
const QDate kHeute(2026, 12, 13);

// Turns a date into the day number that the settings keep as AutoBackupLastBackupTag, by going
// through toDateValue and then dayNumber. Tests subtract days from it; for example, tag(kHeute) -
// 7 gives a last backup one week back.
qint64 tag(const QDate& d)
{
    return dayNumber(toDateValue(d));
}

} // namespace

// Each test gets its own manual clock, headless dialogs and temporary folder from init, and
// starten builds the whole program over them. Because of this, no test sees files, settings or
// messages left by another test.
class TestBackupController : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedManualClock> m_uhr;
    // The tests read the messages and questions this records and fill its scriptedAnswers list, so
    // no real dialog is ever shown.
    std::unique_ptr<ScopedHeadlessDialogs> m_dialoge;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The data folder always ends in a slash, so file names are appended directly, as in ini() and
    // automatisch().
    QString m_daten;
    // Folder given to setVorversionsordner in starten; firstRunOffersTheMigration writes the old
    // T3.txt here.
    QString m_alt;
    std::unique_ptr<CalendarProgram> m_programm;

    HeadlessDialogs& dialoge() { return m_dialoge->dialogs(); }
    // These accessors dereference m_programm, so they may only be used after starten has created
    // it.
    BackupController& sicherung() { return *m_programm->controller().backups(); }
    SettingsWindow& einstellungsFenster() { return *m_programm->controller().settingsWindow(); }
    MainWindow& hauptfenster() { return m_programm->mainWindow(); }
    // The same file that starten writes before the program exists and that the tests load again to
    // check what the program stored.
    QString ini() const { return m_daten + QStringLiteral("settings41.ini"); }
    // Expected path of the automatic backup for one day. It sits in the Sicherungen folder of the
    // data folder, which is where "$data$\\Sicherungen" resolves in these tests.
    QString automatisch(const QDate& d) const
    {
        return m_daten + QStringLiteral("Sicherungen/Tirsanel_Automatische_Sicherung_") +
               d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
    }

    // The settings are written in an inner scope, so the SettingsStore is destroyed before
    // CalendarProgram opens the same ini. The previous-version folder and the first-run flag are
    // set before start(), because the show-time backup and the migration offer are checked right
    // after starten returns.
    void starten(const Einstellungen& e = {}, bool ersterStart = false)
    {
        {
            SettingsStore s(ini());
            e.speichern(s);
        }
        m_programm = std::make_unique<CalendarProgram>(test::programDir() + u'/', m_daten, ini());
        sicherung().setVorversionsordner(m_alt);
        hauptfenster().setFirstRun(ersterStart);
        hauptfenster().resize(900, 600);
        hauptfenster().start();
        QVERIFY(QTest::qWaitForWindowExposed(&hauptfenster()));
    }

private Q_SLOTS:
    // The clock stands at 10:00, which is why a fresh backup caption reads "2026.12.13 10:00".
    // Saving one empty entry gives termine.dat something to back up and is the single entry the
    // migration rows count on. Clearing messages leaves only those produced by the test itself.
    void init()
    {
        m_uhr = std::make_unique<ScopedManualClock>(QDateTime(kHeute, QTime(10, 0)));
        m_dialoge = std::make_unique<ScopedHeadlessDialogs>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_daten = m_dir->path() + QStringLiteral("/daten/");
        m_alt = m_dir->path() + QStringLiteral("/Tirsanel/");
        QDir().mkpath(m_daten);
        DataFolder::setupnewuser(test::programDir() + u'/', m_daten);
        TerminListe liste{std::make_shared<TTermin>()};
        QVERIFY(TerminStore(m_daten).TermineSpeichern(liste));
        dialoge().messages.clear();
    }

    // The program is destroyed first, while the clock, dialogs and folder it uses still exist; the
    // temporary folder goes last.
    void cleanup()
    {
        m_programm.reset();
        m_dialoge.reset();
        m_uhr.reset();
        m_dir.reset();
    }

    // -1 leaves the last backup day unset. The rows with 7 and 6 days mark the edge of the default
    // interval: 7 days back is due, 6 is not. "$DATA$" in capitals is still expected to resolve.
    // The "fehlt" row needs two missing folder levels and expects neither a backup nor a new
    // folder.
    void automaticBackupAtShow_data()
    {
        QTest::addColumn<bool>("aktiv");
        QTest::addColumn<int>("letzteVorTagen"); // -1: never
        QTest::addColumn<QString>("ordner");
        QTest::addColumn<bool>("gesichert");
        QTest::newRow("never backed up") << true << -1 << QStringLiteral("$data$\\Sicherungen") << true;
        QTest::newRow("interval over") << true << 7 << QStringLiteral("$DATA$\\Sicherungen") << true;
        QTest::newRow("not yet due") << true << 6 << QStringLiteral("$data$\\Sicherungen") << false;
        QTest::newRow("switched off") << false << -1 << QStringLiteral("$data$\\Sicherungen") << false;
        QTest::newRow("folder cannot be made")
            << true << -1 << QStringLiteral("$data$\\fehlt\\Sicherungen") << false;
    }

    // The backup file, the stored last day, the stored caption and the settings window label must
    // all agree. For example, "interval over" stores tag(kHeute) - 7 with caption "früher" and
    // expects tag(kHeute) and "2026.12.13 10:00" afterwards. Rows that do not back up must leave
    // both stored values as they were.
    void automaticBackupAtShow()
    {
        QFETCH(bool, aktiv);
        QFETCH(int, letzteVorTagen);
        QFETCH(QString, ordner);
        QFETCH(bool, gesichert);
        Einstellungen e;
        e.AutoBackupActive = aktiv;
        e.autobackupPath = ordner;
        if (letzteVorTagen >= 0) {
            e.AutoBackupLastBackupTag = int(tag(kHeute) - letzteVorTagen);
            e.AutoBackupLastBackupCaption = QStringLiteral("früher");
        }
        starten(e);

        QCOMPARE(QFileInfo::exists(automatisch(kHeute)), gesichert);
        const Einstellungen jetzt = Einstellungen::laden(SettingsStore(ini()));
        QCOMPARE(jetzt.AutoBackupLastBackupTag, gesichert ? int(tag(kHeute)) : e.AutoBackupLastBackupTag);
        QCOMPARE(jetzt.AutoBackupLastBackupCaption,
                 gesichert ? QStringLiteral("2026.12.13 10:00") : e.AutoBackupLastBackupCaption);
        // The label shows whatever caption ended up stored, whether it was renewed or kept.
        QCOMPARE(einstellungsFenster().findChild<QLabel*>(QStringLiteral("AutoBackupLastBackup"))->text(),
                 jetzt.AutoBackupLastBackupCaption);
        // The message shows the folder with forward slashes and CRLF line breaks, although the
        // setting was written with backslashes.
        if (ordner.contains(QStringLiteral("fehlt")))
            QCOMPARE(dialoge().messages,
                     QStringList{QStringLiteral("Automatische Sicherung fehlgeschlagen, da der "
                                                "Ordner\r\n") +
                                 m_daten +
                                 QStringLiteral("fehlt/Sicherungen\r\n nicht existiert "
                                                "und nicht erstellt werden kann.")});
        else
            QVERIFY(dialoge().messages.isEmpty());
        // The archive must hold termine.dat, which init saved into the data folder.
        if (gesichert) {
            const ZipArchiv::Verzeichnis v = ZipArchiv::lesen(automatisch(kHeute));
            QVERIFY(std::any_of(v.eintraege.cbegin(), v.eintraege.cend(),
                                [](const auto& e) { return e.name == QStringLiteral("termine.dat"); }));
        }
    }

    // With a 3-day interval, minimizing and showing again from the tray runs the check once more.
    // Two days later nothing is written; on the third day a new backup appears and its day is
    // stored.
    void nextBackupAfterTheInterval()
    {
        Einstellungen e;
        e.AutoBackupEveryXDays = 3;
        starten(e);
        QVERIFY(QFileInfo::exists(automatisch(kHeute)));

        m_uhr->clock().setLocal(QDateTime(kHeute.addDays(2), QTime(9, 0)));
        hauptfenster().applicationMinimize();
        hauptfenster().showFromTray();
        QVERIFY(!QFileInfo::exists(automatisch(kHeute.addDays(2))));

        m_uhr->clock().setLocal(QDateTime(kHeute.addDays(3), QTime(9, 0)));
        hauptfenster().applicationMinimize();
        hauptfenster().showFromTray();
        QVERIFY(QFileInfo::exists(automatisch(kHeute.addDays(3))));
        QCOMPARE(Einstellungen::laden(SettingsStore(ini())).AutoBackupLastBackupTag,
                 int(tag(kHeute.addDays(3))));
    }

    // Ctrl+F7 asks setSpeicherWahl for a target, passing a proposed name with today's date, and
    // writes the archive where the chooser points. F7 alone opens the take-over window instead.
    void keysBackUpAndOpenTheTakeOverWindow()
    {
        starten();
        QString vorschlag;
        const QString ziel = m_dir->filePath(QStringLiteral("hand.zip"));
        sicherung().setSpeicherWahl([&](const QString& v) {
            vorschlag = v;
            return ziel;
        });
        QTest::keyClick(&hauptfenster(), Qt::Key_F7, Qt::ControlModifier);
        QVERIFY(vorschlag.endsWith(QStringLiteral("/Tirsanel_Sicherung_2026-12-13.zip")));
        QVERIFY(ZipArchiv::lesen(ziel).ok);
        QCOMPARE(dialoge().messages,
                 QStringList{QStringLiteral("Die Daten und Einstellungen wurden gesichert!")});

        // A cancelled dialog backs nothing up.
        sicherung().setSpeicherWahl([](const QString&) { return QString(); });
        QTest::keyClick(&hauptfenster(), Qt::Key_F7, Qt::ControlModifier);
        // The count stays at one, so a cancelled choice also shows no success message.
        QCOMPARE(dialoge().messages.size(), 1);

        QVERIFY(!sicherung().takeOverWindow()->isVisible());
        QTest::keyClick(&hauptfenster(), Qt::Key_F7);
        QVERIFY(sicherung().takeOverWindow()->isVisible());
        QCOMPARE(sicherung().takeOverWindow()->objectName(), QStringLiteral("Form11"));
    }

    // Three buttons on the maintenance page are driven: Button3 leads to the save chooser, BitBtn3
    // asks for the old-data folder when m_alt holds none, and Button2 shows the take-over window.
    void maintenancePageCommands()
    {
        starten();
        BackupSettingsSection* seite = einstellungsFenster().sicherung();
        int gefragt = 0;
        sicherung().setSpeicherWahl([&](const QString&) {
            ++gefragt;
            return QString();
        });
        seite->befehle()->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        QCOMPARE(gefragt, 1);

        // "Daten aus Tirsanel 5 übernehmen" without old data asks for their folder.
        bool ordnerGefragt = false;
        sicherung().setOrdnerWahl([&]() -> std::optional<QString> {
            ordnerGefragt = true;
            return std::nullopt;
        });
        seite->befehle()->findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
        QVERIFY(ordnerGefragt);
        QCOMPARE(dialoge().messages.last(),
                 QStringLiteral("Bitte wählen Sie das Verzeichnis, in dem die alten "
                                "Datendateien sind (T3.txt, S.txt und B.txt)"));

        seite->befehle()->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        // QTRY_VERIFY keeps processing events until the window is visible or the timeout runs out,
        // so the window does not need to show synchronously with the click.
        QTRY_VERIFY(sicherung().takeOverWindow()->isVisible());
    }

    // The popup actions write placeholder paths into the field. "Ordnerffnen1" starts the folder
    // chooser from the resolved current path and writes the result in native form to both the
    // field and the window's settings. Button5 opens the folder as a local link only if it exists.
    void backupFolderPopupAndOpening()
    {
        starten();
        BackupSettingsSection* seite = einstellungsFenster().sicherung();
        auto* pfad = seite->automatik()->findChild<QLineEdit*>(QStringLiteral("autobackupPath"));
        seite->pathPopup()->findChild<QAction*>(QStringLiteral("Ordnerindemd1"))->trigger();
        QCOMPARE(pfad->text(), QStringLiteral("$app$\\Sicherungen"));
        seite->pathPopup()
            ->findChild<QAction*>(QStringLiteral("OrdnerindemdieTirsanelDatenliegen1"))
            ->trigger();
        QCOMPARE(pfad->text(), QStringLiteral("$data$\\Sicherungen"));
        QString start;
        seite->setOrdnerWahl([&](const QString& s) {
            start = s;
            return m_dir->path();
        });
        seite->pathPopup()->findChild<QAction*>(QStringLiteral("Ordnerffnen1"))->trigger();
        // The field still holds "$data$\\Sicherungen" from the previous action, so the chooser
        // starts in the resolved data path.
        QCOMPARE(start, m_daten + QStringLiteral("Sicherungen"));
        QCOMPARE(pfad->text(), QDir::toNativeSeparators(m_dir->path()));
        QCOMPARE(einstellungsFenster().einstellungen().autobackupPath,
                 QDir::toNativeSeparators(m_dir->path()));

        ScopedLinkRecorder links;
        seite->automatik()->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        QCOMPARE(links.geoeffnet, QList<QUrl>{QUrl::fromLocalFile(m_dir->path())});
        pfad->setText(QStringLiteral("$data$\\gibtsnicht"));
        seite->automatik()->findChild<QPushButton*>(QStringLiteral("Button5"))->click();
        // A missing folder opens no link and gives a not-found message instead.
        QCOMPARE(links.geoeffnet.size(), 1);
        QCOMPARE(dialoge().messages.last(), QStringLiteral("Der Ordner [") + m_daten +
                                                QStringLiteral("gibtsnicht] wurde nicht gefunden."));
    }

    // Taking over ends the program without the closing sequence: the main window is
    // not closed, so nothing of it writes over the copied settings.
    void takingOverEndsWithoutTheClosingSequence()
    {
        starten();
        // The source has two entries and a settings file with the automatic backup switched off,
        // so the copied files differ from the running ones and a plain comparison proves they were
        // copied.
        const QString quelle = m_dir->path() + QStringLiteral("/quelle/");
        QDir().mkpath(quelle);
        TerminListe liste{std::make_shared<TTermin>(), std::make_shared<TTermin>()};
        QVERIFY(TerminStore(quelle).TermineSpeichern(liste));
        writeAll(quelle + QStringLiteral("settings41.ini"), "[Form3]\r\nAutoBackupActive.Checked=FALSE\r\n");
        int beendet = 0;
        // Counts end requests instead of ending the test process.
        sicherung().setProgrammEnde([&] { ++beendet; });
        TakeOverWindow* fenster = sicherung().takeOverWindow();
        fenster->setOrdnerWahl([&](const QString&) { return quelle; });
        QTest::keyClick(&hauptfenster(), Qt::Key_F7);
        // Button1Click chooses the source folder through the injected setOrdnerWahl. The two Yes
        // answers must be scripted before copythatdataClick, because it asks its questions through
        // the headless dialogs.
        fenster->Button1Click();
        dialoge().scriptedAnswers = {UserDialogs::Answer::Yes, UserDialogs::Answer::Yes};
        fenster->copythatdataClick();

        QCOMPARE(beendet, 1);
        QVERIFY(hauptfenster().isVisible());
        // Byte-equal files show that nothing wrote the running settings after the copy.
        QCOMPARE(test::readAll(ini()), test::readAll(quelle + QStringLiteral("settings41.ini")));
        QCOMPARE(test::readAll(m_daten + QStringLiteral("termine.dat")),
                 test::readAll(quelle + QStringLiteral("termine.dat")));
        QVERIFY(dialoge().messages.last().startsWith(QStringLiteral("Daten übernommen.")));
    }

    // With old data, Yes takes over the one old entry, which, together with init's entry, gives 2.
    // No keeps only init's entry. Without old data, the scripted Yes is never used.
    void firstRunOffersTheMigration_data()
    {
        QTest::addColumn<bool>("altdaten");
        QTest::addColumn<UserDialogs::Answer>("antwort");
        QTest::addColumn<int>("termine");
        QTest::newRow("old data, taken over") << true << UserDialogs::Answer::Yes << 2;
        QTest::newRow("old data, declined") << true << UserDialogs::Answer::No << 1;
        QTest::newRow("no old data") << false << UserDialogs::Answer::Yes << 1;
    }

    void firstRunOffersTheMigration()
    {
        QFETCH(bool, altdaten);
        QFETCH(UserDialogs::Answer, antwort);
        QFETCH(int, termine);
        if (altdaten) {
            // The first line holds today's day number and the 15 lines after it are empty, except
            // the third, which holds the entry text.
            QByteArray t3 = QByteArray::number(tag(kHeute)) + "\r\n";
            for (int z = 1; z < 16; ++z)
                t3 += (z == 3 ? QByteArray("Altes Treffen") : QByteArray()) + "\r\n";
            QDir().mkpath(m_alt);
            writeAll(m_alt + QStringLiteral("T3.txt"), t3);
        }
        dialoge().scriptedAnswers = {antwort};
        starten({}, true);

        // value(0) returns an empty string when nothing was asked, so the question must appear
        // exactly when old data exists.
        QCOMPARE(dialoge().questions.value(0).isEmpty(), !altdaten);
        if (altdaten)
            QCOMPARE(dialoge().questions.first(), BackupController::MigrationsFrage);
        // The count is checked both in the running calendar and in termine.dat on disk, so the
        // take-over must also have been saved.
        QCOMPARE(m_programm->controller().kalender().termine().size(), termine);
        TerminListe gespeichert;
        QVERIFY(TerminStore(m_daten).TermineLaden(gespeichert));
        QCOMPARE(gespeichert.size(), termine);
        // The first-run flag is cleared during start, so the offer is not repeated.
        QVERIFY(!hauptfenster().firstRun());
    }
};

QTEST_MAIN(TestBackupController)
#include "TestBackupController.moc"
