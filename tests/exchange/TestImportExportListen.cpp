// The export and import lists of the exchange window: what each menu item adds, what an
// import puts into the calendar, and how it treats entries the calendar already has.
#include "exchange/AustauschDatei.h"
#include "exchange/ImportExportListen.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

const QDateTime kJetzt(QDate(2026, 12, 13), QTime(10, 0));
const QDate kTag(2026, 12, 14);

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
        add(TerminTyp::Mehrtaegig, kTag, QStringLiteral("M"))->DatumZeitEnde = toDateValue(kTag.addDays(2));
        add(TerminTyp::Serie, kTag, QStringLiteral("S"))->STconfiNumber = 1;
        add(TerminTyp::Tagesfarbe, kTag, QStringLiteral("F"))->DatumZeitEnde = toDateValue(kTag);
        aufgabe(kTag, QStringLiteral("A"));
        add(TerminTyp::Termin, kTag, QStringLiteral("geloescht"))->del = 1;
        add(TerminTyp::Termin, kTag.addDays(1), QStringLiteral("Rot"))->k = 1;
        kalender.sichtbarkeit().ShowR = false;
    }
};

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
        liste.hinzufuegen(f.kalender.termine().first());
        const QList<TagPtr> tage{f.kalender.GetTag(kTag), f.kalender.GetTag(kTag.addDays(1))};
        liste.markierteTage(tage);
        liste.markierteTage(tage);
        QStringList erwartet = texte(tage[0]->termine) + texte(tage[1]->termine);
        erwartet.removeAll(QStringLiteral("geloescht"));
        erwartet.removeDuplicates();
        QCOMPARE(liste.anzahl(), erwartet.size());
        QStringList bekommen = texte(liste.termine());
        bekommen.sort();
        erwartet.sort();
        QCOMPARE(bekommen, erwartet);
        QCOMPARE(liste.zeilenText(0), f.kalender.termine().first()->toString());
    }

    void removingLines()
    {
        Fixture f;
        ExportListe liste;
        liste.alle(f.kalender.termine());
        liste.entfernen({5, 0, 5, 99, -1});
        QCOMPARE(texte(liste.termine()), (QStringList{"J", "M", "S", "F", "Rot"}));
    }

    void importWithAndWithoutSelection_data()
    {
        QTest::addColumn<QList<int>>("auswahl");
        QTest::addColumn<QStringList>("importiert");
        QTest::newRow("nothing selected: all") << QList<int>{} << QStringList{"a", "b", "c"};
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
        QCOMPARE(ImportListe::meldung(e), QString::number(importiert.size()) + " Termine wurden importiert.");
        QCOMPARE(texte(f.kalender.termine()), importiert);
        QCOMPARE(texte(f.vonPlatte()->termine()), importiert);

        // The lines stay but denote nothing: a second import adds nothing.
        QCOMPARE(liste.anzahl(), 3);
        const ImportListe::Ergebnis zweites =
            liste.importieren(f.kalender, {}, ImportListe::Bekannte::AlsKopie);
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
        liste.laden(zumImport({"zweite Datei 0"}));
        QCOMPARE(liste.termin(2)->Text, QStringLiteral("zweite Datei 0"));
        QVERIFY(liste.zeilenText(2).contains(QStringLiteral("zweite Datei 0")));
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
        TerminPtr vorhanden = f.add(TerminTyp::Termin, kTag, QStringLiteral("alt"));
        vorhanden->Rev = 5;

        TerminPtr neu = eintrag(TerminTyp::Termin, kTag, QStringLiteral("fremd"));
        neu->Rev = 9;
        TerminPtr gleich = eintrag(TerminTyp::Termin, kTag.addDays(3), QStringLiteral("geändert"));
        gleich->TUID = vorhanden->TUID;
        gleich->Rev = 5;
        const QString neuTuid = neu->TUID;

        ImportListe liste;
        liste.laden(AustauschDatei::tir6AusText(AustauschDatei::tir6Inhalt({neu, gleich}), "x.tir6").termine);
        QCOMPARE(liste.bekannteAnzahl(f.kalender.termine(), {}), 1);
        const ImportListe::Ergebnis e = liste.importieren(f.kalender, {},
                                                          aktualisieren ? ImportListe::Bekannte::Aktualisieren
                                                                        : ImportListe::Bekannte::AlsKopie);
        QCOMPARE(e.neu, 1);

        const TerminListe& k = f.kalender.termine();
        QCOMPARE(k[1]->TUID, neuTuid);
        QCOMPARE(k[1]->Rev, 9); // already synchronised elsewhere
        QSet<QString> tuids;
        for (const TerminPtr& t : k)
            tuids.insert(t->TUID);
        QCOMPARE(tuids.size(), k.size());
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
        QCOMPARE(texte(f.vonPlatte()->termine()), texte(k));
    }
};

QTEST_GUILESS_MAIN(TestImportExportListen)
#include "TestImportExportListen.moc"
