#include "platform/UserDialogs.h"
#include "storage/SideFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

class TestSideFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    std::unique_ptr<SideFiles> m_files;

    QString file(const QString& name) const { return m_files->path(name); }

private Q_SLOTS:
    void init()
    {
        static int run = 0;
        const QString folder = m_tmp.path() + QStringLiteral("/d%1/").arg(++run);
        QVERIFY(QDir().mkpath(folder));
        m_files = std::make_unique<SideFiles>(folder);
    }

    void todoLoadsExistingNote()
    {
        writeAll(file("Todo.txt"), "Einkaufen\r\nM\xFClltonne\r\n");
        ScopedHeadlessDialogs dialogs;
        QCOMPARE(m_files->loadTodo(), (QStringList{"Einkaufen", "Mülltonne"}));
        QVERIFY(dialogs->messages.isEmpty());
    }

    void missingTodoIsRecreated()
    {
        ScopedHeadlessDialogs dialogs;
        QCOMPARE(m_files->loadTodo(), QStringList{"-Notizen-"});
        QCOMPARE(dialogs->messages,
                 QStringList{QStringLiteral("Fehler: Todo-Datei \"Todo.txt\" nicht gefunden. Neu erzeugt!")});
        QCOMPARE(readAll(file("Todo.txt")), QByteArray("-Notizen-\r\n"));
    }

    void todoKeepsCharactersBeyondCodePage()
    {
        ScopedHeadlessDialogs dialogs;
        const QStringList note{"Ω-Schaltung löten", "😀"};
        QVERIFY(m_files->saveTodo(note));
        QVERIFY(readAll(file("Todo.txt")).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(m_files->loadTodo(), note);
    }

    void dayNotes()
    {
        ScopedHeadlessDialogs dialogs;
        const QString name = SideFiles::notizName(QDate(2026, 3, 7));
        QCOMPARE(name, QStringLiteral("2026-03-07"));
        QVERIFY(!m_files->notizVorhanden(name));

        QVERIFY(m_files->saveNotiz(name, {"Zahnarzt", "Ω"}));
        QStringList lines;
        QVERIFY(m_files->loadNotiz(name, lines));
        QCOMPARE(lines, (QStringList{"Zahnarzt", "Ω"}));

        // Empty lines are still a note.
        QVERIFY(m_files->saveNotiz(name, {""}));
        QVERIFY(m_files->notizVorhanden(name));
        QCOMPARE(readAll(file("2026-03-07.txt")), QByteArray("\r\n"));

        // No line at all removes it; removing it twice is no error.
        QVERIFY(m_files->saveNotiz(name, {}));
        QVERIFY(!m_files->notizVorhanden(name));
        QVERIFY(m_files->saveNotiz(name, {}));
        QVERIFY(!m_files->loadNotiz(name, lines));
        QVERIFY(dialogs->messages.isEmpty());
    }

    void notizdateienListsTextFilesOnly()
    {
        writeAll(file("2026-01-02.txt"), "a");
        writeAll(file("Todo.txt"), "b");
        writeAll(file("termine.dat"), "[]");
        writeAll(file("2026-01-01.txt.bak"), "c");
        QDir().mkpath(file("ordner.txt"));
        QCOMPARE(m_files->Notizdateien(), (QStringList{"2026-01-02.txt", "Todo.txt"}));
    }

    void categories_data()
    {
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QByteArray>("colours"); // "-" = no colour file
        QTest::addColumn<QList<KategorieEintrag>>("expected");

        QTest::newRow("names and colours")
            << QByteArray("Arbeit\r\nGr\xFCn\r\n") << QByteArray("255\r\n-16\r\n")
            << QList<KategorieEintrag>{{"Arbeit", 255}, {"Grün", -16}};
        QTest::newRow("non-number and missing lines give 0")
            << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("12x\r\n\r\n")
            << QList<KategorieEintrag>{{"a", 0}, {"b", 0}, {"c", 0}};
        QTest::newRow("blanks around a number")
            << QByteArray("a\r\n") << QByteArray(" 42 \r\n") << QList<KategorieEintrag>{{"a", 42}};
        QTest::newRow("no colour file: defaults, then 0")
            << QByteArray("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n") << QByteArray("-")
            << QList<KategorieEintrag>{{"1", 255}, {"2", 32768}, {"3", 16711680}, {"4", 32896},
                                       {"5", 0},   {"6", 0},     {"7", 0}};
    }

    void categories()
    {
        QFETCH(QByteArray, names);
        QFETCH(QByteArray, colours);
        QFETCH(QList<KategorieEintrag>, expected);
        writeAll(file("Kategorien.dat"), names);
        if (colours != "-")
            writeAll(file("KategorienFarben.dat"), colours);
        const auto loaded = m_files->loadKategorien();
        QVERIFY(loaded.has_value());
        QCOMPARE(*loaded, expected);
    }

    void categoriesRoundTrip()
    {
        QVERIFY(!m_files->loadKategorien().has_value());
        ScopedHeadlessDialogs dialogs;
        const QList<KategorieEintrag> list{{"Geburtstage", 65535}, {"Ωmega", 1}};
        QVERIFY(m_files->saveKategorien(list));
        QCOMPARE(readAll(file("KategorienFarben.dat")), QByteArray("65535\r\n1\r\n"));
        QCOMPARE(m_files->loadKategorien().value(), list);
        QCOMPARE(SideFiles::standardKategorien().at(1), (KategorieEintrag{QStringLiteral("Grün"), 32768}));
    }

    void customColours()
    {
        writeAll(file("Farben.ini"),
                 "ColorA=0000ff\r\nColorB=\r\ncolorc=FFFFFFFF\r\nColorD=zz\r\nColorP=abcdef\r\n");
        auto loaded = m_files->loadFarben();
        QVERIFY(loaded.vorhanden);
        QCOMPARE(loaded.farben[0], std::optional<quint32>(0x0000ff));
        QVERIFY(!loaded.farben[1]); // empty
        QVERIFY(!loaded.farben[2]); // the dialog's own "no colour"
        QVERIFY(!loaded.farben[3]); // not a number
        QCOMPARE(loaded.farben[15], std::optional<quint32>(0xabcdef));

        ScopedHeadlessDialogs dialogs;
        loaded.farben[1] = 0x102030;
        QVERIFY(m_files->saveFarbenIfChanged(loaded.farben, loaded.text));
        const QByteArray written = readAll(file("Farben.ini"));
        QVERIFY(written.startsWith("ColorA=0000ff\r\nColorB=102030\r\nColorC=\r\n"));
        QVERIFY(written.endsWith("ColorO=\r\nColorP=abcdef\r\n"));
        QCOMPARE(written.count("\r\n"), 16);
    }

    void customColoursWrittenOnlyAfterChange()
    {
        ScopedHeadlessDialogs dialogs;
        EigeneFarben farben;
        QString text;
        // No file and no colour: nothing to write.
        QVERIFY(m_files->saveFarbenIfChanged(farben, text));
        QVERIFY(!QFile::exists(file("Farben.ini")));

        farben[4] = 0x00ff00;
        QVERIFY(m_files->saveFarbenIfChanged(farben, text));
        auto loaded = m_files->loadFarben();
        QCOMPARE(loaded.farben, farben);
        QCOMPARE(loaded.text, text);

        // Unchanged colours leave the file alone, even when someone else edited it.
        writeAll(file("Farben.ini"), "fremd");
        QVERIFY(m_files->saveFarbenIfChanged(loaded.farben, loaded.text));
        QCOMPARE(readAll(file("Farben.ini")), QByteArray("fremd"));
    }
};

QTEST_GUILESS_MAIN(TestSideFiles)
#include "TestSideFiles.moc"
