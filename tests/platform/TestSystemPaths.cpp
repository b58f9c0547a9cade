/*
 * Checks the path and system-name helpers against real folders and the running system. The helpers
 * covered are the XDG data home as the application data folder, the trailing separator, the
 * program folder chosen for several file layouts, the file-system root of a path, and the user and
 * computer names. Each layout row is built as empty files below a QTemporaryDir. The folder chosen
 * for it is compared, with a native trailing separator, against the expected one. The one test
 * that changes an environment variable writes the old value back after its comparisons.
 */
#include "platform/SystemInfo.h"
#include "platform/SystemPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestSystemPaths : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Outside Windows, both the special-folder lookup and applicationDataFolder must return
    // exactly the XDG_DATA_HOME value. The old value is kept first so it can be written back for
    // later tests.
    void applicationDataIsXdgDataHome()
    {
#ifdef Q_OS_WIN
        // QSKIP returns from the test, so on Windows nothing below runs.
        QSKIP("The roaming folder comes from APPDATA");
#endif
        QTemporaryDir tmp;
        const QByteArray old = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", tmp.path().toLocal8Bit());
        QCOMPARE(GetSpecialFolderPath(SpecialFolder::ApplicationData), tmp.path());
        QCOMPARE(SystemPaths::applicationDataFolder(), tmp.path());
        qputenv("XDG_DATA_HOME", old);
    }

    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("input");
        // The rows show that backslash input is normalised, that an existing separator or a bare
        // root is not doubled, and that an empty input yields just a separator.
        QTest::addColumn<QString>("expected"); // with "/" standing for the native separator
        QTest::newRow("plain") << QStringLiteral("/a/b") << QStringLiteral("/a/b/");
        QTest::newRow("already") << QStringLiteral("/a/b/") << QStringLiteral("/a/b/");
        QTest::newRow("backslashes") << QStringLiteral("\\a\\b") << QStringLiteral("/a/b/");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("empty") << QString() << QStringLiteral("/");
    }

    void trailingSeparator()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Turning the expected "/" into the native separator lets the same rows hold on Windows,
        // where "/a/b/" becomes "\a\b\".
        QCOMPARE(SystemPaths::withTrailingSeparator(input), QDir::toNativeSeparators(expected));
    }

    // Layouts are given as files below a temporary root; "@" in the installed folder stands
    // for that root, for an installation whose data folder is not below its prefix.
    void programFolderForLayout_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<QString>("installedFolder");
        QTest::addColumn<QString>("expected");
        // The rows show the order of choice. The executable folder wins when it holds
        // Standard.des, even if the installed folder has settings.def. Otherwise the installed
        // folder wins when it holds Standard.des, with or without settings.def. In every other row
        // the executable folder is the fallback, as is the case when no installed folder is given.
        QTest::newRow("build tree") << QStringList{QStringLiteral("build/bin/settings.def"),
                                                   QStringLiteral("build/bin/Standard.des")}
                                    << QStringLiteral("build/bin") << QStringLiteral("../share/tirsanel")
                                    << QStringLiteral("build/bin/");
        QTest::newRow("installed") << QStringList{QStringLiteral("usr/bin/tirsanel"),
                                                  QStringLiteral("usr/share/tirsanel/settings.def"),
                                                  QStringLiteral("usr/share/tirsanel/Standard.des")}
                                   << QStringLiteral("usr/bin") << QStringLiteral("../share/tirsanel")
                                   << QStringLiteral("usr/share/tirsanel/");
        QTest::newRow("installed without settings template")
            << QStringList{QStringLiteral("usr/bin/tirsanel"),
                           QStringLiteral("usr/share/tirsanel/Standard.des")}
            << QStringLiteral("usr/bin") << QStringLiteral("../share/tirsanel")
            << QStringLiteral("usr/share/tirsanel/");
        QTest::newRow("portable copy in an installed tree")
            << QStringList{QStringLiteral("usr/bin/Standard.des"),
                           QStringLiteral("usr/share/tirsanel/settings.def")}
            << QStringLiteral("usr/bin") << QStringLiteral("../share/tirsanel") << QStringLiteral("usr/bin/");
        QTest::newRow("data folder outside the prefix")
            << QStringList{QStringLiteral("opt/bin/tirsanel"), QStringLiteral("data/tirsanel/Standard.des")}
            << QStringLiteral("opt/bin") << QStringLiteral("@/data/tirsanel")
            << QStringLiteral("data/tirsanel/");
        QTest::newRow("nothing shipped")
            << QStringList{QStringLiteral("usr/bin/tirsanel")} << QStringLiteral("usr/bin")
            << QStringLiteral("../share/tirsanel") << QStringLiteral("usr/bin/");
        QTest::newRow("no installed folder known")
            << QStringList{QStringLiteral("usr/share/tirsanel/settings.def")} << QStringLiteral("usr/bin")
            << QString() << QStringLiteral("usr/bin/");
    }

    void programFolderForLayout()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, executableFolder);
        QFETCH(QString, installedFolder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        // The executable folder is made on its own because some layouts put no file in it, such as
        // "no installed folder known".
        QVERIFY(dir.mkpath(executableFolder));
        for (const QString& file : files) {
            QVERIFY(dir.mkpath(QFileInfo(file).path()));
            QFile f(dir.filePath(file));
            // Opening for writing creates an empty file; only its existence matters to
            // programFolderFor.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Turns "@/data/tirsanel" into an absolute path below the root; relative installed folders
        // such as "../share/tirsanel" are left unchanged and read from the executable folder.
        installedFolder.replace(QLatin1Char('@'), root.path());
        QCOMPARE(SystemPaths::programFolderFor(dir.filePath(executableFolder), installedFolder),
                 SystemPaths::withTrailingSeparator(dir.filePath(expected)));
    }

    // The root must end in a separator and be a prefix of the path with its own trailing
    // separator, e.g. "/" for a folder below "/tmp" on Unix. Appending the separator lets the
    // prefix test hold for any path.
    void fileSystemRootHoldsThePath()
    {
        QTemporaryDir tmp;
        const QString root = SystemPaths::fileSystemRoot(tmp.path());
        QVERIFY(root.endsWith(QDir::separator()));
        QVERIFY2(SystemPaths::withTrailingSeparator(tmp.path()).startsWith(root), qPrintable(root));
    }

    // Uses the real names of the running system: each query must succeed, showing its error text
    // otherwise. Each name must be non-empty and within its declared maximum, and the computer
    // name must hold no dot, so a domain-qualified name fails.
    void namesFitTheirLimits()
    {
        const SystemName user = SystemInfo::userName();
        QVERIFY2(user.ok(), qPrintable(user.error));
        QVERIFY(!user.name.isEmpty());
        QVERIFY(user.name.size() <= SystemInfo::MaxUserNameLength);
        const SystemName pc = SystemInfo::computerName();
        QVERIFY2(pc.ok(), qPrintable(pc.error));
        QVERIFY(!pc.name.isEmpty());
        QVERIFY(pc.name.size() <= SystemInfo::MaxComputerNameLength);
        QVERIFY(!pc.name.contains(QLatin1Char('.')));
    }
};

QTEST_GUILESS_MAIN(TestSystemPaths)
#include "TestSystemPaths.moc"
