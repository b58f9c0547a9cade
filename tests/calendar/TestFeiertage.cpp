/*
 * Tests the holiday code: HolTabelle, a table stored as bytes with cells separated by a 0 byte and
 * each row ended by a 1 byte, read and written in memory and as files; Feiertage, which turns
 * table rows into dates for a year and into the holiday text of a day; and Jahreszeiten for the
 * season starts. Zeilendatum works from a base date or Easter, an optional weekday rule and a day
 * offset. FeiertagsText joins the holidays of the chosen state column, additional rows picked by
 * one flag string and seasons picked by a second, in that order. Easter is checked against two
 * separately written formulas, and loading is checked for missing, cut and out-of-folder files.
 */
#include "calendar/Feiertage.h"
#include "calendar/HolTabelle.h"
#include "calendar/Jahreszeiten.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace tirsanel;

namespace {

using Zeilen = QList<QStringList>;

// Bytes of a literal including embedded 0 bytes.
template <std::size_t N> QByteArray roh(const char (&text)[N])
{
    // N − 1 drops the literal's closing zero while keeping embedded zero bytes, at which the const
    // char* constructor of QByteArray would stop.
    return QByteArray(text, N - 1);
}

// Easter after Meeus/Jones/Butcher, a method independent of the one under test.
QDate osternAnonym(int y)
{
    const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const int monat = (h + l - 7 * m + 114) / 31, tag = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(y, monat, tag);
}

// The short rule that holds for 1900 to 2099 only.
QDate osternKurz(int y)
{
    // For 2024: 2024 % 19 = 10, (204 − 110) % 30 = 4, (2024 + 506 + 4 − 13) % 7 = 1, d = 4 − 1 +
    // 28 = 31, giving 31 March.
    int a = (204 - 11 * (y % 19)) % 30;
    if (a == 28 || a == 29)
        --a;
    int d = a - ((y + y / 4 + a - 13) % 7) + 28;
    int monat = 3;
    // Days past 31 roll into April: for 2025, a = 23 and the weekday term is 0, so d = 51 − 31 =
    // 20, giving 20 April.
    if (d >= 32) {
        d -= 31;
        monat = 4;
    }
    return QDate(y, monat, d);
}

// A small country table with two states, broken rows between good ones.
HolTabelle landTabelle()
{
    // Columns are name, base date, weekday rule, offset and note, then one per state; the rows
    // Kaputt, Schlecht, Versatz and Frei yield no date and must not stop the good rows after them.
    return HolTabelle(Zeilen{
        {"Name", "Datum", "Wochentag", "Tage", "Hinweis", "Nord", "Sued"},
        {"Ostermontag", "Easter", "0", "1", "", "#", "#"},
        {"Kaputt", "31.02", "0", "0", "", "#", "#"},
        {"Bettag", "22.11", "We-", "0", "", "#", "1"},
        {"Schlecht", "Ostern", "0", "0", "", "#", "#"},
        {"Maifeier", "01.05", "0", "0", "", "0", "#"},
        {"Versatz", "01.05", "0", "x", "", "#", "#"},
        {"Frei", "", "0", "0", "", "#", "#"},
        {"Erster", "03.10", "0", "0", "", "1", "#"},
        {"Zweiter", "03.10", "0", "0", "", "#", "1"},
        {"Vorabend", "24.12", "0", "0", "", "*", ""},
        {"Lenz", "20.03", "0", "0", "", "#", "0"},
    });
}

HolTabelle additionalTabelle()
{
    // Additional flags address data rows by position: 1 Muttertag, 2 Lenzfest, 3 Leer, 4
    // Sommerzeit, the empty Leer row counting too.
    return HolTabelle(Zeilen{
        {"Name", "Datum", "Wochentag", "Tage", "Hinweis", "Alle"},
        {"Muttertag", "08.05", "Su", "0", "", "1"},
        {"Lenzfest", "20.03", "0", "0", "", "1"},
        {"Leer", "", "0", "0", "", "1"},
        {"Sommerzeit", "31.03", "Su-", "0", "", "1"},
    });
}

} // namespace

// Each private slot is one QtTest case; a slot with a _data partner runs once per row added there.
class TestFeiertage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabelleLesen_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Zeilen>("erwartet");
        QTest::newRow("zwei Zeilen") << roh("A\0B\1c\0d\1") << Zeilen{{"A", "B"}, {"c", "d"}};
        QTest::newRow("leere Datei") << QByteArray() << Zeilen{};
        // Three 0-or-1 bytes with nothing between them still make three empty cells.
        QTest::newRow("leere Zellen") << roh("\0\0\1") << Zeilen{{"", "", ""}};
        QTest::newRow("Umlaute") << roh("Thüringen\0Buß\1") << Zeilen{{"Thüringen", "Buß"}};
        // Bytes after the last row end are dropped, as is a final row cut off before its 1 byte.
        QTest::newRow("Rest ohne Ende") << roh("a\0b\1trailing") << Zeilen{{"a", "b"}};
        QTest::newRow("abgeschnittene Zeile") << roh("a\0b\1c\0d\0") << Zeilen{{"a", "b"}};
        // Data with no row end at all gives no rows.
        QTest::newRow("nur Rest") << roh("abc") << Zeilen{};
    }
    void tabelleLesen()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Zeilen, erwartet);
        const HolTabelle t = HolTabelle::ausBytes(bytes);
        QCOMPARE(t, HolTabelle(erwartet));
    }

    void tabelleSchreiben_data()
    {
        QTest::addColumn<Zeilen>("zeilen");
        QTest::addColumn<QByteArray>("bytes");
        // ä is written as its UTF-8 bytes, and an empty last cell still gets its 0 byte before the
        // row end.
        QTest::newRow("rechteckig") << Zeilen{{"A", "B"}, {"ä", ""}} << roh("A\0B\1\xc3\xa4\0\1");
        // Short rows are padded with empty cells to the widest row, here three cells.
        QTest::newRow("kurze Zeile aufgefüllt") << Zeilen{{"A", "B", "C"}, {"x"}} << roh("A\0B\0C\1x\0\0\1");
        // Bytes 0 and 1 inside a cell are removed, so they cannot split cells or rows.
        QTest::newRow("Trennzeichen entfernt")
            << Zeilen{{QString("a") + QChar(0) + "b", QString("c") + QChar(1)}} << roh("ab\0c\1");
        QTest::newRow("leer") << Zeilen{} << QByteArray();
    }
    void tabelleSchreiben()
    {
        QFETCH(Zeilen, zeilen);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HolTabelle(zeilen).alsBytes(), bytes);
    }

    void tabelleAlsDatei()
    {
        QTemporaryDir dir;
        const QString pfad = dir.filePath(QStringLiteral("Österreich.hol"));
        const HolTabelle t = landTabelle();
        // A round trip through a file whose name holds an umlaut must give an equal table.
        QVERIFY(t.speichereDatei(pfad));
        QCOMPARE(HolTabelle::ladeDatei(pfad), t);
        // A missing file loads as an empty table.
        QVERIFY(HolTabelle::ladeDatei(dir.filePath(QStringLiteral("fehlt.hol"))).isEmpty());
        // State names are the header cells from the sixth column on.
        QCOMPARE(t.bundeslaender(), (QStringList{"Nord", "Sued"}));
        // An out-of-range row or column gives an empty string.
        QCOMPARE(t.zelle(99, 1), QString());
        QCOMPARE(t.zelle(0, 99), QString());
    }

    void bundeslaenderNurBeiGenugSpalten_data()
    {
        QTest::addColumn<Zeilen>("zeilen");
        QTest::addColumn<QStringList>("erwartet");
        QTest::newRow("sechs Spalten")
            << Zeilen{{"N", "D", "W", "T", "H", "Land"}, {"x", "01.01", "0", "0", "", "#"}}
            << QStringList{"Land"};
        QTest::newRow("fünf Spalten")
            << Zeilen{{"N", "D", "W", "T", "H"}, {"x", "01.01", "0", "0", ""}} << QStringList{};
        // States need at least six columns and at least one data row; a header alone yields none.
        QTest::newRow("nur Kopf") << Zeilen{{"N", "D", "W", "T", "H", "Land"}} << QStringList{};
    }
    void bundeslaenderNurBeiGenugSpalten()
    {
        QFETCH(Zeilen, zeilen);
        QFETCH(QStringList, erwartet);
        QCOMPARE(HolTabelle(zeilen).bundeslaender(), erwartet);
    }

    void zeilendatum_data()
    {
        QTest::addColumn<QString>("basis");
        QTest::addColumn<QString>("wochentag");
        QTest::addColumn<QString>("versatz");
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QDate>("erwartet");
        // Base dates take dd.mm or d.m; "Easter" stands for Easter Sunday of the year, and the
        // offset adds days to it.
        QTest::newRow("fester Tag") << "03.10"
                                    << "0"
                                    << "0" << 2024 << QDate(2024, 10, 3);
        QTest::newRow("einstellig") << "1.5"
                                    << "0"
                                    << "0" << 2024 << QDate(2024, 5, 1);
        // Easter 2024 is 31 March, so offset 1 gives 1 April; Easter 2025 is 20 April, so −2 gives
        // 18 April.
        QTest::newRow("Ostermontag") << "Easter"
                                     << "0"
                                     << "1" << 2024 << QDate(2024, 4, 1);
        QTest::newRow("Karfreitag") << "Easter"
                                    << "0"
                                    << "-2" << 2025 << QDate(2025, 4, 18);
        // A two-letter code moves forward to that weekday, a trailing '-' backward, and a day
        // already on it stays: 22 November 2023 is a Wednesday, 22 November 2024 a Friday, so We-
        // goes back to 20 November.
        QTest::newRow("Bettag ist Mittwoch") << "22.11"
                                             << "We-"
                                             << "0" << 2023 << QDate(2023, 11, 22);
        QTest::newRow("Bettag davor") << "22.11"
                                      << "We-"
                                      << "0" << 2024 << QDate(2024, 11, 20);
        QTest::newRow("Sonntag vorwärts") << "08.05"
                                          << "Su"
                                          << "0" << 2024 << QDate(2024, 5, 12);
        // Text holding no known code, lowercase "mo" included, counts as Sunday: 8 May 2024 is a
        // Wednesday, the next Sunday is 12 May.
        QTest::newRow("kein Kürzel heißt Sonntag") << "08.05"
                                                   << "irgendwas"
                                                   << "0" << 2024 << QDate(2024, 5, 12);
        QTest::newRow("Kürzel mit Groß-/Kleinschreibung") << "08.05"
                                                          << "mo"
                                                          << "0" << 2024 << QDate(2024, 5, 12);
        // When a cell names several days, Saturday is tested first: from Monday 1 January 2024,
        // the result is Saturday 6 January, not Friday 5 January.
        QTest::newRow("Samstag vor Freitag geprüft") << "01.01"
                                                     << "FrSa"
                                                     << "0" << 2024 << QDate(2024, 1, 6);
        // The weekday rule comes before the offset: 1 September 2024 is already a Sunday, plus 4
        // days gives 5 September.
        QTest::newRow("Wochentag dann Versatz") << "01.09"
                                                << "Su"
                                                << "4" << 2024 << QDate(2024, 9, 5);
        QTest::newRow("letzter Sonntag") << "31.10"
                                         << "Su-"
                                         << "0" << 2024 << QDate(2024, 10, 27);
        QTest::newRow("schon Zieltag") << "01.01"
                                       << "Su-"
                                       << "0" << 2023 << QDate(2023, 1, 1);
        QTest::newRow("Schalttag") << "29.02"
                                   << "0"
                                   << "0" << 2024 << QDate(2024, 2, 29);
        // Dates that don't exist, or that rules move into another year, give an invalid QDate: Sa-
        // from 1 January 2024 would reach 30 December 2023, and +1 from 31 December reaches the
        // next year.
        QTest::newRow("Schalttag fehlt") << "29.02"
                                         << "0"
                                         << "0" << 2023 << QDate();
        QTest::newRow("ins Vorjahr") << "01.01"
                                     << "Sa-"
                                     << "0" << 2024 << QDate();
        QTest::newRow("ins Folgejahr") << "31.12"
                                       << "0"
                                       << "1" << 2024 << QDate();
        // An empty base, an unknown word, 31 February, a full date with year and a non-numeric
        // offset also give an invalid date.
        QTest::newRow("leere Basis") << ""
                                     << "0"
                                     << "0" << 2024 << QDate();
        QTest::newRow("unbekanntes Wort") << "Ostern"
                                          << "0"
                                          << "0" << 2024 << QDate();
        QTest::newRow("kein Tag") << "31.02"
                                  << "0"
                                  << "0" << 2024 << QDate();
        QTest::newRow("Text statt Datum") << "1.5.2024"
                                          << "0"
                                          << "0" << 2024 << QDate();
        QTest::newRow("Versatz kein Zahl") << "01.05"
                                           << "0"
                                           << "zwei" << 2024 << QDate();
        // Empty weekday and offset cells leave the base date as it is.
        QTest::newRow("leere Regelzellen") << "01.05"
                                           << ""
                                           << "" << 2024 << QDate(2024, 5, 1);
        // Holy Week is the week before Easter Sunday (2026: 29.03. to 04.04.).
        QTest::newRow("Karwoche: Donnerstag darin") << "01.04"
                                                    << "Th Karwoche"
                                                    << "0" << 2026 << QDate(2026, 4, 9);
        QTest::newRow("Karwoche: Donnerstag danach") << "01.04"
                                                     << "Th Karwoche"
                                                     << "0" << 2029 << QDate(2029, 4, 5);
        QTest::newRow("Karwoche: Donnerstag davor") << "01.04"
                                                    << "Th Karwoche"
                                                    << "0" << 2030 << QDate(2030, 4, 4);
        QTest::newRow("Karwoche: Palmsonntag") << "29.03"
                                               << "Su Karwoche"
                                               << "0" << 2026 << QDate(2026, 4, 5);
        QTest::newRow("Karwoche: Karsamstag") << "04.04"
                                              << "Sa Karwoche"
                                              << "0" << 2026 << QDate(2026, 4, 11);
        // Easter Sunday itself, 5 April 2026, lies outside the week and stays.
        QTest::newRow("Karwoche: Ostersonntag bleibt") << "05.04"
                                                       << "Su Karwoche"
                                                       << "0" << 2026 << QDate(2026, 4, 5);
        // Searching backward from 5 April reaches 2 April, which is still pushed forward to 9
        // April.
        QTest::newRow("Karwoche: rückwärts gesucht") << "05.04"
                                                     << "Th- Karwoche"
                                                     << "0" << 2026 << QDate(2026, 4, 9);
        // The offset applies after the Karwoche shift: 9 April plus 1 gives 10 April.
        QTest::newRow("Karwoche: dann Versatz") << "01.04"
                                                << "Th Karwoche"
                                                << "1" << 2026 << QDate(2026, 4, 10);
        QTest::newRow("ohne Karwoche bleibt der Tag darin") << "02.04"
                                                            << "0"
                                                            << "0" << 2026 << QDate(2026, 4, 2);
        // The keyword is matched only as written; uppercase KARWOCHE is ignored and 2 April stays.
        QTest::newRow("Karwoche: groß geschrieben") << "01.04"
                                                    << "Th KARWOCHE"
                                                    << "0" << 2026 << QDate(2026, 4, 2);
    }
    void zeilendatum()
    {
        QFETCH(QString, basis);
        QFETCH(QString, wochentag);
        QFETCH(QString, versatz);
        QFETCH(int, jahr);
        QFETCH(QDate, erwartet);
        // Four columns with the rule in data row 1; row 7 lies past the end.
        const HolTabelle t(Zeilen{{"N", "D", "W", "T"}, {"x", basis, wochentag, versatz}});
        QCOMPARE(Feiertage::Zeilendatum(t, 1, jahr), erwartet);
        QCOMPARE(Feiertage::Zeilendatum(t, 7, jahr), QDate());
    }

    void osternBekannteTage_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QDate>("erwartet");
        // 22 March and 25 April, the earliest and latest possible Easter days, each appear twice.
        const QList<QDate> tage{QDate(1818, 3, 22), QDate(1943, 4, 25), QDate(1954, 4, 18),
                                QDate(2000, 4, 23), QDate(2008, 3, 23), QDate(2011, 4, 24),
                                QDate(2024, 3, 31), QDate(2025, 4, 20), QDate(2026, 4, 5),
                                QDate(2038, 4, 25), QDate(2100, 3, 28), QDate(2285, 3, 22)};
        for (const QDate& d : tage)
            QTest::addRow("%d", d.year()) << d.year() << d;
    }
    void osternBekannteTage()
    {
        QFETCH(int, jahr);
        QFETCH(QDate, erwartet);
        QCOMPARE(Feiertage::Ostern(jahr), erwartet);
    }

    void osternAllerJahre()
    {
        // Every year from 1583 to 4099 against the Meeus/Jones/Butcher formula; the short rule is
        // compared only inside its range.
        for (int y = 1583; y <= 4099; ++y)
            QCOMPARE(Feiertage::Ostern(y), osternAnonym(y));
        for (int y = 1900; y <= 2099; ++y)
            QCOMPARE(Feiertage::Ostern(y), osternKurz(y));
        // Outside its range the short rule drifts (Saturday 27.03.2100); the date must not.
        QCOMPARE(Feiertage::Ostern(2100).dayOfWeek(), int(Qt::Sunday));
        // Year 0 gives an invalid date.
        QVERIFY(!Feiertage::Ostern(0).isValid());
    }

    void feiertagsText_data()
    {
        QTest::addColumn<int>("land");
        QTest::addColumn<QString>("additional");
        QTest::addColumn<QString>("spezial");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("erwartet");
        // With state 0 (Nord), a '#' cell shows the name with '#' in front, '*' with '*', '1'
        // shows the plain name and '0' or an empty cell hides it; each shown name is followed by a
        // space.
        QTest::newRow("Ostermontag gesetzlich") << 0 << ""
                                                << "" << QDate(2024, 4, 1) << "#Ostermontag ";
        QTest::newRow("Bettag 2023") << 0 << ""
                                     << "" << QDate(2023, 11, 22) << "#Bettag ";
        QTest::newRow("Bettag 2024") << 0 << ""
                                     << "" << QDate(2024, 11, 20) << "#Bettag ";
        QTest::newRow("Bettag ohne Marke") << 1 << ""
                                           << "" << QDate(2024, 11, 20) << "Bettag ";
        QTest::newRow("Marke 0 nicht gezeigt") << 0 << ""
                                               << "" << QDate(2024, 5, 1) << "";
        QTest::newRow("Marke # im anderen Land") << 1 << ""
                                                 << "" << QDate(2024, 5, 1) << "#Maifeier ";
        // Several holidays on one day come in row order; on 3 October state 0 gives Erster plain
        // and Zweiter with '#'.
        QTest::newRow("erst 1 dann #") << 0 << ""
                                       << "" << QDate(2024, 10, 3) << "Erster #Zweiter ";
        QTest::newRow("erst # dann 1") << 1 << ""
                                       << "" << QDate(2024, 10, 3) << "#Erster Zweiter ";
        QTest::newRow("Stern") << 0 << ""
                               << "" << QDate(2024, 12, 24) << "*Vorabend ";
        QTest::newRow("leere Marke") << 1 << ""
                                     << "" << QDate(2024, 12, 24) << "";
        // State -1 reads no country table; additional "11" picks Muttertag and Lenzfest, and
        // spezial "1" adds the spring start with no trailing space.
        QTest::newRow("kein Land gewählt") << -1 << "11"
                                           << "1" << QDate(2025, 3, 20) << "Lenzfest Frühlingsanfang";
        // A state index past the state columns shows no country holiday.
        QTest::newRow("Land jenseits der Spalten") << 5 << ""
                                                   << "" << QDate(2024, 4, 1) << "";
        // Country holidays come first, then additional rows, then the season name.
        QTest::newRow("Land, Zusatz, Jahreszeit")
            << 0 << "01"
            << "1" << QDate(2025, 3, 20) << "#Lenz Lenzfest Frühlingsanfang";
        QTest::newRow("Zusatz aus") << 0 << "00"
                                    << "0" << QDate(2025, 3, 20) << "#Lenz ";
        QTest::newRow("Zusatz Sonntagsregel") << 0 << "1"
                                              << "" << QDate(2024, 5, 12) << "Muttertag ";
        // Flags shorter than the row number count as 0, so Sommerzeit, row 4, stays hidden with
        // "1".
        QTest::newRow("kurze Flags zählen als 0") << 0 << "1"
                                                  << "" << QDate(2024, 3, 31) << "";
        // "0001" picks row 4: Su- from 31 March 2024, already a Sunday, keeps that day.
        QTest::newRow("Zeilennummer trotz leerer Zeile") << 0 << "0001"
                                                         << "" << QDate(2024, 3, 31) << "Sommerzeit ";
        // Spring 2011 began on 21 March, so the 20th shows nothing.
        QTest::newRow("Frühling 2011") << -1 << ""
                                       << "1" << QDate(2011, 3, 21) << "Frühlingsanfang";
        QTest::newRow("Frühling 2011 nicht am 20.") << -1 << ""
                                                    << "1" << QDate(2011, 3, 20) << "";
        // Position 2 of the spezial flags selects summer, 3 autumn and 4 winter; "1011" lacks
        // position 2 and so hides 20 June 2024.
        QTest::newRow("Sommer nur mit Flag 2") << -1 << ""
                                               << "1011" << QDate(2024, 6, 20) << "";
        QTest::newRow("Sommer 2024") << -1 << ""
                                     << "0100" << QDate(2024, 6, 20) << "Sommeranfang";
        QTest::newRow("Herbst 2024") << -1 << ""
                                     << "0010" << QDate(2024, 9, 22) << "Herbstanfang";
        QTest::newRow("Winter 2024") << -1 << ""
                                     << "0001" << QDate(2024, 12, 21) << "Winteranfang";
        // An invalid date gives an empty text even with every flag set.
        QTest::newRow("ungültiges Datum") << 0 << "1111"
                                          << "1111" << QDate() << "";
    }
    void feiertagsText()
    {
        QFETCH(int, land);
        QFETCH(QString, additional);
        QFETCH(QString, spezial);
        QFETCH(QDate, datum);
        QFETCH(QString, erwartet);
        Feiertage f;
        f.setTabellen(landTabelle(), additionalTabelle());
        f.setBundesland(land);
        f.setAdditionalFlags(additional);
        f.setSpezialFlags(spezial);
        QCOMPARE(f.FeiertagsText(datum), erwartet);
        // istGesetzlich is true only when the text starts with '#', so "Erster #Zweiter " gives
        // false although it holds a '#' name.
        QCOMPARE(Feiertage::istGesetzlich(f.FeiertagsText(datum)), erwartet.startsWith(u'#'));
    }

    void ladenAusDemDatenordner()
    {
        QTemporaryDir dir;
        QVERIFY(landTabelle().speichereDatei(dir.filePath(QStringLiteral("Nordsüd.hol"))));
        QVERIFY(additionalTabelle().speichereDatei(dir.filePath(QStringLiteral("additional.hol"))));

        Feiertage f;
        // Loads the country file and additional.hol from the folder, with state 0 and additional
        // and spezial flags "1".
        f.FeiertageLaden(dir.path(), QStringLiteral("Nordsüd.hol"), 0, QStringLiteral("1"),
                         QStringLiteral("1"));
        QCOMPARE(f.bundesland(), 0);
        QCOMPARE(f.FeiertagsText(QDate(2024, 4, 1)), QStringLiteral("#Ostermontag "));
        QCOMPARE(f.FeiertagsText(QDate(2024, 5, 12)), QStringLiteral("Muttertag "));
        // additionalNamen lists the name cell of each additional data row, the dateless Leer
        // included.
        QCOMPARE(f.additionalNamen(), (QStringList{"Muttertag", "Lenzfest", "Leer", "Sommerzeit"}));

        // A new load starts from empty tables.
        f.FeiertageLaden(dir.path(), QString(), 0, QString(), QString());
        // An empty file name leaves the country table empty; a missing file does the same while
        // additional.hol still loads.
        QVERIFY(f.landTabelle().isEmpty());
        QCOMPARE(f.FeiertagsText(QDate(2024, 4, 1)), QString());
        f.FeiertageLaden(dir.path(), QStringLiteral("Fehlt.hol"), 0, QString(), QString());
        QVERIFY(f.landTabelle().isEmpty());
        QVERIFY(!f.additionalTabelle().isEmpty());

        // Only files of the data folder itself are read.
        QDir(dir.path()).mkdir(QStringLiteral("unter"));
        // A name leading out of the folder through ../ loads nothing, and the subfolder has no
        // additional.hol of its own.
        f.FeiertageLaden(dir.filePath(QStringLiteral("unter")), QStringLiteral("../Nordsüd.hol"), 0, {}, {});
        QVERIFY(f.landTabelle().isEmpty());
        QVERIFY(f.additionalTabelle().isEmpty());
    }

    void kaputteDateiLaedtWasGeht()
    {
        QTemporaryDir dir;
        QByteArray bytes = landTabelle().alsBytes();
        bytes.chop(5); // cut inside the last row
        // The appended bytes continue the cut row without a row end, so that tail is dropped as a
        // whole.
        test::writeAll(dir.filePath(QStringLiteral("Kurz.hol")), bytes + roh("\xff\xfe"));
        Feiertage f;
        f.FeiertageLaden(dir.path(), QStringLiteral("Kurz.hol"), 0, {}, {});
        // Only the cut last row, Lenz, is lost, so 20 March 2025 shows nothing while Easter Monday
        // 2024 still does.
        QCOMPARE(f.landTabelle().zeilen(), landTabelle().zeilen() - 1);
        QCOMPARE(f.FeiertagsText(QDate(2024, 4, 1)), QStringLiteral("#Ostermontag "));
        QCOMPARE(f.FeiertagsText(QDate(2025, 3, 20)), QString());
    }

    void laenderEinesOrdners()
    {
        QTemporaryDir dir;
        // The names cover a lowercase name, an uppercase extension, additional.hol, a name that is
        // only the extension and a file of another type.
        for (const char* name : {"Schweiz.hol", "Österreich.hol", "deutschland.hol", "additional.hol", ".hol",
                                 "Notizen.txt", "Kanada.HOL"})
            test::writeAll(dir.filePath(QString::fromUtf8(name)), "x\1");
        // Names lose their extension; additional.hol, ".hol" and the .txt file are left out, .HOL
        // counts, and "deutschland" sorts before "Kanada" regardless of case.
        QCOMPARE(Feiertage::laender(dir.path()),
                 (QStringList{"deutschland", "Kanada", "Österreich", "Schweiz"}));
        // A missing folder gives an empty list.
        QVERIFY(Feiertage::laender(dir.filePath(QStringLiteral("fehlt"))).isEmpty());
        QVERIFY(landTabelle().speichereDatei(dir.filePath(QStringLiteral("Schweiz.hol"))));
        QCOMPARE(Feiertage::bundeslaender(dir.filePath(QStringLiteral("Schweiz.hol"))),
                 (QStringList{"Nord", "Sued"}));
        // A file of one cell has no state columns.
        QVERIFY(Feiertage::bundeslaender(dir.filePath(QStringLiteral("Notizen.txt"))).isEmpty());
    }

    void flags()
    {
        // Flag positions count from 1: "01" has position 2 set, while position 0 and positions
        // past the end read as false.
        QVERIFY(Feiertage::flag(QStringLiteral("01"), 2));
        QVERIFY(!Feiertage::flag(QStringLiteral("01"), 1));
        QVERIFY(!Feiertage::flag(QStringLiteral("01"), 3));
        QVERIFY(!Feiertage::flag(QStringLiteral("11"), 0));
        // flagsText writes one '1' or '0' per bool in order.
        QCOMPARE(Feiertage::flagsText({true, false, true}), QStringLiteral("101"));
    }

    // Table of the season days in the years 2002 to 2020 as they have always been shown;
    // the computed days must agree, in the German time zone.
    void jahreszeitenWieBisher_data()
    {
        QTest::addColumn<int>("jahr");
        // Years listed here leave the usual days 20 March, 21 June, 23 September and 22 December
        // for 21 March, 20 June, 22 September and 21 December.
        const QList<int> fruehling21{2003, 2007, 2011};
        const QList<int> sommer20{2020};
        const QList<int> herbst22{2004, 2008, 2009, 2012, 2013, 2016, 2017, 2020};
        const QList<int> winter21{2004, 2005, 2008, 2009, 2012, 2013, 2016, 2017, 2018, 2020};
        QTest::addColumn<QList<QDate>>("tage");
        for (int y = 2002; y <= 2020; ++y) {
            QTest::addRow("%d", y) << y
                                   << QList<QDate>{QDate(y, 3, fruehling21.contains(y) ? 21 : 20),
                                                   QDate(y, 6, sommer20.contains(y) ? 20 : 21),
                                                   QDate(y, 9, herbst22.contains(y) ? 22 : 23),
                                                   QDate(y, 12, winter21.contains(y) ? 21 : 22)};
        }
        QTest::addRow("2024") << 2024
                              << QList<QDate>{QDate(2024, 3, 20), QDate(2024, 6, 20), QDate(2024, 9, 22),
                                              QDate(2024, 12, 21)};
        QTest::addRow("2025") << 2025
                              << QList<QDate>{QDate(2025, 3, 20), QDate(2025, 6, 21), QDate(2025, 9, 22),
                                              QDate(2025, 12, 21)};
    }
    void jahreszeitenWieBisher()
    {
        QFETCH(int, jahr);
        QFETCH(QList<QDate>, tage);
        // Index j runs spring, summer, autumn, winter, the order the names and moments below also
        // use.
        for (int j = 0; j < 4; ++j)
            QCOMPARE(Jahreszeiten::beginnTag(jahr, static_cast<Jahreszeit>(j)), tage.at(j));
    }

    // Published moments (UTC, to the minute); the computation is good to about a minute.
    void jahreszeitenZeitpunkt_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<int>("jahreszeit");
        QTest::addColumn<QDateTime>("erwartet");
        // Expected moments are built in UTC, so the comparison does not depend on the local time
        // zone.
        auto utc = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        QTest::newRow("Sommer 1962") << 1962 << 1 << utc(1962, 6, 21, 21, 24);
        QTest::newRow("Winter 2014") << 2014 << 3 << utc(2014, 12, 21, 23, 3);
        QTest::newRow("Frühling 2024") << 2024 << 0 << utc(2024, 3, 20, 3, 6);
        QTest::newRow("Sommer 2024") << 2024 << 1 << utc(2024, 6, 20, 20, 51);
        QTest::newRow("Herbst 2024") << 2024 << 2 << utc(2024, 9, 22, 12, 44);
        QTest::newRow("Winter 2024") << 2024 << 3 << utc(2024, 12, 21, 9, 20);
        QTest::newRow("Frühling 2025") << 2025 << 0 << utc(2025, 3, 20, 9, 1);
        QTest::newRow("Herbst 2025") << 2025 << 2 << utc(2025, 9, 22, 18, 19);
    }
    void jahreszeitenZeitpunkt()
    {
        QFETCH(int, jahr);
        QFETCH(int, jahreszeit);
        QFETCH(QDateTime, erwartet);
        const QDateTime t = Jahreszeiten::beginnUtc(jahr, static_cast<Jahreszeit>(jahreszeit));
        // Allows two minutes either way around the published minute.
        QVERIFY2(std::abs(t.secsTo(erwartet)) <= 120, qPrintable(t.toString(Qt::ISODate)));
    }

    void jahreszeitenNamen()
    {
        QCOMPARE(Jahreszeiten::name(Jahreszeit::Fruehling), QStringLiteral("Frühlingsanfang"));
        QCOMPARE(Jahreszeiten::name(Jahreszeit::Sommer), QStringLiteral("Sommeranfang"));
        QCOMPARE(Jahreszeiten::name(Jahreszeit::Herbst), QStringLiteral("Herbstanfang"));
        QCOMPARE(Jahreszeiten::name(Jahreszeit::Winter), QStringLiteral("Winteranfang"));
    }
};

QTEST_GUILESS_MAIN(TestFeiertage)
#include "TestFeiertage.moc"
