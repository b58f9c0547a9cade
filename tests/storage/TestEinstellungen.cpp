/*
 * Tests that Einstellungen::laden reads the settings window's values from an INI file through
 * SettingsStore, and that speichern writes them back. The whole class shares one temporary
 * directory and one file path, and init deletes that file before every test function and data row.
 * Each case therefore starts from no file, writes what it needs through a store, then reads it
 * back with laden or with a fresh store. The cases cover defaults with no file, a full round trip,
 * other sections surviving a save, the clamping of out-of-range numbers, accepted boolean
 * spellings and reading the template shipped with the program.
 */
#include "platform/UserDialogs.h"
#include "storage/Einstellungen.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestEinstellungen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The path is the same for every test, and m_dir lives as long as the test object, so cases
    // differ only by what they write into this one file.
    QString ini() const { return m_dir.filePath(QStringLiteral("settings41.ini")); }

private Q_SLOTS:
    // QTest calls init before each test function and before each data row, so no row can see
    // values that an earlier row left in the file.
    void init() { QFile::remove(ini()); }

    void defaultsWithoutFile()
    {
        // Nothing exists at this path, so laden has no keys to read and must return exactly a
        // default-constructed Einstellungen.
        const SettingsStore store(ini());
        const Einstellungen e = Einstellungen::laden(store);
        QCOMPARE(e, Einstellungen{});
        QCOMPARE(e.AnzeigeMonate, 10);
        // Halbbreite is a method, not a stored field; with default values it must return 150.
        QCOMPARE(e.Halbbreite(), 150);
        QCOMPARE(e.HeuteYOffset, 3);
        QVERIFY(e.ShowKWNummern && e.ShowJahresZahlen && e.ModifyFontColor && e.ShowBallon && e.useSSL);
        QVERIFY(!e.ShowTagesnummern && !e.SynchronisationAktiv && !e.MinimizeOnClose);
        QCOMPARE(e.DelTermineAlter, 48);
        QCOMPARE(e.AnzTageErinnern, 1);
        QCOMPARE(e.FeiertagBundesland, -1);
        // The default is compared as raw text, so the $data$ placeholder and the backslash stay
        // unexpanded at this stage.
        QCOMPARE(e.autobackupPath, QStringLiteral("$data$\\Sicherungen"));
    }

    // Every value differs from its default, so a field that is not written or not read
    // under its own key shows up as a difference.
    void roundTripThroughFile()
    {
        Einstellungen e;
        e.AnzeigeMonate = 37;
        e.ErledigteTermineGrau = true;
        e.ErledigteTermineDurchstreichen = true;
        e.BulletforNormalT = true;
        e.BulletforSpecialT = true;
        e.ModifyFontColor = false;
        e.TermineSortieren = false;
        e.TermineSortierenTag = 4;
        e.ShowTagesnummern = true;
        e.ShowKWNummern = false;
        e.ShowJahresZahlen = false;
        e.ShowMonatsnamen = true;
        e.HeuteYOffset = -7;
        // Chained assignment sets all four flags to true in one statement.
        e.startminimized = e.HideMode = e.SilentMode = e.SilentModeAlwaysClose = true;
        e.sound = e.Meldung = e.NurEinmalTermineZeigen = true;
        e.ShowBallon = false;
        e.NurEinmalTermineZeigenTag = 45719;
        e.AnzTageErinnern = 14;
        e.DoMouseRestore = true;
        e.welcherRand = 3;
        e.MinimizeOnClose = true;
        e.DHGonMinimizing = e.DHGonClose = true;
        e.DHGClearOnClose = false;
        e.DHGPosiX = -20;
        e.DHGBreite = 640;
        e.DHGAlpha = 55;
        e.DHGDays = 30;
        e.DHGVerlaufX = true;
        e.DHGVerlaufY = false;
        e.HeuteYOffsetDHG = 99;
        e.TodoOnDHG = e.AufgabenOnDHG = true;
        e.DHGNotizenPosiB = 321;
        e.DHGAufgabenListeSelection = QStringLiteral("Büro;Privat");
        e.DHGAufgabenListenProZeile = 0;
        e.JpegQualitaet = 85;
        e.EigenesHintergrundbild = QStringLiteral("/home/anna/Bilder/See mit Bäumen.jpg");
        e.FeiertagLand = 2;
        e.FeiertagBundesland = 5;
        e.AdditionalFT = QStringLiteral("0101");
        e.AndereSpezielleTage = QStringLiteral("11110000");
        e.WeckerMinuten = 90;
        e.WeckerZumGenauenTermin = false;
        e.DoAkustikBeepPCSpeaker = e.KlingelbisKlick = true;
        e.WeckerShowN = e.WeckerShowST = false;
        e.ServerURL = QStringLiteral("ab12CD34");
        e.SynchronisationAktiv = true;
        e.useSSL = false;
        e.Benutzername = QStringLiteral("anna");
        e.DelTermineAlter = 3000;
        e.AutoBackupActive = false;
        e.AutoBackupEveryXDays = 30;
        e.AutoBackupLastBackupTag = 45700;
        e.AutoBackupLastBackupCaption = QStringLiteral("2025.02.12 08:15");
        e.autobackupPath = QStringLiteral("$app$\\Sicherung");
        e.StandardKategorie = 2;
        e.LogServer = e.ActivateProxy = true;
        e.ProxyServer = QStringLiteral("proxy.firma.de");
        e.ProxyPort = QStringLiteral("3128");
        e.ProxyUsername = QStringLiteral("anna");
        e.TabIndex = 6;
        e.WebHost = QStringLiteral("kalender.example.org");

        {
            // The writing store is scoped so it is destroyed before neu opens the same path, and
            // the read sees the file as the writer left it.
            SettingsStore store(ini());
            QVERIFY(e.speichern(store));
        }
        const SettingsStore neu(ini());
        // Comparing whole structs relies on Einstellungen's equality covering each field that is
        // saved.
        QCOMPARE(Einstellungen::laden(neu), e);
        // Raw reads pin down the on-disk format: numbers are decimal text, and booleans are
        // compared case-insensitively through toUpper.
        QCOMPARE(neu.value(QStringLiteral("Form3"), QStringLiteral("AnzeigeMonate.Value")),
                 QStringLiteral("37"));
        QCOMPARE(neu.value(QStringLiteral("Form3"), QStringLiteral("ShowKWNummern.Checked")).toUpper(),
                 QStringLiteral("FALSE"));
        QCOMPARE(neu.value(QStringLiteral("Form3"), QStringLiteral("LBKat.Tag")), QStringLiteral("2"));
        QCOMPARE(neu.value(QStringLiteral("Form3"), QStringLiteral("AndereSpezielleTageLabel.Hint")),
                 QStringLiteral("11110000"));
        // WebHost is stored in SettingsStore::StdSection rather than in Form3.
        QCOMPARE(neu.value(SettingsStore::StdSection, QStringLiteral("WebHost")),
                 QStringLiteral("kalender.example.org"));
    }

    // Other windows' values in the same file survive a save of the settings window.
    void savingKeepsOtherSections()
    {
        SettingsStore store(ini());
        // Form1 is not touched by Einstellungen at all, while Benutzerpasswort.Hint sits inside
        // Form3 itself, so speichern must update only its own keys rather than rewrite whole
        // sections.
        store.setValue(QStringLiteral("Form1"), QStringLiteral("CBDesign.Hint"), QStringLiteral("Dunkel"));
        store.setValue(QStringLiteral("Form3"), QStringLiteral("Benutzerpasswort.Hint"),
                       QStringLiteral("keyring:abc"));
        QVERIFY(Einstellungen{}.speichern(store));
        const SettingsStore neu(ini());
        QCOMPARE(neu.value(QStringLiteral("Form1"), QStringLiteral("CBDesign.Hint")),
                 QStringLiteral("Dunkel"));
        QCOMPARE(neu.value(QStringLiteral("Form3"), QStringLiteral("Benutzerpasswort.Hint")),
                 QStringLiteral("keyring:abc"));
    }

    // Each row stores one raw string under one Form3 key, and expected is what laden makes of it.
    // Out-of-range numbers are clamped (500 becomes 240, 0 becomes 1, 20000 becomes 10000), text
    // that is not a number gives the default (zehn becomes 10), and negative values are kept where
    // the range allows them.
    void storedValuesAreClampedOrDefaulted_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("months above range") << "AnzeigeMonate.Value"
                                            << "500" << 240;
        QTest::newRow("months below range") << "AnzeigeMonate.Value"
                                            << "0" << 1;
        QTest::newRow("months not a number") << "AnzeigeMonate.Value"
                                             << "zehn" << 10;
        QTest::newRow("today offset negative kept") << "HeuteYOffset.Value"
                                                    << "-12" << -12;
        QTest::newRow("today offset beyond") << "HeuteYOffset.Value"
                                             << "20000" << 10000;
        QTest::newRow("remind days negative") << "AnzTageErinnern.Position"
                                              << "-3" << 0;
        // Index 7 is past the last edge index, so it is clamped to 3.
        QTest::newRow("screen edge index") << "welcherRand.ItemIndex"
                                           << "7" << 3;
        QTest::newRow("clean-up months zero") << "DelTermineAlter.Value"
                                              << "0" << 1;
        QTest::newRow("state index below none") << "FeiertagBundesland.Tag"
                                                << "-5" << -1;
        // The settings window decides whether it has that page; eleven and more exist.
        QTest::newRow("a later page stays") << "JvPageControl1.TabIndex"
                                            << "12" << 12;
        // A negative page index is raised to the first page, 0.
        QTest::newRow("page below the first") << "JvPageControl1.TabIndex"
                                              << "-2" << 0;
    }

    void storedValuesAreClampedOrDefaulted()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        SettingsStore store(ini());
        store.setValue(QStringLiteral("Form3"), key, stored);
        const Einstellungen e = Einstellungen::laden(store);
        // Mapping each key to its loaded field lets one test body serve every row; a key missing
        // from this map would read as 0.
        const QMap<QString, int> werte = {
            {"AnzeigeMonate.Value", e.AnzeigeMonate},        {"HeuteYOffset.Value", e.HeuteYOffset},
            {"AnzTageErinnern.Position", e.AnzTageErinnern}, {"welcherRand.ItemIndex", e.welcherRand},
            {"DelTermineAlter.Value", e.DelTermineAlter},    {"FeiertagBundesland.Tag", e.FeiertagBundesland},
            {"JvPageControl1.TabIndex", e.TabIndex}};
        QCOMPARE(werte.value(key), expected);
    }

    // YES and y read as true, FALSE and N as false; text that is no known spelling keeps
    // ShowKWNummern at its default, true.
    void boolSpellings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("YES") << "YES" << true;
        QTest::newRow("y") << "y" << true;
        QTest::newRow("FALSE") << "FALSE" << false;
        QTest::newRow("N") << "N" << false;
        QTest::newRow("unreadable keeps default") << "vielleicht" << true;
    }

    void boolSpellings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        SettingsStore store(ini());
        store.setValue(QStringLiteral("Form3"), QStringLiteral("ShowKWNummern.Checked"), stored);
        QCOMPARE(Einstellungen::laden(store).ShowKWNummern, expected);
    }

    // The template shipped beside the program is read like a written file.
    void shippedTemplate()
    {
        // The template is looked up beside the test binary; the case is skipped rather than failed
        // when the build did not copy it there.
        const QString vorlage = test::programDir() + QStringLiteral("/settings.def");
        if (!QFile::exists(vorlage))
            QSKIP("settings.def not in the build tree");
        const SettingsStore store(vorlage);
        const Einstellungen e = Einstellungen::laden(store);
        // The holiday fields differ from the built-in defaults (FeiertagBundesland is -1 without a
        // file), so these values prove they came from the template.
        QCOMPARE(e.AnzeigeMonate, 10);
        QCOMPARE(e.FeiertagLand, 1);
        QCOMPARE(e.FeiertagBundesland, 0);
        QCOMPARE(e.AndereSpezielleTage, QStringLiteral("11111111"));
    }
};

QTEST_GUILESS_MAIN(TestEinstellungen)
#include "TestEinstellungen.moc"
