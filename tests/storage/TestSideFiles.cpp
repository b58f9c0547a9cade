/*
 * Tests SideFiles, the store of the to-do note, own help, day notes, categories and custom colours
 * inside one data folder. init gives every test function and data row a fresh numbered subfolder
 * and a new SideFiles over it, and every message a loader or saver hands back is gathered in
 * m_told so tests can check what the user would be told. The helpers dateiVon, laden and speichern
 * map an action name to its file, its read and its write. That lets the data-driven
 * unreadable-file and folder-lock tests run the same steps over every kind of side file.
 */
#include "storage/SideFiles.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace tirsanel;
using tirsanel::test::readAll;
using tirsanel::test::writeAll;

Q_DECLARE_METATYPE(TextDatei::ReadStatus)

class TestSideFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Recreated in init for every test, so a file marked unreadable in one row never carries its
    // mark into the next.
    std::unique_ptr<SideFiles> m_files;
    // What the reads and writes below handed back for the user, in order.
    mutable Result m_told;

    // Resolves a name through SideFiles::path, so tests write and read exactly the files the store
    // itself uses.
    QString file(const QString& name) const { return m_files->path(name); }

    // Maps an action name to the file it touches: both to-do actions share the to-do file, every
    // action starting with "notiz" uses one fixed day note, and anything unmatched, including
    // "farben", falls back to the colour file.
    static QString dateiVon(const QString& aktion)
    {
        if (aktion == QLatin1String("todo") || aktion == QLatin1String("todo neu"))
            return DateiNamen::Todo;
        if (aktion == QLatin1String("hilfe"))
            return DateiNamen::MeineHilfe;
        // A prefix test, so "notiz leer" lands here as well.
        if (aktion.startsWith(QLatin1String("notiz")))
            return QStringLiteral("2026-03-07.txt");
        if (aktion == QLatin1String("kategorienfarben"))
            return DateiNamen::KategorienFarben;
        if (aktion == QLatin1String("kategorien"))
            return DateiNamen::Kategorien;
        return DateiNamen::Farben;
    }

    // The read each side file gets at start or from its editor.
    void laden(const QString& aktion) const
    {
        // loadNotiz fills an out-list and takes no Result, so a day-note read adds nothing to
        // m_told.
        QStringList zeilen;
        // The "kategorien" prefix below also catches "kategorienfarben", because the category
        // colours are read inside loadKategorien.
        if (aktion.startsWith(QLatin1String("todo")))
            m_files->loadTodo(&m_told);
        else if (aktion == QLatin1String("hilfe"))
            m_files->loadMeineHilfe(&m_told);
        else if (aktion.startsWith(QLatin1String("notiz")))
            m_files->loadNotiz(QStringLiteral("2026-03-07"), zeilen);
        else if (aktion.startsWith(QLatin1String("kategorien")))
            m_files->loadKategorien(&m_told);
        else
            m_files->loadFarben(&m_told);
    }

    // Collects the result's messages in m_told before turning it into a bool, so callers get a
    // plain success flag while tests still inspect the texts.
    bool speichernMit(const Result& r) const
    {
        m_told.add(r);
        return r.ok();
    }

    // The write each side file gets from its editor; true when it reached the disk.
    bool speichern(const QString& aktion) const
    {
        const QStringList neu{QStringLiteral("neu")};
        if (aktion == QLatin1String("todo"))
            return speichernMit(m_files->saveTodo(neu));
        if (aktion == QLatin1String("todo neu")) {
            m_files->loadTodo(&m_told);
            return QFile::exists(file(DateiNamen::Todo));
        }
        if (aktion == QLatin1String("hilfe"))
            return speichernMit(m_files->saveMeineHilfe(neu));
        if (aktion == QLatin1String("notiz"))
            return speichernMit(m_files->saveNotiz(QStringLiteral("2026-03-07"), neu));
        // An empty line list removes the day note rather than writing an empty file (see
        // dayNotes), so success here means deletion.
        if (aktion == QLatin1String("notiz leer"))
            return speichernMit(m_files->saveNotiz(QStringLiteral("2026-03-07"), {}));
        if (aktion.startsWith(QLatin1String("kategorien")))
            return speichernMit(m_files->saveKategorien({{QStringLiteral("neu"), 1}}));
        // The colours passed here differ from the text "alt" given as last read, so
        // saveFarbenIfChanged treats it as a change and tries to write.
        EigeneFarben farben;
        farben[0] = 0x123456;
        QString gelesen = QStringLiteral("alt");
        return speichernMit(m_files->saveFarbenIfChanged(farben, gelesen));
    }

private Q_SLOTS:
    // A short lock timeout lets the lock tests fail after about a tenth of a second instead of
    // waiting.
    void initTestCase() { TextDatei::setLockTimeoutMs(100); }

    void init()
    {
        // The counter survives across tests, giving each function and each data row its own folder
        // d1, d2, …, since m_tmp lives as long as the test object and files left without
        // permission must not reach the next row.
        static int run = 0;
        const QString folder = m_tmp.path() + QStringLiteral("/d%1/").arg(++run);
        QVERIFY(QDir().mkpath(folder));
        m_files = std::make_unique<SideFiles>(folder);
        m_told = Result();
    }

    void todoLoadsExistingNote()
    {
        // Windows-1252 bytes with CRLF breaks; the loader must give plain lines and no message.
        writeAll(file("Todo.txt"), "Einkaufen\r\nM\xFClltonne\r\n");
        QCOMPARE(m_files->loadTodo(&m_told).value(), (QStringList{"Einkaufen", "Mülltonne"}));
        QVERIFY(m_told.texts().isEmpty());
    }

    void missingTodoIsRecreated()
    {
        // A missing to-do file is recreated with the single line "-Notizen-"; a message is given,
        // yet the result still counts as ok.
        QCOMPARE(m_files->loadTodo(&m_told).value(), QStringList{"-Notizen-"});
        QVERIFY(m_told.ok());
        QCOMPARE(m_told.texts(),
                 QStringList{QStringLiteral("Fehler: Todo-Datei \"Todo.txt\" nicht gefunden. Neu erzeugt!")});
        QCOMPARE(readAll(file("Todo.txt")), QByteArray("-Notizen-\r\n"));
    }

    void todoKeepsCharactersBeyondCodePage()
    {
        // Characters beyond Windows-1252 make the save write UTF-8 with a byte-order mark, checked
        // next, and the load must give them back unchanged.
        const QStringList note{"Ω-Schaltung löten", "😀"};
        QVERIFY(m_files->saveTodo(note));
        QVERIFY(readAll(file("Todo.txt")).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(m_files->loadTodo().value(), note);
    }

    void dayNotes()
    {
        // Day notes are named by their date in year-month-day form.
        const QString name = SideFiles::notizName(QDate(2026, 3, 7));
        QCOMPARE(name, QStringLiteral("2026-03-07"));
        QVERIFY(!m_files->notizVorhanden(name));

        QVERIFY(speichernMit(m_files->saveNotiz(name, {"Zahnarzt", "Ω"})));
        QStringList lines;
        QVERIFY(m_files->loadNotiz(name, lines));
        QCOMPARE(lines, (QStringList{"Zahnarzt", "Ω"}));

        // Empty lines are still a note.
        QVERIFY(speichernMit(m_files->saveNotiz(name, {""})));
        QVERIFY(m_files->notizVorhanden(name));
        // A single empty line is written as one CRLF and the note still exists.
        QCOMPARE(readAll(file("2026-03-07.txt")), QByteArray("\r\n"));

        // No line at all removes it; removing it twice is no error.
        QVERIFY(speichernMit(m_files->saveNotiz(name, {})));
        QVERIFY(!m_files->notizVorhanden(name));
        QVERIFY(speichernMit(m_files->saveNotiz(name, {})));
        // After removal loadNotiz returns false, and none of the steps above produced a message.
        QVERIFY(!m_files->loadNotiz(name, lines));
        QVERIFY(m_told.texts().isEmpty());
    }

    void notizdateienListsTextFilesOnly()
    {
        // Only regular files ending exactly in ".txt" are listed: the ".dat" file, the ".txt.bak"
        // file and the folder named "ordner.txt" are left out.
        writeAll(file("2026-01-02.txt"), "a");
        writeAll(file("Todo.txt"), "b");
        writeAll(file("termine.dat"), "[]");
        writeAll(file("2026-01-01.txt.bak"), "c");
        QDir().mkpath(file("ordner.txt"));
        QCOMPARE(m_files->Notizdateien(), (QStringList{"2026-01-02.txt", "Todo.txt"}));
    }

    // A side file that is there but cannot be read is reported with its path and the
    // reason, and then neither replaced nor deleted until it can be read again.
    void unreadableFileIsLeftAlone_data()
    {
        // Rows cross the five reported side files and the two note actions with both kinds of
        // unreadability; gemeldet tells whether the read must put a message in m_told.
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<bool>("ordner"); // a folder of that name, else a file without read permission
        QTest::addColumn<bool>("gemeldet");
        for (const bool ordner : {true, false}) {
            const char* art = ordner ? "folder" : "no permission";
            for (const char* aktion : {"todo", "hilfe", "kategorien", "kategorienfarben", "farben"})
                QTest::addRow("%s %s", aktion, art) << QString::fromUtf8(aktion) << ordner << true;
            // Day notes are also read by the search, which must not raise a box per file;
            // the note editor reports them.
            QTest::addRow("notiz %s", art) << QStringLiteral("notiz") << ordner << false;
            QTest::addRow("notiz leer %s", art) << QStringLiteral("notiz leer") << ordner << false;
        }
    }

    void unreadableFileIsLeftAlone()
    {
        QFETCH(QString, aktion);
        QFETCH(bool, ordner);
        QFETCH(bool, gemeldet);
        // Root reads files regardless of mode bits, so the permission rows cannot make a file
        // unreadable there.
        if (!ordner && geteuid() == 0)
            QSKIP("root reads every file");
        const QString datei = dateiVon(aktion);
        const QString pfad = file(datei);
        // The names file must be readable so that only the colour file fails for this row.
        if (aktion == QLatin1String("kategorienfarben"))
            writeAll(file(DateiNamen::Kategorien), "Arbeit\r\n");
        if (ordner) {
            QVERIFY(QDir().mkpath(pfad));
            writeAll(pfad + QStringLiteral("/drin"), "bleibt");
        } else {
            writeAll(pfad, "geheim\r\n");
            QVERIFY(QFile::setPermissions(pfad, QFileDevice::WriteOwner));
        }
        // Proves nothing was replaced: a folder must still hold its inner file; a file gets read
        // permission only briefly for the comparison and loses it again so later steps still meet
        // an unreadable file.
        const auto unversehrt = [&] {
            if (ordner)
                return QFileInfo(pfad).isDir() && readAll(pfad + QStringLiteral("/drin")) == "bleibt";
            QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const bool gleich = readAll(pfad) == "geheim\r\n";
            QFile::setPermissions(pfad, QFileDevice::WriteOwner);
            return gleich;
        };
        // The German reason the messages must carry for each kind of unreadability.
        const QString grund = ordner ? QStringLiteral("Es handelt sich um einen Ordner, nicht um eine Datei")
                                     : QStringLiteral("Zugriff verweigert (keine Berechtigung)");

        // What each reader hands on in place of the content.
        if (aktion == QLatin1String("todo")) {
            // Each reader hands back no value, an empty text or vorhanden false instead of
            // content; with an unreadable colour file the names still load and the first category
            // gets the value the categories test expects when no colour file exists.
            QVERIFY(!m_files->loadTodo(&m_told).has_value());
        } else if (aktion == QLatin1String("hilfe")) {
            QVERIFY(m_files->loadMeineHilfe(&m_told).isEmpty());
        } else if (aktion.startsWith(QLatin1String("notiz"))) {
            QStringList zeilen;
            QString warum;
            // Day notes are checked through notizLesen, which returns status and reason directly
            // instead of raising a message.
            QCOMPARE(m_files->notizLesen(QStringLiteral("2026-03-07"), zeilen, &warum),
                     TextDatei::ReadStatus::Unreadable);
            QCOMPARE(warum, grund);
        } else if (aktion == QLatin1String("kategorien")) {
            QVERIFY(!m_files->loadKategorien(&m_told).has_value());
        } else if (aktion == QLatin1String("kategorienfarben")) {
            QCOMPARE(m_files->loadKategorien(&m_told).value(), (QList<KategorieEintrag>{{"Arbeit", 255}}));
        } else {
            QVERIFY(!m_files->loadFarben(&m_told).vorhanden);
        }
        // The store remembers the unreadable file; the write attempted below consults this mark.
        QVERIFY(m_files->unlesbar(datei));
        if (gemeldet) {
            QCOMPARE(m_told.texts().size(), 1);
            // Only the first two CRLF-separated parts are compared, the path line and the reason
            // in parentheses; the message may go on after them.
            QCOMPARE(m_told.texts().first().section(QStringLiteral("\r\n"), 0, 1),
                     QStringLiteral("Fehler: Die Datei \"") + QDir::toNativeSeparators(pfad) +
                         QStringLiteral("\" konnte nicht gelesen werden!\r\n(") + grund + u')');
        } else {
            QVERIFY(m_told.texts().isEmpty());
        }
        QVERIFY(unversehrt());

        m_told = Result();
        // The write is refused with one message naming the path, so content that was never loaded
        // cannot replace the file.
        QVERIFY(!speichern(aktion));
        QCOMPARE(m_told.texts().size(), 1);
        QVERIFY(m_told.texts().first().contains(QDir::toNativeSeparators(pfad)));
        QVERIFY(m_told.texts().first().contains(QStringLiteral("wird sie nicht überschrieben")));
        QVERIFY(unversehrt());

        // Once the file can be read again, it is written again.
        if (ordner)
            QVERIFY(QDir(pfad).removeRecursively());
        // Readable again: the folder is gone or the permissions are restored, then plain content
        // is written.
        QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        writeAll(pfad, "wieder da\r\n");
        // A successful read clears the unreadable mark; the following write must then succeed
        // without any message.
        laden(aktion);
        QVERIFY(!m_files->unlesbar(datei));
        m_told = Result();
        QVERIFY(speichern(aktion));
        QVERIFY(m_told.texts().isEmpty());
    }

    // Every writer holds the data folder's lock; while another program keeps it, the
    // write fails with a German message and leaves the file as it was.
    void writesWaitForTheFolderLock_data()
    {
        // Every writer action, including the recreation of a missing to-do file and the removal of
        // a day note.
        QTest::addColumn<QString>("aktion");
        for (const char* aktion :
             {"todo", "todo neu", "hilfe", "notiz", "notiz leer", "kategorien", "farben"})
            QTest::newRow(aktion) << QString::fromUtf8(aktion);
    }

    void writesWaitForTheFolderLock()
    {
        QFETCH(QString, aktion);
        const bool neu = aktion == QLatin1String("todo neu");
        const QString pfad = file(dateiVon(aktion));
        if (!neu)
            writeAll(pfad, "alt\r\n");

        // This QLockFile on the folder's lock file acts as the other program; tryLock(0) takes it
        // without waiting.
        QLockFile fremd(file(FolderLock::FileName));
        QVERIFY(fremd.tryLock(0));
        // The write waits the short timeout from initTestCase and then fails.
        QVERIFY(!speichern(aktion));
        const QString meldung = m_told.texts().last();
        QVERIFY2(meldung.contains(QDir::toNativeSeparators(pfad)), qPrintable(meldung));
        QVERIFY2(meldung.contains(
                     QStringLiteral("Ein anderes Programm (oder ein anderer Benutzer) schreibt gerade")),
                 qPrintable(meldung));
        QCOMPARE(m_told.texts().size(), neu ? 2 : 1);
        // The missing to-do file is not created, and an existing file keeps its old content,
        // checked next.
        QCOMPARE(QFile::exists(pfad), !neu);
        if (!neu)
            QCOMPARE(readAll(pfad), QByteArray("alt\r\n"));
        // No ".new" file may be left beside the target after the failed write.
        QVERIFY(!QFile::exists(pfad + QStringLiteral(".new")));

        fremd.unlock();
        m_told = Result();
        QVERIFY(speichern(aktion));
        QCOMPARE(m_told.texts().size(), neu ? 1 : 0);
        QCOMPARE(QFile::exists(pfad), aktion != QLatin1String("notiz leer"));
    }

    void categories_data()
    {
        // Lines of the names file and the colour file are paired by position.
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QByteArray>("colours"); // "-" = no colour file
        QTest::addColumn<QList<KategorieEintrag>>("expected");

        QTest::newRow("names and colours")
            << QByteArray("Arbeit\r\nGr\xFCn\r\n") << QByteArray("255\r\n-16\r\n")
            << QList<KategorieEintrag>{{"Arbeit", 255}, {"Grün", -16}};
        // A line that is not wholly a number, like "12x", and a missing or empty line all give 0.
        QTest::newRow("non-number and missing lines give 0")
            << QByteArray("a\r\nb\r\nc\r\n") << QByteArray("12x\r\n\r\n")
            << QList<KategorieEintrag>{{"a", 0}, {"b", 0}, {"c", 0}};
        // Names in UTF-8 without a byte-order mark and with bare LF breaks are read too.
        QTest::newRow("utf-8 names from a linux editor")
            << QByteArray("Gr\xC3\xBCn\nB\xC3\xBCro\n") << QByteArray("1\n2\n")
            << QList<KategorieEintrag>{{"Grün", 1}, {"Büro", 2}};
        // Blanks around a number are ignored.
        QTest::newRow("blanks around a number")
            << QByteArray("a\r\n") << QByteArray(" 42 \r\n") << QList<KategorieEintrag>{{"a", 42}};
        // Without a colour file the first four categories get the standard colours and every later
        // one gets 0.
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
        // With no names file there is no value at all, not the standard list.
        QVERIFY(!m_files->loadKategorien().has_value());
        const QList<KategorieEintrag> list{{"Geburtstage", 65535}, {"Ωmega", 1}};
        QVERIFY(m_files->saveKategorien(list));
        // Colours are written as decimal numbers, one per CRLF-terminated line, in category order.
        QCOMPARE(readAll(file("KategorienFarben.dat")), QByteArray("65535\r\n1\r\n"));
        QCOMPARE(m_files->loadKategorien().value(), list);
        // The standard list's second entry, matching the second default colour in categories_data.
        QCOMPARE(SideFiles::standardKategorien().at(1), (KategorieEintrag{QStringLiteral("Grün"), 32768}));
    }

    void customColours()
    {
        // Keys ColorA to ColorP map to indices 0 to 15; the lower-case "colorc" is still taken as
        // index 2, its value FFFFFFFF counts as no colour, and "zz" is not a number.
        writeAll(file("Farben.ini"),
                 "ColorA=0000ff\r\nColorB=\r\ncolorc=FFFFFFFF\r\nColorD=zz\r\nColorP=abcdef\r\n");
        auto loaded = m_files->loadFarben();
        QVERIFY(loaded.vorhanden);
        QCOMPARE(loaded.farben[0], std::optional<quint32>(0x0000ff));
        QVERIFY(!loaded.farben[1]); // empty
        QVERIFY(!loaded.farben[2]); // the dialog's own "no colour"
        QVERIFY(!loaded.farben[3]); // not a number
        QCOMPARE(loaded.farben[15], std::optional<quint32>(0xabcdef));

        // Setting index 1 changes the colours, so the save writes all 16 keys in capitalised form,
        // each absent colour as an empty value and kept values as read.
        loaded.farben[1] = 0x102030;
        QVERIFY(m_files->saveFarbenIfChanged(loaded.farben, loaded.text));
        const QByteArray written = readAll(file("Farben.ini"));
        QVERIFY(written.startsWith("ColorA=0000ff\r\nColorB=102030\r\nColorC=\r\n"));
        QVERIFY(written.endsWith("ColorO=\r\nColorP=abcdef\r\n"));
        // Sixteen CRLFs mean one line per key from A to P.
        QCOMPARE(written.count("\r\n"), 16);
    }

    void customColoursWrittenOnlyAfterChange()
    {
        // A default EigeneFarben has no colour at all; the empty text stands for no file read.
        EigeneFarben farben;
        QString text;
        // No file and no colour: nothing to write.
        QVERIFY(m_files->saveFarbenIfChanged(farben, text));
        QVERIFY(!QFile::exists(file("Farben.ini")));

        farben[4] = 0x00ff00;
        // The text is passed by reference and updated to what was written, so the later load
        // returns the same colours and text.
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
