/*
 * Checks Autostart, which manages one desktop entry per name in an autostart folder given to its
 * constructor. execValue builds the Exec line, quoting arguments that need it, escaping inside
 * quotes, doubling percent signs and then doubling backslashes once more for the string value. The
 * cycle test writes, reads back, replaces and deletes an entry. The other tests cover entries with
 * Hidden=true, a folder that cannot be created and names that are no file names.
 */
#include "platform/Autostart.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Exec values as the desktop entry format wants them: arguments with reserved
    // characters quoted, then backslashes doubled once more as a string value.
    void execValue_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain path") << "/usr/bin/tirsanel"
                                    << "/usr/bin/tirsanel /autorun";
        QTest::newRow("space") << "/opt/mein Kalender/tirsanel"
                               << "\"/opt/mein Kalender/tirsanel\" /autorun";
        // Inside quotes $ and " get a backslash, which is then doubled: the value holds \\$ and
        // \\".
        QTest::newRow("dollar and quote") << "/opt/a$b\"c/t"
                                          << "\"/opt/a\\\\$b\\\\\"c/t\" /autorun";
        // One backslash becomes two through quoting and four through string escaping.
        QTest::newRow("backslash") << "/opt/a\\b/t"
                                   << "\"/opt/a\\\\\\\\b/t\" /autorun";
        QTest::newRow("backtick") << "/opt/`x`/t"
                                  << "\"/opt/\\\\`x\\\\`/t\" /autorun";
        // % is doubled to %% and needs no quotes; a path with a plain letter outside ASCII stays
        // unquoted too.
        QTest::newRow("percent is no field code") << "/opt/100%/t"
                                                  << "/opt/100%%/t /autorun";
        QTest::newRow("umlaut") << "/home/jörg/tirsanel"
                                << "/home/jörg/tirsanel /autorun";
        QTest::newRow("line break") << "/opt/a\nb/t"
                                    << "\"/opt/a\\nb/t\" /autorun";
        // A semicolon only forces quotes; the text inside is kept as it is.
        QTest::newRow("semicolon") << "/opt/a;rm -rf x/t"
                                   << "\"/opt/a;rm -rf x/t\" /autorun";
    }

    void execValue()
    {
        QFETCH(QString, program);
        QFETCH(QString, expected);
        // AutorunArgument shows up as "/autorun" after the program.
        QCOMPARE(Autostart::execValue(program, {Autostart::AutorunArgument}), expected);
    }

    void writeCheckRemove()
    {
        QTemporaryDir dir;
        // The folder does not exist yet, and the passing DoAppToRun below shows it gets created.
        const QString ordner = dir.filePath(QStringLiteral("config/autostart"));
        Autostart autostart(ordner);
        QVERIFY(!autostart.IsAppInRun(Autostart::Name));

        QVERIFY(autostart.DoAppToRun(Autostart::Name, QStringLiteral("/opt/Tirsanel 6/tirsanel"),
                                     {Autostart::AutorunArgument}));
        // The entry's file name is fixed for Autostart::Name and does not depend on the program
        // path.
        const QString pfad = ordner + QStringLiteral("/QRT-Tirsanel6.desktop");
        QCOMPARE(autostart.entryPath(Autostart::Name), pfad);
        QVERIFY(autostart.IsAppInRun(Autostart::Name));
        const QString text = QString::fromUtf8(test::readAll(pfad));
        QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
        QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
        // The program path contains a space, so it is quoted in Exec.
        QVERIFY(text.contains(QStringLiteral("\nExec=\"/opt/Tirsanel 6/tirsanel\" /autorun\n")));

        // Writing again replaces the entry instead of failing.
        QVERIFY(autostart.DoAppToRun(Autostart::Name, QStringLiteral("/usr/bin/tirsanel"),
                                     {Autostart::AutorunArgument}));
        QVERIFY(QString::fromUtf8(test::readAll(pfad))
                    .contains(QStringLiteral("\nExec=/usr/bin/tirsanel /autorun\n")));

        QVERIFY(autostart.DelAppFromRun(Autostart::Name));
        QVERIFY(!QFile::exists(pfad));
        QVERIFY(!autostart.IsAppInRun(Autostart::Name));
        // Deleting what is not there is no failure.
        QVERIFY(autostart.DelAppFromRun(Autostart::Name));
    }

    void hiddenEntryCountsAsOff()
    {
        QTemporaryDir dir;
        Autostart autostart(dir.path());
        test::writeAll(dir.filePath(QStringLiteral("QRT-Tirsanel6.desktop")),
                       "[Desktop Entry]\nType=Application\nExec=/usr/bin/tirsanel /autorun\nHidden=true\n");
        // An entry present but marked Hidden=true is not counted as autostarting.
        QVERIFY(!autostart.IsAppInRun(Autostart::Name));
    }

    void unwritableFolderIsReported()
    {
        QTemporaryDir dir;
        // A file where the folder should be: the folder cannot be created.
        const QString ordner = dir.filePath(QStringLiteral("autostart"));
        test::writeAll(ordner, "kein Ordner");
        Autostart autostart(ordner);
        const Result r = autostart.DoAppToRun(Autostart::Name, QStringLiteral("/usr/bin/tirsanel"), {});
        // The failure arrives as a Result that is false, carrying exactly one text that mentions
        // Autostart.
        QVERIFY(!r);
        QCOMPARE(r.texts().size(), 1);
        QVERIFY(r.text().contains(QStringLiteral("Autostart")));
        QVERIFY(!autostart.IsAppInRun(Autostart::Name));
    }

    void namesThatAreNoFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("slash") << "../evil";
        QTest::newRow("dot dot") << "..";
    }

    void namesThatAreNoFileNames()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // "../evil" would resolve from the folder "a" into the temporary folder listed below, so
        // any written entry would show up there.
        Autostart autostart(dir.filePath(QStringLiteral("a")));
        QVERIFY(!autostart.DoAppToRun(name, QStringLiteral("/usr/bin/tirsanel"), {}));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "TestAutostart.moc"
