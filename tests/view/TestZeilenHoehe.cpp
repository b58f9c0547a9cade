/*
 * Checks the day-row height rules: GetTagHoehe for one day in each height mode, which entries
 * count toward it, CMeasureItem's month header and list-height cases, and the running mean of
 * ZeilenHoehenMittel. Each case fills its own test::Tage with entries on kTag, takes that day's
 * record through Tage::get and measures it against a GesamtDesign from design(). Every expected
 * height is therefore a sum of the 40 base and steps of 15 or 12.
 */
#include "calendar/Sichtbarkeit.h"
#include "view/ViewFixture.h"
#include "view/ZeilenHoehe.h"

#include <QtTest>

using namespace tirsanel;

namespace {

const QDate kTag(2025, 6, 11); // a Wednesday, not the 1st

// Standard 40, step 15 for normal entries, 12 for yearly ones, month header 20.
GesamtDesign design(int modus, int anzahl = 0, int listenmodus = 0)
{
    GesamtDesign d;
    d.TagGenerell.I_Standardhoehe = 40;
    d.TagGenerell.I_HoehenBerechnung = modus;
    d.TagGenerell.I_MonatsUeberschriftsBalkenHoehe = 20;
    d.EinzelTagInfos.ETI_MonatsUeberschrift.B_Sichtbar = true;
    d.TermineInfos.TI_NormaleTermine.I_AbstandZumNaechsten = 15;
    d.TermineInfos.TI_NormaleTermine.I_AnzahlZeilenBzwSpalten = anzahl;
    d.TermineInfos.TI_NormaleTermine.I_HintereinanderOderUntereinander = listenmodus;
    d.TermineInfos.TI_JaehrlicheTermine.I_AbstandZumNaechsten = 12;
    return d;
}

// Day number of a date, the key that Tage::get and CMeasureItem take.
qint64 nummer(const QDate& d)
{
    return static_cast<qint64>(toDateValue(d));
}

} // namespace

class TestZeilenHoehe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heightByMode_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<int>("normale");
        QTest::addColumn<int>("jaehrliche");
        QTest::addColumn<bool>("feiertagstext");
        QTest::addColumn<bool>("feiertagseintrag");
        QTest::addColumn<int>("anzahl");
        QTest::addColumn<int>("listenmodus");
        QTest::addColumn<int>("hoehe");
        // rows = max(2 + 1, 3) = 3 -> 2 steps
        QTest::newRow("3: normale gewinnen") << 3 << 3 << 2 << true << false << 0 << 0 << 40 + 2 * 15;
        // One normal entry against two yearly entries, the holiday text and a holiday entry. The
        // expected three steps match four rows on the yearly side, 2 + 1 + 1, still with the
        // normal step of 15.
        QTest::newRow("3: jährliche und Feiertage") << 3 << 1 << 2 << true << true << 0 << 0 << 40 + 3 * 15;
        QTest::newRow("3: leerer Tag") << 3 << 0 << 0 << false << false << 0 << 0 << 40;
        // Five entries in two columns are expected to need ceil(5 / 2) = 3 rows, so 2 steps.
        QTest::newRow("3: fünf in zwei Spalten") << 3 << 5 << 0 << false << false << 2 << 1 << 40 + 2 * 15;
        QTest::newRow("3: höchstens zwei je Spalte") << 3 << 5 << 0 << false << false << 2 << 0 << 40 + 15;
        QTest::newRow("3: Nebeneinander teilt") << 3 << 5 << 0 << false << false << 2 << 2 << 40 + 2 * 15;
        // A count of 1 leaves the five entries on five rows, which is 4 steps.
        QTest::newRow("3: ein Wert zählt nicht") << 3 << 5 << 0 << false << false << 1 << 0 << 40 + 4 * 15;
        // Twenty entries would give 40 + 19 * 15 = 325, which is above the cap of 255.
        QTest::newRow("3: Deckel bei 255") << 3 << 20 << 0 << false << false << 0 << 0 << 255;
        QTest::newRow("1: nur normale") << 1 << 3 << 5 << true << false << 0 << 0 << 40 + 2 * 15;
        // Mode 2 measures only the yearly side, two entries plus the holiday text, with the yearly
        // step of 12. The three normal entries are ignored.
        QTest::newRow("2: nur jährliche") << 2 << 3 << 2 << true << false << 0 << 0 << 40 + 2 * 12;
        QTest::newRow("0: fest") << 0 << 3 << 2 << true << false << 0 << 0 << 40;
        QTest::newRow("7: wie fest") << 7 << 3 << 2 << true << false << 0 << 0 << 40;
    }
    void heightByMode()
    {
        QFETCH(int, modus);
        QFETCH(int, normale);
        QFETCH(int, jaehrliche);
        QFETCH(bool, feiertagstext);
        QFETCH(bool, feiertagseintrag);
        QFETCH(int, anzahl);
        QFETCH(int, listenmodus);
        QFETCH(int, hoehe);
        test::Tage tage;
        // Odd indices are weekly series that start on kTag, which the fixture places on their
        // first day, so all of them count as normal entries.
        for (int i = 0; i < normale; ++i)
            tage.add(i % 2 ? TerminTyp::Serie : TerminTyp::Termin, kTag, QStringLiteral("n"));
        // Dated 1990 but placed on kTag, because the fixture matches yearly entries by month and
        // day only.
        for (int i = 0; i < jaehrliche; ++i)
            tage.add(TerminTyp::Jaehrlich, QDate(1990, 6, 11), QStringLiteral("j"));
        if (feiertagstext)
            tage.feiertag(kTag, QStringLiteral("#Fest"));
        if (feiertagseintrag)
            tage.add(TerminTyp::Feiertag, kTag, QStringLiteral("eigener Feiertag"));
        Sichtbarkeit sicht;
        QCOMPARE(GetTagHoehe(*tage.get(nummer(kTag)), design(modus, anzahl, listenmodus), sicht), hoehe);
    }

    // Bars, tasks without a check box and hidden entries never add height.
    void onlyVisibleListEntriesCount()
    {
        test::Tage tage;
        tage.add(TerminTyp::Termin, kTag, QStringLiteral("sichtbar"));
        tage.add(TerminTyp::Termin, kTag, QStringLiteral("versteckt"))->k = 2;
        tage.add(TerminTyp::Mehrtaegig, kTag, QStringLiteral("Urlaub"), kTag.addDays(3));
        tage.add(TerminTyp::Tagesfarbe, kTag, QStringLiteral("Ferien"), kTag.addDays(3));
        tage.add(TerminTyp::Aufgabe, kTag, QStringLiteral("fällig"));
        tage.add(TerminTyp::Jaehrlich, QDate(1990, 6, 11), QStringLiteral("j"));
        Sichtbarkeit sicht;
        // With the yearly entry still shown, the day needs two rows: the visible entry and the
        // task. The single yearly row stays below that and never decides the height here.
        sicht.ShowG = false;
        const GesamtDesign d = design(3);
        QCOMPARE(GetTagHoehe(*tage.get(nummer(kTag)), d, sicht), 40 + 15); // entry + task
        sicht.ShowJ = false;
        tage.add(TerminTyp::Termin, kTag, QStringLiteral("noch einer"));
        QCOMPARE(GetTagHoehe(*tage.get(nummer(kTag)), d, sicht), 40 + 2 * 15);
    }

    void monthHeader_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<QDate>("tag");
        QTest::addColumn<bool>("kopfSichtbar");
        QTest::addColumn<int>("hoehe");
        // Mode 0 adds the 20 header bar only on the 1st of a month and only while the header is
        // visible: 40 + 20 = 60.
        QTest::newRow("0: Erster") << 0 << QDate(2025, 6, 1) << true << 60;
        QTest::newRow("0: Zweiter") << 0 << QDate(2025, 6, 2) << true << 40;
        QTest::newRow("0: Kopf aus") << 0 << QDate(2025, 6, 1) << false << 40;
        QTest::newRow("3: Erster") << 3 << QDate(2025, 6, 1) << true << 60;
        // Modes 1, 2 and 5 are expected to return the list height passed as the last argument,
        // 500, whatever the day.
        QTest::newRow("1: Listenhöhe") << 1 << QDate(2025, 6, 1) << true << 500;
        QTest::newRow("2: Listenhöhe") << 2 << QDate(2025, 6, 2) << true << 500;
        QTest::newRow("5: Listenhöhe") << 5 << QDate(2025, 6, 2) << true << 500;
    }
    void monthHeader()
    {
        QFETCH(int, modus);
        QFETCH(QDate, tag);
        QFETCH(bool, kopfSichtbar);
        QFETCH(int, hoehe);
        test::Tage tage;
        GesamtDesign d = design(modus);
        d.EinzelTagInfos.ETI_MonatsUeberschrift.B_Sichtbar = kopfSichtbar;
        Sichtbarkeit sicht;
        // Captures tage by reference, so quelle must not outlive it.
        const TagQuelle quelle = [&tage](qint64 n) { return tage.get(n); };
        QCOMPARE(CMeasureItem(nummer(tag), quelle, d, sicht, 500), hoehe);
    }

    void runningMean()
    {
        // Starting from 40, one sample of 140 is expected to move the mean only to 50, and a
        // sample equal to the mean leaves it unchanged.
        ZeilenHoehenMittel m(40);
        m.hinzufuegen(140);
        QCOMPARE(m.mittel(), 50.0);
        m.hinzufuegen(50);
        QCOMPARE(m.mittel(), 50.0);
    }
};

QTEST_GUILESS_MAIN(TestZeilenHoehe)
#include "TestZeilenHoehe.moc"
