// The search over entries and day notes, its text comparison and the copied text.

#include "calendar/Kalender.h"
#include "calendar/MarkierteTageText.h"
#include "calendar/Suche.h"
#include "storage/SideFiles.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QTest>
#include <cmath>

using namespace tirsanel;

namespace {

// Calendar fixture for the search tests: it hands 1 March 2025, 09:00 to the base fixture and adds
// helpers that build one fixed set of entries and day notes.
struct Fixture : test::KalenderFixture
{
    Fixture() : KalenderFixture(QDateTime(QDate(2025, 3, 1), QTime(9, 0))) {}

    // Sets the end equal to the start, so each entry covers only its own day; the multi-day
    // entries in standard() span one day unless the end is overwritten afterwards, as it is for
    // entry 10.
    TerminPtr add(quint8 typ, const QDateTime& wann, const QString& text)
    {
        TerminPtr t = KalenderFixture::add(typ, wann, text);
        t->DatumZeitEnde = t->DatumZeit;
        return t;
    }
    // The day-only form gives what the tests treat as untimed entries; hitWithinItsDay relies on
    // entry 1 being untimed while entry 0 on the same day is at 10:00.
    TerminPtr add(quint8 typ, const QDate& tag, const QString& text)
    {
        return add(typ, QDateTime(tag, QTime()), text);
    }

    // Writes the bytes as given into the fixture folder under the file name, so each escape
    // reaches the search as a single raw byte rather than as a UTF-8 sequence.
    void notiz(const QString& name, const QByteArray& text) { test::writeAll(pfad(name), text); }

    // Entries and notes about Müller; indexes in the comments.
    void standard()
    {
        // The number after each entry is its position in the entry list, which the search hits
        // report; entries 9 to 11 are added last, so the lower indexes stay fixed.
        add(TerminTyp::Termin, QDateTime(QDate(2025, 3, 5), QTime(10, 0)),
            QStringLiteral("Treffen mit Müller"));                                                // 0
        add(TerminTyp::Termin, QDate(2025, 3, 5), QStringLiteral("MÜLLER anrufen"));              // 1
        TerminPtr chor = add(TerminTyp::Serie, QDate(2025, 3, 1), QStringLiteral("Müller Chor")); // 2
        // The copied-text test calls these two values weekly; the search only needs the series to
        // be reported on its stored first day, 1 March.
        chor->STconfi = 1;
        chor->STconfiNumber = 1;
        add(TerminTyp::Jaehrlich, QDate(1970, 4, 7), QStringLiteral("Geburtstag Müller")); // 3
        add(TerminTyp::Aufgabe, QDate(2025, 3, 10), QStringLiteral("Müller Rechnung"));    // 4
        add(TerminTyp::Tagesfarbe, QDate(2025, 3, 12), QStringLiteral("Müller Urlaub"));   // 5
        // del = 1 keeps the entry in the list at index 6 but keeps it out of every result.
        add(TerminTyp::Termin, QDate(2025, 3, 14), QStringLiteral("Müller alt"))->del = 1; // 6
        add(TerminTyp::Mehrtaegig, QDate(2025, 3, 20), QStringLiteral("Müller Reise"));    // 7
        add(TerminTyp::Feiertag, QDate(2025, 3, 25), QStringLiteral("Müllertag"));         // 8
        // Impossible dates from a damaged store (9 to 11): on no day, so never a result.
        add(TerminTyp::Termin, QDate(2025, 3, 6), QStringLiteral("Müller fern"))->DatumZeit = 1e300;
        add(TerminTyp::Mehrtaegig, QDate(2025, 3, 15), QStringLiteral("Müller Reise ohne Ende"))
            ->DatumZeitEnde = 5e18;
        add(TerminTyp::Aufgabe, QDate(2025, 3, 7), QStringLiteral("Müller nie"))->DatumZeit = std::nan("");
        // This note matches too, but entry 0 already holds 5 March and each day yields one hit, so
        // no index -1 hit appears for this day in the full search.
        notiz(QStringLiteral("2025-03-05.txt"), "m\xfcller\r\n"); // day already found through an entry
        notiz(QStringLiteral("2025-03-28.txt"), "Termin:\r\nAnruf M\xfcller\r\n");
        notiz(QStringLiteral("2025-03-29.txt"), "nichts\r\n");
        notiz(QStringLiteral("2025-02-30.txt"), "M\xfcller\r\n"); // no such day
        notiz(QStringLiteral("MeineHilfe.txt"), "M\xfcller\r\n"); // 14 characters, no date
        // Undated notes never produce a hit, however their text matches.
        notiz(QStringLiteral("Todo.txt"), "M\xfcller\r\n");
    }
};

using Treffer = QList<QPair<QDate, int>>;

// Turns hits into (date, index) pairs so that QCOMPARE can compare and print them; index -1 marks
// a day found only through its note.
Treffer alsDaten(const QList<SuchTreffer>& liste)
{
    Treffer out;
    for (const SuchTreffer& t : liste)
        out.append({dateOfDay(t.tag), t.index});
    return out;
}

} // namespace

class TestSuche : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matching_data();
    void matching();
    void noteNames_data();
    void noteNames();
    void search_data();
    void search();
    void hitWithinItsDay();
    void copiedText();
};

// Case folding covers umlauts in both directions, but ß is compared as a letter of its own and is
// never expanded to ss; an empty search term matches no text rather than every text.
void TestSuche::matching_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("suche");
    QTest::addColumn<bool>("grossKlein");
    QTest::addColumn<bool>("trifft");

    QTest::newRow("umlaut, any case")
        << QStringLiteral("Herr MÜLLER") << QStringLiteral("müller") << false << true;
    QTest::newRow("umlaut, same case")
        << QStringLiteral("Herr Müller") << QStringLiteral("müller") << false << true;
    QTest::newRow("case kept") << QStringLiteral("Herr Müller") << QStringLiteral("müller") << true << false;
    QTest::newRow("case kept, exact")
        << QStringLiteral("Herr Müller") << QStringLiteral("Müller") << true << true;
    QTest::newRow("ß is no ss") << QStringLiteral("Hauptstraße") << QStringLiteral("strasse") << false
                                << false;
    QTest::newRow("ß any case") << QStringLiteral("HAUPTSTRAßE") << QStringLiteral("straße") << false << true;
    QTest::newRow("empty search matches nothing") << QStringLiteral("Text") << QString() << false << false;
    QTest::newRow("not contained") << QStringLiteral("Meier") << QStringLiteral("Müller") << false << false;
}

void TestSuche::matching()
{
    QFETCH(QString, text);
    QFETCH(QString, suche);
    QFETCH(bool, grossKlein);
    QFETCH(bool, trifft);
    QCOMPARE(suchTrifft(text, suche, grossKlein), trifft);
}

// Only names of the exact form yyyy-MM-dd.txt that name a real calendar day give a date; every
// other case gives the null QDate.
void TestSuche::noteNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("tag");
    QTest::newRow("day note") << QStringLiteral("2025-03-04.txt") << QDate(2025, 3, 4);
    QTest::newRow("leap day") << QStringLiteral("2024-02-29.txt") << QDate(2024, 2, 29);
    QTest::newRow("no such day") << QStringLiteral("2025-02-30.txt") << QDate();
    QTest::newRow("own help notes") << QStringLiteral("MeineHilfe.txt") << QDate();
    QTest::newRow("short name") << QStringLiteral("2025-3-4.txt") << QDate();
    QTest::newRow("other extension") << QStringLiteral("2025-03-04.dat") << QDate();
}

void TestSuche::noteNames()
{
    QFETCH(QString, name);
    QFETCH(QDate, tag);
    QCOMPARE(notizTag(name), tag);
}

void TestSuche::search_data()
{
    QTest::addColumn<QString>("suche");
    QTest::addColumn<QString>("aus"); // boxes switched off: T M J S F N, G = case-sensitive
    QTest::addColumn<Treffer>("treffer");

    const QDate m5(2025, 3, 5);
    // Hits come sorted by date, one per day. Entry 1 drops out because entry 0 already holds 5
    // March, entry 6 because it is deleted, and entries 9 to 11 because of their dates; among the
    // notes only 28 March adds a day of its own.
    QTest::newRow("every kind, one result per day, series and yearly on their stored day")
        << QStringLiteral("müller") << QString()
        << Treffer{{QDate(1970, 4, 7), 3},  {QDate(2025, 3, 1), 2},  {m5, 0},
                   {QDate(2025, 3, 10), 4}, {QDate(2025, 3, 12), 5}, {QDate(2025, 3, 20), 7},
                   {QDate(2025, 3, 25), 8}, {QDate(2025, 3, 28), -1}};
    // No option covers tasks or day colours, so entries 4 and 5 stay in every row that searches
    // for Müller.
    QTest::newRow("all six boxes off: tasks and day colours still found")
        << QStringLiteral("müller") << QStringLiteral("TMJSFN")
        << Treffer{{QDate(2025, 3, 10), 4}, {QDate(2025, 3, 12), 5}};
    // Compared case by case, only "MÜLLER anrufen" matches; the lower-case note of 5 March no
    // longer does.
    QTest::newRow("case-sensitive: the first matching entry of the day is kept")
        << QStringLiteral("MÜLLER") << QStringLiteral("G") << Treffer{{m5, 1}};
    // With the plain appointments off, 5 March is found through its note (index -1), while the
    // task, the day colour and the 28 March note remain.
    QTest::newRow("day found only through its note")
        << QStringLiteral("Müller") << QStringLiteral("TMJSF")
        << Treffer{{m5, -1}, {QDate(2025, 3, 10), 4}, {QDate(2025, 3, 12), 5}, {QDate(2025, 3, 28), -1}};
    // The word stands on the note's second line, so the whole note text is searched; entry 1
    // ("anrufen") is an appointment and is switched off here.
    QTest::newRow("note text over several lines")
        << QStringLiteral("anruf") << QStringLiteral("T") << Treffer{{QDate(2025, 3, 28), -1}};
    QTest::newRow("notes off") << QStringLiteral("anruf") << QStringLiteral("N") << Treffer{{m5, 1}};
    QTest::newRow("deleted entries are not found") << QStringLiteral("alt") << QString() << Treffer{};
    QTest::newRow("empty search") << QString() << QString() << Treffer{};
}

void TestSuche::search()
{
    QFETCH(QString, suche);
    QFETCH(QString, aus);
    QFETCH(Treffer, treffer);
    Fixture f;
    f.standard();
    SuchOptionen o;
    // Each letter in aus switches one box off; G alone works the other way and turns
    // case-sensitive comparison on.
    o.termine = !aus.contains(u'T');
    o.mehrtaegig = !aus.contains(u'M');
    o.jaehrlich = !aus.contains(u'J');
    o.serien = !aus.contains(u'S');
    o.feiertage = !aus.contains(u'F');
    o.tagesnotizen = !aus.contains(u'N');
    o.grossKlein = aus.contains(u'G');
    QCOMPARE(alsDaten(suchen(f.kalender.termine(), f.kalender.seitendateien(), suche, o)), treffer);
}

void TestSuche::hitWithinItsDay()
{
    Fixture f;
    f.standard();
    const TagPtr tag = f.kalender.GetTag(QDate(2025, 3, 5));
    // The day lists the timed entry first, the untimed one behind it.
    QCOMPARE(trefferImTag(*tag, f.kalender.termine(), 0), 0);
    QCOMPARE(trefferImTag(*tag, f.kalender.termine(), 1), 1);
    // Entry 4 lies on 10 March and has no place on this day; negative and too-large list indexes
    // also give -1 rather than failing.
    QCOMPARE(trefferImTag(*tag, f.kalender.termine(), 4), -1);
    QCOMPARE(trefferImTag(*tag, f.kalender.termine(), -1), -1);
    QCOMPARE(trefferImTag(*tag, f.kalender.termine(), 1000), -1);
}

void TestSuche::copiedText()
{
    Fixture f;
    f.add(TerminTyp::Termin, QDateTime(QDate(2025, 3, 5), QTime(14, 30)), QStringLiteral("Zahnarzt"));
    f.add(TerminTyp::Termin, QDate(2025, 3, 5), QStringLiteral("Einkaufen"));
    TerminPtr chor =
        f.add(TerminTyp::Serie, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), QStringLiteral("Chor"));
    chor->STconfi = 1; // weekly
    chor->STconfiNumber = 1;
    f.add(TerminTyp::Mehrtaegig, QDate(2025, 3, 4), QStringLiteral("Messe"))->DatumZeitEnde =
        toDateValue(QDate(2025, 3, 6));
    // The multi-day entry from 4 to 6 March shows on 5 March; the task and the day colour of that
    // day produce no line at all.
    f.add(TerminTyp::Jaehrlich, QDate(1980, 3, 5), QStringLiteral("Anna [1980]"));
    f.add(TerminTyp::Aufgabe, QDate(2025, 3, 5), QStringLiteral("Aufgabe ohne Zeile"));
    f.add(TerminTyp::Tagesfarbe, QDate(2025, 3, 5), QStringLiteral("Farbe ohne Zeile"));
    f.kalender.CneuFuellen();

    // Two marked days: 5 March is day 64 of 2025 (31 + 28 + 5) and 9 March is day 68, both in week
    // 10. Entries are listed with the series first, then timed and untimed entries, the multi-day
    // entry and the yearly one. 42 dashes separate the days and 42 equals signs close the text.
    const QStringList zeilen = MarkierteTageText::zeilen(
        {f.kalender.GetTag(QDate(2025, 3, 5)), f.kalender.GetTag(QDate(2025, 3, 9))});
    const QStringList erwartet{
        QStringLiteral("05.03.2025 Mittwoch Tag:64 KW:10 "),
        QStringLiteral("   Serientermin: 09:00 Chor"),
        QStringLiteral("  14:30 Zahnarzt"),
        QStringLiteral("  Einkaufen"),
        QStringLiteral("   Mehrtägig: Messe"),
        QStringLiteral("   Jährlich: Anna [1980]"),
        QString(42, u'-'),
        QStringLiteral("09.03.2025 Sonntag Tag:68 KW:10 "),
        QString(42, u'='),
    };
    QCOMPARE(zeilen, erwartet);
}

QTEST_GUILESS_MAIN(TestSuche)
#include "TestSuche.moc"
