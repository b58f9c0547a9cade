/*
 * Checks SettingsModel against the ini file behind a SettingsStore, and SettingsWindow on top of
 * the model. Every stored key, which is in section Einstellungen::Fenster except WebHost in the
 * standard section, must be read into Einstellungen and written back as the same text. setzen and
 * uebernehmen must announce each real change once through geaendert, with the new values first and
 * the old ones second; only speichern and uebernehmen write the file. The window must show and
 * change a model it is handed, and write the file only when it is accepted. init() runs before
 * every test function and every data row, so each one starts with an empty folder and no ini file.
 */
#include "calendar/Kalender.h"
#include "platform/UserDialogs.h"
#include "storage/KeyringBackend.h"
#include "storage/SettingsModel.h"
#include "storage/SettingsStore.h"
#include "storage/SideFiles.h"
#include "support/TestSupport.h"
#include "ui/settings/SettingsWindow.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestSettingsModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The temporary folder's path with a trailing slash, so ini() and Kalender can append file
    // names to it directly.
    QString m_daten;

    // Builds a file path inside this test's folder. Without an argument it is the file the models
    // load; "kopie.ini" serves as a second, independent file for the write-back half of the round
    // trip.
    QString ini(const char* name = "settings41.ini") const { return m_daten + QString::fromLatin1(name); }

private Q_SLOTS:
    void init()
    {
        // Replacing the unique_ptr destroys the previous QTemporaryDir, and with it that folder
        // and its files, before the new one is created. This is what keeps values from one data
        // row out of the next.
        m_dir = std::make_unique<QTemporaryDir>();
        // m_daten is derived here from the new folder, so it must be set after the folder is
        // replaced, never before.
        m_daten = m_dir->path() + u'/';
    }

    // One row per stored key, each with a value that is not its default: the model reads
    // it, announces the change once, and writes it back under the same key and section.
    void everyKeyRoundTrips_data()
    {
        // The section the key is stored in; every row but the last uses Einstellungen::Fenster.
        QTest::addColumn<QString>("abschnitt");
        // The full key, including the suffix (.Value, .Checked, .Tag, .Text, ...) under which the
        // value is stored.
        QTest::addColumn<QString>("schluessel");
        // The value as text, exactly as it is written into the file and exactly as it must come
        // back from the copy.
        QTest::addColumn<QString>("wert");
        // Numeric fields get "37" and index-like fields "2"; each row needs only some value that
        // differs from the default, because the test checks that werte() moves away from
        // Einstellungen{}.
        QTest::newRow("AnzeigeMonate.Value")
            << Einstellungen::Fenster << QStringLiteral("AnzeigeMonate.Value") << QStringLiteral("37");
        // Booleans are written as upper-case TRUE or FALSE, and the copy must reproduce that
        // spelling, since everyKeyRoundTrips compares the text with QCOMPARE.
        QTest::newRow("ErledigteTermineGrau.Checked")
            << Einstellungen::Fenster << QStringLiteral("ErledigteTermineGrau.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("ErledigteTermineDurchstreichen.Checked")
            << Einstellungen::Fenster << QStringLiteral("ErledigteTermineDurchstreichen.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("BulletforNormalT.Checked")
            << Einstellungen::Fenster << QStringLiteral("BulletforNormalT.Checked") << QStringLiteral("TRUE");
        QTest::newRow("BulletforSpecialT.Checked")
            << Einstellungen::Fenster << QStringLiteral("BulletforSpecialT.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("ModifyFontColor.Checked")
            << Einstellungen::Fenster << QStringLiteral("ModifyFontColor.Checked") << QStringLiteral("FALSE");
        QTest::newRow("TermineSortieren.Checked")
            << Einstellungen::Fenster << QStringLiteral("TermineSortieren.Checked")
            << QStringLiteral("FALSE");
        QTest::newRow("TermineSortieren.Tag")
            << Einstellungen::Fenster << QStringLiteral("TermineSortieren.Tag") << QStringLiteral("37");
        QTest::newRow("ShowTagesnummern.Checked")
            << Einstellungen::Fenster << QStringLiteral("ShowTagesnummern.Checked") << QStringLiteral("TRUE");
        QTest::newRow("ShowKWNummern.Checked")
            << Einstellungen::Fenster << QStringLiteral("ShowKWNummern.Checked") << QStringLiteral("FALSE");
        QTest::newRow("ShowJahresZahlen.Checked")
            << Einstellungen::Fenster << QStringLiteral("ShowJahresZahlen.Checked")
            << QStringLiteral("FALSE");
        QTest::newRow("ShowMonatsnamen.Checked")
            << Einstellungen::Fenster << QStringLiteral("ShowMonatsnamen.Checked") << QStringLiteral("TRUE");
        QTest::newRow("HeuteYOffset.Value")
            << Einstellungen::Fenster << QStringLiteral("HeuteYOffset.Value") << QStringLiteral("37");
        QTest::newRow("startminimized.Checked")
            << Einstellungen::Fenster << QStringLiteral("startminimized.Checked") << QStringLiteral("TRUE");
        QTest::newRow("HideMode.Checked")
            << Einstellungen::Fenster << QStringLiteral("HideMode.Checked") << QStringLiteral("TRUE");
        QTest::newRow("SilentMode.Checked")
            << Einstellungen::Fenster << QStringLiteral("SilentMode.Checked") << QStringLiteral("TRUE");
        QTest::newRow("SilentModeAlwaysClose.Checked")
            << Einstellungen::Fenster << QStringLiteral("SilentModeAlwaysClose.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("sound.Checked")
            << Einstellungen::Fenster << QStringLiteral("sound.Checked") << QStringLiteral("TRUE");
        QTest::newRow("Meldung.Checked")
            << Einstellungen::Fenster << QStringLiteral("Meldung.Checked") << QStringLiteral("TRUE");
        QTest::newRow("ShowBallon.Checked")
            << Einstellungen::Fenster << QStringLiteral("ShowBallon.Checked") << QStringLiteral("FALSE");
        QTest::newRow("NurEinmalTermineZeigen.Checked")
            << Einstellungen::Fenster << QStringLiteral("NurEinmalTermineZeigen.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("NurEinmalTermineZeigen.Tag")
            << Einstellungen::Fenster << QStringLiteral("NurEinmalTermineZeigen.Tag") << QStringLiteral("37");
        QTest::newRow("AnzTageErinnern.Position")
            << Einstellungen::Fenster << QStringLiteral("AnzTageErinnern.Position") << QStringLiteral("2");
        QTest::newRow("DoMouseRestore.Checked")
            << Einstellungen::Fenster << QStringLiteral("DoMouseRestore.Checked") << QStringLiteral("TRUE");
        QTest::newRow("welcherRand.ItemIndex")
            << Einstellungen::Fenster << QStringLiteral("welcherRand.ItemIndex") << QStringLiteral("2");
        QTest::newRow("MinimizeOnClose.Checked")
            << Einstellungen::Fenster << QStringLiteral("MinimizeOnClose.Checked") << QStringLiteral("TRUE");
        QTest::newRow("DHGonMinimizing.Checked")
            << Einstellungen::Fenster << QStringLiteral("DHGonMinimizing.Checked") << QStringLiteral("TRUE");
        QTest::newRow("DHGonClose.Checked")
            << Einstellungen::Fenster << QStringLiteral("DHGonClose.Checked") << QStringLiteral("TRUE");
        QTest::newRow("DHGClearOnClose.Checked")
            << Einstellungen::Fenster << QStringLiteral("DHGClearOnClose.Checked") << QStringLiteral("FALSE");
        QTest::newRow("DHGPosiX.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGPosiX.Value") << QStringLiteral("37");
        QTest::newRow("DHGPosiY.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGPosiY.Value") << QStringLiteral("37");
        QTest::newRow("DHGBreite.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGBreite.Value") << QStringLiteral("37");
        QTest::newRow("DHGAlpha.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGAlpha.Value") << QStringLiteral("37");
        QTest::newRow("DHGDays.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGDays.Value") << QStringLiteral("37");
        QTest::newRow("DHGVerlaufX.Checked")
            << Einstellungen::Fenster << QStringLiteral("DHGVerlaufX.Checked") << QStringLiteral("TRUE");
        QTest::newRow("DHGVerlaufY.Checked")
            << Einstellungen::Fenster << QStringLiteral("DHGVerlaufY.Checked") << QStringLiteral("FALSE");
        QTest::newRow("HeuteYOffsetDHG.Value")
            << Einstellungen::Fenster << QStringLiteral("HeuteYOffsetDHG.Value") << QStringLiteral("37");
        QTest::newRow("TodoOnDHG.Checked")
            << Einstellungen::Fenster << QStringLiteral("TodoOnDHG.Checked") << QStringLiteral("TRUE");
        QTest::newRow("DHGNotizenPosiX.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGNotizenPosiX.Value") << QStringLiteral("37");
        QTest::newRow("DHGNotizenPosiY.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGNotizenPosiY.Value") << QStringLiteral("37");
        QTest::newRow("DHGNotizenPosiB.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGNotizenPosiB.Value") << QStringLiteral("37");
        QTest::newRow("AufgabenOnDHG.Checked")
            << Einstellungen::Fenster << QStringLiteral("AufgabenOnDHG.Checked") << QStringLiteral("TRUE");
        QTest::newRow("DHGAufgabenPosiX.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGAufgabenPosiX.Value") << QStringLiteral("37");
        QTest::newRow("DHGAufgabenPosiY.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGAufgabenPosiY.Value") << QStringLiteral("37");
        QTest::newRow("DHGAufgabenPosiB.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGAufgabenPosiB.Value") << QStringLiteral("37");
        // A text holding a semicolon and an umlaut; it must come back as one value and must not be
        // split.
        QTest::newRow("DHGAufgabenListeSelection.Text")
            << Einstellungen::Fenster << QStringLiteral("DHGAufgabenListeSelection.Text")
            << QStringLiteral("Büro;Privat");
        QTest::newRow("DHGAufgabenListenProZeile.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGAufgabenListenProZeile.Value")
            << QStringLiteral("37");
        QTest::newRow("DHGAufgabenListenYAbstand.Value")
            << Einstellungen::Fenster << QStringLiteral("DHGAufgabenListenYAbstand.Value")
            << QStringLiteral("37");
        QTest::newRow("Image1.Tag") << Einstellungen::Fenster << QStringLiteral("Image1.Tag")
                                    << QStringLiteral("37");
        // A path with blanks and an umlaut; the round trip must keep both unchanged.
        QTest::newRow("Panel6.Hint") << Einstellungen::Fenster << QStringLiteral("Panel6.Hint")
                                     << QStringLiteral("/home/anna/Bilder/See mit Bäumen.jpg");
        QTest::newRow("Panel6.HintDunkel") << Einstellungen::Fenster << QStringLiteral("Panel6.HintDunkel")
                                           << QStringLiteral("/home/anna/Bilder/Nacht.png");
        QTest::newRow("FeiertagLand.Tag")
            << Einstellungen::Fenster << QStringLiteral("FeiertagLand.Tag") << QStringLiteral("37");
        QTest::newRow("FeiertagBundesland.Tag")
            << Einstellungen::Fenster << QStringLiteral("FeiertagBundesland.Tag") << QStringLiteral("37");
        // Digit strings with leading zeros are stored as text; the copy must keep the zeros, so
        // the value must not pass through an integer.
        QTest::newRow("AdditionalFT.Hint")
            << Einstellungen::Fenster << QStringLiteral("AdditionalFT.Hint") << QStringLiteral("0101");
        QTest::newRow("AndereSpezielleTageLabel.Hint")
            << Einstellungen::Fenster << QStringLiteral("AndereSpezielleTageLabel.Hint")
            << QStringLiteral("11110000");
        QTest::newRow("WeckerMinuten.Value")
            << Einstellungen::Fenster << QStringLiteral("WeckerMinuten.Value") << QStringLiteral("37");
        QTest::newRow("WeckerZumGenauenTermin.Checked")
            << Einstellungen::Fenster << QStringLiteral("WeckerZumGenauenTermin.Checked")
            << QStringLiteral("FALSE");
        QTest::newRow("DoAkustikBeepPCSpeaker.Checked")
            << Einstellungen::Fenster << QStringLiteral("DoAkustikBeepPCSpeaker.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("KlingelbisKlick.Checked")
            << Einstellungen::Fenster << QStringLiteral("KlingelbisKlick.Checked") << QStringLiteral("TRUE");
        QTest::newRow("ShowN.Down") << Einstellungen::Fenster << QStringLiteral("ShowN.Down")
                                    << QStringLiteral("FALSE");
        QTest::newRow("ShowR.Down") << Einstellungen::Fenster << QStringLiteral("ShowR.Down")
                                    << QStringLiteral("FALSE");
        QTest::newRow("ShowG.Down") << Einstellungen::Fenster << QStringLiteral("ShowG.Down")
                                    << QStringLiteral("FALSE");
        QTest::newRow("ShowB.Down") << Einstellungen::Fenster << QStringLiteral("ShowB.Down")
                                    << QStringLiteral("FALSE");
        QTest::newRow("ShowY.Down") << Einstellungen::Fenster << QStringLiteral("ShowY.Down")
                                    << QStringLiteral("FALSE");
        QTest::newRow("ShowST.Down") << Einstellungen::Fenster << QStringLiteral("ShowST.Down")
                                     << QStringLiteral("FALSE");
        QTest::newRow("WeckerSpaeter.Value")
            << Einstellungen::Fenster << QStringLiteral("WeckerSpaeter.Value") << QStringLiteral("37");
        QTest::newRow("ServerURL.Text")
            << Einstellungen::Fenster << QStringLiteral("ServerURL.Text") << QStringLiteral("ab12CD34");
        QTest::newRow("SynchronisationAktiv.Checked")
            << Einstellungen::Fenster << QStringLiteral("SynchronisationAktiv.Checked")
            << QStringLiteral("TRUE");
        QTest::newRow("useSSL.Checked")
            << Einstellungen::Fenster << QStringLiteral("useSSL.Checked") << QStringLiteral("FALSE");
        QTest::newRow("Benutzername.Text")
            << Einstellungen::Fenster << QStringLiteral("Benutzername.Text") << QStringLiteral("anna");
        QTest::newRow("SyncServer") << Einstellungen::Fenster << QStringLiteral("SyncServer")
                                    << QStringLiteral("sync.example.org:8443");
        QTest::newRow("SyncNeuesKontoURL") << Einstellungen::Fenster << QStringLiteral("SyncNeuesKontoURL")
                                           << QStringLiteral("https://konto.example.org/neu");
        QTest::newRow("SyncKontoVerwaltenURL")
            << Einstellungen::Fenster << QStringLiteral("SyncKontoVerwaltenURL")
            << QStringLiteral("https://konto.example.org/");
        QTest::newRow("DelTermineAlter.Value")
            << Einstellungen::Fenster << QStringLiteral("DelTermineAlter.Value") << QStringLiteral("37");
        QTest::newRow("AutoBackupActive.Checked")
            << Einstellungen::Fenster << QStringLiteral("AutoBackupActive.Checked")
            << QStringLiteral("FALSE");
        // Captions are stored like any other key, and here the value ends in a colon.
        QTest::newRow("AutoBackupActive.Caption")
            << Einstellungen::Fenster << QStringLiteral("AutoBackupActive.Caption")
            << QStringLiteral("einschalten:");
        QTest::newRow("AutoBackupEveryXDays.Value")
            << Einstellungen::Fenster << QStringLiteral("AutoBackupEveryXDays.Value") << QStringLiteral("37");
        QTest::newRow("AutoBackupLastBackup.Tag")
            << Einstellungen::Fenster << QStringLiteral("AutoBackupLastBackup.Tag") << QStringLiteral("37");
        // A caption that looks like a timestamp still round-trips as plain text.
        QTest::newRow("AutoBackupLastBackup.Caption")
            << Einstellungen::Fenster << QStringLiteral("AutoBackupLastBackup.Caption")
            << QStringLiteral("2025.02.12 08:15");
        // The dollar signs and the backslash must survive reading and writing literally.
        QTest::newRow("autobackupPath.Text")
            << Einstellungen::Fenster << QStringLiteral("autobackupPath.Text")
            << QStringLiteral("$app$\\Sicherung");
        QTest::newRow("LBKat.Tag") << Einstellungen::Fenster << QStringLiteral("LBKat.Tag")
                                   << QStringLiteral("37");
        QTest::newRow("LogServer.Checked")
            << Einstellungen::Fenster << QStringLiteral("LogServer.Checked") << QStringLiteral("TRUE");
        QTest::newRow("ActivateProxy.Checked")
            << Einstellungen::Fenster << QStringLiteral("ActivateProxy.Checked") << QStringLiteral("TRUE");
        QTest::newRow("ProxyServer.Text") << Einstellungen::Fenster << QStringLiteral("ProxyServer.Text")
                                          << QStringLiteral("proxy.firma.de");
        QTest::newRow("ProxyPort.Text")
            << Einstellungen::Fenster << QStringLiteral("ProxyPort.Text") << QStringLiteral("3128");
        QTest::newRow("ProxyUsername.Text")
            << Einstellungen::Fenster << QStringLiteral("ProxyUsername.Text") << QStringLiteral("jörg");
        QTest::newRow("JvPageControl1.TabIndex")
            << Einstellungen::Fenster << QStringLiteral("JvPageControl1.TabIndex") << QStringLiteral("2");
        // The only row outside Einstellungen::Fenster: it proves the model also reads and writes a
        // key in SettingsStore::StdSection.
        QTest::newRow("WebHost") << SettingsStore::StdSection << QStringLiteral("WebHost")
                                 << QStringLiteral("kalender.example.org");
    }

    void everyKeyRoundTrips()
    {
        QFETCH(QString, abschnitt);
        QFETCH(QString, schluessel);
        QFETCH(QString, wert);

        // There is no file yet, so the first load must give exactly the default Einstellungen.
        SettingsStore quelle(ini());
        SettingsModel gelesen(quelle);
        QCOMPARE(gelesen.werte(), Einstellungen{});
        // The spy is attached only after the first load, so it counts reloads alone.
        QSignalSpy geaendert(&gelesen, &SettingsModel::geaendert);
        // Writes the key through the store, outside the model, so the model sees the change only
        // when it reads again.
        QVERIFY(quelle.setValue(abschnitt, schluessel, wert));
        // Reloading picks up the one changed key and must emit geaendert exactly once.
        gelesen.neuLaden();
        QCOMPARE(geaendert.size(), 1);
        QVERIFY(gelesen.werte() != Einstellungen{});
        // The second signal argument holds the values before the change, here the defaults from
        // the empty file.
        QCOMPARE(geaendert.first().at(1).value<Einstellungen>(), Einstellungen{});
        // A second reload with an unchanged file emits nothing; this is why the count stays at 1.
        gelesen.neuLaden();
        QCOMPARE(geaendert.size(), 1);

        {
            // A separate file and model take over the values that were read. The block ends the
            // lifetimes of ziel and geschrieben before the copy is opened again, so the reads
            // below see only what uebernehmen left in the file.
            SettingsStore ziel(ini("kopie.ini"));
            SettingsModel geschrieben(ziel);
            QVERIFY(geschrieben.uebernehmen(gelesen.werte()));
        }
        const SettingsStore kopie(ini("kopie.ini"));
        // The key must reappear under the same section with the identical text, for example "37"
        // or "TRUE".
        QCOMPARE(kopie.value(abschnitt, schluessel), wert);
        SettingsStore wieder(ini("kopie.ini"));
        // Loading the copy into a fresh model must give the whole Einstellungen again, so the
        // write-back changed no other field either.
        QCOMPARE(SettingsModel(wieder).werte(), gelesen.werte());
    }

    // Setting equal values is silent; each real change is announced once, with the values
    // before it; only speichern()/uebernehmen() write the file.
    void changeSignalOncePerChange()
    {
        SettingsStore store(ini());
        SettingsModel model(store);
        QSignalSpy geaendert(&model, &SettingsModel::geaendert);

        // Passing in the values the model already holds must be silent.
        model.setzen(model.werte());
        QCOMPARE(geaendert.size(), 0);

        Einstellungen e = model.werte();
        // Changes two fields in one call, which must still give a single announcement.
        e.AnzeigeMonate = 24;
        e.ShowKWNummern = false;
        model.setzen(e);
        QCOMPARE(geaendert.size(), 1);
        // The first argument is the new Einstellungen, identical to what was passed in.
        QCOMPARE(geaendert.last().at(0).value<Einstellungen>(), e);
        // The second argument holds the old values; 10 is the AnzeigeMonate the model had from the
        // empty file before the change to 24.
        QCOMPARE(geaendert.last().at(1).value<Einstellungen>().AnzeigeMonate, 10);
        // Repeating the same values changes nothing, so no second signal is sent.
        model.setzen(e);
        QCOMPARE(geaendert.size(), 1);
        // setzen changed only the model in memory; the file has no AnzeigeMonate key yet.
        QVERIFY(!store.contains(Einstellungen::Fenster, QStringLiteral("AnzeigeMonate.Value")));

        // speichern writes the model's values; a new store on the same file then reads 24.
        QVERIFY(model.speichern());
        QCOMPARE(
            SettingsStore(ini()).intValue(Einstellungen::Fenster, QStringLiteral("AnzeigeMonate.Value"), 0),
            24);
        // uebernehmen both sets and saves: the count rises to 2, and a new store sees
        // ServerURL.Text in the file.
        e.ServerURL = QStringLiteral("zugang");
        QVERIFY(model.uebernehmen(e));
        QCOMPARE(geaendert.size(), 2);
        QCOMPARE(SettingsStore(ini()).value(Einstellungen::Fenster, QStringLiteral("ServerURL.Text")),
                 QStringLiteral("zugang"));
    }

    // The settings window edits the model it is given: it shows changes made elsewhere,
    // puts each edit into the model at once (one announcement per edit) and writes the
    // file when it closes.
    void windowEditsTheModel()
    {
        // Declared first, so by C++ rules it is destroyed last and stays alive for as long as the
        // window below.
        ScopedHeadlessDialogs dialoge;
        SettingsStore store(ini());
        // The calendar uses the same folder and the same store as the model and the window.
        Kalender kalender(m_daten, &store);
        // The standard categories are written to the side files and then loaded into the calendar
        // before the window is built on it.
        kalender.seitendateien().saveKategorien(SideFiles::standardKategorien());
        kalender.KategorienLaden();
        SettingsModel model(store);
        // The context passes the store, the calendar, the folder for both folder paths, a
        // MemoryKeyring, an autostart path inside the test folder and the model. Passing &model is
        // what makes the window edit this model; the next check proves it is the same object.
        SettingsWindow fenster(SettingsWindowContext{store, kalender, m_daten, m_daten,
                                             std::make_shared<MemoryKeyring>(),
                                             m_daten + QStringLiteral("autostart"), &model});
        QCOMPARE(&fenster.model(), &model);
        // The widgets are found by their object names, which match the settings keys; the QVERIFY
        // below stops the test cleanly if any of them is missing.
        auto* monate = fenster.findChild<QSlider*>(QStringLiteral("AnzeigeMonate"));
        auto* kw = fenster.findChild<QCheckBox*>(QStringLiteral("ShowKWNummern"));
        auto* offset = fenster.findChild<QSpinBox*>(QStringLiteral("HeuteYOffset"));
        QVERIFY(monate && kw && offset);

        // Changes values from outside the window, through the model, while the window is still
        // hidden.
        Einstellungen e = model.werte();
        e.AnzeigeMonate = 20;
        // A value the window does not touch in this test; the last check proves the window's own
        // write keeps it.
        e.NurEinmalTermineZeigenTag = 46000;
        model.uebernehmen(e);
        // The slider follows the model's change even before the window is shown.
        QCOMPARE(monate->value(), 20);

        // Switches to the Darstellung page before showing, so that the widgets clicked and keyed
        // below are on the visible page.
        fenster.seiten()->setCurrentIndex(SettingsWindow::Darstellung);
        fenster.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenster));
        // Showing the window must not reset the slider to the value in the file.
        QCOMPARE(monate->value(), 20);
        // The spy starts here, so it counts only the two edits made through the widgets.
        QSignalSpy geaendert(&model, &SettingsModel::geaendert);
        // Clicks at x = 6 at half height, near the check box's left edge, and this toggles
        // ShowKWNummern off.
        QTest::mouseClick(kw, Qt::LeftButton, {}, QPoint(6, kw->height() / 2));
        // A single edit gives a single announcement, and the model holds the new value at once.
        QCOMPARE(geaendert.size(), 1);
        QVERIFY(!model.werte().ShowKWNummern);
        // One key press on the spin box is one edit, giving a second announcement and a
        // HeuteYOffset of 4.
        QTest::keyClick(offset, Qt::Key_Up);
        QCOMPARE(geaendert.size(), 2);
        QCOMPARE(model.werte().HeuteYOffset, 4);
        // The window's view of the settings and the model never differ.
        QCOMPARE(fenster.einstellungen(), model.werte());
        // Edits live in memory until the window closes.
        QVERIFY(SettingsStore(ini()).boolValue(Einstellungen::Fenster,
                                               QStringLiteral("ShowKWNummern.Checked"), true));

        // Accepting closes the window and writes the file; this is the first moment the two edits
        // reach the disk.
        fenster.accept();
        const SettingsStore gespeichert(ini());
        // Read with a default of true, so the check passes only if the file really holds false.
        QVERIFY(
            !gespeichert.boolValue(Einstellungen::Fenster, QStringLiteral("ShowKWNummern.Checked"), true));
        QCOMPARE(gespeichert.intValue(Einstellungen::Fenster, QStringLiteral("HeuteYOffset.Value"), 0), 4);
        // What was set elsewhere is kept by the window's writing.
        QCOMPARE(
            gespeichert.intValue(Einstellungen::Fenster, QStringLiteral("NurEinmalTermineZeigen.Tag"), 0),
            46000);
    }
};

QTEST_MAIN(TestSettingsModel)
#include "TestSettingsModel.moc"
