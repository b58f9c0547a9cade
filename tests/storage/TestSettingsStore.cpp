#include "platform/UserDialogs.h"
#include "storage/SettingsStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

class TestSettingsStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_path;

private Q_SLOTS:
    void init()
    {
        static int run = 0;
        m_path = m_tmp.filePath(QStringLiteral("settings%1.ini").arg(++run));
    }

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
        QCOMPARE(store.boolValue(QStringLiteral("Form1"), QStringLiteral("Fehlt.Down"), defaultValue),
                 defaultValue);
    }

    void readsSectionsKeysAndValues()
    {
        writeAll(m_path,
                 "; Vorlage\r\nlose=1\r\n[Form1]\r\nCBDesign.Hint = Gr\xC3\xBCn \r\nsyncro.Interval=5000\r\n"
                 "\r\n[TerminForm]\r\nLeft=x\r\n[form1]\r\ncbdesign.hint=Blau\r\n");
        SettingsStore store(m_path);
        QCOMPARE(store.sections(), (QStringList{"std", "Form1", "TerminForm"}));
        // Names compare without case; a later duplicate wins.
        QCOMPARE(store.value(QStringLiteral("FORM1"), QStringLiteral("CBDesign.Hint")),
                 QStringLiteral("Blau"));
        QCOMPARE(store.intValue(QStringLiteral("Form1"), QStringLiteral("syncro.Interval"), 0), 5000);
        QCOMPARE(store.intValue(QStringLiteral("TerminForm"), QStringLiteral("Left"), -7), -7);
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("lose")), QStringLiteral("1"));
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("fehlt"), QStringLiteral("d")),
                 QStringLiteral("d"));
    }

    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("utf-8") << QByteArray("[std]\r\nk=Gr\xC3\xBCn\r\n");
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[std]\nk=Gr\xC3\xBCn\n");
        QTest::newRow("older ansi file") << QByteArray("[std]\r\nk=Gr\xFCn\r\n");
        QTest::newRow("utf-16 le bom") << QByteArray("\xFF\xFE[\0s\0t\0d\0]\0\n\0k\0=\0G\0r\0\xFC\0n\0", 26);
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        writeAll(m_path, bytes);
        SettingsStore store(m_path);
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("k")), QStringLiteral("Grün"));
    }

    void everyWriteReachesTheFile()
    {
        ScopedHeadlessDialogs dialogs;
        SettingsStore store(m_path);
        QVERIFY(
            store.setValue(QStringLiteral("Form1"), QStringLiteral("CBDesign.Hint"), QStringLiteral("Grün")));
        QCOMPARE(readAll(m_path), QByteArray("[Form1]\r\nCBDesign.Hint=Gr\xC3\xBCn\r\n"));
        QVERIFY(store.setBool(QStringLiteral("Form1"), QStringLiteral("ShowR.Down"), true));
        QVERIFY(store.setInt(QStringLiteral("std"), QStringLiteral("Zahl"), -3));
        QCOMPARE(readAll(m_path), QByteArray("[Form1]\r\nCBDesign.Hint=Gr\xC3\xBCn\r\nShowR.Down=TRUE\r\n"
                                             "\r\n[std]\r\nZahl=-3\r\n"));
        QVERIFY(store.remove(QStringLiteral("Form1"), QStringLiteral("cbdesign.hint")));
        QVERIFY(store.removeSection(QStringLiteral("STD")));
        QCOMPARE(readAll(m_path), QByteArray("[Form1]\r\nShowR.Down=TRUE\r\n"));
        QVERIFY(dialogs->messages.isEmpty());
    }

    void awkwardValuesSurvive_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("windows path") << QStringLiteral("C:\\neu\\Daten\\");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc");
        QTest::newRow("blanks around") << QStringLiteral("  x  ");
        QTest::newRow("quotes") << QStringLiteral("\"zitiert\"");
        QTest::newRow("equals and brackets") << QStringLiteral("[a]=b;c");
        QTest::newRow("empty") << QString();
    }

    void awkwardValuesSurvive()
    {
        QFETCH(QString, value);
        ScopedHeadlessDialogs dialogs;
        SettingsStore(m_path).setValue(QStringLiteral("std"), QStringLiteral("k"), value);
        SettingsStore reread(m_path);
        QCOMPARE(reread.value(QStringLiteral("std"), QStringLiteral("k"), QStringLiteral("fehlt")), value);
    }

    void externalChangeIsReread()
    {
        ScopedHeadlessDialogs dialogs;
        SettingsStore store(m_path);
        store.setValue(QStringLiteral("std"), QStringLiteral("a"), QStringLiteral("1"));
        // Another instance rewrites the file.
        SettingsStore other(m_path);
        other.setValue(QStringLiteral("std"), QStringLiteral("b"), QStringLiteral("22"));
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("b")), QStringLiteral("22"));
        // A change of ours keeps theirs.
        store.setValue(QStringLiteral("std"), QStringLiteral("c"), QStringLiteral("3"));
        QCOMPARE(SettingsStore(m_path).keys(QStringLiteral("std")), (QStringList{"a", "b", "c"}));
        // A deleted file means no values.
        QFile::remove(m_path);
        QVERIFY(!store.contains(QStringLiteral("std"), QStringLiteral("a")));
    }

    void batchWritesOnce()
    {
        ScopedHeadlessDialogs dialogs;
        SettingsStore store(m_path);
        {
            SettingsStore::Batch batch(store);
            store.setValue(QStringLiteral("Form3"), QStringLiteral("a"), QStringLiteral("1"));
            QVERIFY(!QFile::exists(m_path));
            QCOMPARE(store.value(QStringLiteral("Form3"), QStringLiteral("a")), QStringLiteral("1"));
            store.setValue(QStringLiteral("Form3"), QStringLiteral("b"), QStringLiteral("2"));
        }
        QCOMPARE(readAll(m_path), QByteArray("[Form3]\r\na=1\r\nb=2\r\n"));
    }

    void geometry()
    {
        ScopedHeadlessDialogs dialogs;
        SettingsStore store(m_path);
        QVERIFY(!store.geometry(QStringLiteral("Form1")));
        QVERIFY(store.setGeometry(QStringLiteral("Form1"), {QRect(-5, 10, 800, 600), 2}));
        const auto g = SettingsStore(m_path).geometry(QStringLiteral("Form1"));
        QVERIFY(g);
        QCOMPARE(g->rect, QRect(-5, 10, 800, 600));
        QCOMPARE(g->state, 2);
        writeAll(m_path, "[Form1]\r\nWidth=0\r\nHeight=100\r\n");
        QVERIFY(!store.geometry(QStringLiteral("Form1")));
    }

    void failedWriteIsReportedOnce()
    {
        QTemporaryDir tmp;
        writeAll(tmp.filePath(QStringLiteral("datei")), "x");
        ScopedHeadlessDialogs dialogs;
        SettingsStore store(tmp.filePath(QStringLiteral("datei/settings41.ini")));
        QVERIFY(!store.setValue(QStringLiteral("std"), QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(!store.setValue(QStringLiteral("std"), QStringLiteral("b"), QStringLiteral("2")));
        QCOMPARE(dialogs->messages.size(), 1);
        QVERIFY(dialogs->messages.first().contains(QStringLiteral("konnte nicht gespeichert werden")));
        // The values stay in memory for this run.
        QCOMPARE(store.value(QStringLiteral("std"), QStringLiteral("b")), QStringLiteral("2"));
    }

    void shippedTemplateIsReadable()
    {
        SettingsStore store(tirsanel::test::programDir() + QStringLiteral("/settings.def"));
        QCOMPARE(store.intValue(QStringLiteral("Form3"), QStringLiteral("AnzeigeMonate.Value"), 0), 10);
        QCOMPARE(store.intValue(QStringLiteral("Form3"), QStringLiteral("HeuteYOffset.Value"), 0), 3);
        QVERIFY(!store.value(QStringLiteral("Form1"), QStringLiteral("CBDesign.Hint")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "TestSettingsStore.moc"
