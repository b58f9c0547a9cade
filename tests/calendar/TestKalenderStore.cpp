// The calendar session and its store when other processes write the same folder or
// the store is damaged: what the show sequence reads, what a change writes.
#include "calendar/Kalender.h"
#include "model/TerminStore.h"
#include "support/KalenderFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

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
        QCOMPARE(f.dialoge->messages.size(), 1);
        for (int show = 0; show < 3; ++show) {
            f.kalender.TermineLaden();
            QCOMPARE(texteAm(f.kalender, kJetzt.date()), QStringList{"Erster"});
        }
        QCOMPARE(f.dialoge->messages.size(), 1);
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
    // writes or in another one; such a calendar writes nothing.
    void daysLoadedAloneShowAsWithTheWholeStore_data()
    {
        QTest::addColumn<bool>("mitLeerraum");
        QTest::newRow("wie geschrieben") << false;
        QTest::newRow("mit Leerraum") << true;
    }
    void daysLoadedAloneShowAsWithTheWholeStore()
    {
        QFETCH(bool, mitLeerraum);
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
        if (mitLeerraum) {
            QByteArray text = test::readAll(pfad);
            text.replace("},{", "}, {");
            test::writeAll(pfad, text);
        }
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
};

QTEST_GUILESS_MAIN(TestKalenderStore)
#include "TestKalenderStore.moc"
