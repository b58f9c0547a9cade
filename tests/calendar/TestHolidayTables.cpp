/*
 * Checks the holiday tables in the program directory against known dates through the Feiertage
 * API. Helpers in the anonymous namespace find a country's .hol file, load a Feiertage for one
 * state by its position in that table's state list, and scan a year for public holidays.
 * Data-driven Qt tests compare either a year's full list of public holidays or the exact text for
 * one date. In that text each name ends in a space and may start with '#' or '*'. Further tests
 * cover table shape, the additional table switched on by a flag string, and one movable Glarus
 * date.
 */
#include "calendar/Feiertage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

using namespace tirsanel;

namespace {

// Expected names and order of the German states. tabellenSindDa compares both, and laden depends
// on this order because it passes a position rather than a name.
const QStringList kDeutschland{"Baden-Württemberg",
                               "Bayern",
                               "Berlin",
                               "Brandenburg",
                               "Bremen",
                               "Hamburg",
                               "Hessen",
                               "Mecklenburg-Vorpommern",
                               "Niedersachsen",
                               "Nordrhein-Westfalen",
                               "Rheinland-Pfalz",
                               "Saarland",
                               "Sachsen",
                               "Sachsen-Anhalt",
                               "Schleswig-Holstein",
                               "Thüringen"};
// Expected Austrian states in table order, compared as a whole list.
const QStringList kOesterreich{"Burgenland",     "Kärnten",    "Niederösterreich",
                               "Oberösterreich", "Salzburg",   "Steiermark",
                               "Tirol",          "Vorarlberg", "Wien"};

// Builds the full path "<land>.hol" inside the program directory for the static list queries,
// while laden passes directory and file name separately.
QString tabelle(const QString& land)
{
    return QDir(test::programDir()).filePath(land + QStringLiteral(".hol"));
}

Feiertage laden(const QString& land, const QString& bundesland, const QString& additionalFlags = {})
{
    Feiertage f;
    // indexOf gives -1 for a name that is not in the list, and that value is passed on as it is.
    const int index = static_cast<int>(Feiertage::bundeslaender(tabelle(land)).indexOf(bundesland));
    // Selects the state by row position, e.g. "Berlin" is index 2 in kDeutschland.
    f.FeiertageLaden(test::programDir(), land + QStringLiteral(".hol"), index, additionalFlags, QString());
    return f;
}

// "dd.mm" of every day of the year whose text marks it as a public holiday.
QStringList gesetzlicheFeiertage(const Feiertage& f, int jahr)
{
    QStringList tage;
    // Steps day by day until addDays crosses into the next year, so 2024 checks 366 days and 2025
    // checks 365. Results come out in calendar order, which the expected lists rely on.
    for (QDate d(jahr, 1, 1); d.year() == jahr; d = d.addDays(1)) {
        // Judges the whole text for the day. In the expected data, dates whose text starts with
        // '#' are listed, while '*' dates such as 15.08 in Bayern are not. "dd.MM" zero-pads, so 6
        // January becomes "06.01".
        if (Feiertage::istGesetzlich(f.FeiertagsText(d)))
            tage.append(d.toString(QStringLiteral("dd.MM")));
    }
    return tage;
}

} // namespace

class TestHolidayTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tabellenSindDa()
    {
        // laender finds countries by scanning the directory, and bundeslaender reads one table's
        // state list.
        const QStringList laender = Feiertage::laender(test::programDir());
        for (const char* land : {"Deutschland", "Österreich", "Schweiz"})
            QVERIFY2(laender.contains(QString::fromUtf8(land)), land);
        // additional.hol sits in the same directory (jedeZeileIstLesbar loads it), yet it must not
        // be offered as a country.
        QVERIFY(!laender.contains(QStringLiteral("additional")));
        QCOMPARE(Feiertage::bundeslaender(tabelle(QStringLiteral("Deutschland"))), kDeutschland);
        QCOMPARE(Feiertage::bundeslaender(tabelle(QStringLiteral("Österreich"))), kOesterreich);
        const QStringList kantone = Feiertage::bundeslaender(tabelle(QStringLiteral("Schweiz")));
        // Only the count, first, last and one member of the 26 cantons are pinned, not the whole
        // list.
        QCOMPARE(kantone.size(), 26);
        QCOMPARE(kantone.first(), QStringLiteral("Zürich"));
        QVERIFY(kantone.contains(QStringLiteral("Graubünden")));
        QCOMPARE(kantone.last(), QStringLiteral("Jura"));
    }

    void jedeZeileIstLesbar_data()
    {
        QTest::addColumn<QString>("land");
        // "additional" is included, so its rows must parse just like the country tables.
        for (const char* land : {"Deutschland", "Österreich", "Schweiz", "additional"})
            QTest::newRow(land) << QString::fromUtf8(land);
    }
    void jedeZeileIstLesbar()
    {
        QFETCH(QString, land);
        const HolTabelle t = HolTabelle::ladeDatei(tabelle(land));
        // Needs at least one row after row 0 and at least six columns.
        QVERIFY(t.zeilen() > 1);
        QVERIFY(t.spalten() > 5);
        // Every row, row 0 included, must have exactly spalten() cells, so the table is
        // rectangular.
        for (qsizetype r = 0; r < t.zeilen(); ++r)
            QCOMPARE(t.zeile(r).size(), t.spalten());
        // Starts at row 1, leaving row 0 out of the date check. Each later row must yield a valid
        // 2024 date, and the cell at (0, r) is printed to identify a failing row.
        for (qsizetype r = 1; r < t.zeilen(); ++r)
            QVERIFY2(Feiertage::Zeilendatum(t, r, 2024).isValid(), qPrintable(t.zelle(0, r)));
    }

    void gesetzlicheFeiertageDeutschland_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QStringList>("tage");
        // Splits a space-separated "dd.mm" list. fromLatin1 is enough because these strings hold
        // only digits, dots and spaces.
        auto tage = [](const char* text) { return QString::fromLatin1(text).split(u' '); };
        // Bayern includes Fronleichnam (30.05 in 2024, 19.06 in 2025) and 01.11, but not 15.08.
        QTest::newRow("Bayern 2024")
            << "Bayern" << 2024
            << tage("01.01 06.01 29.03 01.04 01.05 09.05 20.05 30.05 03.10 01.11 25.12 26.12");
        QTest::newRow("Bayern 2025")
            << "Bayern" << 2025
            << tage("01.01 06.01 18.04 21.04 01.05 29.05 09.06 19.06 03.10 01.11 25.12 26.12");
        QTest::newRow("Berlin 2024") << "Berlin" << 2024
                                     << tage("01.01 08.03 29.03 01.04 01.05 09.05 20.05 03.10 25.12 26.12");
        QTest::newRow("Berlin 2026") << "Berlin" << 2026
                                     << tage("01.01 08.03 03.04 06.04 01.05 14.05 25.05 03.10 25.12 26.12");
        // Sachsen's Buß- und Bettag moves each year, 20.11, 19.11 and 18.11, always the Wednesday
        // before 23 November.
        QTest::newRow("Sachsen 2024")
            << "Sachsen" << 2024 << tage("01.01 29.03 01.04 01.05 09.05 20.05 03.10 31.10 20.11 25.12 26.12");
        QTest::newRow("Sachsen 2025")
            << "Sachsen" << 2025 << tage("01.01 18.04 21.04 01.05 29.05 09.06 03.10 31.10 19.11 25.12 26.12");
        QTest::newRow("Sachsen 2026")
            << "Sachsen" << 2026 << tage("01.01 03.04 06.04 01.05 14.05 25.05 03.10 31.10 18.11 25.12 26.12");
        // Thüringen adds 20.09, its Weltkindertag.
        QTest::newRow("Thüringen 2025")
            << "Thüringen" << 2025
            << tage("01.01 18.04 21.04 01.05 29.05 09.06 20.09 03.10 31.10 25.12 26.12");
        // Brandenburg and Hessen also list Easter Sunday and Whit Sunday: 05.04 and 24.05 in 2026,
        // 20.04 and 08.06 in 2025.
        QTest::newRow("Brandenburg 2026")
            << "Brandenburg" << 2026
            << tage("01.01 03.04 05.04 06.04 01.05 14.05 24.05 25.05 03.10 31.10 25.12 26.12");
        QTest::newRow("Hessen 2025")
            << "Hessen" << 2025
            << tage("01.01 18.04 20.04 21.04 01.05 29.05 08.06 09.06 19.06 03.10 25.12 26.12");
        QTest::newRow("Nordrhein-Westfalen 2024")
            << "Nordrhein-Westfalen" << 2024
            << tage("01.01 29.03 01.04 01.05 09.05 20.05 30.05 03.10 01.11 25.12 26.12");
        QTest::newRow("Mecklenburg-Vorpommern 2024")
            << "Mecklenburg-Vorpommern" << 2024
            << tage("01.01 08.03 29.03 01.04 01.05 09.05 20.05 03.10 31.10 25.12 26.12");
        QTest::newRow("Saarland 2024")
            << "Saarland" << 2024
            << tage("01.01 29.03 01.04 01.05 09.05 20.05 30.05 15.08 03.10 01.11 25.12 26.12");
        QTest::newRow("Hamburg 2025")
            << "Hamburg" << 2025 << tage("01.01 18.04 21.04 01.05 29.05 09.06 03.10 31.10 25.12 26.12");
    }
    void gesetzlicheFeiertageDeutschland()
    {
        QFETCH(QString, land);
        QFETCH(int, jahr);
        QFETCH(QStringList, tage);
        // Whole lists are compared, so an extra or missing day fails just like a wrong one.
        QCOMPARE(gesetzlicheFeiertage(laden(QStringLiteral("Deutschland"), land), jahr), tage);
    }

    void texteDeutschland_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("text");
        // The same holiday is marked by state: '#' where it is public (Sachsen), nothing
        // elsewhere. Berlin has no Fronleichnam entry at all, so its text is empty.
        QTest::newRow("Buß- und Bettag Sachsen") << "Sachsen" << QDate(2024, 11, 20) << "#Buß- und Bettag ";
        QTest::newRow("Buß- und Bettag anderswo") << "Bayern" << QDate(2025, 11, 19) << "Buß- und Bettag ";
        QTest::newRow("Fronleichnam Hessen") << "Hessen" << QDate(2026, 6, 4) << "#Fronleichnam ";
        QTest::newRow("Fronleichnam Sachsen teilweise") << "Sachsen" << QDate(2026, 6, 4) << "Fronleichnam ";
        QTest::newRow("Fronleichnam Berlin") << "Berlin" << QDate(2026, 6, 4) << "";
        QTest::newRow("Reformationstag Niedersachsen")
            << "Niedersachsen" << QDate(2024, 10, 31) << "#Reformationstag ";
        QTest::newRow("Reformationstag Bayern") << "Bayern" << QDate(2024, 10, 31) << "Reformationstag ";
        QTest::newRow("Weltkindertag Thüringen") << "Thüringen" << QDate(2024, 9, 20) << "#Weltkindertag ";
        // Days marked '*', such as Mariä Himmelfahrt in Bayern, Heiligabend and Silvester, are
        // absent from the public-holiday lists above.
        QTest::newRow("Mariä Himmelfahrt Bayern") << "Bayern" << QDate(2024, 8, 15) << "*Mariä Himmelfahrt ";
        // Ash Wednesday on 8 March: the public holiday still leads the text.
        QTest::newRow("Frauentag vor Aschermittwoch")
            << "Berlin" << QDate(2000, 3, 8) << "#Internationaler Frauentag Aschermittwoch ";
        // Observances without a marker still produce text; only the marker decides holiday status.
        QTest::newRow("Rosenmontag") << "Nordrhein-Westfalen" << QDate(2024, 2, 12) << "Rosenmontag ";
        QTest::newRow("Volkstrauertag") << "Hamburg" << QDate(2024, 11, 17) << "Volkstrauertag ";
        QTest::newRow("Totensonntag") << "Hamburg" << QDate(2024, 11, 24) << "Totensonntag ";
        QTest::newRow("1. Advent") << "Hamburg" << QDate(2024, 12, 1) << "1. Advent ";
        // When two entries share a day, each name keeps its own marker and trailing space. In
        // these rows the fixed-date name comes before the Advent- or Easter-based one: 24.12.2023
        // was the fourth Advent Sunday and 01.05.2008 was Ascension Day.
        QTest::newRow("4. Advent am Heiligabend")
            << "Bremen" << QDate(2023, 12, 24) << "*Heiligabend 4. Advent ";
        QTest::newRow("Tag der Arbeit und Himmelfahrt")
            << "Berlin" << QDate(2008, 5, 1) << "#Tag der Arbeit #Christi Himmelfahrt ";
        QTest::newRow("Silvester") << "Saarland" << QDate(2025, 12, 31) << "*Silvester ";
    }
    void texteDeutschland()
    {
        QFETCH(QString, land);
        QFETCH(QDate, datum);
        QFETCH(QString, text);
        // Compares the full string, so marker, spacing and order must all match.
        QCOMPARE(laden(QStringLiteral("Deutschland"), land).FeiertagsText(datum), text);
    }

    void zusaetzlicheTage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QDate>>("tage");
        QTest::newRow("Muttertag") << "Muttertag"
                                   << QList<QDate>{QDate(2024, 5, 12), QDate(2025, 5, 11),
                                                   QDate(2026, 5, 10)};
        QTest::newRow("Sommerzeit") << "Beginn der Sommerzeit"
                                    << QList<QDate>{QDate(2024, 3, 31), QDate(2025, 3, 30),
                                                    QDate(2026, 3, 29)};
        QTest::newRow("Winterzeit") << "Ende der Sommerzeit"
                                    << QList<QDate>{QDate(2024, 10, 27), QDate(2025, 10, 26),
                                                    QDate(2026, 10, 25)};
        QTest::newRow("Erntedank") << "Erntedankfest"
                                   << QList<QDate>{QDate(2024, 10, 6), QDate(2025, 10, 5),
                                                   QDate(2026, 10, 4)};
        QTest::newRow("Vatertag") << "Vatertag" << QList<QDate>{QDate(2024, 5, 9), QDate(2025, 5, 29)};
        QTest::newRow("Valentinstag") << "Valentinstag" << QList<QDate>{QDate(2024, 2, 14)};
        QTest::newRow("Nikolaus") << "Nikolaus" << QList<QDate>{QDate(2025, 12, 6)};
    }
    void zusaetzlicheTage()
    {
        QFETCH(QString, name);
        QFETCH(QList<QDate>, tage);
        Feiertage f;
        // Loads with no country file and index -1, then reads additionalNamen to find the entry's
        // position.
        f.FeiertageLaden(test::programDir(), QString(), -1, QString(), QString());
        // The row number is position + 1, so a missing name gives 0 and fails the check below.
        const qsizetype zeile = f.additionalNamen().indexOf(name) + 1;
        QVERIFY(zeile > 0);
        // The flag string has one character per entry up to the chosen one. For the fourth name
        // (zeile 4) it is "0001", which turns on only that entry.
        f.setAdditionalFlags(QString(zeile - 1, u'0') + u'1');
        for (const QDate& d : tage) {
            // The text must be exactly the name plus a space, so nothing else may appear on that
            // day.
            QCOMPARE(f.FeiertagsText(d), name + u' ');
            // One week later gives no text, which shows the rule hits the given date and not every
            // such weekday.
            QCOMPARE(f.FeiertagsText(d.addDays(7)), QString());
        }
    }

    void oesterreich_data()
    {
        QTest::addColumn<QString>("land");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("text");
        QTest::newRow("Nationalfeiertag") << "Wien" << QDate(2024, 10, 26) << "#Nationalfeiertag ";
        // 08.12.2024 is both a holiday in Tirol and the second Advent Sunday, so both names appear
        // in that order.
        QTest::newRow("Mariä Empfängnis") << "Tirol" << QDate(2024, 12, 8) << "#Mariä Empfängnis 2. Advent ";
        // Hl. Leopold is marked '*' in Wien. Tirol has no entry, so its text is empty.
        QTest::newRow("Leopold Wien") << "Wien" << QDate(2024, 11, 15) << "*Hl. Leopold ";
        QTest::newRow("Leopold Tirol") << "Tirol" << QDate(2024, 11, 15) << "";
        QTest::newRow("Stefanitag") << "Salzburg" << QDate(2025, 12, 26) << "#Stefanitag ";
        // Karfreitag carries no marker, and 29.03 is absent from the Wien 2024 list below.
        QTest::newRow("Karfreitag") << "Kärnten" << QDate(2025, 4, 18) << "Karfreitag ";
    }
    void oesterreich()
    {
        QFETCH(QString, land);
        QFETCH(QDate, datum);
        QFETCH(QString, text);
        QCOMPARE(laden(QStringLiteral("Österreich"), land).FeiertagsText(datum), text);
    }

    void oesterreichWien2024()
    {
        // Wien 2024 includes 26.10 and 08.12 but not Good Friday.
        QCOMPARE(gesetzlicheFeiertage(laden(QStringLiteral("Österreich"), QStringLiteral("Wien")), 2024),
                 QString::fromLatin1(
                     "01.01 06.01 01.04 01.05 09.05 20.05 30.05 15.08 26.10 01.11 08.12 25.12 26.12")
                     .split(u' '));
    }

    void schweiz_data()
    {
        QTest::addColumn<QString>("kanton");
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QStringList>("tage");
        auto tage = [](const char* text) { return QString::fromLatin1(text).split(u' '); };
        // Zürich includes 02.01 but not 15.08.
        QTest::newRow("Zürich 2024") << "Zürich" << 2024
                                     << tage("01.01 02.01 29.03 01.04 01.05 09.05 20.05 01.08 25.12 26.12");
        // Genf has 05.09 and 31.12 and lacks 01.05 and 26.12. Waadt has 16.09 and no 26.12.
        QTest::newRow("Genf 2024") << "Genf" << 2024
                                   << tage("01.01 29.03 01.04 09.05 20.05 01.08 05.09 25.12 31.12");
        QTest::newRow("Waadt 2024") << "Waadt" << 2024
                                    << tage("01.01 02.01 29.03 01.04 09.05 20.05 01.08 16.09 25.12");
        // The Catholic holidays hold only in the Catholic communes.
        QTest::newRow("Freiburg 2026")
            << "Freiburg" << 2026 << tage("01.01 02.01 03.04 06.04 14.05 25.05 01.08 25.12 26.12");
        // Luzern adds 04.06, 15.08, 01.11 and 08.12. Glarus has 09.04, the Näfelser Fahrt in 2026.
        QTest::newRow("Luzern 2026")
            << "Luzern" << 2026
            << tage("01.01 02.01 03.04 06.04 14.05 25.05 04.06 01.08 15.08 01.11 08.12 25.12 26.12");
        QTest::newRow("Glarus 2026")
            << "Glarus" << 2026 << tage("01.01 02.01 03.04 06.04 09.04 14.05 25.05 01.08 01.11 25.12 26.12");
    }
    void schweiz()
    {
        QFETCH(QString, kanton);
        QFETCH(int, jahr);
        QFETCH(QStringList, tage);
        QCOMPARE(gesetzlicheFeiertage(laden(QStringLiteral("Schweiz"), kanton), jahr), tage);
    }

    void schweizTexte_data()
    {
        QTest::addColumn<QString>("kanton");
        QTest::addColumn<QDate>("datum");
        QTest::addColumn<QString>("text");
        // In Freiburg these Catholic dates carry no marker, which keeps them out of its list
        // above. Luzern and Wallis mark them '#'.
        QTest::newRow("Fronleichnam Freiburg") << "Freiburg" << QDate(2026, 6, 4) << "Fronleichnam ";
        QTest::newRow("Mariä Himmelfahrt Freiburg")
            << "Freiburg" << QDate(2026, 8, 15) << "Mariä Himmelfahrt ";
        QTest::newRow("Allerheiligen Freiburg") << "Freiburg" << QDate(2026, 11, 1) << "Allerheiligen ";
        QTest::newRow("Mariä Empfängnis Freiburg") << "Freiburg" << QDate(2026, 12, 8) << "Mariä Empfängnis ";
        QTest::newRow("Fronleichnam Luzern") << "Luzern" << QDate(2026, 6, 4) << "#Fronleichnam ";
        QTest::newRow("Allerheiligen Wallis") << "Wallis" << QDate(2026, 11, 1) << "#Allerheiligen ";
    }
    void schweizTexte()
    {
        QFETCH(QString, kanton);
        QFETCH(QDate, datum);
        QFETCH(QString, text);
        QCOMPARE(laden(QStringLiteral("Schweiz"), kanton).FeiertagsText(datum), text);
    }

    // The first Thursday of April, one week later when it is Maundy Thursday.
    void naefelserFahrt_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QDate>("erwartet");
        // Traced for 2026: Easter 05.04 makes 02.04 both Maundy Thursday and the first Thursday,
        // so the date moves to 09.04. In 2025 the first Thursday, 03.04, is over two weeks before
        // Easter and stays.
        QTest::newRow("2021 Ostern 04.04.") << 2021 << QDate(2021, 4, 8);
        QTest::newRow("2023 Ostern 09.04.") << 2023 << QDate(2023, 4, 13);
        QTest::newRow("2025 Ostern 20.04.") << 2025 << QDate(2025, 4, 3);
        QTest::newRow("2026 Ostern 05.04.") << 2026 << QDate(2026, 4, 9);
        QTest::newRow("2027 Ostern 28.03.") << 2027 << QDate(2027, 4, 1);
        QTest::newRow("2029 Ostern 01.04.") << 2029 << QDate(2029, 4, 5);
        QTest::newRow("2030 Ostern 21.04.") << 2030 << QDate(2030, 4, 4);
    }
    void naefelserFahrt()
    {
        QFETCH(int, jahr);
        QFETCH(QDate, erwartet);
        const Feiertage glarus = laden(QStringLiteral("Schweiz"), QStringLiteral("Glarus"));
        // Checks every April day, so the name must appear on exactly the expected date and no
        // other.
        for (QDate d(jahr, 4, 1); d.month() == 4; d = d.addDays(1)) {
            const bool fahrt = glarus.FeiertagsText(d).contains(QStringLiteral("Näfelser Fahrt"));
            QVERIFY2(fahrt == (d == erwartet), qPrintable(d.toString(Qt::ISODate)));
        }
        // That day must carry only this name, marked '#'.
        QCOMPARE(glarus.FeiertagsText(erwartet), QStringLiteral("#Näfelser Fahrt "));
    }
};

// Runs every private slot without a GUI application. The moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(TestHolidayTables)
#include "TestHolidayTables.moc"
