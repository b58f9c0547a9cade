/*
 * Checks the fixed German date and time helpers. It covers the name tables and formatting to
 * dd.MM.yyyy and HH:mm regardless of the default QLocale. It also checks that parsing turns those
 * texts back into the same values and rejects other forms.
 */
#include "platform/GermanFormats.h"

#include <QTest>

using namespace tirsanel;

class TestGermanFormats : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tablesHaveTheProgramsNames()
    {
        QCOMPARE(german::shortMonthNames().size(), 12);
        // Month accessors count from 1, so 3 is March, and 0 or 13 yield an empty string instead
        // of a neighbouring name.
        QCOMPARE(german::shortMonthName(3), QStringLiteral("Mär"));
        QCOMPARE(german::longMonthName(3), QStringLiteral("März"));
        QCOMPARE(german::longMonthName(12), QStringLiteral("Dezember"));
        QCOMPARE(german::shortMonthName(0), QString());
        QCOMPARE(german::longMonthName(13), QString());
        // dayNames starts on Sunday, while monthLengths is indexed from 0, so at(1) is February
        // with its non-leap 28 days.
        QCOMPARE(german::dayNames().first(), QStringLiteral("Sonntag"));
        QCOMPARE(german::monthLengths().at(1), 28);
    }

    void format_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("longDate");
        QTest::newRow("sunday") << QDateTime(QDate(2026, 3, 1), QTime(8, 5)) << "01.03.2026"
                                << "08:05"
                                << "Sonntag, 01.03.2026";
        QTest::newRow("saturday") << QDateTime(QDate(2026, 12, 26), QTime(23, 59)) << "26.12.2026"
                                  << "23:59"
                                  << "Samstag, 26.12.2026";
        QTest::newRow("monday, midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << "01.01.2024"
                                          << "00:00"
                                          << "Montag, 01.01.2024";
    }
    void format()
    {
        QFETCH(QDateTime, moment);
        QTEST(german::formatDate(moment.date()), "date");
        QTEST(german::formatTime(moment.time()), "time");
        QTEST(german::formatLongDate(moment.date()), "longDate");
        QFETCH(QString, date);
        QFETCH(QString, time);
        // formatDateTime is date and time joined by one space, e.g. "01.03.2026 08:05"; the parse
        // checks then round-trip the fetched columns.
        QCOMPARE(german::formatDateTime(moment), date + ' ' + time);
        QCOMPARE(german::parseDate(date), moment.date());
        QCOMPARE(german::parseTime(time), moment.time());
    }

    void formatsIgnoreTheUsersLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(german::formatDate(QDate(2026, 7, 4)), QStringLiteral("04.07.2026"));
        QCOMPARE(german::dayName(QDate(2026, 7, 4)), QStringLiteral("Samstag"));
        QLocale::setDefault(before);
    }

    void parsingRejectsOtherForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("iso") << "2026-03-01";
        QTest::newRow("slashes") << "01/03/2026";
        // 31.02 must give an invalid date rather than roll over into March.
        QTest::newRow("no such day") << "31.02.2026";
        QTest::newRow("empty") << "";
    }
    void parsingRejectsOtherForms()
    {
        QFETCH(QString, text);
        QVERIFY(!german::parseDate(text).isValid());
    }
};

QTEST_GUILESS_MAIN(TestGermanFormats)
#include "TestGermanFormats.moc"
