// The shown days of the year overview for start months from anywhere: the settings
// file keeps the start month, and the keys move it without bound.

#include "calendar/JahresuebersichtLogik.h"

#include <QTest>
#include <limits>

using namespace tirsanel;
namespace ju = tirsanel::jahresuebersicht;

class TestJahresuebersichtLogik : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gezeigteTage_data()
    {
        QTest::addColumn<int>("startMonat");
        QTest::addColumn<QDate>("erster");
        QTest::addColumn<QDate>("letzter");
        QTest::newRow("März 2025") << 2025 * 12 + 2 << QDate(2025, 3, 1) << QDate(2026, 2, 28);
        QTest::newRow("Januar 0100") << 100 * 12 << QDate(100, 1, 1) << QDate(100, 12, 31);
        QTest::newRow("Januar 9999") << 9999 * 12 << QDate(9999, 1, 1) << QDate(9999, 12, 31);
        // The walk from the first to the last shown day must end: no invalid day.
        QTest::newRow("im Jahr 0") << 5 << QDate(100, 1, 1) << QDate(100, 1, 31);
        QTest::newRow("vor Christus") << -40 << QDate(100, 1, 1) << QDate(100, 1, 31);
        QTest::newRow("kleinste Zahl")
            << std::numeric_limits<int>::min() << QDate(100, 1, 1) << QDate(100, 1, 31);
        QTest::newRow("größte Zahl") << std::numeric_limits<int>::max() << QDate(9999, 12, 1)
                                     << QDate(9999, 12, 31);
    }
    void gezeigteTage()
    {
        QFETCH(int, startMonat);
        QFETCH(QDate, erster);
        QFETCH(QDate, letzter);
        QCOMPARE(ju::ersterGezeigterTag(startMonat), erster);
        QCOMPARE(ju::letzterGezeigterTag(startMonat), letzter);
    }

    void startMonatBegrenzt_data()
    {
        QTest::addColumn<int>("startMonat");
        QTest::addColumn<int>("begrenzt");
        QTest::newRow("im Bereich") << 2025 * 12 + 2 << 2025 * 12 + 2;
        QTest::newRow("aus den Einstellungen: 5") << 5 << 100 * 12;
        QTest::newRow("Dezember 9999") << 9999 * 12 + 11 << 9999 * 12;
        QTest::newRow("größte Zahl") << std::numeric_limits<int>::max() << 9999 * 12;
    }
    void startMonatBegrenzt()
    {
        QFETCH(int, startMonat);
        QFETCH(int, begrenzt);
        QCOMPARE(ju::startMonatBegrenzt(startMonat), begrenzt);
    }
};

QTEST_GUILESS_MAIN(TestJahresuebersichtLogik)
#include "TestJahresuebersichtLogik.moc"
