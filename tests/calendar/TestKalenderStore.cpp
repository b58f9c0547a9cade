// The calendar session and its store when other processes write the same folder or
// the store is damaged: what the show sequence reads, what a change writes.
#include "calendar/Aufgaben.h"
#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "platform/UserDialogs.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace tirsanel;
using namespace tirsanel::test;

namespace {

const QDateTime kJetzt(QDate(2026, 12, 13), QTime(10, 0));

QStringList texte(const TerminListe& liste)
{
    QStringList out;
    for (const TerminPtr& t : liste)
        out << t->Text;
    return out;
}

QStringList texteAm(Kalender& k, const QDate& tag)
{
    return texte(k.GetTag(tag)->termine);
}

QStringList sortiert(QStringList liste)
{
    liste.sort();
    return liste;
}

// A store with entries near today and far from it: a task and an entry with a check
// box far away, which the task list may show beside the near days.
void nahUndFernSpeichern(const QString& ordner)
{
    Kalender schreiber(ordner, nullptr);
    schreiber.termine() << eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Nah"))
                        << eintrag(TerminTyp::Termin, kJetzt.date().addYears(3), QStringLiteral("Fern"))
                        << eintrag(TerminTyp::Aufgabe, kJetzt.date().addYears(-2), QStringLiteral("Aufgabe"));
    TerminPtr abhaken = eintrag(TerminTyp::Termin, kJetzt.date().addYears(-4), QStringLiteral("Abhaken"));
    abhaken->checkable = true;
    schreiber.termine() << abhaken;
    QVERIFY(schreiber.TermineSpeichern());
}

} // namespace

class TestKalenderStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A damaged store stays as it is through any number of shows; the first change
    // keeps the original aside and writes the salvaged entries with the change.
    void salvagedStoreSurvivesShowsUntilTheFirstChange()
    {
        KalenderFixture f(kJetzt);
        {
            Kalender schreiber(f.ordner(), nullptr);
            schreiber.termine() << eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Erster"))
                                << eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Zweiter"));
            QVERIFY(schreiber.TermineSpeichern());
        }
        const QString pfad = f.pfad(QStringLiteral("termine.dat"));
        const QByteArray ganz = test::readAll(pfad);
        const QByteArray kaputt = ganz.left(ganz.indexOf("},{") + 10);
        test::writeAll(pfad, kaputt);

        QVERIFY(!f.kalender.TermineLaden());
        QCOMPARE(texteAm(f.kalender, kJetzt.date()), QStringList{"Erster"});
        QCOMPARE(f.gemeldet.size(), 1);
        for (int show = 0; show < 3; ++show) {
            f.kalender.TermineLaden();
            QCOMPARE(texteAm(f.kalender, kJetzt.date()), QStringList{"Erster"});
        }
        QCOMPARE(f.gemeldet.size(), 1);
        QCOMPARE(test::readAll(pfad), kaputt);
        QCOMPARE(TerminStore::beiseitegelegteDateien(f.ordner()), QStringList{});

        QVERIFY(
            f.kalender.TerminHinzufuegen(eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Neu"))));
        const QStringList beiseite = TerminStore::beiseitegelegteDateien(f.ordner());
        QCOMPARE(beiseite.size(), 1);
        QCOMPARE(test::readAll(f.pfad(beiseite.first())), kaputt);
        QCOMPARE(texteAm(*f.vonPlatte(), kJetzt.date()), (QStringList{"Erster", "Neu"}));
    }

    // What another process stores while this one runs shows up and survives the next
    // change made here.
    void outsideChangesAreShownAndKept()
    {
        KalenderFixture f(kJetzt);
        f.kalender.TermineLaden();
        f.kalender.aenderungenBeobachten();
        QVERIFY(
            f.kalender.TerminHinzufuegen(eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Hier"))));
        QSignalSpy gemeldet(&f.kalender, &Kalender::termineVonAussenGeaendert);

        {
            Kalender anderer(f.ordner(), nullptr);
            anderer.TermineLaden();
            QVERIFY(anderer.TerminHinzufuegen(
                eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Von außen"))));
        }
        QTRY_VERIFY(gemeldet.count() > 0);
        QVERIFY(f.kalender.aenderungenVonAussenUebernehmen());
        QCOMPARE(texteAm(f.kalender, kJetzt.date()), (QStringList{"Hier", "Von außen"}));
        QVERIFY(!f.kalender.aenderungenVonAussenUebernehmen());

        // Even without looking first, a change here does not write the other one away.
        {
            Kalender anderer(f.ordner(), nullptr);
            anderer.TermineLaden();
            QVERIFY(anderer.TerminHinzufuegen(
                eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Noch einer"))));
        }
        QVERIFY(f.kalender.TerminHinzufuegen(
            eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Zuletzt"))));
        const QStringList alle{"Hier", "Von außen", "Zuletzt", "Noch einer"};
        QCOMPARE(texteAm(f.kalender, kJetzt.date()), alle);
        QCOMPARE(texteAm(*f.vonPlatte(), kJetzt.date()), alle);
    }

    // Loading only what can fall on some days shows those days exactly as the whole
    // store does, at their edges too, whether the store is in the form this program
    // writes or in another one, also when the file ends exactly at a page of memory
    // (nothing of the file lies behind its text then); such a calendar writes nothing.
    void daysLoadedAloneShowAsWithTheWholeStore_data()
    {
        QTest::addColumn<bool>("mitLeerraum");
        QTest::addColumn<bool>("bisSeitenende");
        QTest::newRow("wie geschrieben") << false << false;
        QTest::newRow("mit Leerraum") << true << false;
        QTest::newRow("wie geschrieben, bis zum Seitenende") << false << true;
        QTest::newRow("mit Leerraum, bis zum Seitenende") << true << true;
    }
    void daysLoadedAloneShowAsWithTheWholeStore()
    {
        QFETCH(bool, mitLeerraum);
        QFETCH(bool, bisSeitenende);
        KalenderFixture f(kJetzt);
        const QDate von(2026, 12, 20);
        const int tage = 30; // to 18.01.2027
        auto mitEnde = [](TerminPtr t, const QDate& ende) {
            t->DatumZeitEnde = toDateValue(ende);
            return t;
        };
        TerminPtr aufgabe = eintrag(TerminTyp::Aufgabe, QDate(2026, 12, 25), QStringLiteral("Aufgabe"));
        aufgabe->checkable = true;
        TerminPtr geloescht = eintrag(TerminTyp::Termin, QDate(2026, 12, 24), QStringLiteral("Gelöscht"));
        geloescht->del = 1;
        {
            Kalender schreiber(f.ordner(), nullptr);
            schreiber.termine()
                << eintrag(TerminTyp::Termin, QDate(2026, 12, 19), QStringLiteral("Davor"))
                << eintrag(TerminTyp::Termin, von, QStringLiteral("Erster Tag"), QTime(9, 30))
                << eintrag(TerminTyp::Termin, QDate(2027, 1, 18), QStringLiteral("Letzter Tag"))
                << eintrag(TerminTyp::Termin, QDate(2027, 1, 19), QStringLiteral("Danach")) << aufgabe
                << geloescht << eintrag(TerminTyp::Feiertag, QDate(2026, 12, 31), QStringLiteral("Silvester"))
                << eintrag(TerminTyp::Jaehrlich, QDate(1990, 1, 1), QStringLiteral("Neujahr"))
                << eintrag(TerminTyp::Jaehrlich, QDate(2000, 2, 29), QStringLiteral("Schalttag"))
                << eintrag(TerminTyp::Jaehrlich, QDate(1985, 12, 19), QStringLiteral("Tag davor"))
                << mitEnde(eintrag(TerminTyp::Mehrtaegig, QDate(2026, 12, 10), QStringLiteral("Bis hinein")),
                           von)
                << mitEnde(eintrag(TerminTyp::Mehrtaegig, QDate(2026, 12, 1), QStringLiteral("Bis davor")),
                           QDate(2026, 12, 19))
                << mitEnde(eintrag(TerminTyp::Tagesfarbe, QDate(2027, 1, 18), QStringLiteral("Ab hinein")),
                           QDate(2027, 2, 1))
                << mitEnde(eintrag(TerminTyp::Serie, QDate(2026, 1, 1), QStringLiteral("Serie")),
                           QDate(2027, 12, 31));
            QVERIFY(schreiber.TermineSpeichern());
        }
        const QString pfad = f.pfad(QStringLiteral("termine.dat"));
        QByteArray text = test::readAll(pfad);
        if (mitLeerraum)
            text.replace("},{", "}, {");
        if (bisSeitenende)
            text.append(QByteArray((4096 - text.size() % 4096) % 4096, ' '));
        test::writeAll(pfad, text);
        const QByteArray vorher = test::readAll(pfad);

        QVERIFY(f.kalender.TermineLaden());
        Kalender auszug(f.ordner(), nullptr);
        QVERIFY(auszug.TermineFuerTageLaden(von, tage));
        QVERIFY(auszug.termine().size() < f.kalender.termine().size());
        for (int i = 0; i < tage; ++i)
            QCOMPARE(texteAm(auszug, von.addDays(i)), texteAm(f.kalender, von.addDays(i)));
        // The edges hold what they should, so the comparison above means something.
        QVERIFY(texteAm(auszug, von).contains(QStringLiteral("Erster Tag")));
        QVERIFY(texteAm(auszug, von).contains(QStringLiteral("Bis hinein")));
        QVERIFY(texteAm(auszug, QDate(2027, 1, 18)).contains(QStringLiteral("Ab hinein")));
        QVERIFY(texteAm(auszug, QDate(2027, 1, 1)).contains(QStringLiteral("Neujahr")));
        QVERIFY(texteAm(auszug, QDate(2026, 12, 25)).contains(QStringLiteral("Aufgabe")));

        auszug.termine() << eintrag(TerminTyp::Termin, von, QStringLiteral("Neu"));
        QVERIFY(!auszug.TermineSpeichern());
        QCOMPARE(test::readAll(pfad), vorher);
    }

    // The category files written by another program: taken over at once while the list
    // here is as read; with an edit here the user decides, and a save asks too when the
    // watch has not reported the change yet.
    void outsideCategoriesMeetTheListHere_data()
    {
        QTest::addColumn<bool>("bearbeitet");
        QTest::addColumn<bool>("gemeldetVorDemSpeichern");
        QTest::addColumn<int>("antwort"); // -1: no question, 1 yes (mine), 0 no (theirs)
        QTest::addColumn<QString>("ersteKategorie");
        QTest::newRow("nothing edited") << false << true << -1 << QStringLiteral("Verein");
        QTest::newRow("edited, keep mine") << true << true << 1 << QStringLiteral("Arbeit neu");
        QTest::newRow("edited, take theirs") << true << true << 0 << QStringLiteral("Verein");
        QTest::newRow("edited, saved before the watch") << true << false << 1 << QStringLiteral("Arbeit neu");
    }

    void outsideCategoriesMeetTheListHere()
    {
        QFETCH(bool, bearbeitet);
        QFETCH(bool, gemeldetVorDemSpeichern);
        QFETCH(int, antwort);
        QFETCH(QString, ersteKategorie);
        KalenderFixture f(kJetzt);
        const QString datei = f.pfad(QStringLiteral("Kategorien.dat"));
        test::writeAll(datei, "Arbeit\r\nPrivat\r\n");
        QVERIFY(f.kalender.KategorienLaden());
        // The question both of the watch and of the save, answered as the user would.
        QStringList fragen;
        const Kalender::KategorienFrage frage = [&](const QString& text) {
            fragen.append(text);
            return antwort == 0 ? Kalender::KategorienWahl::AndereUebernehmen
                                : Kalender::KategorienWahl::EigeneBehalten;
        };
        f.kalender.setRueckfragen(frage, {});
        if (gemeldetVorDemSpeichern)
            f.kalender.aenderungenBeobachten();
        QSignalSpy uebernommen(&f.kalender, &Kalender::kategorienVonAussenGeaendert);
        if (bearbeitet) {
            QList<KategorieEintrag> liste = f.kalender.kategorien().liste();
            liste[0].name = QStringLiteral("Arbeit neu");
            f.kalender.kategorien().setListe(liste);
        }

        test::writeAll(datei, "Verein\r\nPrivat\r\n");
        if (gemeldetVorDemSpeichern) {
            QTRY_COMPARE(f.kalender.kategorienBasis().first().name, QStringLiteral("Verein"));
            QCOMPARE(uebernommen.count(), antwort == 1 ? 0 : 1);
        }
        QCOMPARE(fragen.size(), gemeldetVorDemSpeichern && antwort >= 0 ? 1 : 0);
        QVERIFY(f.kalender.KategorienSpeichern(frage));
        QCOMPARE(fragen.size(), antwort >= 0 ? 1 : 0);
        if (antwort >= 0)
            QCOMPARE(fragen.first(), Kalender::KategorienKonflikt);
        QCOMPARE(f.kalender.kategorien().liste().first().name, ersteKategorie);
        QCOMPARE(f.kalender.seitendateien().loadKategorien()->first().name, ersteKategorie);
    }

    // A large store is read in two steps: first what the days around today and the
    // task list show, for the window's first picture.
    void firstStepHoldsTheShownDaysAndTasks_data()
    {
        QTest::addColumn<QString>("aufgabenAuswahl");
        QTest::addColumn<QStringList>("zuerst");
        QTest::newRow("Aufgaben") << QString() << QStringList{"Aufgabe", "Nah"};
        QTest::newRow("Termine mit Checkbox")
            << AufgabenAuswahl::TermineMitCheckbox << QStringList{"Abhaken", "Aufgabe", "Nah"};
    }

    void firstStepHoldsTheShownDaysAndTasks()
    {
        QFETCH(QString, aufgabenAuswahl);
        QFETCH(QStringList, zuerst);
        KalenderFixture f(kJetzt);
        nahUndFernSpeichern(f.ordner());
        f.kalender.vorauslesen(1, aufgabenAuswahl, 0);
        QVERIFY(f.kalender.TermineLaden());
        QVERIFY(f.kalender.restAusstehend());
        QCOMPARE(sortiert(texte(f.kalender.termine())), zuerst);
        QCOMPARE(texteAm(f.kalender, kJetzt.date()), QStringList{"Nah"});

        // After the first picture the rest is taken over like another process's write.
        QSignalSpy gemeldet(&f.kalender, &Kalender::termineVonAussenGeaendert);
        QSignalSpy uebernommen(&f.kalender, &Kalender::termineUebernommen);
        f.kalender.restLadenErlauben();
        QTRY_VERIFY(gemeldet.count() > 0);
        f.kalender.aenderungenVonAussenUebernehmen();
        QVERIFY(!f.kalender.restAusstehend());
        QCOMPARE(uebernommen.count(), 1);
        QCOMPARE(texte(f.kalender.termine()), (QStringList{"Nah", "Fern", "Aufgabe", "Abhaken"}));
        QCOMPARE(f.gemeldet, QStringList{});
    }

    // A change made before the rest of the store is read is saved with every entry: the
    // save waits for the rest and keeps the change; the part alone is never written.
    void changeBeforeTheRestKeepsEveryEntry_data()
    {
        QTest::addColumn<QString>("aenderung");
        QTest::addColumn<QStringList>("gespeichert");
        QTest::newRow("keine") << QString() << QStringList{"Nah", "Fern", "Aufgabe", "Abhaken"};
        QTest::newRow("geändert") << "ändern" << QStringList{"Nah geändert", "Fern", "Aufgabe", "Abhaken"};
        QTest::newRow("hinzugefügt") << "hinzufügen"
                                     << QStringList{"Nah", "Fern", "Aufgabe", "Abhaken", "Neu"};
        QTest::newRow("gelöscht") << "löschen" << QStringList{"Fern", "Aufgabe", "Abhaken"};
    }

    void changeBeforeTheRestKeepsEveryEntry()
    {
        QFETCH(QString, aenderung);
        QFETCH(QStringList, gespeichert);
        KalenderFixture f(kJetzt);
        nahUndFernSpeichern(f.ordner());
        const QString pfad = f.pfad(QStringLiteral("termine.dat"));
        const QByteArray vorher = test::readAll(pfad);
        f.kalender.vorauslesen(1, {}, 0);
        f.kalender.TermineLaden();
        QVERIFY(f.kalender.restAusstehend());

        // The store itself refuses to write the part it holds.
        TerminListe teil = f.kalender.termine();
        QVERIFY(!f.kalender.store().TermineSpeichern(teil));
        QCOMPARE(test::readAll(pfad), vorher);
        QCOMPARE(f.gemeldet.size(), 1);

        TerminListe& termine = f.kalender.termine();
        const auto nah = std::find_if(termine.begin(), termine.end(),
                                      [](const TerminPtr& t) { return t->Text == QStringLiteral("Nah"); });
        QVERIFY(nah != termine.end());
        if (aenderung == QStringLiteral("ändern"))
            (*nah)->Text = QStringLiteral("Nah geändert");
        else if (aenderung == QStringLiteral("hinzufügen"))
            termine << eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Neu"));
        else if (aenderung == QStringLiteral("löschen"))
            termine.erase(nah);
        QVERIFY(f.kalender.TermineSpeichern());
        QVERIFY(!f.kalender.restAusstehend());
        QCOMPARE(texte(f.kalender.termine()), gespeichert);
        QCOMPARE(texte(f.vonPlatte()->termine()), gespeichert);
    }

    // Before the rest is read the store counts as unchanged on disk; another process's
    // write is merged with the whole store, not with the part.
    void outsideWriteBeforeTheRestIsMergedWithTheWhole()
    {
        KalenderFixture f(kJetzt);
        nahUndFernSpeichern(f.ordner());
        f.kalender.vorauslesen(1, {}, 0);
        f.kalender.TermineLaden();
        QVERIFY(!f.kalender.store().aufPlatteGeaendert());
        QVERIFY(f.kalender.restAusstehend());
        {
            Kalender anderer(f.ordner(), nullptr);
            anderer.TermineLaden();
            QVERIFY(anderer.TerminHinzufuegen(
                eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Von außen"))));
        }
        QVERIFY(f.kalender.store().aufPlatteGeaendert());
        QVERIFY(f.kalender.aenderungenVonAussenUebernehmen());
        const QStringList alle{"Nah", "Fern", "Aufgabe", "Abhaken", "Von außen"};
        QCOMPARE(texte(f.kalender.termine()), alle);
        QVERIFY(
            f.kalender.TerminHinzufuegen(eintrag(TerminTyp::Termin, kJetzt.date(), QStringLiteral("Hier"))));
        QCOMPARE(texte(f.vonPlatte()->termine()), alle + QStringList{"Hier"});
    }

    // A day note written or deleted by another program shows or hides the day's mark.
    void outsideNoteFilesMarkTheirDays()
    {
        KalenderFixture f(kJetzt);
        f.kalender.NotizdateienLaden();
        f.kalender.TermineLaden();
        f.kalender.aenderungenBeobachten();
        const QDate morgen = kJetzt.date().addDays(1);
        QVERIFY(!f.kalender.GetTag(morgen)->notizfileavailable);
        const QString notiz = f.pfad(QStringLiteral("2026-12-14.txt"));
        test::writeAll(notiz, "Zahnarzt\r\n");
        QTRY_VERIFY(f.kalender.GetTag(morgen)->notizfileavailable);
        QVERIFY(QFile::remove(notiz));
        QTRY_VERIFY(!f.kalender.GetTag(morgen)->notizfileavailable);
    }
};

QTEST_GUILESS_MAIN(TestKalenderStore)
#include "TestKalenderStore.moc"
