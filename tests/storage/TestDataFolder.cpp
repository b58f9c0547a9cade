/*
 * Tests how DataFolder picks and prepares the data folder. It reads datapath.dat from the program
 * folder, or falls back to a folder under application data when that file is absent. An optional
 * second line of the file adds a per-user and/or per-computer subfolder, and a folder that does
 * not exist yet gets its set-up files and a welcome text. Each case builds a fresh program folder
 * and application-data folder and injects fixed user and computer names through
 * DataFolder::Environment. It then calls determine() before reading any path, and checks the
 * reported paths, the files on disk and the texts and level of the returned Result.
 */
#include "platform/SystemPaths.h"
#include "storage/DataFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

namespace {

// The native separator as a string, used to build the expected subfolder suffix, which
// userSubfolder() reports with a trailing separator.
QString sep()
{
    return QString(QDir::separator());
}

// Folder text as the data folder reports it: native separators, trailing separator.
QString folder(const QString& path)
{
    return SystemPaths::withTrailingSeparator(path);
}

// Written as settings.def into every program folder; a created settings41.ini is compared byte for
// byte with it, so the copy must keep the CRLF line ends unchanged.
const QByteArray SettingsTemplate = "[Form3]\r\nAnzeigeMonate.Value=10\r\n";

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Always carries a trailing separator, so file names are appended directly.
    QString m_program;
    // No trailing separator; expectations append "/Tirsanel6" or "/Tirsanel" themselves.
    QString m_appData;

    // The lambdas capture the name by value, so the environment stays usable after this call
    // returns. The second SystemName field is left empty here; the name-failure case puts an error
    // text there instead.
    DataFolder::Environment environment(const QString& user = QStringLiteral("anna")) const
    {
        DataFolder::Environment env;
        env.programFolder = m_program;
        env.applicationDataFolder = m_appData;
        env.userName = [user] { return SystemName{user, QString()}; };
        env.computerName = [] { return SystemName{QStringLiteral("PC1"), QString()}; };
        return env;
    }

    // Takes raw bytes so each case controls the encoding, the BOM and the line ends of the file.
    void writeDatapath(const QByteArray& bytes)
    {
        writeAll(m_program + QStringLiteral("datapath.dat"), bytes);
    }

private Q_SLOTS:
    // m_tmp lives as long as the test object, so without the numbered run folder a case would find
    // the folders of the previous one and see a second run. settings.def and Deutschland.hol are
    // placed because the new-folder set-up copies them from the program folder.
    void init()
    {
        QVERIFY(m_tmp.isValid());
        // A fresh program folder and application-data folder for every case.
        static int run = 0;
        // The counter gives run1, run2, … one per case.
        const QString base = m_tmp.path() + QStringLiteral("/run%1").arg(++run);
        QVERIFY(QDir().mkpath(base + QStringLiteral("/prog")));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/appdata")));
        m_program = folder(base + QStringLiteral("/prog"));
        m_appData = base + QStringLiteral("/appdata");
        writeAll(m_program + QStringLiteral("settings.def"), SettingsTemplate);
        writeAll(m_program + QStringLiteral("Deutschland.hol"), "hol");
    }

    // The "@" markers are resolved in the test function, because their real paths depend on the
    // temporary folder.
    void datapathRules_data()
    {
        QTest::addColumn<QByteArray>("datapath"); // empty with noFile: no datapath.dat at all
        QTest::addColumn<bool>("noFile");
        QTest::addColumn<QString>("relativeData"); // below the program folder; "@appdata" etc.
        QTest::addColumn<QString>("subfolder");

        QTest::newRow("no datapath.dat") << QByteArray() << true << QStringLiteral("@appdata") << QString();
        QTest::newRow("apppath") << QByteArray("apppath\r\n") << false << QString() << QString();
        // An empty datapath.dat that is present names the program folder itself, unlike a missing
        // file, which selects the application-data default.
        QTest::newRow("empty file is program folder") << QByteArray() << false << QString() << QString();
        QTest::newRow("backslash relative")
            << QByteArray("\\Daten") << false << QStringLiteral("Daten") << QString();
        QTest::newRow("backslash nested")
            << QByteArray("\\Daten\\Sub\r\n") << false << QStringLiteral("Daten/Sub") << QString();
        // Only lowercase "apppath" is special; "\APPPATH" is an ordinary folder name below the
        // program folder.
        QTest::newRow("apppath is case-sensitive")
            << QByteArray("\\APPPATH") << false << QStringLiteral("APPPATH") << QString();
        // The mode line is the second line; "user@pc" joins the injected user and computer names,
        // giving the subfolder anna@PC1.
        QTest::newRow("mode user@pc") << QByteArray("\\Daten\r\nuser@pc\r\n") << false
                                      << QStringLiteral("Daten") << QStringLiteral("anna@PC1");
        QTest::newRow("mode user") << QByteArray("\\Daten\r\nuser") << false << QStringLiteral("Daten")
                                   << QStringLiteral("anna");
        QTest::newRow("mode pc") << QByteArray("\\Daten\r\npc\r\n") << false << QStringLiteral("Daten")
                                 << QStringLiteral("PC1");
        // "User" is not a known mode, so like "x" below it yields no subfolder and no error.
        QTest::newRow("mode is case-sensitive")
            << QByteArray("\\Daten\r\nUser\r\n") << false << QStringLiteral("Daten") << QString();
        QTest::newRow("unknown mode")
            << QByteArray("\\Daten\r\nx\r\n") << false << QStringLiteral("Daten") << QString();
        QTest::newRow("absolute") << QByteArray("@abs") << false << QStringLiteral("@abs") << QString();
        QTest::newRow("drive of program folder")
            << QByteArray("@drive") << false << QStringLiteral("@drive") << QString();
    }

    // Example: the bytes "\Daten\r\nuser@pc\r\n" give the data folder prog/Daten/ with subfolder
    // "anna@PC1/". The settings file is then prog/Daten/anna@PC1/settings41.ini, created from the
    // template.
    void datapathRules()
    {
        QFETCH(QByteArray, datapath);
        QFETCH(bool, noFile);
        QFETCH(QString, relativeData);
        QFETCH(QString, subfolder);

        QString expected;
        // A sibling of the program folder, so an absolute line can be shown to leave it; cleanPath
        // folds the "..".
        const QString absTarget = QDir::cleanPath(m_program + QStringLiteral("../elsewhere"));
        if (relativeData == QLatin1String("@appdata")) {
            expected = folder(m_appData + QStringLiteral("/Tirsanel6"));
        } else if (relativeData == QLatin1String("@abs")) {
            datapath = absTarget.toUtf8();
            expected = folder(absTarget);
        } else if (relativeData == QLatin1String("@drive")) {
            // "?:\path" is the path on the program folder's file system.
            const QString root = SystemPaths::fileSystemRoot(m_program);
            // The target relative to the root of its file system. For example, with root "/" and
            // target "/t/run3/elsewhere", rest is "t/run3/elsewhere" and the line becomes
            // "?:\t\run3\elsewhere".
            const QString rest = QDir(root).relativeFilePath(absTarget);
            datapath = "?:\\" + rest.toUtf8().replace('/', '\\');
            expected = folder(absTarget);
        } else {
            expected = folder(m_program + relativeData);
        }
        if (!noFile)
            writeDatapath(datapath);

        DataFolder df(environment());
        const Result told = df.determine();
        QVERIFY(told);
        QCOMPARE(df.dataFolder(), expected);
        // An empty subfolder stays empty rather than becoming a lone separator, so it can be
        // appended to the folder unconditionally.
        const QString sub = subfolder.isEmpty() ? QString() : subfolder + sep();
        QCOMPARE(df.userSubfolder(), sub);
        QCOMPARE(df.ggf_UserAtPC(), sub);
        QCOMPARE(df.settingsFile(), expected + sub + QStringLiteral("settings41.ini"));
        QVERIFY(QDir(expected + sub).exists());
        // Every case ends with a settings file taken from the template.
        QCOMPARE(readAll(df.settingsFile()), SettingsTemplate);
        // The first-run flag follows only the missing datapath.dat. A new folder named by the file
        // still gets the set-up files and the welcome text checked below, yet is not a first run.
        QCOMPARE(df.firstRun(), noFile);
        // The first-run set-up belongs to a new folder; the program folder already exists.
        const bool existed = expected == m_program;
        QCOMPARE(QFile::exists(expected + QStringLiteral("Todo.txt")), !existed);
        QCOMPARE(told.texts(),
                 existed ? QStringList() : QStringList{QStringLiteral("Herzlich Willkommen im Tirsanel!")});
    }

    // Line 1 as a Windows or a Linux editor writes it, and relative folders, which
    // belong to the program folder whatever the working directory is.
    void datapathEncodingAndRelativeFolders_data()
    {
        QTest::addColumn<QString>("line"); // "@" stands for an absolute test folder
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("expected"); // below that folder, or below the program folder
        QTest::addColumn<bool>("absolute");

        // LF only, as a Linux editor writes it; the BOM rows below check the mark is dropped
        // rather than kept in the folder name.
        QTest::newRow("utf-8 umlaut path") << "@/jürgen/Kalender\n"
                                           << "utf-8"
                                           << "jürgen/Kalender" << true;
        QTest::newRow("windows-1252 umlaut path") << "@/jürgen/Kalender\r\n"
                                                  << "cp1252"
                                                  << "jürgen/Kalender" << true;
        QTest::newRow("utf-8 bom") << "@/jürgen\r\n"
                                   << "utf-8 bom"
                                   << "jürgen" << true;
        QTest::newRow("utf-16 bom") << "@/jürgen\r\n"
                                    << "utf-16 bom"
                                    << "jürgen" << true;
        QTest::newRow("relative folder") << "Kalender\r\n"
                                         << "cp1252"
                                         << "Kalender" << false;
        QTest::newRow("relative utf-8 folder") << "Grüße/Daten"
                                               << "utf-8"
                                               << "Grüße/Daten" << false;
        QTest::newRow("relative with dot") << "./Daten"
                                           << "cp1252"
                                           << "Daten" << false;
        QTest::newRow("relative with backslashes") << "Daten\\Sub"
                                                   << "cp1252"
                                                   << "Daten/Sub" << false;
    }

    void datapathEncodingAndRelativeFolders()
    {
        QFETCH(QString, line);
        QFETCH(QString, encoding);
        QFETCH(QString, expected);
        QFETCH(bool, absolute);
        // Absolute rows create their folder below this sibling; relative rows must leave it
        // untouched, which the final listing checks (a missing folder lists as empty).
        const QString base = QDir::cleanPath(m_program + QStringLiteral("../daten"));
        line.replace(u'@', base);
        QByteArray bytes;
        // toLatin1 serves as the single-byte encoding because every character used here has the
        // same code in both character sets.
        if (encoding == QLatin1String("cp1252"))
            bytes = line.toLatin1();
        else if (encoding == QLatin1String("utf-8"))
            bytes = line.toUtf8();
        else if (encoding == QLatin1String("utf-8 bom"))
            bytes = "\xEF\xBB\xBF" + line.toUtf8();
        else
            bytes = "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(line));
        writeDatapath(bytes);
        // Started from some other folder, as a desktop entry or a shell may do.
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        // Relative lines must resolve against the program folder, not against this changed working
        // directory.
        QVERIFY(QDir::setCurrent(elsewhere.path()));

        DataFolder df(environment());
        const bool ok = df.determine().ok();
        // Restored before the QVERIFY, since a failed QVERIFY returns at once and would leave the
        // working directory changed for later cases.
        QDir::setCurrent(before);
        QVERIFY(ok);
        const QString expectedFolder =
            folder((absolute ? base : QDir::cleanPath(m_program)) + u'/' + expected);
        QCOMPARE(df.dataFolder(), expectedFolder);
        QVERIFY(QFileInfo(expectedFolder).isDir());
        // Nothing may have been created relative to the working directory.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        // Exactly one entry with the decoded name shows the umlaut was read correctly and the BOM
        // did not end up in the name.
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 absolute ? QStringList{QStringLiteral("jürgen")} : QStringList{});
    }

    void unreadableDatapathEndsTheStart()
    {
        // Permission bits do not stop root from reading, so the case cannot fail the read.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        writeDatapath("\\Daten\r\n");
        // Write-only for the owner makes the read fail while the file still exists.
        QFile::setPermissions(m_program + QStringLiteral("datapath.dat"), QFileDevice::WriteOwner);
        DataFolder df(environment());
        const Result told = df.determine();
        QVERIFY(!told);
        QCOMPARE(told.texts().size(), 1);
        QCOMPARE(told.level(), Result::Level::Error);
        // The message names the file with native separators and goes on with the system reason
        // after a CRLF; only its start is compared.
        QVERIFY(told.text().startsWith(
            QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(m_program) +
            QStringLiteral("datapath.dat\" konnte nicht gelesen werden!\r\n(Zugriff verweigert")));
        // determine() stops before creating the folder named in the unreadable file.
        QVERIFY(!QDir(m_program + QStringLiteral("Daten")).exists());
    }

    // With an unknown mode the user name is never needed; the counter proves the lookup is not
    // even called.
    void namesOnlyReadForModes()
    {
        writeDatapath("\\Daten\r\nx\r\n");
        int asked = 0;
        DataFolder::Environment env = environment();
        env.userName = [&asked] {
            ++asked;
            return SystemName{QStringLiteral("anna"), QString()};
        };
        DataFolder df(env);
        QVERIFY(df.determine());
        QCOMPARE(asked, 0);
        QCOMPARE(df.getuseratpc_user(), QString());
    }

    // A failed lookup does not end the start: "unbekannt" takes the name's place in the subfolder,
    // and the error text reaches the user in the first message.
    void unreadableNameIsReportedAndReplaced()
    {
        writeDatapath("\\Daten\r\nuser@pc\r\n");
        DataFolder::Environment env = environment();
        env.userName = [] { return SystemName{QString(), QStringLiteral("kein Eintrag")}; };
        DataFolder df(env);
        const Result told = df.determine();
        QVERIFY(told);
        QCOMPARE(df.userSubfolder(), QStringLiteral("unbekannt@PC1") + sep());
        QVERIFY(told.texts().first().contains(QStringLiteral("kein Eintrag")));
    }

    void creationFailure_data()
    {
        QTest::addColumn<QByteArray>("datapath");
        // Paths are relative to the run folder, the parent of the program folder.
        QTest::addColumn<QString>("blocker"); // regular file that makes the folder impossible
        QTest::addColumn<QString>("failedFolder");

        QTest::newRow("data folder") << QByteArray("\\Datei\\Daten") << QStringLiteral("prog/Datei")
                                     << QStringLiteral("prog/Datei/Daten");
        QTest::newRow("data folder with mode")
            << QByteArray("\\Datei\\Daten\r\nuser") << QStringLiteral("prog/Datei")
            << QStringLiteral("prog/Datei/Daten");
        QTest::newRow("user subfolder") << QByteArray("\\Daten\r\nuser") << QStringLiteral("prog/Daten/anna")
                                        << QStringLiteral("prog/Daten/anna");
        // No datapath.dat is written for this row, so the default folder is chosen, and "appdata"
        // as a plain file blocks it.
        QTest::newRow("default folder")
            << QByteArray() << QStringLiteral("appdata") << QStringLiteral("appdata/Tirsanel6");
    }

    void creationFailure()
    {
        QFETCH(QByteArray, datapath);
        QFETCH(QString, blocker);
        QFETCH(QString, failedFolder);

        // Tests may run as root, so permissions cannot block; a file in the way can.
        const QString base = QDir::cleanPath(m_program + QStringLiteral(".."));
        const QString blockPath = base + QLatin1Char('/') + blocker;
        // The parent of the blocker must exist before the file can be written, for example prog
        // for prog/Datei.
        QDir().mkpath(QFileInfo(blockPath).path());
        // init created appdata as a folder, so it has to go before a file can take its name.
        QDir(blockPath).removeRecursively();
        writeAll(blockPath, "ich bin eine Datei");
        if (!datapath.isEmpty())
            writeDatapath(datapath);

        DataFolder df(environment());
        const Result told = df.determine();
        QVERIFY(!told);
        // The folder is reported in the same form as dataFolder(): native separators and a
        // trailing separator.
        const QString expected = QStringLiteral("Fehler! Datenverzeichnis ") +
                                 folder(base + QLatin1Char('/') + failedFolder) +
                                 QStringLiteral(" konnte nicht angelegt werden!");
        QCOMPARE(told.texts(), QStringList{expected});
    }

    // Checks the exact bytes of every set-up file, including CRLF line ends and single-byte text,
    // so any change to their content shows here.
    void firstRunWritesExactFiles()
    {
        DataFolder df(environment());
        const Result told = df.determine();
        QVERIFY(told);
        const QString data = df.dataFolder();
        QCOMPARE(readAll(data + QStringLiteral("Todo.txt")),
                 QByteArray("Schon probiert?\r\n\r\n- einen Termin eintragen:\r\n"
                            "   [Strg.+Enter], \"20Party\" eintippen, [Strg.+Enter], fertig.\r\n\r\n"));
        QCOMPARE(readAll(data + QStringLiteral("MeineHilfe.txt")),
                 QByteArray("\r\nDiese Seite ist f\xFCr Ihre Notizen zum Tirsanel gedacht.\r\n"
                            "Die Daten in diesem Feld werden automatisch gespeichert.\r\n\r\n"
                            "Sammeln Sie hier z.B. Dinge, die Ihnen bei der Bedienung von Tirsanel "
                            "aufgefallen sind.\r\n\r\n...\r\n"));
        QCOMPARE(readAll(data + QStringLiteral("Kategorien.dat")),
                 QByteArray("Rot\r\nGr\xFCn\r\nBlau\r\nGelb\r\nDerzeit Ausgeblendet\r\nSonstige\r\n"));
        QCOMPARE(readAll(data + QStringLiteral("KategorienFarben.dat")),
                 QByteArray("255\r\n32768\r\n16711680\r\n32896\r\n0\r\n0\r\n"));
        QCOMPARE(readAll(data + QStringLiteral("settings41.ini")), SettingsTemplate);
        QCOMPARE(readAll(data + QStringLiteral("Deutschland.hol")), QByteArray("hol"));
        QCOMPARE(told.texts(), QStringList{QStringLiteral("Herzlich Willkommen im Tirsanel!")});
        QCOMPARE(told.level(), Result::Level::Information);
        QVERIFY(df.firstRun());
        // Set on the default path; the expected value is the "Tirsanel" folder next to the
        // "Tirsanel6" data folder.
        QCOMPARE(df.previousVersionFolder(), folder(m_appData + QStringLiteral("/Tirsanel")));
    }

    void secondRunWritesNothing()
    {
        QVERIFY(DataFolder(environment()).determine());
        const QString data = folder(m_appData + QStringLiteral("/Tirsanel6"));
        writeAll(data + QStringLiteral("Todo.txt"), "meins\r\n");
        QFile::remove(data + QStringLiteral("MeineHilfe.txt"));
        QFile::remove(data + QStringLiteral("settings41.ini"));

        DataFolder df(environment());
        const Result told = df.determine();
        QVERIFY(told);
        QVERIFY(!df.firstRun());
        QVERIFY(told.texts().isEmpty());
        QCOMPARE(readAll(data + QStringLiteral("Todo.txt")), QByteArray("meins\r\n"));
        QVERIFY(!QFile::exists(data + QStringLiteral("MeineHilfe.txt")));
        // Only the missing settings file comes back from the template.
        QCOMPARE(readAll(data + QStringLiteral("settings41.ini")), SettingsTemplate);
    }

    // Shared data folder with mode "user": the second user's subfolder gets only a settings file
    // from the template, no welcome text and no first run, and the first user's settings stay
    // unchanged.
    void newUserOfSharedFolderGetsOnlySettings()
    {
        writeDatapath("\\Daten\r\nuser\r\n");
        QVERIFY(DataFolder(environment(QStringLiteral("anna"))).determine());
        const QString data = folder(m_program + QStringLiteral("Daten"));
        writeAll(data + QStringLiteral("anna/settings41.ini"), "[std]\r\nvon=anna\r\n");

        DataFolder df(environment(QStringLiteral("bert")));
        const Result told = df.determine();
        QVERIFY(told);
        QVERIFY(told.texts().isEmpty());
        QVERIFY(!df.firstRun());
        QCOMPARE(df.dataFolder(), data);
        QCOMPARE(readAll(data + QStringLiteral("bert/settings41.ini")), SettingsTemplate);
        QCOMPARE(readAll(data + QStringLiteral("anna/settings41.ini")), QByteArray("[std]\r\nvon=anna\r\n"));
    }

    void setupNeverOverwrites()
    {
        const QString data = folder(m_appData + QStringLiteral("/own"));
        QDir().mkpath(data);
        writeAll(data + QStringLiteral("Todo.txt"), "eigene\r\n");
        writeAll(data + QStringLiteral("Kategorien.dat"), "Arbeit\r\n");
        writeAll(data + QStringLiteral("Deutschland.hol"), "angepasst");
        // setupnewuser takes the program folder and a target folder and only adds files that are
        // missing.
        QVERIFY(DataFolder::setupnewuser(m_program, data));
        QCOMPARE(readAll(data + QStringLiteral("Todo.txt")), QByteArray("eigene\r\n"));
        QCOMPARE(readAll(data + QStringLiteral("Kategorien.dat")), QByteArray("Arbeit\r\n"));
        // Colours are written only together with a new name list.
        QVERIFY(!QFile::exists(data + QStringLiteral("KategorienFarben.dat")));
        QCOMPARE(readAll(data + QStringLiteral("Deutschland.hol")), QByteArray("angepasst"));
        QVERIFY(QFile::exists(data + QStringLiteral("MeineHilfe.txt")));
    }

    // A missing settings.def leaves no settings file, yet determine() still succeeds.
    void missingTemplateIsNoError()
    {
        QFile::remove(m_program + QStringLiteral("settings.def"));
        DataFolder df(environment());
        const Result told = df.determine();
        QVERIFY(told);
        QVERIFY(!QFile::exists(df.settingsFile()));
        // Only the one text a new default folder yields in the other cases, so the missing
        // template adds no message.
        QCOMPARE(told.texts().size(), 1);
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
