/*
 * Checks the category list, the visibility switches and the editing functions for categories with
 * data-driven Qt Test slots. showThisT builds a Sichtbarkeit for six categories, turns off the
 * switches whose letters appear in the aus column, and compares whether an entry of the given Typ
 * and k is shown. The editing test starts every row from the same six categories, applies one
 * named action to a KategorienBearbeitung and compares names, selection and default afterwards.
 * The helpers sechs and namen supply that fixed list and reduce a result to its names.
 */
#include "calendar/Kategorien.h"
#include "calendar/Sichtbarkeit.h"
#include "model/TTermin.h"

#include <QtTest>

using namespace tirsanel;

namespace {

// Six categories in a fixed order. Kategorien numbers them from 1, so listLookups finds "Rot" as 1
// and colour 7 for 6, while the editing rows select by index from 0, so selection 1 is "Grün".
QList<Kategorie> sechs()
{
    return {{"Rot", 255}, {"Grün", 32768}, {"Blau", 16711680}, {"Gelb", 32896}, {"Arbeit", 0}, {"Sport", 7}};
}

// Keeps the names in list order. The editing rows compare only names, so colours are checked
// separately in colourTravelsWithCategory.
QStringList namen(const QList<Kategorie>& liste)
{
    QStringList n;
    for (const Kategorie& k : liste)
        n << k.name;
    return n;
}

} // namespace

class TestKategorien : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The aus column lists the letters of the switches to turn off: N, R, G, B, Y, S for ShowST,
    // J, M, and 5 for further category 5. Kategorie 1 with R off is hidden but Kategorie 2 is not,
    // so each letter governs a single k value.
    void showThisT_data()
    {
        QTest::addColumn<int>("typ");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("aus"); // switches turned off
        QTest::addColumn<bool>("sichtbar");
        QTest::newRow("alles an") << 0 << 0 << "" << true;
        QTest::newRow("ohne Kategorie, N aus") << 0 << 0 << "N" << false;
        QTest::newRow("Kategorie 1, R aus") << 0 << 1 << "R" << false;
        QTest::newRow("Kategorie 2, R aus") << 0 << 2 << "R" << true;
        QTest::newRow("Kategorie 4, Y aus") << 4 << 4 << "Y" << false;
        QTest::newRow("jährlich, J aus") << 1 << 0 << "J" << false;
        QTest::newRow("jährlich, M aus") << 1 << 0 << "M" << true;
        QTest::newRow("mehrtägig, M aus") << 2 << 0 << "M" << false;
        QTest::newRow("Serie, ST aus") << 4 << 0 << "S" << false;
        // Typ 10 and Typ 5 stay visible with S, J and M all off, yet the next row hides Typ 10
        // through B, so these entries follow category switches but no kind switch.
        QTest::newRow("Aufgabe, alle Arten aus") << 10 << 3 << "SJM" << true;
        QTest::newRow("Aufgabe, Kategorie aus") << 10 << 3 << "B" << false;
        QTest::newRow("Tagesfarbe, alle Arten aus") << 5 << 0 << "SJM" << true;
        QTest::newRow("Feiertag, N aus") << 3 << 0 << "N" << false;
        // With six categories the further switches cover k 5 and 6: turning off 5 hides k 5 and
        // leaves k 6 shown.
        QTest::newRow("weitere 5 aus") << 0 << 5 << "5" << false;
        QTest::newRow("weitere 6 an, 5 aus") << 0 << 6 << "5" << true;
        // A yearly entry with k 2 is hidden by G although J stays on, so the kind switch and the
        // category switch must both allow it.
        QTest::newRow("Jahr und Kategorie: Kategorie aus") << 1 << 2 << "G" << false;
    }
    void showThisT()
    {
        QFETCH(int, typ);
        QFETCH(int, k);
        QFETCH(QString, aus);
        QFETCH(bool, sichtbar);
        Sichtbarkeit s;
        // The further switches must exist before setWeitere is called; six categories give two of
        // them, for k 5 and 6, just as seven give three in furtherCategoriesHint.
        s.weitereNeuAufbauen(6);
        s.ShowN = !aus.contains('N');
        s.ShowR = !aus.contains('R');
        s.ShowG = !aus.contains('G');
        s.ShowB = !aus.contains('B');
        s.ShowY = !aus.contains('Y');
        s.ShowST = !aus.contains('S');
        s.ShowJ = !aus.contains('J');
        s.ShowM = !aus.contains('M');
        // setWeitere takes the category number, here 5, not the position in weitere().
        if (aus.contains('5'))
            s.setWeitere(5, false);
        TTermin t;
        t.Typ = static_cast<quint8>(typ);
        t.k = k;
        QCOMPARE(s.showThisT(t), sichtbar);
    }

    // Numbers that name no switch behave like "no category".
    void numbersWithoutSwitchFollowShowN_data()
    {
        QTest::addColumn<int>("k");
        // Minus one and nine both lie outside the numbers 1 to 6 that weitereNeuAufbauen(6)
        // provides.
        QTest::newRow("negativ") << -1;
        QTest::newRow("gelöschte Kategorie") << 9;
    }
    void numbersWithoutSwitchFollowShowN()
    {
        QFETCH(int, k);
        Sichtbarkeit s;
        s.weitereNeuAufbauen(6);
        // Shown while ShowN is on, hidden once only ShowN is turned off.
        QVERIFY(s.KatAktiviert(k));
        s.ShowN = false;
        QVERIFY(!s.KatAktiviert(k));
    }

    void furtherCategoriesHint()
    {
        Sichtbarkeit s;
        s.weitereNeuAufbauen(7); // three further categories
        // One character for each further category, in the order 5, 6, 7, so "101" hides only the
        // middle one, k 6.
        s.weitereAusHint(QStringLiteral("101"));
        QCOMPARE(s.weitere(), (QList<bool>{true, false, true}));
        QVERIFY(!s.KatAktiviert(6));
        // The hint reads back as the same text, so it can be stored and passed in again later.
        QCOMPARE(s.weitereHint(), QStringLiteral("101"));

        s.weitereNeuAufbauen(8); // a fourth one: the stored text no longer fits
        s.weitereAusHint(QStringLiteral("101"));
        // A text whose length differs from the number of further categories is ignored, and every
        // further switch becomes shown.
        QCOMPARE(s.weitere(), (QList<bool>(4, true)));

        s.weitereAusHint(QStringLiteral("1x01")); // any character but "1" hides
        // The hint comes back normalised to 1 and 0.
        QCOMPARE(s.weitereHint(), QStringLiteral("1001"));
        s.alleWeiterenSetzen(true);
        QCOMPARE(s.weitereHint(), QStringLiteral("1111"));
        s.alleWeiterenSetzen(false);
        QCOMPARE(s.weitereHint(), QStringLiteral("0000"));

        // Three categories leave no further ones, so the list and the hint are both empty.
        s.weitereNeuAufbauen(3);
        QVERIFY(s.weitere().isEmpty());
        QCOMPARE(s.weitereHint(), QString());
    }

    // Lookups outside 1 to anzahl() give an empty name and colour 0 instead of failing.
    void listLookups()
    {
        Kategorien k(sechs(), 2);
        QCOMPARE(k.anzahl(), 6);
        QCOMPARE(k.name(1), QStringLiteral("Rot"));
        QCOMPARE(k.farbe(6), 7);
        QCOMPARE(k.name(0), QString());
        QCOMPARE(k.farbe(7), 0);
        QCOMPARE(k.standard(), 2);
        k.setListe(sechs().mid(0, 1)); // the default no longer exists
        // Cutting the list down to one entry drops the default 2 back to 0.
        QCOMPARE(k.standard(), 0);
    }

    // auswahl is a list index from 0, with -1 for none. standard is a category number from 1, with
    // 0 for none, so making index 4 the default gives 5.
    void editing_data()
    {
        QTest::addColumn<QString>("aktion");
        QTest::addColumn<int>("auswahl");
        QTest::addColumn<int>("standard");
        QTest::addColumn<QStringList>("namenDanach");
        QTest::addColumn<int>("auswahlDanach");
        QTest::addColumn<int>("standardDanach");
        const QStringList alle{"Rot", "Grün", "Blau", "Gelb", "Arbeit", "Sport"};
        QTest::newRow("nach oben") << "hoch" << 1 << 0
                                   << QStringList{"Grün", "Rot", "Blau", "Gelb", "Arbeit", "Sport"} << 0 << 0;
        QTest::newRow("erste nach oben") << "hoch" << 0 << 0 << alle << 0 << 0;
        // Moving down and adding keep the selection on the entry: 4 becomes 5, and the new entry
        // is selected at 6.
        QTest::newRow("nach unten") << "runter" << 4 << 0
                                    << QStringList{"Rot", "Grün", "Blau", "Gelb", "Sport", "Arbeit"} << 5
                                    << 0;
        QTest::newRow("letzte nach unten") << "runter" << 5 << 0 << alle << 5 << 0;
        // Deleting index 2 keeps the selection at 2 and the default at 3, which still lies within
        // the five left. Deleting the sixth entry moves the selection to 4 and clears the default
        // 6, which no longer exists.
        QTest::newRow("dritte löschen")
            << "loeschen" << 2 << 3 << QStringList{"Rot", "Grün", "Gelb", "Arbeit", "Sport"} << 2 << 3;
        QTest::newRow("letzte löschen") << "loeschen" << 5 << 6 << alle.mid(0, 5) << 4 << 0;
        // Without a selection, deleting and renaming change nothing.
        QTest::newRow("ohne Auswahl löschen") << "loeschen" << -1 << 1 << alle << -1 << 1;
        QTest::newRow("hinzufügen") << "neu" << 1 << 0 << alle + QStringList{"Urlaub"} << 6 << 0;
        QTest::newRow("umbenennen") << "umbenennen" << 3 << 0
                                    << QStringList{"Rot", "Grün", "Blau", "Urlaub", "Arbeit", "Sport"} << 3
                                    << 0;
        QTest::newRow("ohne Auswahl umbenennen") << "umbenennen" << -1 << 0 << alle << -1 << 0;
        QTest::newRow("als Standard") << "standard" << 4 << 0 << alle << 4 << 5;
        QTest::newRow("Standard zurück") << "zurueck" << 4 << 5 << alle << 4 << 0;
    }
    // Each action maps one KategorienBearbeitung to a new one, and vorher stays const.
    void editing()
    {
        QFETCH(QString, aktion);
        QFETCH(int, auswahl);
        QFETCH(int, standard);
        QFETCH(QStringList, namenDanach);
        QFETCH(int, auswahlDanach);
        QFETCH(int, standardDanach);
        // Aggregate order is list, default, selection.
        const KategorienBearbeitung vorher{sechs(), standard, auswahl};
        KategorienBearbeitung s;
        // Any action not named below, here "zurueck", resets the default.
        if (aktion == "hoch")
            s = kategorieNachOben(vorher);
        else if (aktion == "runter")
            s = kategorieNachUnten(vorher);
        else if (aktion == "loeschen")
            s = kategorieLoeschen(vorher);
        else if (aktion == "neu")
            s = kategorieHinzufuegen(vorher, QStringLiteral("Urlaub"));
        else if (aktion == "umbenennen")
            s = kategorieUmbenennen(vorher, QStringLiteral("Urlaub"));
        else if (aktion == "standard")
            s = kategorieAlsStandard(vorher);
        else
            s = kategorieStandardZuruecksetzen(vorher);
        QCOMPARE(namen(s.liste), namenDanach);
        QCOMPARE(s.auswahl, auswahlDanach);
        QCOMPARE(s.standard, standardDanach);
    }

    void colourTravelsWithCategory()
    {
        // Selects index 1, Grün, recolours it and moves it up, so the colour must travel with the
        // entry to index 0. A newly added entry starts with colour 0.
        KategorienBearbeitung s{sechs(), 0, 1};
        s = kategorieFarbeAendern(s, 0x00ABCDEF);
        s = kategorieNachOben(s);
        QCOMPARE(s.liste[0], (Kategorie{"Grün", 0x00ABCDEF}));
        s = kategorieHinzufuegen(s, QStringLiteral("Neu"));
        QCOMPARE(s.liste.last(), (Kategorie{"Neu", 0}));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestKategorien)
#include "TestKategorien.moc"
