// Rows of the tables of yearly and series appointments and the row chosen after a change.

#include "calendar/CalendarMath.h"
#include "calendar/Kategorien.h"
#include "calendar/ListenTabs.h"
#include "calendar/SerienRegel.h"
#include "storage/SideFiles.h"
#include "support/KalenderFixture.h"

#include <QTest>
#include <cmath>

using namespace tirsanel;

namespace {

// Wraps test::eintrag, sets k and appends the entry, so each entry's list position is the order of
// the calls, which is what a row index refers to. The returned pointer lets a test change del,
// DatumZeit or STconfi afterwards.
TerminPtr eintrag(TerminListe& liste, quint8 typ, const QDate& tag, const QString& text, int k = 0)
{
    TerminPtr t = test::eintrag(typ, tag, text);
    t->k = k;
    liste.append(t);
    return t;
}

} // namespace

class TestListenTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearlyRows();
    void yearlyRowsOfOneDayKeepEntryOrder();
    void yearlyRowsWithImpossibleDates();
    void seriesRows();
    void rowAfterChange_data();
    void rowAfterChange();
};

// Expects the rows sorted by month and day whatever the year, with deleted entries (del 1) and
// entries of other kinds left out.
void TestListenTabs::yearlyRows()
{
    TerminListe liste;
    const Kategorien kategorien(SideFiles::standardKategorien());
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1990, 12, 24), QStringLiteral("Weihnachten"));     // 0
    eintrag(liste, TerminTyp::Jaehrlich, QDate(2020, 3, 3), QStringLiteral("Anna [2020]"), 2);    // 1
    // k 99 has no entry in the standard list, so its category column stays empty like that of k 0,
    // while 2 and 6 give "Grün" and "Sonstige".
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1980, 2, 29), QStringLiteral("Schalttag"), 99);    // 2
    eintrag(liste, TerminTyp::Jaehrlich, QDate(2000, 1, 1), QStringLiteral("Gelöscht"))->del = 1; // 3
    eintrag(liste, TerminTyp::Termin, QDate(2000, 1, 2), QStringLiteral("Kein jährlicher"));      // 4
    eintrag(liste, TerminTyp::Jaehrlich, QDate(2001, 10, 5), QStringLiteral("Oktober"), 6);       // 5

    const QList<JaehrlicheZeile> zeilen = jaehrlicheZeilen(liste, kategorien);
    // The date column reads "MM / dd", while Sternzeichen is given "dd.MM" for the same day.
    const QList<JaehrlicheZeile> erwartet{
        {QStringLiteral("02 / 29"), Sternzeichen(QStringLiteral("29.02")), QString(),
         QStringLiteral("Schalttag"), 2},
        {QStringLiteral("03 / 03"), Sternzeichen(QStringLiteral("03.03")), QStringLiteral("Grün"),
         QStringLiteral("Anna [2020]"), 1},
        {QStringLiteral("10 / 05"), Sternzeichen(QStringLiteral("05.10")), QStringLiteral("Sonstige"),
         QStringLiteral("Oktober"), 5},
        {QStringLiteral("12 / 24"), Sternzeichen(QStringLiteral("24.12")), QString(),
         QStringLiteral("Weihnachten"), 0},
    };
    QCOMPARE(zeilen, erwartet);
    QCOMPARE(zeilen.at(0).sternzeichen, QStringLiteral("Fische"));
    QCOMPARE(zeilen.at(3).sternzeichen, QStringLiteral("Steinbock"));
}

// Sorting by text would put "Erster" first; the indices 0 then 1 show that rows of the same day
// keep list order.
void TestListenTabs::yearlyRowsOfOneDayKeepEntryOrder()
{
    TerminListe liste;
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1970, 6, 1), QStringLiteral("Zweiter"));
    eintrag(liste, TerminTyp::Jaehrlich, QDate(2010, 6, 1), QStringLiteral("Erster"));
    // An empty Kategorien is enough here, because every entry has k 0.
    const QList<JaehrlicheZeile> zeilen = jaehrlicheZeilen(liste, Kategorien());
    QCOMPARE(zeilen.size(), 2);
    QCOMPARE(zeilen.at(0).index, 0);
    QCOMPARE(zeilen.at(1).index, 1);
}

// Rows from a damaged store stay listed, so they can be corrected, but show no made-up
// day: empty date columns, which sort first.
void TestListenTabs::yearlyRowsWithImpossibleDates()
{
    TerminListe liste;
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1990, 12, 24), QStringLiteral("Weihnachten"));           // 0
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1990, 1, 1), QStringLiteral("Fern"))->DatumZeit = 1e300; // 1
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1000000000, 3, 18), QStringLiteral("Jubiläum [2000]"));  // 2
    eintrag(liste, TerminTyp::Jaehrlich, QDate(1990, 1, 1), QStringLiteral("Nichts"))->DatumZeit =
        std::nan(""); // 3

    const QList<JaehrlicheZeile> zeilen = jaehrlicheZeilen(liste, Kategorien());
    QCOMPARE(zeilen.size(), 4);
    // The value 1e300, the date in the year 1000000000 and NaN all come first, in list order 1, 2,
    // 3, with empty date and sign columns.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(zeilen.at(i).index, i + 1);
        QCOMPARE(zeilen.at(i).datum, QString());
        QCOMPARE(zeilen.at(i).sternzeichen, QString());
    }
    // The one readable day sorts after them.
    QCOMPARE(zeilen.at(3).datum, QStringLiteral("12 / 24"));
}

// Expects deleted and non-series entries left out and the rows sorted by text: Aikido, Chor, yoga.
void TestListenTabs::seriesRows()
{
    TerminListe liste;
    TerminPtr yoga = eintrag(liste, TerminTyp::Serie, QDate(2025, 3, 3), QStringLiteral("yoga"));
    yoga->STconfi = 1;
    yoga->STconfiNumber = 2;
    eintrag(liste, TerminTyp::Serie, QDate(2025, 3, 4), QStringLiteral("Chor"))->STconfi = 3002;
    eintrag(liste, TerminTyp::Serie, QDate(2025, 3, 5), QStringLiteral("Aikido"));
    eintrag(liste, TerminTyp::Serie, QDate(2025, 3, 5), QStringLiteral("Alt"))->del = 1;
    eintrag(liste, TerminTyp::Jaehrlich, QDate(2025, 3, 5), QStringLiteral("Jährlich"));

    const QList<SerienZeile> zeilen = serienZeilen(liste);
    QCOMPARE(zeilen.size(), 3);
    QCOMPARE(zeilen.at(0).text, QStringLiteral("Aikido"));
    QCOMPARE(zeilen.at(1).text, QStringLiteral("Chor"));
    QCOMPARE(zeilen.at(2).text, QStringLiteral("yoga"));
    QCOMPARE(zeilen.at(2).index, 0);
    // The time column holds the rule text that STregeltext gives for the same entry.
    QCOMPARE(zeilen.at(2).zeitpunkt, STregeltext(*yoga));
    QVERIFY(!zeilen.at(2).zeitpunkt.isEmpty());

    // Changing Yoga to Aikido... moves it to the top: equal texts keep entry order.
    yoga->Text = QStringLiteral("Aikido am Montag");
    // Aikido, entry 2, stays at row 0, so the renamed entry 0 sorts directly behind it at row 1.
    QCOMPARE(serienZeilen(liste).at(1).index, 0);
}

// A position still inside the table stays. A position past the end moves to the last row, anzahl −
// 1, so 4 of 4 gives 3. An empty table gives -1.
void TestListenTabs::rowAfterChange_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("anzahl");
    QTest::addColumn<int>("zeile");
    QTest::newRow("same position") << 2 << 5 << 2;
    QTest::newRow("the last row was deleted") << 4 << 4 << 3;
    QTest::newRow("table now empty") << 0 << 0 << -1;
    QTest::newRow("first row") << 0 << 3 << 0;
}

void TestListenTabs::rowAfterChange()
{
    QFETCH(int, position);
    QFETCH(int, anzahl);
    QFETCH(int, zeile);
    QCOMPARE(zeileNachAenderung(position, anzahl), zeile);
}

QTEST_GUILESS_MAIN(TestListenTabs)
#include "TestListenTabs.moc"
