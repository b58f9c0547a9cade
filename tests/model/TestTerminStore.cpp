/*
 * Exercises TerminStore, which saves a calendar list to termine.dat in a folder and loads it back,
 * through QtTest slots that each work in their own temporary folder. Each slot builds entries with
 * entry(), saves or loads through a Store that collects every message in a string list, and then
 * checks the exact bytes on disk, the loaded identities, CurrentRev, zustand and the folder
 * listing. The cases cover the byte format, round trips, revision tracking across loads and saves,
 * empty, variant, damaged, unopenable and oversized files, set-aside copies named from a manual
 * clock, failed writes, and a read started ahead of the load.
 */
#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

const QByteArray kBom = "\xEF\xBB\xBF";

// Builds one entry with a fixed Timestamp, so the TS member of written files is known in advance
// (it appears as 45000.25 in the exact-byte checks); rev defaults to 0.
TerminPtr entry(quint8 typ, double datum, const QString& text, const QString& uid, qint32 rev = 0)
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = datum;
    t->Text = text;
    t->TUID = uid;
    t->Timestamp = 45000.25;
    t->Rev = rev;
    return t;
}

QStringList identities(const TerminListe& liste)
{
    QStringList out;
    for (const TerminPtr& t : liste)
        out << t->TUID;
    return out;
}

// Lists hidden files and folders too, sorted by name, so a left-over temporary file or an extra
// set-aside copy would show up in the comparisons.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

namespace {
// A store whose messages land in `told`, as its owner would show them.
struct Store : TerminStore
{
    // The lambda keeps a reference to told, so the list must outlive the store; every slot
    // declares told before its stores, and several stores may share one list.
    Store(const QString& folder, QStringList& told) : TerminStore(folder)
    {
        setMeldungen([&told](const Result& r) { told.append(r.texts()); });
    }
};
} // namespace

class TestTerminStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three bytes of byte-order mark, the two brackets and CR LF make the seven bytes of an empty
    // list.
    void emptyListIsSevenBytes()
    {
        QTemporaryDir dir;
        QStringList told;
        Store store(dir.path(), told);
        TerminListe leer;
        QVERIFY(store.TermineSpeichern(leer));
        // A successful save reports nothing: the message list stays empty.
        QCOMPARE(test::readAll(dir.filePath("termine.dat")), QByteArray("\xEF\xBB\xBF[]\r\n"));
        QCOMPARE(QFileInfo(dir.filePath("termine.dat")).size(), 7);
        QVERIFY(told.isEmpty());
    }

    void exactBytes()
    {
        QTemporaryDir dir;
        QStringList told;
        // 10.05.2018 18:00 to 12.05.2018 06:00, deleted, and a task in category 3.
        auto multiDay =
            entry(TerminTyp::Mehrtaegig, 43230.75, QStringLiteral("Ä\"\\"), QStringLiteral("m1"), 12);
        // The end time of 06:00 is dropped on writing: DatumEnde comes out as the whole day 43232,
        // while Datum keeps its fraction 43230.75.
        multiDay->DatumZeitEnde = 43232.25;
        multiDay->del = 1;
        auto task = entry(TerminTyp::Aufgabe, 43232, QStringLiteral("T"), QStringLiteral("t1"), 3);
        task->k = 3;
        task->checkable = true;
        Store store(dir.path(), told);
        TerminListe liste{multiDay, task};
        QVERIFY(store.TermineSpeichern(liste));
        // Termin carries the text as four hex digits per UTF-16 unit, low byte first: Ä gives
        // C400, the quote 2200, the backslash 5C00, and T gives 5400. Members depend on the type:
        // the multi-day entry (Typ 2) has DatumEnde and TFcolor, the task (Typ 10) has checked and
        // checkable, and here del and k appear only on the entry where they were set.
        QCOMPARE(test::readAll(dir.filePath("termine.dat")),
                 kBom + "[{\"Typ\":2,\"Datum\":43230.75,\"DatumEnde\":43232,\"TFcolor\":0,"
                        "\"Termin\":\"C40022005C00\",\"TUID\":\"m1\",\"TS\":45000.25,\"Rev\":12,\"del\":1},"
                        "{\"Typ\":10,\"Datum\":43232,\"checked\":0,\"checkable\":1,\"Termin\":\"5400\","
                        "\"TUID\":\"t1\",\"TS\":45000.25,\"Rev\":3,\"k\":3}]\r\n");
        // After a save CurrentRev is the highest Rev in the list: 12 against 3.
        QCOMPARE(store.CurrentRev(), 12);
    }

    void roundTrip()
    {
        QTemporaryDir dir;
        QStringList told;
        TerminListe original;
        auto multiDay =
            entry(TerminTyp::Mehrtaegig, 43230.75, QStringLiteral("Urlaub"), QStringLiteral("A"), 4);
        multiDay->DatumZeitEnde = 43232.25;
        multiDay->TFcolor = 0x00FF00;
        original << multiDay;
        auto series =
            entry(TerminTyp::Serie, 43230.4375, QStringLiteral("Chor \"Ü\""), QStringLiteral("B"), 9);
        series->STException = QStringLiteral("01.06.2018;\"x\"\r\n");
        series->STconfi = 3;
        series->STconfiNumber = 2;
        series->checkable = true;
        series->DatumZeitEnde = 43400;
        original << series;
        auto task = entry(TerminTyp::Aufgabe, 43232, QStringLiteral("C:\\Pfad\\ä"), QStringLiteral("C"), -2);
        task->Liste = QStringLiteral("Einkauf");
        task->Links = QStringLiteral("https://example.org/?a=\"1\"");
        task->checked = true;
        original << task;
        // No cap on the number of entries.
        for (int i = 0; i < 30001; ++i)
            original << entry(TerminTyp::Termin, 40000 + i, QStringLiteral("T%1").arg(i), QString::number(i));

        Store store(dir.path(), told);
        QVERIFY(store.TermineSpeichern(original));
        TerminListe loaded;
        // The loaded list starts with a stale entry; equal sizes afterwards show that loading
        // replaces the list instead of appending to it.
        loaded << entry(0, 0, QString(), QStringLiteral("old")); // replaced, not appended to
        Store reader(dir.path(), told);
        QVERIFY(reader.TermineLaden(loaded));
        QVERIFY(told.isEmpty());
        QCOMPARE(loaded.size(), original.size());
        // Revisions 4, 9, -2 and the 30001 zeros give 9 as the highest.
        QCOMPARE(reader.CurrentRev(), 9);
        // Only the day of the end survives, as in exactBytes: 43232.25 comes back as 43232.
        QCOMPARE(loaded[0]->DatumZeitEnde, 43232.0); // 12.05.2018 00:00
        QCOMPARE(loaded[0]->TFcolor, 0x00FF00);
        QCOMPARE(loaded[1]->Text, series->Text);
        QCOMPARE(loaded[1]->STException, series->STException);
        QCOMPARE(loaded[2]->Text, task->Text);
        QCOMPARE(loaded[2]->Links, task->Links);
        QCOMPARE(loaded[2]->Liste, task->Liste);
        QCOMPARE(loaded.last()->TUID, QStringLiteral("30000"));
        // Serializing both lists to the same bytes checks every remaining member at once,
        // including the quotes, backslashes, CR LF and non-ASCII text.
        QCOMPARE(TerminStore::serialize(loaded), TerminStore::serialize(original));
    }

    void currentRev_data()
    {
        QTest::addColumn<QList<int>>("revs");
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << QList<int>{} << 0;
        // Revisions at zero or below never raise CurrentRev above 0.
        QTest::newRow("all zero or below") << QList<int>{0, -3, -1} << 0;
        QTest::newRow("highest wins") << QList<int>{2, 17, 0, 5} << 17;
    }

    void currentRev()
    {
        QFETCH(QList<int>, revs);
        QFETCH(int, expected);
        QTemporaryDir dir;
        QStringList told;
        TerminListe liste;
        for (int rev : revs)
            liste << entry(TerminTyp::Feiertag, 1, QString(), QStringLiteral("x"), rev);
        // A temporary store writes the list and a fresh one loads it, so the checked value comes
        // from reading the file rather than from the save.
        QVERIFY(Store(dir.path(), told).TermineSpeichern(liste));
        Store store(dir.path(), told);
        TerminListe loaded;
        QVERIFY(store.TermineLaden(loaded));
        QCOMPARE(store.CurrentRev(), expected);
    }

    // The revision the calendar knows survives its own changes: a change sets the
    // entry's Rev to 0, and a commit that then claimed to know less would be refused as
    // a conflict. What the sync set stays until the next load.
    void currentRevAfterSaves_data()
    {
        QTest::addColumn<int>("gesetzt"); // -1: not set by the sync
        QTest::addColumn<int>("erwartet");
        QTest::newRow("change of the highest entry") << -1 << 9;
        QTest::newRow("lowered by the sync") << 3 << 3;
        QTest::newRow("reset") << 0 << 0;
    }
    // Worked case: a holds Rev 4 and b Rev 9, so the load gives 9. After b is changed and saved,
    // CurrentRev stays 9 (or the value the sync set), and adding c keeps it. The final load sees
    // 4, 0 and 0 and yields 4.
    void currentRevAfterSaves()
    {
        QFETCH(int, gesetzt);
        QFETCH(int, erwartet);
        QTemporaryDir dir;
        QStringList told;
        TerminListe liste{entry(0, 1, QString(), QStringLiteral("a"), 4),
                          entry(0, 1, QString(), QStringLiteral("b"), 9)};
        QVERIFY(Store(dir.path(), told).TermineSpeichern(liste));
        Store store(dir.path(), told);
        QVERIFY(store.TermineLaden(liste));
        QCOMPARE(store.CurrentRev(), 9);
        if (gesetzt >= 0)
            store.setCurrentRev(gesetzt);
        // changed() marks b as edited locally, which the slot's comment says sets its Rev to 0.
        liste[1]->changed();
        QVERIFY(store.TermineSpeichern(liste));
        QCOMPARE(store.CurrentRev(), erwartet);
        liste << entry(0, 1, QString(), QStringLiteral("c"));
        QVERIFY(store.TermineSpeichern(liste));
        QCOMPARE(store.CurrentRev(), erwartet);
        // A load starts from the stored entries again.
        QVERIFY(store.TermineLaden(liste));
        QCOMPARE(store.CurrentRev(), 4);
    }

    // Files that hold no entry: an empty calendar, and the file stays where it is.
    void emptyCalendar_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing file") << false << QByteArray();
        QTest::newRow("empty file") << true << QByteArray();
        QTest::newRow("only a byte-order mark") << true << kBom;
        QTest::newRow("empty array") << true << kBom + "[]\r\n";
        QTest::newRow("two characters") << true << QByteArray("x\n");
        // None of these contents yields an entry, not even text that is not JSON at all, and each
        // loads as an empty calendar without a message.
        QTest::newRow("two umlauts") << true << kBom + "äö";
    }

    void emptyCalendar()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QStringList told;
        if (exists)
            test::writeAll(dir.filePath("termine.dat"), content);
        Store store(dir.path(), told);
        TerminListe loaded{entry(0, 0, QString(), QStringLiteral("old"), 5)};
        QVERIFY(store.TermineLaden(loaded));
        // The stale entry with Rev 5 is removed and CurrentRev falls back to 0, so nothing of the
        // earlier list survives an empty load.
        QVERIFY(loaded.isEmpty());
        QCOMPARE(store.CurrentRev(), 0);
        QVERIFY(told.isEmpty());
        // The file is neither renamed nor copied aside when it holds no entry, and a missing file
        // is not created by loading.
        QCOMPARE(filesIn(dir.path()), exists ? QStringList{"termine.dat"} : QStringList{});
    }

    void readableVariants_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no byte-order mark") << QByteArray("[{\"TUID\":\"a\"}]") << QStringList{"a"};
        QTest::newRow("line breaks and spaces")
            << kBom + "[\r\n {\"TUID\":\"a\"},\r\n {\"TUID\":\"b\"}\r\n]\r\n"
            << QStringList{"a", "b"};
        QTest::newRow("reals in integer members")
            << kBom + "[{\"Typ\":2.0,\"DatumEnde\":43232.7,\"Rev\":3.9,\"TUID\":\"a\"}]" << QStringList{"a"};
        // As a writer that copies control characters unchanged into strings leaves it.
        QTest::newRow("raw control characters in strings")
            << kBom + "[{\"Typ\":4,\"STException\":\"1.1.2020\t2.1.2020\r\n\",\"TUID\":\"a\"}]\r\n"
            << QStringList{"a"};
    }

    void readableVariants()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QStringList told;
        test::writeAll(dir.filePath("termine.dat"), content);
        Store store(dir.path(), told);
        TerminListe loaded;
        QVERIFY(store.TermineLaden(loaded));
        QCOMPARE(identities(loaded), expected);
        QVERIFY(told.isEmpty());
        // A readable file is left alone: no set-aside copy appears.
        QCOMPARE(filesIn(dir.path()), QStringList{"termine.dat"});
        if (QTest::currentDataTag() == QByteArray("reals in integer members")) {
            QCOMPARE(loaded[0]->DatumZeitEnde, 43232.0);
            QCOMPARE(store.CurrentRev(), 3);
        }
        if (QTest::currentDataTag() == QByteArray("raw control characters in strings")) {
            QCOMPARE(loaded[0]->STException, QStringLiteral("1.1.2020\t2.1.2020\r\n"));
            // The next save writes them escaped, and the store reads back the same.
            QVERIFY(store.TermineSpeichern(loaded));
            QVERIFY(test::readAll(dir.filePath("termine.dat")).contains("\\u0009"));
            TerminListe again;
            QVERIFY(Store(dir.path(), told).TermineLaden(again));
            QCOMPARE(again[0]->STException, loaded[0]->STException);
            QVERIFY(told.isEmpty());
        }
    }

    // Reading a damaged store loads what can be read and changes nothing on disk; the
    // first save keeps the original byte for byte under a telling name and then writes
    // the readable entries with the change.
    void damagedStoreIsKeptBySave_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        const QByteArray a = "{\"Typ\":3,\"TUID\":\"a\"}";
        const QByteArray b = "{\"Typ\":3,\"TUID\":\"b\"}";
        QTest::newRow("not JSON") << QByteArray("Das ist keine Termindatei.") << QStringList{};
        QTest::newRow("object instead of array") << kBom + a << QStringList{};
        QTest::newRow("non-object elements")
            << kBom + "[" + a + ",42,\"x\"," + b + "]" << QStringList{"a", "b"};
        QTest::newRow("cut off") << kBom + "[" + a + "," + b + ",{\"Typ\":3,\"TU" << QStringList{"a", "b"};
        QTest::newRow("bad UTF-8") << kBom + "[" + a + ",{\"TUID\":\"x\xC0\xAFy\"}]"
                                   << QStringList{"a", QStringLiteral("x\uFFFD\uFFFDy")};
        QTest::newRow("trailing text") << kBom + "[" + a + "]xyz" << QStringList{"a"};
    }

    void damagedStoreIsKeptBySave()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QStringList told;
        ScopedManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        const QString path = dir.filePath("termine.dat");
        test::writeAll(path, content);

        Store store(dir.path(), told);
        TerminListe loaded;
        // A damaged file makes TermineLaden return false even though it fills the list with
        // whatever could be read.
        QVERIFY(!store.TermineLaden(loaded));
        QCOMPARE(store.zustand(), TerminStore::Zustand::Teilweise);
        QCOMPARE(identities(loaded), expected);
        QCOMPARE(filesIn(dir.path()), QStringList{"termine.dat"});
        QCOMPARE(test::readAll(path), content);
        QCOMPARE(told.size(), 1);
        // Exactly one message, and it carries no English text from the JSON parser.
        QVERIFY2(!told.first().contains(QStringLiteral("JSON document")), qPrintable(told.first()));

        // Asking again (every show of the window does) reads nothing new and keeps
        // the salvaged entries.
        QCOMPARE(store.abgleichen(loaded), TerminStore::Abgleich::Unveraendert);
        QCOMPARE(identities(loaded), expected);
        QCOMPARE(told.size(), 1);

        loaded << entry(TerminTyp::Termin, 45000, QStringLiteral("neu"), QStringLiteral("n"));
        QVERIFY(store.TermineSpeichern(loaded));
        // The suffix is the manual clock's date and time written as digits, so the name is fixed
        // for the test.
        const QString aside = dir.filePath("termine.dat.unlesbar-20240305-140709");
        QCOMPARE(test::readAll(aside), content);
        QCOMPARE(TerminStore::beiseitegelegteDateien(dir.path()),
                 QStringList{"termine.dat.unlesbar-20240305-140709"});
        // The message names the set-aside copy by its native path, so the user can find it.
        QVERIFY2(told.last().contains(QDir::toNativeSeparators(aside)), qPrintable(told.last()));

        TerminListe again;
        Store reader(dir.path(), told);
        QVERIFY(reader.TermineLaden(again));
        // The salvaged entries and the new one are now in a readable file.
        QCOMPARE(identities(again), expected + QStringList{"n"});

        // Later saves leave the kept file alone and keep no further copies.
        QVERIFY(store.TermineSpeichern(again));
        QCOMPARE(test::readAll(aside), content);
        // A second save of the now readable store makes no further copy.
        QCOMPARE(TerminStore::beiseitegelegteDateien(dir.path()).size(), 1);
    }

    void damageIsDescribedInGerman_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("where");
        // Character 23 is the opening brace of the cut-off second object: the first object with
        // its comma fills characters 1 to 22.
        QTest::newRow("cut off") << QByteArray("[{\"Typ\":3,\"TUID\":\"a\"},{\"Typ\":3,") << "Zeichen 23";
        QTest::newRow("second line") << QByteArray("[{\"Typ\":3},\n{\"Typ\":3x}]") << "Zeile 2, Spalte 1";
        QTest::newRow("no array") << QByteArray("Hallo") << "Zeichen 1";
        // Counted in the text as it is, not in the escaped copy it is read from.
        QTest::newRow("after raw tabs")
            << QByteArray("[{\"TUID\":\"\t\t\"},\n{\"Typ\":3x}]") << "Zeichen 17 (Zeile 2, Spalte 1)";
    }

    void damageIsDescribedInGerman()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, where);
        const ParseResult r = TerminParser::parseArray(content);
        QVERIFY(!r.complete());
        QVERIFY2(r.problem.contains(where), qPrintable(r.problem));
        // Parser texts in English must not leak into the German description.
        for (const char* english : {"JSON document", "improper", "error", "The "})
            QVERIFY2(!r.problem.contains(QLatin1String(english)), qPrintable(r.problem));
    }

    // Dates no calendar day has are not ours to change: a load and a save write them
    // back as they were.
    void impossibleDatesAreKeptAsTheyAre_data()
    {
        QTest::addColumn<QByteArray>("objekt");
        // The object is written in the same member order the store uses, so the byte comparison
        // below can match it exactly.
        QTest::newRow("huge") << QByteArray("{\"Typ\":0,\"Datum\":1E300,\"checked\":0,\"checkable\":0,"
                                            "\"Termin\":\"4100\",\"TUID\":\"a\",\"TS\":1,\"Rev\":0}");
        QTest::newRow("far before") << QByteArray(
            "{\"Typ\":3,\"Datum\":-1E300,\"Termin\":\"\",\"TUID\":\"b\","
            "\"TS\":1,\"Rev\":0}");
        QTest::newRow("absurd span") << QByteArray(
            "{\"Typ\":2,\"Datum\":-5E18,\"DatumEnde\":5E18,\"TFcolor\":0,\"Termin\":\"\","
            "\"TUID\":\"c\",\"TS\":1,\"Rev\":0}");
        QTest::newRow("sane start, absurd end")
            << QByteArray("{\"Typ\":5,\"Datum\":46000,\"DatumEnde\":1E20,\"TFcolor\":255,\"Termin\":\"\","
                          "\"TUID\":\"d\",\"TS\":1,\"Rev\":0}");
    }

    void impossibleDatesAreKeptAsTheyAre()
    {
        QFETCH(QByteArray, objekt);
        QTemporaryDir dir;
        QStringList told;
        const QByteArray inhalt = kBom + "[" + objekt + "]\r\n";
        test::writeAll(dir.filePath("termine.dat"), inhalt);
        Store store(dir.path(), told);
        TerminListe liste;
        QVERIFY(store.TermineLaden(liste));
        QCOMPARE(liste.size(), 1);
        liste << entry(TerminTyp::Feiertag, 46001, QStringLiteral("x"), QStringLiteral("z"));
        QVERIFY(store.TermineSpeichern(liste));
        const QByteArray danach = test::readAll(dir.filePath("termine.dat"));
        // The loaded object must come back byte for byte, followed by a comma and the added entry.
        QVERIFY2(danach.startsWith(QByteArray(kBom + "[" + objekt + ",")), danach.constData());
        QVERIFY(told.isEmpty());
    }

    void salvageMessageCountsWhatWasRead()
    {
        QTemporaryDir dir;
        QStringList told;
        test::writeAll(dir.filePath("termine.dat"), "[{\"Typ\":3,\"TUID\":\"a\"},{\"Typ\":3,\"TU");
        Store store(dir.path(), told);
        TerminListe liste;
        QVERIFY(!store.TermineLaden(liste));
        QCOMPARE(told.size(), 1);
        // The message counts the entries that were salvaged: one whole object before the cut-off.
        QVERIFY2(told.first().contains(QStringLiteral("Geladen wurden 1 Termine")), qPrintable(told.first()));
    }

    void setAsideNamesDoNotCollide()
    {
        QTemporaryDir dir;
        QStringList told;
        ScopedManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        Store store(dir.path(), told);
        TerminListe loaded;
        test::writeAll(dir.filePath("termine.dat"), "erste");
        QVERIFY(!store.TermineLaden(loaded));
        // Saving after a damaged load sets the file aside and writes the salvaged (here empty)
        // list.
        QVERIFY(store.TermineSpeichern(loaded));
        test::writeAll(dir.filePath("termine.dat"), "zweite");
        QVERIFY(!store.TermineLaden(loaded));
        QVERIFY(store.TermineSpeichern(loaded));
        QCOMPARE(test::readAll(dir.filePath("termine.dat.unlesbar-20240305-140709")), QByteArray("erste"));
        // Both copies fall in the same clock second, so the second name gets the suffix -2 instead
        // of overwriting the first.
        QCOMPARE(test::readAll(dir.filePath("termine.dat.unlesbar-20240305-140709-2")), QByteArray("zweite"));
    }

    void failedWriteIsReportedAndRetried()
    {
        QTemporaryDir dir;
        QStringList told;
        // A folder whose path runs through a regular file cannot be written, even as root.
        const QString blocker = dir.filePath("daten");
        test::writeAll(blocker, "kein Ordner");
        // The store folder is a path below a regular file, so creating the file fails.
        Store store(blocker, told);
        TerminListe liste{entry(TerminTyp::Feiertag, 43232, QStringLiteral("Fest"), QStringLiteral("f"))};

        QVERIFY(!store.TermineSpeichern(liste));
        QCOMPARE(told.size(), 1);
        const QString prefix = QStringLiteral("Die Termine konnten nicht gespeichert werden: ");
        QVERIFY2(told.first().startsWith(prefix), qPrintable(told.first()));
        // The message holds more than the prefix: the system's reason follows it.
        QVERIFY(told.first().size() > prefix.size() + 2); // carries the system's reason
        QCOMPARE(test::readAll(blocker), QByteArray("kein Ordner"));
        // A failed save leaves both the blocking file and the caller's list as they were, so the
        // same list can be saved again.
        QCOMPARE(liste.size(), 1);

        // Once the folder can be written, the next save stores the kept list.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir().mkpath(blocker));
        // The same store, with nothing reset, succeeds once the folder exists.
        QVERIFY(store.TermineSpeichern(liste));
        TerminListe loaded;
        QVERIFY(store.TermineLaden(loaded));
        QCOMPARE(identities(loaded), QStringList{"f"});
    }

    void saveLeavesNoTemporaryFiles()
    {
        QTemporaryDir dir;
        QStringList told;
        Store store(dir.path(), told);
        TerminListe one{entry(TerminTyp::Feiertag, 1, QString(), QStringLiteral("a"))};
        QVERIFY(store.TermineSpeichern(one));
        // The list holds the same entry twice; both are saved and both are loaded back, so equal
        // TUIDs are not merged.
        TerminListe two = one + one;
        QVERIFY(store.TermineSpeichern(two));
        // Only termine.dat remains after two saves, so no temporary file is left behind.
        QCOMPARE(filesIn(dir.path()), QStringList{"termine.dat"});
        TerminListe loaded;
        QVERIFY(store.TermineLaden(loaded));
        QCOMPARE(loaded.size(), 2);
    }

    // A store that exists but cannot be opened is never replaced by a smaller list.
    void unopenableStoreIsNotOverwritten()
    {
        QTemporaryDir dir;
        QStringList told;
        // termine.dat is a folder with content, so it exists but cannot be opened as a file.
        QVERIFY(QDir(dir.path()).mkdir("termine.dat"));
        test::writeAll(dir.filePath("termine.dat/inhalt"), "x");
        Store store(dir.path(), told);
        TerminListe loaded;
        QVERIFY(!store.TermineLaden(loaded));
        QVERIFY(loaded.isEmpty());
        // After a load that could not read the store, saving even an empty list is refused and the
        // folder keeps its content.
        QVERIFY(!store.TermineSpeichern(loaded));
        // Two messages: the read failure from the load, then the refused save.
        QCOMPARE(told.size(), 2);
        QVERIFY(told.first().startsWith(QStringLiteral("Die Termine konnten nicht gelesen werden")));
        QCOMPARE(test::readAll(dir.filePath("termine.dat/inhalt")), QByteArray("x"));
    }

    // A store beyond the limit is judged by its size before a byte of it is read: it is
    // reported with both sizes, nothing is loaded, and like any unreadable store it is
    // never replaced. At the limit it is read (here: damaged by the zeros after the array).
    // A read started ahead (while the windows are built) is only taken when the file
    // is still the one it read.
    void readAheadTakesOnlyTheCurrentFile_data()
    {
        QTest::addColumn<QByteArray>("vorher"); // empty: no file
        QTest::addColumn<QByteArray>("nachher");
        QTest::addColumn<QStringList>("expected");
        const QByteArray ab = kBom + "[{\"TUID\":\"a\"},{\"TUID\":\"b\"}]\r\n";
        const QByteArray c = kBom + "[{\"TUID\":\"c\"}]\r\n";
        QTest::newRow("unchanged") << ab << ab << QStringList{"a", "b"};
        QTest::newRow("replaced meanwhile") << ab << c << QStringList{"c"};
        QTest::newRow("created meanwhile") << QByteArray() << c << QStringList{"c"};
        QTest::newRow("removed meanwhile") << ab << QByteArray() << QStringList{};
        QTest::newRow("damaged meanwhile") << ab << kBom + "[{\"TUID\":\"c\"},{" << QStringList{"c"};
    }

    void readAheadTakesOnlyTheCurrentFile()
    {
        QFETCH(QByteArray, vorher);
        QFETCH(QByteArray, nachher);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QStringList told;
        const QString path = dir.filePath("termine.dat");
        if (!vorher.isEmpty())
            test::writeAll(path, vorher);
        Store store(dir.path(), told);
        // vorauslesen reads the file ahead; in every row except the first the file is then removed
        // and, unless the new content is empty, written again.
        store.vorauslesen();
        if (nachher != vorher) {
            QFile::remove(path);
            if (!nachher.isEmpty())
                test::writeAll(path, nachher);
        }
        TerminListe loaded;
        const bool vollstaendig = store.TermineLaden(loaded);
        QCOMPARE(identities(loaded), expected);
        // Only the damaged file makes the load incomplete; the other rows load fully from whatever
        // file exists at the time of the load.
        QCOMPARE(vollstaendig, QTest::currentDataTag() != QByteArray("damaged meanwhile"));
        // The state read is the merge base of the next save: nothing of the old file returns.
        loaded << entry(TerminTyp::Termin, 45000, QStringLiteral("neu"), QStringLiteral("n"));
        QVERIFY(store.TermineSpeichern(loaded));
        TerminListe again;
        QVERIFY(Store(dir.path(), told).TermineLaden(again));
        // The save after the load keeps only the entries of the file that was current, so a and b
        // never return when the file was replaced or removed meanwhile.
        QCOMPARE(identities(again), expected + QStringList{"n"});
    }

    void oversizedStoreIsRefusedAndKept_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("at the limit") << TerminStore::MaxBytes << false;
        QTest::newRow("one byte above") << TerminStore::MaxBytes + 1 << true;
        // 200 shifted left by 20 is 200 MiB.
        QTest::newRow("200 MB") << (qint64(200) << 20) << true;
    }

    void oversizedStoreIsRefusedAndKept()
    {
        QFETCH(qint64, size);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QStringList told;
        const QByteArray head =
            kBom + "[{\"Typ\":3,\"Datum\":45000,\"Termin\":\"\",\"TUID\":\"a\",\"TS\":0,\"Rev\":0}]";
        const QString path = dir.filePath(QStringLiteral("termine.dat"));
        // The file is written sparse: the head with one valid object and then zeros up to the
        // requested size.
        QVERIFY(test::sparseFile(path, size, head));

        Store store(dir.path(), told);
        TerminListe loaded;
        const test::PeakMemoryGrowth memory;
        // At the limit the zeros after the array make the file damaged, so the load is partial;
        // above it the store refuses it without loading anything.
        QVERIFY(!store.TermineLaden(loaded));
        QCOMPARE(told.size(), 1);
        if (!refused) {
            QCOMPARE(store.zustand(), TerminStore::Zustand::Teilweise);
            QCOMPARE(identities(loaded), QStringList{"a"});
            return;
        }
        if (memory.isKnown())
            QVERIFY2(memory.bytes() < (qint64(16) << 20), qPrintable(QString::number(memory.bytes())));
        QCOMPARE(store.zustand(), TerminStore::Zustand::Unlesbar);
        QVERIFY(loaded.isEmpty());
        QVERIFY2(told.first().contains(QStringLiteral("zu groß; gelesen werden Dateien bis 64 MB")),
                 qPrintable(told.first()));

        TerminListe changed{entry(TerminTyp::Feiertag, 45001, QStringLiteral("neu"), QStringLiteral("b"))};
        // Like any unreadable store, the oversized file is not replaced: the save fails, its size
        // and head stay unchanged, and no set-aside copy is made.
        QVERIFY(!store.TermineSpeichern(changed));
        QCOMPARE(QFileInfo(path).size(), size);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(head.size()), head);
        QCOMPARE(filesIn(dir.path()), QStringList{"termine.dat"});
    }
};

QTEST_GUILESS_MAIN(TestTerminStore)
#include "TestTerminStore.moc"
