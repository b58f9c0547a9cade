/*
 * Checks CommandLine, which reads the program arguments for an autostart flag, a close request and
 * a file to import, and derives a startup wait from a marker file in the program folder. autorun
 * is matched in any case anywhere in an argument. close is case-sensitive, may carry a prefix, and
 * is not taken from a name ending in .tir6 or .ics. Only the first argument with one of those
 * endings, in any case, becomes the import file. The marker helpers look only at whether a file
 * exists.
 */
#include "platform/CommandLine.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

class TestCommandLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("autostarted");
        QTest::addColumn<bool>("closeRequested");
        QTest::addColumn<QString>("importFile");

        QTest::newRow("none") << QStringList{} << false << false << QString();
        QTest::newRow("autostart entry") << QStringList{"/autorun"} << true << false << QString();
        QTest::newRow("autorun in capitals") << QStringList{"AUTORUN"} << true << false << QString();
        QTest::newRow("autorun inside a word") << QStringList{"--noautorunx"} << true << false << QString();
        QTest::newRow("close") << QStringList{"close"} << false << true << QString();
        QTest::newRow("close with prefix") << QStringList{"/close"} << false << true << QString();
        QTest::newRow("close is case-sensitive") << QStringList{"CLOSE"} << false << false << QString();
        QTest::newRow("exchange file keeps its case")
            << QStringList{"/home/Anna/Termine.TIR6"} << false << false << QString("/home/Anna/Termine.TIR6");
        QTest::newRow("first exchange file wins")
            << QStringList{"a.tir6", "b.tir6"} << false << false << QString("a.tir6");
        QTest::newRow("exchange file named like close is no close request")
            << QStringList{"/tmp/enclosed.tir6"} << false << false << QString("/tmp/enclosed.tir6");
        QTest::newRow("iCalendar file from the desktop") << QStringList{"/home/Anna/Einladung.ICS"} << false
                                                         << false << QString("/home/Anna/Einladung.ICS");
        QTest::newRow("iCalendar file named like close is no close request")
            << QStringList{"/tmp/closed.ics"} << false << false << QString("/tmp/closed.ics");
        // ".ics" in a folder name does not count; only the ending of the whole argument does.
        QTest::newRow("a folder named .ics is no file name")
            << QStringList{"/home/Anna/.icsdaten/x"} << false << false << QString();
        // Plain .tir files are not offered for import.
        QTest::newRow("other .tir files are not offered")
            << QStringList{"alt.tir"} << false << false << QString();
        QTest::newRow("all together")
            << QStringList{"/autorun", "x.tir6", "close"} << true << true << QString("x.tir6");
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        const CommandLine line = CommandLine::parse(arguments);
        QTEST(line.autostarted(), "autostarted");
        QTEST(line.closeRequested(), "closeRequested");
        QTEST(line.importFileArg(), "importFile");
        // Every argument is counted, recognised or not.
        QCOMPARE(line.argumentCount(), arguments.size());
    }

    void waitsOncePerArgumentOnlyWithMarker_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("marker, no argument") << QStringList{} << true << QList<int>{};
        // With the marker present, each argument costs one 10000 ms wait, so two arguments give
        // 10000 twice, and none gives no wait.
        QTest::newRow("marker, autostart") << QStringList{"/autorun"} << true << QList<int>{10000};
        QTest::newRow("marker, two arguments")
            << QStringList{"/autorun", "x.tir6"} << true << QList<int>{10000, 10000};
        QTest::newRow("no marker") << QStringList{"/autorun", "x"} << false << QList<int>{};
    }
    void waitsOncePerArgumentOnlyWithMarker()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, marker);
        QFETCH(QList<int>, waits);
        QTemporaryDir programDir;
        if (marker)
            test::writeAll(QDir(programDir.path()).filePath("waitautorun.yes"), {});
        QList<int> slept;
        const CommandLine line = CommandLine::parse(arguments);
        // The sleeper is injected, so the test records the waits instead of sleeping.
        line.waitBeforeStart(programDir.path(), [&slept](int ms) { slept << ms; });
        QCOMPARE(slept, waits);
        int total = 0;
        for (int ms : waits)
            total += ms;
        // startupWaitMs(marker) must equal the sum, here 20000 for two arguments with the marker,
        // and 0 without it.
        QCOMPARE(line.startupWaitMs(marker), total);
    }

    void markerFilesCountByExistenceOnly()
    {
        QTemporaryDir programDir;
        QVERIFY(!marker::exists(programDir.path(), marker::allowMultipleInstances));
        // An empty file is enough.
        test::writeAll(QDir(programDir.path()).filePath("allowMPS.yes"), {}); // empty is enough
        QVERIFY(marker::exists(programDir.path(), marker::allowMultipleInstances));
        QVERIFY(!marker::exists(programDir.path(), marker::waitAtAutorun));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
