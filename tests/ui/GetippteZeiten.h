#pragma once

// Times as a German user types them into a time field without its own editor around it
// (the series time, the egg timer): two hour digits go on to the minutes.
#include <QTest>
#include <QTime>

namespace tirsanel::test {

inline void getippteZeiten()
{
    QTest::addColumn<QString>("eingabe");
    QTest::addColumn<QTime>("zeit");
    QTest::newRow("1800") << QStringLiteral("1800") << QTime(18, 0);
    QTest::newRow("1030") << QStringLiteral("1030") << QTime(10, 30);
    QTest::newRow("2015") << QStringLiteral("2015") << QTime(20, 15);
    QTest::newRow("0745") << QStringLiteral("0745") << QTime(7, 45);
    QTest::newRow("2359") << QStringLiteral("2359") << QTime(23, 59);
    QTest::newRow("930") << QStringLiteral("930") << QTime(9, 30);
    QTest::newRow("9:30") << QStringLiteral("9:30") << QTime(9, 30);
    QTest::newRow("1.5") << QStringLiteral("1.5") << QTime(1, 5);
    QTest::newRow("18") << QStringLiteral("18") << QTime(18, 0);
}

} // namespace tirsanel::test
