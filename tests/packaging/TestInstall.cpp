// The tree "cmake --install" makes from this build folder, installed under the prefix /usr
// into a temporary DESTDIR: what lies where, whether the installed programs find their
// shipped files, and whether the desktop files, manual pages and completions agree with
// the programs they describe.
#include "ToolRun.h"
#include "support/TestSupport.h"
#include "ui/main/AboutWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using test::ToolRun;

namespace {

// The application ID comes from the build and serves as the base name of the desktop entry,
// metainfo, MIME package and icon files checked below.
const QString kAppId = QStringLiteral(TIRSANEL_APP_ID);

QSet<QString> toSet(const QStringList& list)
{
    // Comparing sets instead of lists ignores order and duplicates, so a help text that names an
    // option twice still equals a completion that offers it once.
    return QSet<QString>(list.cbegin(), list.cend());
}

// Every "--option" a text names.
QSet<QString> optionsIn(const QString& text)
{
    // The lookbehind rejects a match that follows a word character or a hyphen, and the name must
    // start with a lowercase letter. In "use --from DATE" the match is "--from", while "a--b",
    // "---x" and a bare "--" give none. The expression is static, so it is compiled only once.
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--[a-z][a-z0-9-]*"));
    QSet<QString> found;
    // Each non-overlapping match is collected, and repeats collapse in the set.
    for (auto it = option.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// The first word of every line between "heading" and the next empty line.
QStringList firstWordsBelow(const QString& text, const QString& heading)
{
    QStringList words;
    bool inside = false;
    // A line matches the heading after trimming and is itself skipped. If the heading never
    // appears the result is empty, and if no blank line follows it, collection runs to the end of
    // the text.
    for (const QString& line : text.split(u'\n')) {
        if (!inside) {
            inside = line.trimmed() == heading;
            continue;
        }
        // A line of only spaces also counts as empty and ends the block.
        if (line.trimmed().isEmpty())
            break;
        // The line is trimmed before splitting, so "  agenda   Zeigt Termine" yields "agenda".
        words.append(line.trimmed().section(u' ', 0, 0));
    }
    return words;
}

QString sha256(const QString& path)
{
    // The digest is returned as hex text, so a failed QCOMPARE prints two readable hashes.
    return QString::fromLatin1(
        QCryptographicHash::hash(test::readAll(path), QCryptographicHash::Sha256).toHex());
}

} // namespace

// The slots share one installation, made once by initTestCase into m_root. All paths checked below
// are resolved inside that tree by installed().
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // Set in initTestCase; until then installed() would build paths from an empty string.
    QString m_usr;

    // Maps a target-system path into the DESTDIR tree: "/etc/tirsanel-syncd.conf" becomes m_root +
    // "/etc/tirsanel-syncd.conf", and "bin/tirsanel" becomes m_root + "/usr/bin/tirsanel".
    QString installed(const QString& path) const
    {
        if (path.startsWith(u'/'))
            return m_root.path() + path;
        return m_usr + QLatin1Char('/') + path;
    }

    // Runs an installed program with its own home, so that it never sees the user's data.
    ToolRun runInstalled(const QString& program, const QStringList& args, const QString& home,
                         const QByteArray& input = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // XDG_DATA_HOME and XDG_CONFIG_HOME are moved under the temporary home too, so the files a
        // program creates land where the test can look for them, for example home +
        // "/share/Tirsanel6".
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        // The offscreen platform lets programs linked against the GUI libraries start without a
        // display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return ToolRun::run(installed(QStringLiteral("bin/") + program), args, env, input, 60000);
    }

    // The extra arguments come before "--help", so helpOf("tirsanel-cli", {"agenda"}) runs
    // "tirsanel-cli agenda --help". Only standard output is returned and the exit status is not
    // checked. The temporary home is removed when the call returns.
    QString helpOf(const QString& program, const QStringList& args = {}) const
    {
        QTemporaryDir home;
        const ToolRun r = runInstalled(program, args + QStringList{QStringLiteral("--help")}, home.path());
        return QString::fromUtf8(r.out);
    }

    // The manual page as a reader sees it, on one long line per paragraph.
    QString manText(const QString& page) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A 400-column page keeps each paragraph on one line, so the phrases searched for are
        // never split by a line break.
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("400"));
        // The C.UTF-8 locale gives UTF-8 output that decodes correctly below, independent of the
        // user's language settings.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // With "-l", man reads the compressed page from the given file instead of searching its
        // index.
        const ToolRun r = ToolRun::run(QStringLiteral("man"), {QStringLiteral("-l"), installed(page)}, env);
        // Where no hyphenation is wanted, groff still writes U+2010 for a soft break.
        return QString::fromUtf8(r.out).replace(QChar(0x2010), u'-').replace(QChar(0x2212), u'-');
    }

    // What bash completion offers after `words` (the last one is being typed).
    QStringList completion(const QString& script, const QStringList& words) const
    {
        const QString program = words.first();
        // In the script, $0 is "bash", $1 is the installed completion file and the remaining
        // arguments are the words. After sourcing, shift leaves only the words. complete -p prints
        // the registration for the program name, and sed extracts the function named after -F. For
        // {"tirsanel-cli", ""}, COMP_CWORD is 1, so the empty second word is the one being
        // completed. The function's replies are printed one per line.
        const QString code =
            QStringLiteral("source \"$1\"; shift; f=$(complete -p \"$1\" | sed -E 's/.*-F ([^ ]+).*/\\1/'); "
                           "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); \"$f\"; "
                           "printf '%s\\n' \"${COMPREPLY[@]}\"");
        const ToolRun r =
            ToolRun::run(QStringLiteral("bash"),
                         QStringList{QStringLiteral("--noprofile"), QStringLiteral("--norc"),
                                     QStringLiteral("-c"), code, QStringLiteral("bash"), installed(script)} +
                             words);
        // A failing shell only adds a warning; the result is then usually empty, and the caller's
        // comparison reports the mismatch.
        if (!r.ok())
            qWarning("%s", r.said().constData());
        // Empty lines are dropped, so an empty candidate never appears among the offers.
        return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    }

    QSet<QString> cliCommands() const
    {
        // The commands are the first words of the lines under the "Befehle:" heading of the main
        // help. Each call runs the program again.
        return toSet(firstWordsBelow(helpOf(QStringLiteral("tirsanel-cli")), QStringLiteral("Befehle:")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If initTestCase fails, QTest skips every remaining test, since none of them has an
        // installation to inspect.
        QVERIFY(m_root.isValid());
        m_usr = m_root.path() + QStringLiteral("/usr");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DESTDIR puts the prefix /usr at m_root/usr and absolute destinations such as /etc at
        // m_root/etc, so nothing is written to the real system.
        env.insert(QStringLiteral("DESTDIR"), m_root.path());
        const ToolRun r = ToolRun::run(QStringLiteral(TIRSANEL_CMAKE_COMMAND),
                                       {QStringLiteral("--install"), QStringLiteral(TIRSANEL_BUILD_DIR),
                                        QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                       env);
        QVERIFY2(r.ok(), r.said().constData());
    }

    // Paths starting with "/" are absolute on the target system, the rest below /usr.
    // `pixels` is the side length of an icon, 0 for other files.
    void placedWhereTheSystemLooks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<int>("pixels");
        // Each row is named by its path, so a failure message shows which file is wrong.
        auto file = [](const QString& path) { QTest::newRow(qPrintable(path)) << path << false << 0; };
        for (const char* program : {"bin/tirsanel", "bin/tirsanel-cli", "bin/tirsanel-syncd"})
            QTest::newRow(program) << QString::fromLatin1(program) << true << 0;
        for (const char* shipped :
             {"Standard.des", "Jahresuebersicht.des", "Deutschland.hol", "additional.hol", "settings.def",
              "_datapath.dat", "wecker.wav", "help/ProgrammHilfe.html"})
            file(QStringLiteral("share/tirsanel/") + QString::fromLatin1(shipped));
        file(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
        file(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
        file(QStringLiteral("share/mime/packages/") + kAppId + QStringLiteral(".xml"));
        file(QStringLiteral("share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg"));
        // One PNG per size. Each is opened in the test to check that its pixel size matches its
        // directory, for example 48 in "48x48".
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString path =
                QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId + QStringLiteral(".png");
            QTest::newRow(qPrintable(path)) << path << false << size;
        }
        file(QStringLiteral("share/man/man1/tirsanel.1.gz"));
        file(QStringLiteral("share/man/man1/tirsanel-cli.1.gz"));
        file(QStringLiteral("share/man/man8/tirsanel-syncd.8.gz"));
        file(QStringLiteral("share/bash-completion/completions/tirsanel-cli"));
        file(QStringLiteral("share/bash-completion/completions/tirsanel-syncd"));
        file(QStringLiteral("share/doc/tirsanel/copyright"));
        file(QStringLiteral("share/doc/tirsanel-syncd/copyright"));
        file(QStringLiteral("share/doc/tirsanel-syncd/syncd-admin.md"));
        file(QStringLiteral("/etc/tirsanel-syncd.conf"));
        file(QStringLiteral("/lib/systemd/system/tirsanel-syncd.service"));
    }

    void placedWhereTheSystemLooks()
    {
        QFETCH(QString, path);
        QFETCH(bool, executable);
        QFETCH(int, pixels);
        const QFileInfo info(installed(path));
        // isFile() is false for a missing path and for a directory.
        QVERIFY2(info.isFile(), qPrintable(path + QStringLiteral(" fehlt")));
        // An empty file would pass the existence check, so the size must be above zero.
        QVERIFY(info.size() > 0);
        // The comparison works in both directions: a program must be executable and a data file
        // must not be.
        QCOMPARE(info.isExecutable(), executable);
        if (pixels > 0)
            QCOMPARE(QImageReader(info.filePath()).size(), QSize(pixels, pixels));
    }

    // Build tools, benchmarks and test helpers live beside the programs in the build tree;
    // none of them may reach an installation.
    void onlyTheProgramsInBin()
    {
        // Only plain files count, and any extra file in bin fails the set comparison.
        QCOMPARE(toSet(QDir(installed(QStringLiteral("bin"))).entryList(QDir::Files)),
                 (QSet<QString>{QStringLiteral("tirsanel"), QStringLiteral("tirsanel-cli"),
                                QStringLiteral("tirsanel-syncd")}));
    }

    // Every shipped file of the build tree, copied or generated, is installed unchanged.
    void everyShippedFileInstalled()
    {
        // Each non-executable file of this tree is expected at the same relative path below
        // share/tirsanel. For example, "help/ProgrammHilfe.html" maps to
        // share/tirsanel/help/ProgrammHilfe.html, and the hashes must be equal.
        const QString buildTree = test::programDir();
        QVERIFY(!buildTree.isEmpty());
        int compared = 0;
        QDirIterator it(buildTree, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.isExecutable())
                continue; // programs of the build tree
            const QString relative = QDir(buildTree).relativeFilePath(file.filePath());
            const QString target = installed(QStringLiteral("share/tirsanel/") + relative);
            QVERIFY2(QFileInfo::exists(target), qPrintable(relative + QStringLiteral(" nicht installiert")));
            QCOMPARE(sha256(target), sha256(file.filePath()));
            ++compared;
        }
        // Without this guard, an empty or wrong build tree would pass without comparing anything.
        QVERIFY(compared > 0);
    }

    // The installed command line finds the designs, holiday tables and settings template in
    // share/tirsanel, through each of the ways that read them. "@" stands for a fresh home.
    void installedProgramFindsShippedFiles_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("files");
        // The "files" paths are relative to the temporary home. The expected share/Tirsanel6
        // folder lies below the XDG_DATA_HOME that runInstalled sets.
        QTest::newRow("first run of the default data folder")
            << QStringList{QStringLiteral("--country"),  QStringLiteral("Deutschland"),
                           QStringLiteral("--state"),    QStringLiteral("Sachsen"),
                           QStringLiteral("days"),       QStringLiteral("--from"),
                           QStringLiteral("25.12.2026"), QStringLiteral("--days"),
                           QStringLiteral("1")}
            << QStringLiteral("1. Weihnachtstag")
            << QStringList{QStringLiteral("share/Tirsanel6/Deutschland.hol"),
                           QStringLiteral("share/Tirsanel6/Schweiz.hol"),
                           QStringLiteral("share/Tirsanel6/settings41.ini")};
        QTest::newRow("sample calendar") << QStringList{QStringLiteral("demo"), QStringLiteral("@/Beispiel")}
                                         << QStringLiteral("Beispielkalender angelegt")
                                         << QStringList{QStringLiteral("Beispiel/Deutschland.hol"),
                                                        QStringLiteral("Beispiel/settings41.ini")};
        // An empty expected output matches any output, so this row checks only the exit status and
        // the created file.
        QTest::newRow("wallpaper with the designs")
            << QStringList{QStringLiteral("wallpaper"), QStringLiteral("--size"), QStringLiteral("640x400")}
            << QString() << QStringList{QStringLiteral("share/Tirsanel6/hgdesktop.bmp")};
    }

    void installedProgramFindsShippedFiles()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QFETCH(QStringList, files);
        QTemporaryDir home;
        // Each "@" in every argument becomes the home path: "@/Beispiel" turns into
        // "<home>/Beispiel".
        args.replaceInStrings(QStringLiteral("@"), home.path());
        const ToolRun r = runInstalled(QStringLiteral("tirsanel-cli"), args, home.path());
        QVERIFY2(r.ok(), r.said().constData());
        QVERIFY2(QString::fromUtf8(r.out).contains(output), r.out.constData());
        for (const QString& file : files)
            QVERIFY2(QFileInfo::exists(home.filePath(file)), qPrintable(file + QStringLiteral(" fehlt")));
    }

    void desktopEntry()
    {
        const QString path =
            installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"));
        const ToolRun check = ToolRun::run(QStringLiteral("desktop-file-validate"), {path});
        // started is false when the validator could not be run at all, which gives a clearer
        // message than a failed exit status.
        QVERIFY2(check.started, "desktop-file-validate fehlt (scripts/setup.sh installiert es)");
        // Empty output is also required, so warnings fail the test as well as errors.
        QVERIFY2(check.ok() && check.said().isEmpty(), check.said().constData());

        QHash<QString, QString> keys;
        // The file is split at the first "=", and everything after it, including further "=", is
        // the value. Localised keys such as "Name[de]" stay separate keys. A repeated key in a
        // later group overwrites the earlier value, because QHash::insert replaces it.
        for (const QString& line : QString::fromUtf8(test::readAll(path)).split(u'\n'))
            if (line.contains(u'='))
                keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        QCOMPARE(keys.value(QStringLiteral("Name")), QStringLiteral("Tirsanel"));
        QCOMPARE(keys.value(QStringLiteral("GenericName")), QStringLiteral("Kalender"));
        QVERIFY(keys.value(QStringLiteral("Comment")).startsWith(QStringLiteral("Terminkalender")));
        const QStringList categories =
            keys.value(QStringLiteral("Categories")).split(u';', Qt::SkipEmptyParts);
        QVERIFY(categories.contains(QStringLiteral("Office")));
        QVERIFY(categories.contains(QStringLiteral("Calendar")));
        // What the menu starts and shows must be installed.
        const QString program = keys.value(QStringLiteral("Exec")).section(u' ', 0, 0);
        QVERIFY2(QFileInfo(installed(QStringLiteral("bin/") + program)).isExecutable(), qPrintable(program));
        const QString icon = keys.value(QStringLiteral("Icon"));
        // The Icon value is used as a bare name, and the scalable SVG of that name must exist.
        QVERIFY(QFileInfo::exists(
            installed(QStringLiteral("share/icons/hicolor/scalable/apps/") + icon + QStringLiteral(".svg"))));
        const QString mime = QString::fromUtf8(test::readAll(
            installed(QStringLiteral("share/mime/packages/") + kAppId + QStringLiteral(".xml"))));
        // Our own types come with the package; the others (text/calendar) are the desktop's.
        for (const QString& type : keys.value(QStringLiteral("MimeType")).split(u';', Qt::SkipEmptyParts)) {
            // Types under the project's own prefix must be declared in the installed MIME package.
            // Any other type must already be known to the system's MIME database.
            if (type.startsWith(QStringLiteral("application/x-tirsanel")))
                QVERIFY2(mime.contains(QStringLiteral("type=\"") + type + u'"'), qPrintable(type));
            else
                QVERIFY2(QMimeDatabase().mimeTypeForName(type).isValid(), qPrintable(type));
        }
    }

    void metainfo()
    {
        const QString path =
            installed(QStringLiteral("share/metainfo/") + kAppId + QStringLiteral(".metainfo.xml"));
        // With "--no-net", the validator does not try to reach the URLs named in the file.
        const ToolRun check = ToolRun::run(QStringLiteral("appstreamcli"),
                                           {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
        QVERIFY2(check.started, "appstreamcli fehlt (scripts/setup.sh installiert es)");
        QVERIFY2(check.ok(), check.said().constData());
        const QString text = QString::fromUtf8(test::readAll(path));
        QVERIFY(text.contains(QStringLiteral("<id>") + kAppId + QStringLiteral("</id>")));
        QVERIFY(text.contains(QStringLiteral("<launchable type=\"desktop-id\">") + kAppId +
                              QStringLiteral(".desktop</launchable>")));
        // The release entry must carry the version the about window shows, so the metainfo cannot
        // name a different release.
        QVERIFY(text.contains(QStringLiteral("<release version=\"") + AboutWindow::Version + u'"'));
    }

    // Metainfo, manual pages and packages name the version the about window shows.
    void versionIsTheProgramsOwn()
    {
        // The version compiled in from the build system must equal the one the about window shows.
        // Each manual page must then contain "Tirsanel " followed by that version.
        QCOMPARE(QStringLiteral(TIRSANEL_VERSION), AboutWindow::Version);
        for (const char* page : {"share/man/man1/tirsanel.1.gz", "share/man/man1/tirsanel-cli.1.gz",
                                 "share/man/man8/tirsanel-syncd.8.gz"})
            QVERIFY2(manText(QString::fromLatin1(page))
                         .contains(QStringLiteral("Tirsanel ") + AboutWindow::Version),
                     page);
    }

    // The manual pages render without warnings and name every command and option the
    // programs' own help names, so that they cannot silently fall behind.
    void manualPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("mustName");
        // If this check fails, the data function stops and the manualPage rows are not run.
        QStringList cli = cliCommands().values();
        QVERIFY(cli.contains(QStringLiteral("agenda")));
        QStringList cliOptions = optionsIn(helpOf(QStringLiteral("tirsanel-cli"))).values();
        // Each command's own help adds its options to the list, which may repeat entries already
        // named by the main help.
        for (const QString& command : cliCommands())
            cliOptions += optionsIn(helpOf(QStringLiteral("tirsanel-cli"), {command})).values();
        QTest::newRow("tirsanel-cli")
            << QStringLiteral("share/man/man1/tirsanel-cli.1.gz") << cli + cliOptions;

        const QString syncdHelp = helpOf(QStringLiteral("tirsanel-syncd"));
        QStringList syncd = optionsIn(syncdHelp).values();
        // Only lines that start with exactly two spaces and then "account" or "user" plus a
        // subcommand count. From "  account create NAME" the capture is "account create".
        static const QRegularExpression command(QStringLiteral("^  ((?:account|user) [a-z-]+)"),
                                                QRegularExpression::MultilineOption);
        for (auto it = command.globalMatch(syncdHelp); it.hasNext();)
            syncd.append(it.next().captured(1));
        QVERIFY(syncd.contains(QStringLiteral("account create")));
        QTest::newRow("tirsanel-syncd") << QStringLiteral("share/man/man8/tirsanel-syncd.8.gz") << syncd;
        // The graphical program has no help text to compare against, so its page is checked for
        // two fixed words.
        QTest::newRow("tirsanel") << QStringLiteral("share/man/man1/tirsanel.1.gz")
                                  << QStringList{QStringLiteral("/autorun"), QStringLiteral("close")};
    }

    void manualPage()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, mustName);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The locale is fixed so that warnings and headings come out the same on every machine.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        const ToolRun warnings =
            ToolRun::run(QStringLiteral("man"),
                         {QStringLiteral("--warnings"), QStringLiteral("-l"), installed(page)}, env);
        QVERIFY2(warnings.started, "man fehlt (scripts/setup.sh installiert es)");
        // "--warnings" makes groff report problems on standard error, and any output there fails
        // the test even when man exits successfully.
        QVERIFY2(warnings.ok() && warnings.err.isEmpty(), warnings.err.constData());
        const QString text = manText(page);
        // The German section heading shows that the page was rendered and is not empty or broken.
        QVERIFY(text.contains(QStringLiteral("BESCHREIBUNG")));
        for (const QString& word : mustName)
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" fehlt in ") + page));
    }

    // The completion offers exactly the commands and, per command, exactly the options
    // that the program's help names.
    void completionFollowsTheHelp()
    {
        const QString script = QStringLiteral("share/bash-completion/completions/tirsanel-cli");
        const QSet<QString> commands = cliCommands();
        // A help text whose "Befehle:" block failed to parse would give few or no commands. This
        // check keeps the comparisons below from passing on an empty or near-empty set.
        QVERIFY(commands.size() > 5);
        QCOMPARE(toSet(completion(script, {QStringLiteral("tirsanel-cli"), QString()})), commands);
        // A "--" typed right after the program name must offer exactly the global options of the
        // main help.
        QCOMPARE(toSet(completion(script, {QStringLiteral("tirsanel-cli"), QStringLiteral("--")})),
                 optionsIn(helpOf(QStringLiteral("tirsanel-cli"))));
        for (const QString& command : commands) {
            QSet<QString> options = optionsIn(helpOf(QStringLiteral("tirsanel-cli"), {command}));
            options.insert(QStringLiteral("--help"));
            // "--data /tmp" before the command checks that the completion skips a global option
            // and its value to find the command. The expected set is the command help's options
            // plus "--help", whether or not that help names it.
            QCOMPARE(toSet(completion(script, {QStringLiteral("tirsanel-cli"), QStringLiteral("--data"),
                                               QStringLiteral("/tmp"), command, QStringLiteral("--")})),
                     options);
        }
        const QString syncd = QStringLiteral("share/bash-completion/completions/tirsanel-syncd");
        QCOMPARE(toSet(completion(syncd, {QStringLiteral("tirsanel-syncd"), QStringLiteral("--")})),
                 optionsIn(helpOf(QStringLiteral("tirsanel-syncd"))));
    }

    // Values and subcommands, also behind options that take a value.
    void completionOffers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("offered");
        const QString cli = QStringLiteral("share/bash-completion/completions/tirsanel-cli");
        const QString syncd = QStringLiteral("share/bash-completion/completions/tirsanel-syncd");
        // The expected lists are in sorted order because completionOffers sorts what it gets.
        // "Österreich" comes last, since U+00D6 sorts after "S".
        QTest::newRow("holiday tables")
            << cli << QStringList{QStringLiteral("tirsanel-cli"), QStringLiteral("--country"), QString()}
            << QStringList{QStringLiteral("-"), QStringLiteral("Deutschland"), QStringLiteral("Schweiz"),
                           QStringLiteral("Österreich")};
        // Here "sync" is the value of --state and not a command, so only the last word "sy" is
        // completed, offering the three commands that begin with it.
        QTest::newRow("command after a global option's value")
            << cli
            << QStringList{QStringLiteral("tirsanel-cli"), QStringLiteral("--state"), QStringLiteral("sync"),
                           QStringLiteral("sy")}
            << QStringList{QStringLiteral("sync"), QStringLiteral("sync-rekey"),
                           QStringLiteral("sync-setup")};
        // An empty list means the completion must offer nothing for a date value.
        QTest::newRow("no value guessed for a date")
            << cli
            << QStringList{QStringLiteral("tirsanel-cli"), QStringLiteral("agenda"), QStringLiteral("--from"),
                           QString()}
            << QStringList{};
        QTest::newRow("account commands")
            << syncd << QStringList{QStringLiteral("tirsanel-syncd"), QStringLiteral("account"), QString()}
            << QStringList{QStringLiteral("create"), QStringLiteral("delete"), QStringLiteral("forget-pwh"),
                           QStringLiteral("list")};
        QTest::newRow("user commands behind --db")
            << syncd
            << QStringList{QStringLiteral("tirsanel-syncd"), QStringLiteral("--db"),
                           QStringLiteral("x.sqlite"), QStringLiteral("user"), QString()}
            << QStringList{QStringLiteral("add"), QStringLiteral("passwd"), QStringLiteral("remove")};
        QTest::newRow("sqlite modes")
            << syncd
            << QStringList{QStringLiteral("tirsanel-syncd"), QStringLiteral("--sqlite-sync"), QString()}
            << QStringList{QStringLiteral("full"), QStringLiteral("normal")};
    }

    void completionOffers()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, words);
        QFETCH(QStringList, offered);
        QStringList got = completion(script, words);
        // Sorting makes the order of the offers irrelevant, so each expected list must be written
        // in code-point order.
        got.sort();
        QCOMPARE(got, offered);
    }

    // The unit starts the installed program with the installed configuration: with the
    // prefix /usr the system's places, with any other prefix those below it.
    void serviceUnit_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("execStart");
        QTest::addColumn<QString>("documentation");
        // With the prefix /usr, the unit and the configuration file go to the system's own /lib
        // and /etc.
        QTest::newRow("distribution")
            << QStringLiteral("/usr") << QStringLiteral("/lib/systemd/system")
            << QStringLiteral("/usr/bin/tirsanel-syncd --config /etc/tirsanel-syncd.conf")
            << QStringLiteral("file:/usr/share/doc/tirsanel-syncd/syncd-admin.md");
        QTest::newRow("own prefix") << QStringLiteral("/opt/tirsanel")
                                    << QStringLiteral("/opt/tirsanel/lib/systemd/system")
                                    << QStringLiteral("/opt/tirsanel/bin/tirsanel-syncd --config "
                                                      "/opt/tirsanel/etc/tirsanel-syncd.conf")
                                    << QStringLiteral(
                                           "file:/opt/tirsanel/share/doc/tirsanel-syncd/syncd-admin.md");
    }

    void serviceUnit()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, unit);
        QFETCH(QString, execStart);
        QFETCH(QString, documentation);
        // The "/usr" row reuses the installation made by initTestCase. Any other prefix installs
        // only the syncd component again, into its own temporary tree.
        QString root = m_root.path();
        QTemporaryDir own;
        if (prefix != QLatin1String("/usr")) {
            root = own.path();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DESTDIR"), root);
            const ToolRun r = ToolRun::run(QStringLiteral(TIRSANEL_CMAKE_COMMAND),
                                           {QStringLiteral("--install"), QStringLiteral(TIRSANEL_BUILD_DIR),
                                            QStringLiteral("--component"), QStringLiteral("syncd"),
                                            QStringLiteral("--prefix"), prefix},
                                           env);
            QVERIFY2(r.ok(), r.said().constData());
        }
        const QString text =
            QString::fromUtf8(test::readAll(root + unit + QStringLiteral("/tirsanel-syncd.service")));
        // The newlines around the line make it match only as a whole line, so extra arguments
        // after the expected command would fail.
        QVERIFY2(text.contains(QStringLiteral("\nExecStart=") + execStart + u'\n'), qPrintable(text));
        QVERIFY(text.contains(documentation));
        QVERIFY(text.contains(QStringLiteral("\nWantedBy=multi-user.target")));
        // Everything after "--config " is the configuration path, for example
        // "/etc/tirsanel-syncd.conf" in the "distribution" row, and it must exist in the same
        // tree.
        const QString config = execStart.section(QStringLiteral("--config "), 1);
        QVERIFY2(QFileInfo::exists(root + config), qPrintable(config));
        // The first word of ExecStart is the program, which must be installed there and be
        // executable.
        QVERIFY(QFileInfo(root + execStart.section(u' ', 0, 0)).isExecutable());
    }
};

// QTest runs initTestCase first and then each test slot in declaration order, each data row as a
// separate case.
QTEST_GUILESS_MAIN(TestInstall)
#include "TestInstall.moc"
