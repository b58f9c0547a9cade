/*
 * Tests SettingsStore, the reader and writer of the program's ini files. The tests cover the
 * parsing of sections, keys, booleans, integers and several encodings; the exact bytes written
 * after each change; and values that must survive a write and a fresh read. They also cover
 * rereading after another instance has changed the file, batches, contention for the folder lock,
 * and failures reported through setFailureReport. init() gives each test its own file, and
 * initTestCase shortens TextDatei's lock timeout so that tests holding the lock do not wait long.
 * into() gathers the reported messages into a list that the test can count and inspect.
 */
#include "platform/FolderLock.h"
#include "storage/SettingsStore.h"
#include "storage/TextDatei.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

// The messages a store hands its owner, as the owner would show them.
static std::function<void(const Result&)> into(QStringList& told)
{
    // The lambda holds told by reference, so the list must outlive the store that keeps the
    // callback; every text of a Result is appended, so told.size() counts messages, not reports.
    return [&told](const Result& r) { told.append(r.texts()); };
}

class TestSettingsStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_path;

private Q_SLOTS:
    // 100 ms keeps the runs where another lock holder blocks every write short.
    void initTestCase() { TextDatei::setLockTimeoutMs(100); }

    void init()
    {
        static int run = 0;
        m_path = m_tmp.filePath(QStringLiteral("settings%1.ini").arg(++run));
    }

    // Only the word forms count as booleans, in either case. Every other stored text gives back
    // the default, so each such row expects the default: "0" with default true gives true, which
    // shows that 0 is not read as false.
    void boolValues_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        for (const char* t : {"TRUE", "YES", "Y", "true", "y"})
            QTest::newRow(t) << QByteArray(t) << false << true;
        for (const char* f : {"FALSE", "NO", "N", "no"})
            QTest::newRow(f) << QByteArray(f) << true << false;
        QTest::newRow("1 is no boolean") << QByteArray("1") << false << false;
        QTest::newRow("0 is no boolean") << QByteArray("0") << true << true;
        QTest::newRow("empty") << QByteArray("") << true << true;
        QTest::newRow("other") << QByteArray("vielleicht") << false << false;
    }

    void boolValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        writeAll(m_path, "[Form1]\r\nShowR.Down=" + stored + "\r\n");
        SettingsStore store(m_path);
        QCOMPARE(store.boolValue(QStringLiteral("Form1"), QStringLiteral("ShowR.Down"), defaultValue),
                 expected);
        // A missing key in an existing section also gives back the default.
        QCOMPARE(store.boolValue(QStringLiteral("Form1"), QStringLiteral("Fehlt.Down"), defaultValue),
                 defaultValue);
    }

    void readsSectionsKeysAndValues()
    {
        // Covers a comment line, a key before any header, blanks around '=', an empty line and a
        // second header [form1] that differs from Form1 only in case.
        writeAll(m_path,
                 "; Vorlage\r\nlose=1\r\n[Form1]\r\nCBDesign.Hint = Gr\xC3\xBCn \r\nsyncro.Interval=5000\r\n"
                 "\r\n[TerminForm]\r\nLeft=x\r\n[form1]\r\ncbdesign.hint=Blau\r\n");
        SettingsStore store(m_path);
        // The key before any header goes to the std section, which comes first; the two spellings
        // of Form1 merge into one section under the first spelling.
        QCOMPARE(store.sections(), (QStringList{"std", "Form1", "TerminForm"}));
        // Names compare without case; a later duplicate wins.
        QCOMPARE(store.value(QStringLiteral("FORM1"), QStringLiteral("CBDesign.Hint")),
                 QStringLiteral("Blau"));
        QCOMPARE(store.intValue(QStringLiteral("Form1"), QStringLiteral("syncro.Interval"), 0), 5000);
        // "x" is no integer, so the default -7 comes back.
        QCOMPARE(store.intValue(QStringLiteral("TerminForm"), QStringLiteral("Left"), -7), -7);
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("lose")), QStringLiteral("1"));
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("fehlt"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    // The same content in four encodings. Each must decode to the same value, so the reader has to
    // detect a BOM and fall back when the bytes are not valid UTF-8.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8") << QByteArray("[std]\r\nk=Gr\xC3\xBCn\r\n");
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[std]\nk=Gr\xC3\xBCn\n");
        QTest::newRow("older ansi file") << QByteArray("[std]\r\nk=Gr\xFCn\r\n");
        // The explicit length 26 is needed because the literal contains NUL bytes, where the plain
        // char-pointer constructor would stop.
        QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFE[\0s\0t\0d\0]\0\n\0k\0=\0G\0r\0\xFC\0n\0", 26);
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        writeAll(m_path, bytes);
        SettingsStore store(m_path);
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("k")), QStringLiteral("Grün"));
    }

    // Each setter writes at once. The first check shows the format: CRLF line ends, UTF-8 without
    // a BOM, no blanks around '='. The second shows booleans written as TRUE, new sections
    // appended at the end and a blank line between sections.
    void everyWriteReachesTheFile()
    {
        QStringList told;
        SettingsStore store(m_path);
        store.setFailureReport(into(told));
        QVERIFY(
            store.setValue(QStringLiteral("Form1"), QStringLiteral("CBDesign.Hint"), QStringLiteral("Grün")));
        QCOMPARE(readAll(m_path), QByteArray("[Form1]\r\nCBDesign.Hint=Gr\xC3\xBCn\r\n"));
        QVERIFY(store.setBool(QStringLiteral("Form1"), QStringLiteral("ShowR.Down"), true));
        QVERIFY(store.setInt(QStringLiteral("std"), QStringLiteral("Zahl"), -3));
        QCOMPARE(readAll(m_path), QByteArray("[Form1]\r\nCBDesign.Hint=Gr\xC3\xBCn\r\nShowR.Down=TRUE\r\n"
                                             "\r\n[std]\r\nZahl=-3\r\n"));
        // Key and section names are matched without case, and removing the last section also drops
        // the blank line in front of it.
        QVERIFY(store.remove(QStringLiteral("Form1"), QStringLiteral("cbdesign.hint")));
        QVERIFY(store.removeSection(QStringLiteral("STD")));
        QCOMPARE(readAll(m_path), QByteArray("[Form1]\r\nShowR.Down=TRUE\r\n"));
        QVERIFY(told.isEmpty());
    }

    // Each value here would be split, cut or misread as plain key=value text, so the writer must
    // encode it. Only the round trip is checked, not the written form.
    void awkwardValuesSurvive_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString k = QStringLiteral("k");
        QTest::newRow("windows path") << k << QStringLiteral("C:\\neu\\Daten\\");
        QTest::newRow("line breaks") << k << QStringLiteral("a\r\nb\nc");
        QTest::newRow("blanks around") << k << QStringLiteral("  x  ");
        QTest::newRow("quotes") << k << QStringLiteral("\"zitiert\"");
        QTest::newRow("equals and brackets") << k << QStringLiteral("[a]=b;c");
        // An empty value must come back as stored, not as the default "fehlt" passed below.
        QTest::newRow("empty") << k << QString();
        // Written plainly, "[[=Z]" would come back as a section header.
        QTest::newRow("key and value like a section header")
            << QStringLiteral("[[") << QStringLiteral("Z\"]");
    }

    void awkwardValuesSurvive()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The temporary store writes and is destroyed at once, so the second instance reads from
        // disk and the check covers the file, not memory.
        SettingsStore(m_path).setValue(QStringLiteral("std"), key, value);
        SettingsStore reread(m_path);
        QCOMPARE(reread.value(QStringLiteral("std"), key, QStringLiteral("fehlt")), value);
    }

    void externalChangeIsReread()
    {
        SettingsStore store(m_path);
        store.setValue(QStringLiteral("std"), QStringLiteral("a"), QStringLiteral("1"));
        // Another instance rewrites the file.
        SettingsStore other(m_path);
        other.setValue(QStringLiteral("std"), QStringLiteral("b"), QStringLiteral("22"));
        // store read the file before other wrote to it, yet sees b, so a changed file is read
        // again.
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("b")), QStringLiteral("22"));
        // A change of ours keeps theirs.
        store.setValue(QStringLiteral("std"), QStringLiteral("c"), QStringLiteral("3"));
        // store writes over a file it has not written itself; the file then holds all three keys
        // in the order they were added.
        QCOMPARE(SettingsStore(m_path).keys(QStringLiteral("std")), (QStringList{"a", "b", "c"}));
        // A deleted file means no values.
        QFile::remove(m_path);
        // Once the file is deleted, rereading finds nothing, so no value stays cached.
        QVERIFY(!store.contains(QStringLiteral("std"), QStringLiteral("a")));
    }

    // Two instances (or programs) on one file, each changing its own keys, in the order
    // of the steps: "a:x=1" sets x in store a, "b:-x" removes it, "b[" and "b]" open and
    // close a batch of b, "lock" and "unlock" stand for another program holding the
    // folder's lock. Every instance reads the file before the steps begin.
    void concurrentWritersKeepEachOthersChanges_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("steps");
        // Keys appear in file order, so the expected text also shows when each write reached the
        // file.
        QTest::addColumn<QString>("after");    // the keys of section std in the file, "k=v" joined by ","
        // Each store reports a run of failed writes once, so this counts stores that failed, not
        // failed writes.
        QTest::addColumn<int>("lockMessages"); // messages about the held lock

        QTest::newRow("one after the other")
            << QByteArray() << QStringList{"a:x=1", "b:y=2"} << "x=1,y=2" << 0;
        QTest::newRow("both on a full file") << QByteArray("[std]\r\nx=0\r\ny=0\r\n")
                                             << QStringList{"a:x=1", "b:y=2", "a:z=3"} << "x=1,y=2,z=3" << 0;
        QTest::newRow("batch while the other writes")
            << QByteArray("[std]\r\nw=0\r\n") << QStringList{"b[", "b:y=2", "a:x=1", "b:z=3", "b]"}
            << "w=0,x=1,y=2,z=3" << 0;
        QTest::newRow("same key: the last write wins")
            << QByteArray() << QStringList{"a:x=1", "b:x=2"} << "x=2" << 0;
        QTest::newRow("removal by one, change by the other")
            << QByteArray("[std]\r\nx=0\r\ny=0\r\n") << QStringList{"a:-x", "b:y=22"} << "y=22" << 0;
        // x stays pending in store a while the lock is held and reaches the file only with a's
        // next write, after b's y, hence the order w, y, x, z.
        QTest::newRow("failed write is kept and merged later")
            << QByteArray("[std]\r\nw=0\r\n") << QStringList{"lock", "a:x=1", "unlock", "b:y=2", "a:z=3"}
            << "w=0,y=2,x=1,z=3" << 1;
        // a fails twice and b once during the lock, giving one message per store; both stores'
        // pending keys reach the file with their next writes.
        QTest::newRow("one message for a run of failures")
            << QByteArray() << QStringList{"lock", "a:x=1", "a:y=2", "b:z=3", "unlock", "a:y=4", "b:w=5"}
            << "x=1,y=4,z=3,w=5" << 2;
    }

    void concurrentWritersKeepEachOthersChanges()
    {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        QFETCH(int, lockMessages);
        if (!before.isEmpty())
            writeAll(m_path, before);
        const QString std = SettingsStore::StdSection;
        QStringList told;
        SettingsStore a(m_path);
        SettingsStore b(m_path);
        a.setFailureReport(into(told));
        b.setFailureReport(into(told));
        // keys() is called only for its side effect of loading the file into each store.
        a.keys(std);
        b.keys(std);
        // Optional so that a batch can open and close at any step: emplace starts a Batch on the
        // chosen store and reset ends it, which writes its changes.
        std::optional<SettingsStore::Batch> batch;
        // The same lock file in the settings folder that the stores take before they write.
        QLockFile other(QFileInfo(m_path).dir().filePath(FolderLock::FileName));
        for (const QString& step : steps) {
            if (step == QLatin1String("lock")) {
                // tryLock(0) does not wait; it can succeed only because no store keeps the lock
                // between its writes.
                QVERIFY(other.tryLock(0));
                continue;
            }
            if (step == QLatin1String("unlock")) {
                other.unlock();
                continue;
            }
            // The first letter picks the store and mid(2) drops "a:" or "b:"; for the batch steps
            // the rest is empty and unused.
            SettingsStore& store = step.startsWith(u'a') ? a : b;
            const QString change = step.mid(2);
            if (step.endsWith(u'['))
                batch.emplace(store);
            else if (step.endsWith(u']'))
                batch.reset();
            else if (change.startsWith(u'-'))
                store.remove(std, change.mid(1));
            else
                store.setValue(std, change.section(u'=', 0, 0), change.section(u'=', 1));
        }

        SettingsStore reread(m_path);
        QStringList pairs;
        for (const QString& key : reread.keys(std))
            pairs.append(key + u'=' + reread.value(std, key));
        QCOMPARE(pairs.join(u','), after);
        QCOMPARE(told.size(), lockMessages);
        for (const QString& message : std::as_const(told)) {
            // The message names the path with native separators, so it must be compared in that
            // form.
            QVERIFY2(message.startsWith(QStringLiteral("Fehler: Die Datei \"") +
                                        QDir::toNativeSeparators(m_path) +
                                        QStringLiteral("\" konnte nicht gespeichert werden!")),
                     qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("Ein anderes Programm (oder ein anderer Benutzer)")),
                     qPrintable(message));
        }
        // What the stores show agrees with the file once every write went through.
        for (const QString& key : reread.keys(std)) {
            // Both stores must agree with the file for every key in it.
            QCOMPARE(a.value(std, key), reread.value(std, key));
            QCOMPARE(b.value(std, key), reread.value(std, key));
        }
    }

    void unreadableFileIsNotReplaced()
    {
        // The settings path is made a folder with a file in it, so it can be neither read nor
        // replaced as a file.
        QVERIFY(QDir().mkpath(m_path));
        writeAll(m_path + QStringLiteral("/drin"), "bleibt");
        QStringList told;
        SettingsStore store(m_path);
        store.setFailureReport(into(told));
        QVERIFY(!store.setValue(QStringLiteral("std"), QStringLiteral("a"), QStringLiteral("1")));
        QCOMPARE(told.size(), 1);
        QVERIFY(
            told.first().endsWith(QStringLiteral("(Es handelt sich um einen Ordner, nicht um eine Datei)")));
        QVERIFY(QFileInfo(m_path).isDir());
        QCOMPARE(readAll(m_path + QStringLiteral("/drin")), QByteArray("bleibt"));
        // The write failed, but the value is kept in memory for this run, while the folder and its
        // file are untouched.
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("a")), QStringLiteral("1"));
    }

    void batchWritesOnce()
    {
        SettingsStore store(m_path);
        {
            SettingsStore::Batch batch(store);
            store.setValue(QStringLiteral("Form3"), QStringLiteral("a"), QStringLiteral("1"));
            // Inside the batch nothing reaches the disk, not even a new file, while reads already
            // see the change.
            QVERIFY(!QFile::exists(m_path));
            QCOMPARE(store.value(QStringLiteral("Form3"), QStringLiteral("a")), QStringLiteral("1"));
            store.setValue(QStringLiteral("Form3"), QStringLiteral("b"), QStringLiteral("2"));
        }
        // Ending the batch writes both keys in one go.
        QCOMPARE(readAll(m_path), QByteArray("[Form3]\r\na=1\r\nb=2\r\n"));
    }

    void geometry()
    {
        SettingsStore store(m_path);
        QVERIFY(!store.geometry(QStringLiteral("Form1")));
        // A negative left edge is kept as is, and the state travels along with the rectangle.
        QVERIFY(store.setGeometry(QStringLiteral("Form1"), {QRect(-5, 10, 800, 600), 2}));
        const auto g = SettingsStore(m_path).geometry(QStringLiteral("Form1"));
        QVERIFY(g);
        QCOMPARE(g->rect, QRect(-5, 10, 800, 600));
        QCOMPARE(g->state, 2);
        // The file is rewritten behind store's back; the geometry it then reads has width 0, which
        // counts as no geometry.
        writeAll(m_path, "[Form1]\r\nWidth=0\r\nHeight=100\r\n");
        QVERIFY(!store.geometry(QStringLiteral("Form1")));
    }

    void failedWriteIsReportedOnce()
    {
        QTemporaryDir tmp;
        writeAll(tmp.filePath(QStringLiteral("datei")), "x");
        QStringList told;
        // The parent "datei" is a file, so the ini file below it can never be created.
        SettingsStore store(tmp.filePath(QStringLiteral("datei/settings41.ini")));
        store.setFailureReport(into(told));
        QVERIFY(!store.setValue(QStringLiteral("std"), QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(!store.setValue(QStringLiteral("std"), QStringLiteral("b"), QStringLiteral("2")));
        // Two failed writes in a row give a single message.
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().contains(QStringLiteral("konnte nicht gespeichert werden")));
        // The values stay in memory for this run.
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("b")), QStringLiteral("2"));
    }

    void shippedTemplateIsReadable()
    {
        // Reads the template from the program folder and checks that known entries parse as the
        // values below.
        SettingsStore store(tirsanel::test::programDir() + QStringLiteral("/settings.def"));
        QCOMPARE(store.intValue(QStringLiteral("Form3"), QStringLiteral("AnzeigeMonate.Value"), 0), 10);
        QCOMPARE(store.intValue(QStringLiteral("Form3"), QStringLiteral("HeuteYOffset.Value"), 0), 3);
        QVERIFY(!store.value(QStringLiteral("Form1"), QStringLiteral("CBDesign.Hint")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
