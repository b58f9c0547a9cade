// The exchange file ".tir6" and the Tirsanel 5 line files ".tir": what is written, what
// is read back, and that a damaged file never yields part of its entries.
#include "exchange/AustauschDatei.h"
#include "model/TerminStore.h"
#include "storage/TextDatei.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Builds four entries of different kinds that push the writer's escaping and field handling. They
// are a timed appointment whose text holds a quote, a backslash, an umlaut and a euro sign; a
// multi-day entry with an end and a colour; a series with rule fields and an exception string that
// contains a quote; and an undated task with a list, k, Rev and del set. The round-trip test reads
// index 3 as the task, so the order must stay.
TerminListe gemischteTermine()
{
    TerminListe l;
    // The quote and the backslash must be escaped inside a string and the non-ASCII characters
    // written as UTF-8; a byte-for-byte round trip shows both happen.
    l << eintrag(TerminTyp::Termin, QDateTime(QDate(2024, 5, 10), QTime(18, 30)),
                 QStringLiteral("Party \"A\" \\ ä€"));
    auto mehr = eintrag(TerminTyp::Mehrtaegig, QDate(2018, 5, 10), QStringLiteral("Urlaub"));
    mehr->DatumZeitEnde = toDateValue(QDate(2018, 5, 12));
    mehr->TFcolor = 255;
    l << mehr;
    auto serie = eintrag(TerminTyp::Serie, QDateTime(QDate(2024, 1, 1), QTime(9, 0)), QStringLiteral("Chor"));
    serie->STconfi = 1;
    serie->STconfiNumber = 2;
    // The quote inside the exception text checks that this field is escaped like the entry text.
    serie->STException = QStringLiteral("-2024.01.15\"x");
    l << serie;
    // An invalid QDate is given as the start, so the task has no date.
    auto aufgabe = eintrag(TerminTyp::Aufgabe, QDate(), QStringLiteral("Steuer"));
    aufgabe->Liste = QStringLiteral("Büro");
    aufgabe->k = 3;
    // Rev and del are checked after the round trip, so a deleted entry must still be written and
    // read back with its revision.
    aufgabe->Rev = 17;
    aufgabe->del = 1;
    l << aufgabe;
    return l;
}

} // namespace

// Each slot is one Qt Test case; a slot with a matching _data slot runs once per row added there.
class TestAustauschDatei : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The file is the store form byte for byte and survives a round trip unchanged.
    void tir6RoundTripIsByteForByte()
    {
        // The temporary directory and the file in it are removed when the object goes out of
        // scope.
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("a.tir6"));
        const TerminListe termine = gemischteTermine();
        QString fehler;
        // On failure the writer fills fehler, and the message is printed with the failed check.
        QVERIFY2(AustauschDatei::tir6Schreiben(pfad, termine, &fehler), qPrintable(fehler));
        const QByteArray bytes = readAll(pfad);
        // The file opens with the UTF-8 byte order mark EF BB BF, directly followed by the array's
        // opening bracket.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF["));
        QVERIFY(bytes.endsWith("]\r\n"));
        // Exactly one line feed, the final CR LF: the whole list sits on one line, so line breaks
        // inside texts must not reach the file unescaped.
        QCOMPARE(bytes.count('\n'), 1);
        // The exchange file and the store use one and the same serialisation.
        QCOMPARE(bytes, TerminStore::serialize(termine));

        const AustauschDatei::Gelesen g = AustauschDatei::tir6Lesen(pfad);
        QVERIFY2(g.ok(), qPrintable(g.fehler));
        QCOMPARE(g.termine.size(), termine.size());
        // Writing the entries that were read gives the same bytes again, so the reader drops
        // nothing the writer puts out.
        QCOMPARE(AustauschDatei::tir6Inhalt(g.termine), bytes);
        // Index 3 is the task from gemischteTermine; its identity, revision and delete mark come
        // back unchanged.
        QCOMPARE(g.termine[3]->TUID, termine[3]->TUID);
        QCOMPARE(g.termine[3]->Rev, 17);
        QCOMPARE(g.termine[3]->del, 1);
    }

    void emptyListIsSevenBytes()
    {
        // 3 bytes of byte order mark, 2 for "[]" and 2 for CR LF make the 7 bytes.
        QCOMPARE(AustauschDatei::tir6Inhalt({}), QByteArray("\xEF\xBB\xBF[]\r\n"));
    }

    void tir6Reading_data()
    {
        // Each row gives the raw bytes, the expected number of entries, whether reading counts as
        // success, and a text the error message must contain.
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("imFehler");
        // The first two entries serialised, used whole and cut short.
        const QByteArray zwei = TerminStore::serialize(gemischteTermine().mid(0, 2));
        // A file with no bytes counts as an empty list, not as an error; so do a bare "[]" and the
        // exact form the writer gives for no entries.
        QTest::newRow("empty file") << QByteArray() << 0 << true << QString();
        QTest::newRow("only []") << QByteArray("[]") << 0 << true << QString();
        QTest::newRow("bom and [] ") << QByteArray("\xEF\xBB\xBF[]\r\n") << 0 << true << QString();
        QTest::newRow("two entries") << zwei << 2 << true << QString();
        QTest::newRow("object, not array")
            << QByteArray("{\"Typ\":0}") << 0 << false << QStringLiteral("a.tir6");
        // Removing the last 20 bytes breaks the array: nothing is returned, not even the entries
        // before the cut, and the file name appears in the error.
        QTest::newRow("cut off") << zwei.left(zwei.size() - 20) << 0 << false << QStringLiteral("a.tir6");
        // The first element is a number: the following sound object is not taken either, and the
        // message says that nothing was loaded.
        QTest::newRow("element not an object")
            << QByteArray("[1,{\"Typ\":0}]") << 0 << false << QStringLiteral("nichts geladen");
        QTest::newRow("text") << QByteArray("Hallo Welt") << 0 << false << QStringLiteral("a.tir6");
        // As a writer that copies control characters unchanged into strings leaves it.
        QTest::newRow("raw tab and line break in strings")
            << QByteArray(
                   "\xEF\xBB\xBF[{\"Typ\":4,\"STException\":\"1.1.2020\t2.1.2020\r\n\",\"TUID\":\"a\tb\"},"
                   "{\"Typ\":0,\"TUID\":\"c\"}]\r\n")
            << 2 << true << QString();
    }
    // tir6AusText parses bytes without a file; the name passed in is the one the error messages
    // quote.
    void tir6Reading()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(int, anzahl);
        QFETCH(bool, ok);
        QFETCH(QString, imFehler);
        const AustauschDatei::Gelesen g = AustauschDatei::tir6AusText(inhalt, QStringLiteral("a.tir6"));
        QCOMPARE(g.ok(), ok);
        QCOMPARE(g.termine.size(), anzahl);
        QVERIFY2(g.fehler.contains(imFehler), qPrintable(g.fehler));
        // For the raw control characters, the tab and CR LF must come back inside the strings
        // exactly as they stood.
        if (QTest::currentDataTag() == QByteArray("raw tab and line break in strings")) {
            QCOMPARE(g.termine[0]->STException, QStringLiteral("1.1.2020\t2.1.2020\r\n"));
            QCOMPARE(g.termine[0]->TUID, QStringLiteral("a\tb"));
        }
    }

    // Entries the calendar cannot use are left out one by one and named with their place
    // in the file; the sound entries around them are read.
    void unusableEntriesAreNamedAndLeftOut_data()
    {
        // Each row gives the kind, start, end, whether the entry is bounded (checkable), and a
        // text the hint must contain.
        QTest::addColumn<int>("typ");
        QTest::addColumn<QDate>("anfang");
        QTest::addColumn<QDate>("ende");
        QTest::addColumn<bool>("begrenzt");
        QTest::addColumn<QString>("befund"); // empty: the entry is sound and read
        const QDate tag(2024, 3, 5);
        // Kind numbers the calendar does not know are refused, and the hint quotes the number.
        QTest::newRow("unknown kind 7") << 7 << tag << QDate() << false << QStringLiteral("unbekannte Art 7");
        QTest::newRow("unknown kind 255")
            << 255 << tag << QDate() << false << QStringLiteral("unbekannte Art 255");
        // Year 99 is refused while 1 January 100 is accepted, so the lower date limit lies between
        // the two.
        QTest::newRow("appointment in 0099")
            << int(TerminTyp::Termin) << QDate(99, 12, 31) << QDate() << false << QStringLiteral("Datum");
        QTest::newRow("yearly in 0099") << int(TerminTyp::Jaehrlich) << QDate(99, 6, 1) << QDate() << false
                                        << QStringLiteral("außerhalb");
        // A bounded series whose end lies a week before its start is refused; the unbounded series
        // further down, with an end in year 1, is accepted, so the end only counts when the series
        // is bounded.
        QTest::newRow("series until before its start") << int(TerminTyp::Serie) << tag << tag.addDays(-7)
                                                       << true << QStringLiteral("Ende vor dem Anfang");
        // A multi-day entry ending one day before its start is refused, while one that ends on its
        // start day is accepted.
        QTest::newRow("multi-day ending before it starts")
            << int(TerminTyp::Mehrtaegig) << tag << tag.addDays(-1) << false
            << QStringLiteral("Ende vor dem Anfang");
        // An end date in year 10000 is refused with a message about the end date.
        QTest::newRow("day colour ending in 10000")
            << int(TerminTyp::Tagesfarbe) << tag << QDate(10000, 1, 1) << false << QStringLiteral("Enddatum");
        // Sound entries at the edges: they must not be caught by the same checks.
        QTest::newRow("appointment on 01.01.0100")
            << int(TerminTyp::Termin) << QDate(100, 1, 1) << QDate() << false << QString();
        QTest::newRow("unlimited series with an old end")
            << int(TerminTyp::Serie) << tag << QDate(1, 1, 1) << false << QString();
        QTest::newRow("one-day multi-day entry")
            << int(TerminTyp::Mehrtaegig) << tag << tag << false << QString();
        // A task with a start and no end is accepted.
        QTest::newRow("task") << int(TerminTyp::Aufgabe) << tag << QDate() << false << QString();
    }
    void unusableEntriesAreNamedAndLeftOut()
    {
        QFETCH(int, typ);
        QFETCH(QDate, anfang);
        QFETCH(QDate, ende);
        QFETCH(bool, begrenzt);
        QFETCH(QString, befund);
        // The text has a second line; the expected hint shows only "Fraglich", so the text in the
        // message stops at the line break.
        auto fraglich = eintrag(static_cast<quint8>(typ), anfang, QStringLiteral("Fraglich\nzweite Zeile"));
        // Without a valid end the entry keeps the end eintrag gave it.
        if (ende.isValid())
            fraglich->DatumZeitEnde = toDateValue(ende);
        fraglich->checkable = begrenzt;
        // Sound entries stand before and after, so the questionable one is at place 2 when counted
        // from 1.
        const TerminListe datei{eintrag(TerminTyp::Termin, QDate(2024, 1, 1), QStringLiteral("vorher")),
                                fraglich,
                                eintrag(TerminTyp::Termin, QDate(2024, 1, 2), QStringLiteral("nachher"))};

        const AustauschDatei::Gelesen g =
            AustauschDatei::tir6AusText(TerminStore::serialize(datei), QStringLiteral("a.tir6"));
        // A left-out entry is reported as a hint; the file as a whole is still read successfully.
        QVERIFY2(g.ok(), qPrintable(g.fehler));
        if (befund.isEmpty()) {
            QCOMPARE(g.termine.size(), 3);
            QVERIFY2(g.hinweise.isEmpty(), qPrintable(g.hinweise.join(u'\n')));
            return;
        }
        // The two neighbours stay, in file order.
        QCOMPARE(g.termine.size(), 2);
        QCOMPARE(g.termine[0]->Text, QStringLiteral("vorher"));
        QCOMPARE(g.termine[1]->Text, QStringLiteral("nachher"));
        QCOMPARE(g.hinweise.size(), 1);
        const QString& h = g.hinweise.first();
        // The hint starts with the place counted from 1, the text in low and high quotation marks,
        // and the TUID, then says why, and ends saying the entry was not taken.
        QVERIFY2(h.startsWith(QStringLiteral("Eintrag 2 „Fraglich“ (TUID ") + fraglich->TUID + u')'),
                 qPrintable(h));
        QVERIFY2(h.contains(befund), qPrintable(h));
        QVERIFY2(h.endsWith(QStringLiteral("nicht übernommen.")), qPrintable(h));
    }

    void missingFileIsReported()
    {
        // A path that cannot be opened fails, and the message names the path.
        const AustauschDatei::Gelesen g = AustauschDatei::tir6Lesen(QStringLiteral("/nicht/da.tir6"));
        QVERIFY(!g.ok());
        QVERIFY(g.fehler.contains(QStringLiteral("/nicht/da.tir6")));
    }

    // The old program's tables held 30000 entries; nothing here is sized.
    void loadsMoreThanThirtyThousandEntries()
    {
        TerminListe viele;
        // 30001 entries, one more than 30000; the dates repeat every 365 days, so every entry is
        // sound.
        for (int i = 0; i < 30001; ++i)
            viele << eintrag(TerminTyp::Termin, QDate(2024, 1, 1).addDays(i % 365), QString::number(i));
        const AustauschDatei::Gelesen g =
            AustauschDatei::tir6AusText(TerminStore::serialize(viele), "v.tir6");
        QVERIFY(g.ok());
        QCOMPARE(g.termine.size(), 30001);
        // The last text, "30000", shows that the list is complete and in order.
        QCOMPARE(g.termine.last()->Text, QStringLiteral("30000"));
    }

    void tirLines_data()
    {
        // Each row gives one line of an old .tir file and the expected kind, date and text; kind
        // -1 means the line is skipped without error.
        QTest::addColumn<QByteArray>("zeile");
        QTest::addColumn<int>("typ"); // -1: skipped
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("text");
        // The columns are fixed: the kind letter first, the date from the fourth character, the
        // text from the fifteenth. T gives kind 0, and J gives kind 1.
        QTest::newRow("appointment") << QByteArray("T  03.04.2011 Zahnarzt") << 0 << QDate(2011, 4, 3)
                                     << QStringLiteral("Zahnarzt");
        // A yearly line has only day and month; it is stored in the year 2000.
        QTest::newRow("yearly 24.12.") << QByteArray("J  24.12.     Heiligabend") << 1 << QDate(2000, 12, 24)
                                       << QStringLiteral("Heiligabend");
        // Because 2000 is a leap year, 29 February can be stored.
        QTest::newRow("yearly 29.02.") << QByteArray("J  29.02.     Schalttag") << 1 << QDate(2000, 2, 29)
                                       << QStringLiteral("Schalttag");
        // Byte FC is decoded as Windows-1252, where it is ü.
        QTest::newRow("windows-1252 umlaut")
            << QByteArray("T  03.04.2011 M\xFCller") << 0 << QDate(2011, 4, 3) << QStringLiteral("Müller");
        QTest::newRow("text from position 15 only")
            << QByteArray("T  03.04.2011 x") << 0 << QDate(2011, 4, 3) << QStringLiteral("x");
        // Fourteen characters reach no text; such a line is skipped, not refused.
        QTest::newRow("14 characters: too short")
            << QByteArray("T  03.04.2011 ") << -1 << QDate() << QString();
        // Kind letters other than T and J are skipped without an error.
        QTest::newRow("other kind") << QByteArray("S  03.04.2011 Serie") << -1 << QDate() << QString();
        QTest::newRow("empty line") << QByteArray() << -1 << QDate() << QString();
    }
    void tirLines()
    {
        QFETCH(QByteArray, zeile);
        QFETCH(int, typ);
        QFETCH(QDate, datum);
        QFETCH(QString, text);
        // Every line is given with CR LF, as a line of such a file ends.
        const AustauschDatei::Gelesen g =
            AustauschDatei::tirAusText(zeile + "\r\n", QStringLiteral("alt.tir"));
        QVERIFY2(g.ok(), qPrintable(g.fehler));
        if (typ < 0) {
            QVERIFY(g.termine.isEmpty());
            return;
        }
        QCOMPARE(g.termine.size(), 1);
        QCOMPARE(int(g.termine[0]->Typ), typ);
        QCOMPARE(dateOf(g.termine[0]->DatumZeit), datum);
        // Entries from these lines carry a date only, never a time of day.
        QVERIFY(!hasTimeOfDay(g.termine[0]->DatumZeit));
        QCOMPARE(g.termine[0]->Text, text);
    }

    // A date that does not convert stops the file: the message names file and line, and
    // the entries before it are not taken either.
    void tirBadDateLoadsNothing()
    {
        const QByteArray inhalt = "T  03.04.2011 gut\r\nJ  31.02.     falsch\r\nT  04.04.2011 danach\r\n";
        const AustauschDatei::Gelesen g = AustauschDatei::tirAusText(inhalt, QStringLiteral("alt.tir"));
        QVERIFY(!g.ok());
        QVERIFY(g.termine.isEmpty());
        // The message quotes the file name in low and high quotation marks, names the line and
        // repeats the date text that failed.
        QVERIFY2(g.fehler.contains(QStringLiteral("„alt.tir“")), qPrintable(g.fehler));
        QVERIFY2(g.fehler.contains(QStringLiteral("Zeile 2")), qPrintable(g.fehler));
        QVERIFY2(g.fehler.contains(QStringLiteral("31.02.")), qPrintable(g.fehler));
    }

    // A file beyond its reader's limit is refused by its size, before it is read; at the
    // limit it is read (and here found damaged by its zeros).
    void oversizedFileIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The size is a qint64, since the rows reach 200 MB and the limits plus one.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("refused");
        // Exactly at the store's limit the file is still read; one byte more and it is refused.
        QTest::newRow(".tir6 at the store's limit") << "gross.tir6" << TerminStore::MaxBytes << false;
        QTest::newRow(".tir6 one byte above") << "gross.tir6" << TerminStore::MaxBytes + 1 << true;
        // 200 shifted left by 20 bits is 200 MB.
        QTest::newRow(".tir6 of 200 MB") << "gross.tir6" << (qint64(200) << 20) << true;
        // Line files have their own limit, that of TextDatei.
        QTest::newRow(".tir one byte above the text limit") << "gross.tir" << TextDatei::MaxBytes + 1 << true;
        QTest::newRow(".tir of 200 MB") << "gross.tir" << (qint64(200) << 20) << true;
    }

    void oversizedFileIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString pfad = dir.filePath(name);
        // sparseFile makes a file of the given size that starts with a valid beginning for its
        // kind, so the size check, not the content, must be what refuses it.
        QVERIFY(sparseFile(pfad, size,
                           name.endsWith(QLatin1String(".tir6")) ? QByteArray("\xEF\xBB\xBF[")
                                                                 : "T  03.04.2011 x\r\n"));
        // PeakMemoryGrowth measures how far memory grows from here on; where the platform cannot
        // say, the check below is skipped.
        const PeakMemoryGrowth memory;
        const AustauschDatei::Gelesen g = name.endsWith(QLatin1String(".tir6"))
                                              ? AustauschDatei::tir6Lesen(pfad)
                                              : AustauschDatei::tirLesen(pfad);
        // Every row fails and yields no entries, whether it is refused by size or found damaged
        // while reading.
        QVERIFY(!g.ok());
        QVERIFY(g.termine.isEmpty());
        // The size message appears exactly in the rows expected to be refused.
        QCOMPARE(g.fehler.contains(QStringLiteral(" zu groß; gelesen werden Dateien bis ")), refused);
        if (refused) {
            QVERIFY2(g.fehler.contains(name), qPrintable(g.fehler));
            // Less than 16 MB growth shows that a refused file was not loaded into memory.
            if (memory.isKnown())
                QVERIFY2(memory.bytes() < (qint64(16) << 20), qPrintable(QString::number(memory.bytes())));
        }
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs every test slot, with no GUI.
QTEST_GUILESS_MAIN(TestAustauschDatei)
#include "TestAustauschDatei.moc"
