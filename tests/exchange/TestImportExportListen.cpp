// The export and import lists of the exchange window: what each menu item adds, what an
// import puts into the calendar, and how it treats entries the calendar already has.
#include "exchange/AustauschDatei.h"
#include "exchange/ICalendar.h"
#include "exchange/ImportExportListen.h"
#include "model/HexString.h"
#include "platform/UserDialogs.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

// Fixed "now" for every KalenderFixture in this file, so results do not depend on the clock; kTag
// is the following day, where the entries are placed.
const QDateTime kJetzt(QDate(2026, 12, 13), QTime(10, 0));
const QDate kTag(2026, 12, 14);

// Reduces entries to their Text fields in list order, so each comparison checks both which entries
// there are and their order.
QStringList texte(const TerminListe& l)
{
    QStringList out;
    for (const TerminPtr& t : l)
        out << t->Text;
    return out;
}

// One live entry of every kind, a deleted appointment and a hidden category.
struct Fixture : KalenderFixture
{
    Fixture() : KalenderFixture(kJetzt)
    {
        add(TerminTyp::Termin, kTag, QStringLiteral("T"));
        add(TerminTyp::Jaehrlich, kTag, QStringLiteral("J"));
        // The multi-day entry ends two days after kTag, so it also lies on the day after kTag,
        // which markedDaysAddEachEntryOnce marks.
        add(TerminTyp::Mehrtaegig, kTag, QStringLiteral("M"))->DatumZeitEnde = toDateValue(kTag.addDays(2));
        add(TerminTyp::Serie, kTag, QStringLiteral("S"))->STconfiNumber = 1;
        add(TerminTyp::Tagesfarbe, kTag, QStringLiteral("F"))->DatumZeitEnde = toDateValue(kTag);
        aufgabe(kTag, QStringLiteral("A"));
        // del = 1 marks this entry deleted; the "everything" row of the export test expects it
        // left out.
        add(TerminTyp::Termin, kTag, QStringLiteral("geloescht"))->del = 1;
        // "Rot" gets k = 1, and the next line turns ShowR off. That is why the "shown by the
        // filters" row expects every live entry except "Rot", while the "everything" row still has
        // it.
        add(TerminTyp::Termin, kTag.addDays(1), QStringLiteral("Rot"))->k = 1;
        kalender.sichtbarkeit().ShowR = false;
    }
};

// One Termin per text, all on kTag, in the order given, so an import's result can be compared line
// by line with the texts passed in.
TerminListe zumImport(const QStringList& texte)
{
    TerminListe l;
    for (const QString& t : texte)
        l << eintrag(TerminTyp::Termin, kTag, t);
    return l;
}

} // namespace

class TestImportExportListen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each kind row expects only the one Fixture entry of that kind. The two negative codes choose
    // alle and alleSichtbaren instead of alleVomTyp.
    void menuItemsFillTheExportList_data()
    {
        QTest::addColumn<int>("typ"); // -1 all, -2 the current configuration
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("yearly") << int(TerminTyp::Jaehrlich) << QStringList{"J"};
        QTest::newRow("tasks") << int(TerminTyp::Aufgabe) << QStringList{"A"};
        QTest::newRow("series") << int(TerminTyp::Serie) << QStringList{"S"};
        QTest::newRow("day colours") << int(TerminTyp::Tagesfarbe) << QStringList{"F"};
        QTest::newRow("multi-day") << int(TerminTyp::Mehrtaegig) << QStringList{"M"};
        QTest::newRow("everything, deleted left out")
            << -1 << QStringList{"T", "J", "M", "S", "F", "A", "Rot"};
        QTest::newRow("shown by the filters") << -2 << QStringList{"T", "J", "M", "S", "F", "A"};
    }
    void menuItemsFillTheExportList()
    {
        QFETCH(int, typ);
        QFETCH(QStringList, erwartet);
        Fixture f;
        ExportListe liste;
        // The chosen action runs twice on the same list so that the doubled expectation shows
        // whether it skips lines that are already there.
        for (int mal = 0; mal < 2; ++mal) {
            if (typ == -1)
                liste.alle(f.kalender.termine());
            else if (typ == -2)
                liste.alleSichtbaren(f.kalender.termine(), f.kalender.sichtbarkeit());
            else
                liste.alleVomTyp(f.kalender.termine(), quint8(typ));
        }
        // The kind items do not look for lines already there.
        QCOMPARE(texte(liste.termine()), erwartet + erwartet);
    }

    // The marked range adds each live entry of the days once, however often it runs.
    void markedDaysAddEachEntryOnce()
    {
        Fixture f;
        ExportListe liste;
        // The first calendar entry ("T") is added by hand before any marking. markierteTage must
        // then skip it as well, not only lines it added itself.
        liste.hinzufuegen(f.kalender.termine().first());
        const QList<TagPtr> tage{f.kalender.GetTag(kTag), f.kalender.GetTag(kTag.addDays(1))};
        liste.markierteTage(tage);
        // The second run over the same days must add nothing.
        liste.markierteTage(tage);
        // The expectation is built from the days' own entry lists, without the deleted entry. An
        // entry listed under both days, such as the multi-day one, must count once, hence
        // removeDuplicates.
        QStringList erwartet = texte(tage[0]->termine) + texte(tage[1]->termine);
        erwartet.removeAll(QStringLiteral("geloescht"));
        erwartet.removeDuplicates();
        QCOMPARE(liste.anzahl(), erwartet.size());
        QStringList bekommen = texte(liste.termine());
        bekommen.sort();
        erwartet.sort();
        // Sorting both sides compares contents only, because the order in which markierteTage
        // appends is not what this test checks.
        QCOMPARE(bekommen, erwartet);
        // Row 0 is still the entry added by hand, and its line text is that entry's toString().
        QCOMPARE(liste.zeilenText(0), f.kalender.termine().first()->toString());
    }

    void removingLines()
    {
        Fixture f;
        ExportListe liste;
        // After alle the list holds T, J, M, S, F, A, Rot at rows 0 to 6.
        liste.alle(f.kalender.termine());
        // Rows 5 ("A") and 0 ("T") go. The repeated 5 and the rows 99 and -1 change nothing, and
        // the indices refer to the list as it was before removal. Had row 0 gone first and shifted
        // the rest, row 5 would have been "Rot".
        liste.entfernen({5, 0, 5, 99, -1});
        QCOMPARE(texte(liste.termine()), (QStringList{"J", "M", "S", "F", "Rot"}));
    }

    void importWithAndWithoutSelection_data()
    {
        // An empty selection means every line. Otherwise the listed rows are imported in list
        // order, whatever order the selection gives.
        QTest::addColumn<QList<int>>("auswahl");
        QTest::addColumn<QStringList>("importiert");
        QTest::newRow("nothing selected: all") << QList<int>{} << QStringList{"a", "b", "c"};
        // The selection {2, 0} imports "c" and "a", but the calendar receives them as "a", "c".
        QTest::newRow("selection in list order") << QList<int>{2, 0} << QStringList{"a", "c"};
    }
    void importWithAndWithoutSelection()
    {
        QFETCH(QList<int>, auswahl);
        QFETCH(QStringList, importiert);
        KalenderFixture f(kJetzt);
        ImportListe liste;
        liste.laden(zumImport({"a", "b", "c"}));
        const ImportListe::Ergebnis e =
            liste.importieren(f.kalender, auswahl, ImportListe::Bekannte::AlsKopie);
        QCOMPARE(e.gesamt(), importiert.size());
        // The message counts the imported entries in a fixed German sentence.
        QCOMPARE(ImportListe::meldung(e), QString::number(importiert.size()) + " Termine wurden importiert.");
        QCOMPARE(texte(f.kalender.termine()), importiert);
        // The calendar returned by vonPlatte must hold the same texts as the live one.
        QCOMPARE(texte(f.vonPlatte()->termine()), importiert);

        // The lines stay but denote nothing: a second import adds nothing.
        QCOMPARE(liste.anzahl(), 3);
        const ImportListe::Ergebnis zweites =
            liste.importieren(f.kalender, {}, ImportListe::Bekannte::AlsKopie);
        // After an import the lines no longer carry entries, so importing every line again gives a
        // total of 0 and leaves the calendar unchanged.
        QCOMPARE(zweites.gesamt(), 0);
        QCOMPARE(ImportListe::meldung(zweites), QStringLiteral("0 Termine wurden importiert."));
        QCOMPARE(texte(f.kalender.termine()), importiert);
    }

    // Lines of a second file loaded before importing denote their own entries.
    void linesOfTwoFilesKeepTheirEntries()
    {
        KalenderFixture f(kJetzt);
        ImportListe liste;
        liste.laden(zumImport({"erste Datei 0", "erste Datei 1"}));
        // A second load appends: rows 0 and 1 come from the first list and row 2 from the second.
        liste.laden(zumImport({"zweite Datei 0"}));
        QCOMPARE(liste.termin(2)->Text, QStringLiteral("zweite Datei 0"));
        QVERIFY(liste.zeilenText(2).contains(QStringLiteral("zweite Datei 0")));
        // Rows {2, 1} are imported in list order, so "erste Datei 1" comes before "zweite Datei
        // 0".
        liste.importieren(f.kalender, {2, 1}, ImportListe::Bekannte::AlsKopie);
        QCOMPARE(texte(f.kalender.termine()), (QStringList{"erste Datei 1", "zweite Datei 0"}));
    }

    // An unknown identity arrives as exported; a known one either updates the calendar's
    // entry or becomes a copy under a new identity, never a second entry with the same one.
    void knownIdentities_data()
    {
        QTest::addColumn<bool>("aktualisieren");
        QTest::newRow("update") << true;
        QTest::newRow("copy") << false;
    }
    void knownIdentities()
    {
        QFETCH(bool, aktualisieren);
        KalenderFixture f(kJetzt);
        // The calendar's own entry, revision 5, whose TUID the import will repeat.
        TerminPtr vorhanden = f.add(TerminTyp::Termin, kTag, QStringLiteral("alt"));
        vorhanden->Rev = 5;

        // "fremd" has an identity the calendar does not know and revision 9, which must survive
        // the import.
        TerminPtr neu = eintrag(TerminTyp::Termin, kTag, QStringLiteral("fremd"));
        neu->Rev = 9;
        // "geändert" takes the calendar entry's TUID, is three days later and has the same
        // revision. Only its identity makes it "known".
        TerminPtr gleich = eintrag(TerminTyp::Termin, kTag.addDays(3), QStringLiteral("geändert"));
        gleich->TUID = vorhanden->TUID;
        gleich->Rev = 5;
        const QString neuTuid = neu->TUID;

        ImportListe liste;
        // The two entries go through the tir6 writer and reader, so the list gets them as they
        // would come from a file.
        liste.laden(AustauschDatei::tir6AusText(AustauschDatei::tir6Inhalt({neu, gleich}), "x.tir6").termine);
        // Only "geändert" shares an identity with the calendar, so exactly one line counts as
        // known.
        QCOMPARE(liste.bekannteAnzahl(f.kalender.termine(), {}), 1);
        const ImportListe::Ergebnis e = liste.importieren(f.kalender, {},
                                                          aktualisieren ? ImportListe::Bekannte::Aktualisieren
                                                                        : ImportListe::Bekannte::AlsKopie);
        // In both modes the unknown entry is the one new entry.
        QCOMPARE(e.neu, 1);

        const TerminListe& k = f.kalender.termine();
        // Index 1 is "fremd" in both modes: it keeps its exported TUID.
        QCOMPARE(k[1]->TUID, neuTuid);
        QCOMPARE(k[1]->Rev, 9); // already synchronised elsewhere
        // Every entry in the calendar afterwards has a TUID of its own; a set of them must be as
        // large as the list.
        QSet<QString> tuids;
        for (const TerminPtr& t : k)
            tuids.insert(t->TUID);
        QCOMPARE(tuids.size(), k.size());
        // When updating, entry 0 takes the imported text and date, and its revision drops to 0.
        // When copying, entry 0 stays as it was with revision 5, and the copy is appended at index
        // 2 with revision 0 and, by the uniqueness check, a different TUID.
        if (aktualisieren) {
            QCOMPARE(e.aktualisiert, 1);
            QCOMPARE(texte(k), (QStringList{"geändert", "fremd"}));
            QCOMPARE(dateOf(k[0]->DatumZeit), kTag.addDays(3));
            QCOMPARE(k[0]->Rev, 0); // a local change for the sync
        } else {
            QCOMPARE(e.kopiert, 1);
            QCOMPARE(texte(k), (QStringList{"alt", "fremd", "geändert"}));
            QCOMPARE(k[0]->Rev, 5);
            QCOMPARE(k[2]->Rev, 0);
        }
        // The calendar returned by vonPlatte must show the same texts in the same order.
        QCOMPARE(texte(f.vonPlatte()->termine()), texte(k));
    }

    // Within the imported lines no line replaces another: an empty identity and every
    // repetition of one get a fresh identity; only an identity the calendar had before
    // the import updates its entry.
    void noLineOfAnImportReplacesAnother_data()
    {
        QTest::addColumn<QString>("endung");
        QTest::addColumn<QByteArray>("inhalt");
        // An empty TUID means the calendar starts empty.
        QTest::addColumn<QString>("vorhanden"); // TUID of an entry already in the calendar
        QTest::addColumn<int>("neu");
        QTest::addColumn<int>("aktualisiert");
        QTest::addColumn<QStringList>("erwartet"); // in the calendar afterwards, in order
        QTest::addColumn<QString>("meldung");

        // A club's fixture list: every match carries the UID of the whole season.
        const QByteArray verein =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//TSV Musterstadt//Spielplan//DE\r\n"
            "BEGIN:VEVENT\r\nUID:saison-2026@tsv-musterstadt.example\r\n"
            "DTSTAMP:20260801T120000Z\r\nDTSTART:20260905T150000\r\n"
            "SUMMARY:Heimspiel gegen Nordstadt\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:saison-2026@tsv-musterstadt.example\r\n"
            "DTSTAMP:20260801T120000Z\r\nDTSTART:20260912T150000\r\n"
            "SUMMARY:Auswärtsspiel in Südheim\r\nEND:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:saison-2026@tsv-musterstadt.example\r\n"
            "DTSTAMP:20260801T120000Z\r\nDTSTART:20260919T150000\r\n"
            "SUMMARY:Pokal gegen Weststadt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const QStringList spiele{"Heimspiel gegen Nordstadt", "Auswärtsspiel in Südheim",
                                 "Pokal gegen Weststadt"};
        QTest::newRow("club fixtures sharing one UID")
            << "ics" << verein << QString() << 3 << 0 << spiele << "3 Termine wurden importiert.";
        // The calendar's entry gets the TUID that tuidAusUid makes from the shared UID. The first
        // event updates it and the other two become new entries: 2 new, 1 updated. The message
        // then gains a second sentence after "\r\n".
        QTest::newRow("club fixtures, one UID the calendar has")
            << "ics" << verein << ICalendar::tuidAusUid(QStringLiteral("saison-2026@tsv-musterstadt.example"))
            << 2 << 1
            << QStringList{"Heimspiel gegen Nordstadt", "Auswärtsspiel in Südheim", "Pokal gegen Weststadt"}
            << "3 Termine wurden importiert.\r\n1 davon haben vorhandene Termine aktualisiert.";

        // Written by hand or by another program: the plain entry form, with or without TUID.
        const auto tir6 = [](const QList<std::pair<const char*, QString>>& zeilen) -> QByteArray {
            // Builds a tir6 array. Each line is a Typ 0 object with an optional TUID, a Datum one
            // higher than the line before, and its text written with StrToHexString. A comma goes
            // before every object except the first, recognised by the counter still being at its
            // start value.
            QByteArray json = "\xEF\xBB\xBF[";
            int tag = 46280;
            for (const auto& [tuid, text] : zeilen) {
                if (tag > 46280)
                    json += ',';
                json += "{\"Typ\":0,";
                // A null pointer leaves the TUID key out. An empty string writes an empty TUID,
                // which the "repeated and empty" rows use.
                if (tuid)
                    json += "\"TUID\":\"" + QByteArray(tuid) + "\",";
                json += "\"Datum\":" + QByteArray::number(tag++) + ",\"Termin\":\"" +
                        StrToHexString(text).toLatin1() + "\"}";
            }
            return json + "]\r\n";
        };
        const QByteArray ohneTuid = tir6({{nullptr, QStringLiteral("Elternabend")},
                                          {nullptr, QStringLiteral("Laternenumzug")},
                                          {nullptr, QStringLiteral("Kuchen backen")}});
        QTest::newRow(".tir6 without identities")
            << "tir6" << ohneTuid << QString() << 3 << 0
            << QStringList{"Elternabend", "Laternenumzug", "Kuchen backen"} << "3 Termine wurden importiert.";
        // Two lines share the identity Dopp3lt1, and the third has an empty one.
        const QByteArray doppelt = tir6({{"Dopp3lt1", QStringLiteral("erste")},
                                         {"Dopp3lt1", QStringLiteral("zweite")},
                                         {"", QStringLiteral("leer")}});
        QTest::newRow(".tir6 with a repeated and an empty identity")
            << "tir6" << doppelt << QString() << 3 << 0 << QStringList{"erste", "zweite", "leer"}
            << "3 Termine wurden importiert.";
        // The calendar already has Dopp3lt1. Only "erste" updates that entry; "zweite" repeats the
        // identity and "leer" has none, so both get fresh identities: 2 new, 1 updated.
        QTest::newRow(".tir6 repeating an identity the calendar has")
            << "tir6" << doppelt << QStringLiteral("Dopp3lt1") << 2 << 1
            << QStringList{"erste", "zweite", "leer"}
            << "3 Termine wurden importiert.\r\n1 davon haben vorhandene Termine aktualisiert.";
    }

    void noLineOfAnImportReplacesAnother()
    {
        QFETCH(QString, endung);
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, vorhanden);
        QFETCH(int, neu);
        QFETCH(int, aktualisiert);
        QFETCH(QStringList, erwartet);
        QFETCH(QString, meldung);
        KalenderFixture f(kJetzt);
        // The calendar entry "bisher" is overwritten by the first matching line, so it never shows
        // in the expected texts.
        if (!vorhanden.isEmpty())
            f.add(TerminTyp::Termin, kTag, QStringLiteral("bisher"))->TUID = vorhanden;

        TerminListe gelesen;
        // ICalendar::lesen takes a path, so the ics content is written to a temporary file first.
        // tir6 content is read straight from the bytes.
        if (endung == QLatin1String("ics")) {
            QTemporaryDir dir;
            const QString datei = dir.filePath(QStringLiteral("spielplan.ics"));
            writeAll(datei, inhalt);
            const ICalendar::Import i = ICalendar::lesen(datei);
            QVERIFY2(i.ok(), qPrintable(i.fehler));
            gelesen = i.termine;
        } else {
            const AustauschDatei::Gelesen g = AustauschDatei::tir6AusText(inhalt, QStringLiteral("x.tir6"));
            QVERIFY2(g.ok(), qPrintable(g.fehler));
            gelesen = g.termine;
        }
        ImportListe liste;
        liste.laden(gelesen);
        // A repeated identity counts as known once, so the count equals the number of updates.
        QCOMPARE(liste.bekannteAnzahl(f.kalender.termine(), {}), aktualisiert);
        const ImportListe::Ergebnis e =
            liste.importieren(f.kalender, {}, ImportListe::Bekannte::Aktualisieren);
        QCOMPARE(e.neu, neu);
        QCOMPARE(e.aktualisiert, aktualisiert);
        QCOMPARE(ImportListe::meldung(e), meldung);

        const TerminListe& k = f.kalender.termine();
        QCOMPARE(texte(k), erwartet);
        QSet<QString> tuids;
        // No entry may end up without an identity or sharing one with another entry.
        for (const TerminPtr& t : k) {
            QVERIFY(!t->TUID.isEmpty());
            tuids.insert(t->TUID);
        }
        QCOMPARE(tuids.size(), k.size());
        if (!vorhanden.isEmpty())
            QCOMPARE(k.first()->TUID, vorhanden);
        QCOMPARE(texte(f.vonPlatte()->termine()), erwartet);
    }

    // An import that would make the store larger than the reader takes is refused
    // whole: the calendar and its file stay as they were, the message names the limit.
    void importBeyondTheStoreLimitIsRefused()
    {
        KalenderFixture f(kJetzt);
        f.add(TerminTyp::Termin, kTag, QStringLiteral("bisher"));
        // The calendar is saved first so that its file exists and can be compared byte for byte
        // afterwards.
        QVERIFY(f.kalender.TermineSpeichern());
        const QByteArray vorher = readAll(f.kalender.store().filePath());
        TerminListe gross;
        // 2300 texts of over 30000 characters each give more than 69 million characters, which
        // even at one byte per character is past 64 MB.
        const QString langerText(30000, u'x');
        for (int i = 0; i < 2300; ++i)
            gross << eintrag(TerminTyp::Termin, kTag, langerText + QString::number(i));
        ImportListe liste;
        liste.laden(gross);
        // Earlier messages are dropped so that exactly this import's refusal is counted.
        f.gemeldet.clear();
        const ImportListe::Ergebnis e =
            liste.importieren(f.kalender, {}, ImportListe::Bekannte::Aktualisieren);
        // A refused import reports no save and no entries in any category, and the calendar keeps
        // only "bisher".
        QVERIFY(!e.gespeichert);
        QCOMPARE(e.gesamt(), 0);
        QCOMPARE(texte(f.kalender.termine()), QStringList{"bisher"});
        QCOMPARE(readAll(f.kalender.store().filePath()), vorher);
        QCOMPARE(f.gemeldet.size(), 1);
        QVERIFY2(f.gemeldet.first().contains(QStringLiteral("mehr als 64 MB kann der Kalender nicht lesen")),
                 qPrintable(f.gemeldet.first()));
        QCOMPARE(liste.anzahl(), 2300);
        QVERIFY(liste.termin(0)); // the lines stay for another try
    }
};

QTEST_GUILESS_MAIN(TestImportExportListen)
#include "TestImportExportListen.moc"
