#pragma once

// Dates as a German user types them into a date field that shows 11.03.2026 (with the
// clock in 2026): with dots, with the year cut short or left out, or as digits alone.
#include <QDate>
#include <QTest>

namespace tirsanel::test {

inline const QDate getippteDatenVorher(2026, 3, 11);

inline void getippteDaten()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QDate>("datum");
    QTest::newRow("TT.MM.JJJJ") << QStringLiteral("15.06.2036") << QDate(2036, 6, 15);
    QTest::newRow("TT.MM.JJJJ this year") << QStringLiteral("24.12.2026") << QDate(2026, 12, 24);
    QTest::newRow("TT.MM.") << QStringLiteral("24.12.") << QDate(2026, 12, 24);
    QTest::newRow("TT.MM") << QStringLiteral("24.12") << QDate(2026, 12, 24);
    QTest::newRow("T.M.JJ") << QStringLiteral("1.5.27") << QDate(2027, 5, 1);
    QTest::newRow("T.M.JJ last century") << QStringLiteral("1.5.99") << QDate(1999, 5, 1);
    QTest::newRow("T.") << QStringLiteral("7.") << QDate(2026, 3, 7);
    QTest::newRow("TTMMJJJJ") << QStringLiteral("15062036") << QDate(2036, 6, 15);
    QTest::newRow("TTMMJJ") << QStringLiteral("241227") << QDate(2027, 12, 24);
    QTest::newRow("TTMM") << QStringLiteral("2412") << QDate(2026, 12, 24);
    QTest::newRow("last day of the year") << QStringLiteral("31.12.2030") << QDate(2030, 12, 31);
    QTest::newRow("commas") << QStringLiteral("3,4,2028") << QDate(2028, 4, 3);
    QTest::newRow("letters are ignored") << QStringLiteral("2x4.1y2.") << QDate(2026, 12, 24);
}

} // namespace tirsanel::test
