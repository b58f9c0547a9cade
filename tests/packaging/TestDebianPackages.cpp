// The two Debian packages CPack makes from this build folder: what each holds, what its
// control data says, what lintian says about it, and that the calendar package installs
// into a fresh root with dpkg and runs from there.
#include "ToolRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using test::ToolRun;

namespace {

// Used as keys into m_debs, as the front of each .deb file name and as the package name given to
// dpkg --remove and --purge.
const QString kCalendar = QStringLiteral("tirsanel");
const QString kService = QStringLiteral("tirsanel-syncd");

} // namespace

class TestDebianPackages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;
    // Filled by initTestCase; every later test looks up its .deb here.
    QHash<QString, QString> m_debs; // package name -> .deb file

    // Returns what dpkg-deb prints for one control field, trimmed; the exit status is not checked
    // here, so a failed run surfaces through the caller's pattern match.
    QString control(const QString& package, const QString& field) const
    {
        const ToolRun r = ToolRun::run(QStringLiteral("dpkg-deb"),
                                       {QStringLiteral("--field"), m_debs.value(package), field});
        return QString::fromUtf8(r.out).trimmed();
    }

    QStringList contents(const QString& package) const
    {
        const ToolRun r =
            ToolRun::run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_debs.value(package)});
        QStringList paths;
        // Skipping five space-separated fields (mode, owner, size, date, time) keeps a path with
        // spaces whole, and cutting at " -> " drops a link's target.
        for (const QString& line : QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts)) {
            // "-rwxr-xr-x root/root  12345 2026-12-13 12:00 ./usr/bin/tirsanel"; links add " -> ..."
            QString path =
                line.section(u' ', 5, -1, QString::SectionSkipEmpty).section(QStringLiteral(" -> "), 0, 0);
            // Directories are listed with a trailing slash; dropping it lets rows name
            // "./usr/share/tirsanel". The root "./" is only 2 characters, so it stays as it is.
            if (path.endsWith(u'/') && path.size() > 2)
                path.chop(1);
            paths.append(path);
        }
        return paths;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        // Builds both packages with the build folder's CPack configuration into the temporary
        // folder; a failure reports the tool's output.
        const ToolRun r =
            ToolRun::run(QStringLiteral(TIRSANEL_CPACK_COMMAND),
                         {QStringLiteral("--config"), QStringLiteral(TIRSANEL_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), m_out.path()},
                         QProcessEnvironment::systemEnvironment(), {}, 540000);
        QVERIFY2(r.ok(), r.said().constData());
        const ToolRun arch = ToolRun::run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        QVERIFY(arch.ok());
        // Expected names follow <package>_<version>_<architecture>.deb, with the architecture
        // taken from dpkg, e.g. tirsanel_<version>_amd64.deb on an amd64 machine.
        const QString suffix = QStringLiteral("_" TIRSANEL_VERSION "_") +
                               QString::fromUtf8(arch.out).trimmed() + QStringLiteral(".deb");
        for (const QString& package : {kCalendar, kService}) {
            const QString deb = m_out.filePath(package + suffix);
            QVERIFY2(QFileInfo::exists(deb), qPrintable(package + suffix + QStringLiteral(" fehlt")));
            m_debs.insert(package, deb);
        }
        // Exactly two .deb files, so no third package slips in unnoticed.
        QCOMPARE(QDir(m_out.path()).entryList({QStringLiteral("*.deb")}).size(), 2);
    }

    // 31 rows: 17 paths the calendar package must hold and 3 it must not, then 8 the service
    // package must hold and 3 it must not.
    void holds_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("held");
        auto row = [](const QString& package, const char* path, bool held) {
            QTest::newRow(qPrintable(package + QLatin1Char(' ') + QLatin1String(path)))
                << package << QString::fromLatin1(path) << held;
        };
        for (const char* path :
             {"./usr/bin/tirsanel", "./usr/bin/tirsanel-cli", "./usr/share/tirsanel/Standard.des",
              "./usr/share/tirsanel/Deutschland.hol", "./usr/share/tirsanel/settings.def",
              "./usr/share/tirsanel/help/ProgrammHilfe.html", "./usr/share/tirsanel/wecker.wav",
              "./usr/share/applications/de.tirsanel.Tirsanel.desktop",
              "./usr/share/metainfo/de.tirsanel.Tirsanel.metainfo.xml",
              "./usr/share/mime/packages/de.tirsanel.Tirsanel.xml",
              "./usr/share/icons/hicolor/scalable/apps/de.tirsanel.Tirsanel.svg",
              "./usr/share/icons/hicolor/48x48/apps/de.tirsanel.Tirsanel.png",
              "./usr/share/man/man1/tirsanel.1.gz", "./usr/share/man/man1/tirsanel-cli.1.gz",
              "./usr/share/bash-completion/completions/tirsanel-cli", "./usr/share/doc/tirsanel/copyright",
              "./usr/share/doc/tirsanel/changelog.gz"})
            row(kCalendar, path, true);
        for (const char* path : {"./usr/bin/tirsanel-syncd", "./lib/systemd/system/tirsanel-syncd.service",
                                 "./etc/tirsanel-syncd.conf"})
            row(kCalendar, path, false);
        for (const char* path :
             {"./usr/bin/tirsanel-syncd", "./lib/systemd/system/tirsanel-syncd.service",
              "./etc/tirsanel-syncd.conf", "./usr/share/man/man8/tirsanel-syncd.8.gz",
              "./usr/share/bash-completion/completions/tirsanel-syncd",
              "./usr/share/doc/tirsanel-syncd/copyright", "./usr/share/doc/tirsanel-syncd/changelog.gz",
              "./usr/share/doc/tirsanel-syncd/syncd-admin.md"})
            row(kService, path, true);
        // Given without a trailing slash, since contents strips it; the service package must not
        // even own this directory.
        for (const char* path : {"./usr/bin/tirsanel", "./usr/bin/tirsanel-cli", "./usr/share/tirsanel"})
            row(kService, path, false);
    }

    void holds()
    {
        QFETCH(QString, package);
        QFETCH(QString, path);
        QFETCH(bool, held);
        // contains compares whole paths, so a deeper path under a listed one does not count as a
        // match.
        QCOMPARE(contents(package).contains(path), held);
    }

    // Nothing lands outside the places of a distribution package (a build path, /usr/local).
    void nothingElsewhere()
    {
        // A path passes if it is "./" itself, a bare ./usr, ./etc or ./lib, lies under ./usr/bin,
        // ./usr/share or ./lib/systemd, or is exactly ./etc/tirsanel-syncd.conf; e.g.
        // ./usr/local/bin/x fails.
        static const QRegularExpression allowed(
            QStringLiteral("^\\./($|usr($|/bin|/share)|etc($|/tirsanel-syncd\\.conf$)|lib($|/systemd))"));
        for (const QString& package : {kCalendar, kService}) {
            const QStringList paths = contents(package);
            // An empty listing would pass the loop below without checking anything.
            QVERIFY(!paths.isEmpty());
            for (const QString& path : paths)
                QVERIFY2(allowed.match(path).hasMatch(), qPrintable(package + QStringLiteral(": ") + path));
        }
    }

    void controlFields_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("calendar name") << kCalendar << "Package"
                                       << "^tirsanel$";
        QTest::newRow("calendar version") << kCalendar << "Version"
                                          << "^" TIRSANEL_VERSION "$";
        QTest::newRow("calendar section") << kCalendar << "Section"
                                          << "^utils$";
        // A name, then an address in angle brackets holding exactly one @ and no spaces.
        QTest::newRow("calendar maintainer") << kCalendar << "Maintainer"
                                             << "^.+ <[^@ ]+@[^@ ]+>$";
        // After the summary line, continuation lines start with a space, so "\n .+" requires a
        // long description.
        QTest::newRow("calendar summary") << kCalendar << "Description"
                                          << "^Terminkalender mit .*\n .+";
        // dpkg-shlibdeps found the libraries the programs are linked with.
        for (const char* library : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6",
                                    "libqt6multimedia6", "libqt6printsupport6", "libssl3", "libzip4"})
            QTest::newRow(qPrintable(QStringLiteral("calendar needs %1").arg(QLatin1String(library))))
                << kCalendar << "Depends" << QStringLiteral("(^|, )%1( |,|$)").arg(QLatin1String(library));
        // No anchors: the name may stand anywhere in the field.
        QTest::newRow("German Qt texts") << kCalendar << "Recommends"
                                         << "qt6-translations-l10n";
        QTest::newRow("service name") << kService << "Package"
                                      << "^tirsanel-syncd$";
        QTest::newRow("service section") << kService << "Section"
                                         << "^net$";
        QTest::newRow("service summary") << kService << "Description"
                                         << "^Synchronisationsdienst .*\n .+";
        // "(^|, )" and "( |,|$)" make the name match only as a whole entry, not as the prefix of a
        // longer package name; the SQLite row below leaves out the space, so that entry must carry
        // no version.
        QTest::newRow("service needs Qt SQL") << kService << "Depends" << "(^|, )libqt6sql6( |,|$)";
        // The SQLite driver is a plugin, invisible to dpkg-shlibdeps.
        QTest::newRow("service needs the SQLite driver") << kService << "Depends"
                                                         << "(^|, )libqt6sql6-sqlite(,|$)";
        // The lookahead at the start succeeds only if libqt6widgets6 appears nowhere in the field.
        QTest::newRow("service leaves the calendar out") << kService << "Depends"
                                                         << "^(?!.*libqt6widgets6)";
    }

    void controlFields()
    {
        QFETCH(QString, package);
        QFETCH(QString, field);
        QFETCH(QString, pattern);
        const QString value = control(package, field);
        QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(),
                 qPrintable(field + QStringLiteral(": ") + value));
    }

    // The configuration survives upgrades as a conffile; the maintainer scripts are
    // executable and leave the service off.
    void serviceControlFiles()
    {
        // Extracts the package's control area (conffiles, maintainer scripts) into a temporary
        // folder.
        QTemporaryDir control;
        const ToolRun r = ToolRun::run(QStringLiteral("dpkg-deb"),
                                       {QStringLiteral("--control"), m_debs.value(kService), control.path()});
        QVERIFY2(r.ok(), r.said().constData());
        QCOMPARE(test::readAll(control.filePath(QStringLiteral("conffiles"))).trimmed(),
                 QByteArray("/etc/tirsanel-syncd.conf"));
        for (const char* script : {"postinst", "prerm", "postrm"}) {
            const QFileInfo info(control.filePath(QString::fromLatin1(script)));
            QVERIFY2(info.isExecutable(), script);
            // A plain substring test: any occurrence of "enable" in a script fails it.
            QVERIFY(!test::readAll(info.filePath()).contains("enable"));
        }
    }

    // Every dependency names a package this machine, where the programs were built and
    // tested, has in a version that satisfies it.
    void dependenciesExist_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("field");
        QTest::newRow("calendar Depends") << kCalendar << QStringLiteral("Depends");
        QTest::newRow("service Depends") << kService << QStringLiteral("Depends");
    }

    void dependenciesExist()
    {
        QFETCH(QString, package);
        QFETCH(QString, field);
        // Splits one alternative into package name, optional relation and version inside the
        // parentheses, e.g. "libc6 (>= X)" into libc6, >= and X.
        static const QRegularExpression clause(
            QStringLiteral("^([a-z0-9][a-z0-9+.-]+)(?:\\s*\\((>=|<=|>>|<<|=)\\s*([^)]+)\\))?$"));
        // Translates Debian relation symbols into the operator words dpkg --compare-versions
        // takes.
        static const QHash<QString, QString> relation{{QStringLiteral(">="), QStringLiteral("ge")},
                                                      {QStringLiteral("<="), QStringLiteral("le")},
                                                      {QStringLiteral(">>"), QStringLiteral("gt")},
                                                      {QStringLiteral("<<"), QStringLiteral("lt")},
                                                      {QStringLiteral("="), QStringLiteral("eq")}};
        const QString value = control(package, field);
        QVERIFY(!value.isEmpty());
        // Entries are joined by ", " and alternatives by " | "; an entry holds if any one
        // alternative is installed in a fitting version.
        for (const QString& entry : value.split(QStringLiteral(", "))) {
            bool satisfied = false;
            for (const QString& alternative : entry.split(QStringLiteral(" | "))) {
                const QRegularExpressionMatch m = clause.match(alternative.trimmed());
                QVERIFY2(m.hasMatch(), qPrintable(alternative));
                // Prints the three-character status abbreviation followed directly by the version,
                // so "ii " marks a package installed without error and mid(3) leaves the version.
                const ToolRun installed = ToolRun::run(
                    QStringLiteral("dpkg-query"),
                    {QStringLiteral("--show"), QStringLiteral("--showformat=${db:Status-Abbrev}${Version}"),
                     m.captured(1)});
                const QString status = QString::fromUtf8(installed.out);
                // Not known to dpkg or not fully installed: try the next alternative.
                if (!installed.ok() || !status.startsWith(QStringLiteral("ii ")))
                    continue;
                // With no relation any installed version will do; otherwise dpkg
                // --compare-versions decides through its exit status.
                satisfied = m.captured(2).isEmpty() ||
                            ToolRun::run(QStringLiteral("dpkg"),
                                         {QStringLiteral("--compare-versions"), status.mid(3).trimmed(),
                                          relation.value(m.captured(2)), m.captured(3).trimmed()})
                                .ok();
                if (satisfied)
                    break;
            }
            QVERIFY2(satisfied, qPrintable(entry + QStringLiteral(" ist hier nicht installiert")));
        }
    }

    // Errors and warnings fail; lintian's informational notes (hardening a build folder
    // was not made with, German words it takes for English typos) do not.
    void lintianClean_data()
    {
        QTest::addColumn<QString>("package");
        QTest::newRow("calendar") << kCalendar;
        QTest::newRow("service") << kService;
    }

    void lintianClean()
    {
        QFETCH(QString, package);
        if (ToolRun::find(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian ist nicht installiert (scripts/setup.sh installiert es)");
        // With --fail-on set to error and warning, lintian returns non-zero only for those, so
        // informational tags pass.
        const ToolRun r =
            ToolRun::run(QStringLiteral("lintian"), {QStringLiteral("--fail-on"),
                                                     QStringLiteral("error,warning"), m_debs.value(package)});
        QVERIFY2(r.ok(), r.said().constData());
    }

    // dpkg installs both packages into an empty root (without their dependencies, which
    // that root lacks), the installed command line works there, and removing the service
    // package takes its files but leaves its configuration until it is purged.
    void installsIntoAFreshRoot()
    {
        QTemporaryDir root;
        // dpkg needs its administrative folders and an empty status file before it accepts a new
        // --root.
        for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
            QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        test::writeAll(root.filePath(QStringLiteral("var/lib/dpkg/status")), {});
        // --force-depends because the root has none of the dependencies, --force-script-chrootless
        // so maintainer scripts run without a chroot, and the log goes to /dev/null instead of the
        // host's dpkg log.
        const QStringList dpkg{QStringLiteral("--root=") + root.path(), QStringLiteral("--force-depends"),
                               QStringLiteral("--force-script-chrootless"),
                               QStringLiteral("--log=/dev/null")};
        const ToolRun install = ToolRun::run(
            QStringLiteral("dpkg"),
            dpkg + QStringList{QStringLiteral("--install"), m_debs.value(kCalendar), m_debs.value(kService)});
        QVERIFY2(install.ok(), install.said().constData());

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_DATA_HOME point at a temporary folder, so the installed program reads and
        // writes nothing of the user's.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
        // Runs the command-line program from inside the root, not from the build folder, to show
        // that the installed files alone are enough.
        const ToolRun demo =
            ToolRun::run(root.filePath(QStringLiteral("usr/bin/tirsanel-cli")),
                         {QStringLiteral("demo"), home.filePath(QStringLiteral("Beispiel"))}, env);
        QVERIFY2(demo.ok(), demo.said().constData());
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral("Beispiel/Schweiz.hol"))));

        // Plain removal must delete the program but keep the conffile; only the purge that follows
        // may take it.
        const ToolRun remove =
            ToolRun::run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--remove"), kService});
        QVERIFY2(remove.ok(), remove.said().constData());
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("usr/bin/tirsanel-syncd"))));
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("etc/tirsanel-syncd.conf"))));
        const ToolRun purge =
            ToolRun::run(QStringLiteral("dpkg"), dpkg + QStringList{QStringLiteral("--purge"), kService});
        QVERIFY2(purge.ok(), purge.said().constData());
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("etc/tirsanel-syncd.conf"))));
        // Removing and purging the service package leaves the calendar package's program in place.
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("usr/bin/tirsanel"))));
    }
};

QTEST_GUILESS_MAIN(TestDebianPackages)
#include "TestDebianPackages.moc"
