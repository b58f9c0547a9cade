/*
 * Supplies fixed German date and time texts. The month and day tables are function-local statics
 * built once on first use, and the name lookups index them after a range check. The format and
 * parse functions pass the header's fixed patterns to QDate and QTime, so output and input agree
 * whatever the system locale.
 */
#include "GermanFormats.h"

namespace tirsanel::german {

QLocale locale()
{
    return QLocale(QLocale::German, QLocale::Germany);
}

void applyProgramFormats()
{
    // Changes the process-wide default, so QLocale objects constructed afterwards are German; call
    // it before widgets read their locale.
    QLocale::setDefault(locale());
}

const QStringList& shortMonthNames()
{
    static const QStringList names = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                      QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                      QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    return names;
}

const QStringList& longMonthNames()
{
    static const QStringList names = {
        QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
        QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
        QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    return names;
}

const QStringList& dayNames()
{
    static const QStringList names = {QStringLiteral("Sonntag"),    QStringLiteral("Montag"),
                                      QStringLiteral("Dienstag"),   QStringLiteral("Mittwoch"),
                                      QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),
                                      QStringLiteral("Samstag")};
    return names;
}

const QList<int>& monthLengths()
{
    // February is 28 here; callers add the leap day.
    static const QList<int> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return lengths;
}

QString shortMonthName(int month)
{
    // Month 3 gives index 2, "Mär"; 0 or 13 give an empty string instead of an out-of-range at().
    return month >= 1 && month <= 12 ? shortMonthNames().at(month - 1) : QString();
}

QString longMonthName(int month)
{
    return month >= 1 && month <= 12 ? longMonthNames().at(month - 1) : QString();
}

// For example, Thursday is 4 and 4 % 7 = 4, "Donnerstag"; Sunday is 7 and 7 % 7 = 0.
QString dayName(const QDate& date)
{
    // Qt counts Monday as 1 and Sunday as 7; the table starts with Sunday.
    return date.isValid() ? dayNames().at(date.dayOfWeek() % 7) : QString();
}

QString shortDayName(const QDate& date)
{
    // The first two letters of the long name: "Montag" gives "Mo"; an invalid date gives an empty
    // text.
    return dayName(date).left(2);
}

QString formatDate(const QDate& date)
{
    return date.toString(QLatin1String(dateFormat));
}

QString formatTime(const QTime& time)
{
    return time.toString(QLatin1String(timeFormat));
}

QString formatDateTime(const QDateTime& dateTime)
{
    // An invalid half formats as empty text, leaving the space next to the other half.
    return formatDate(dateTime.date()) + QLatin1Char(' ') + formatTime(dateTime.time());
}

QString formatLongDate(const QDate& date)
{
    return dayName(date) + QLatin1String(", ") + formatDate(date);
}

QDate parseDate(const QString& text)
{
    // Surrounding whitespace is trimmed before the strict pattern match.
    return QDate::fromString(text.trimmed(), QLatin1String(dateFormat));
}

QTime parseTime(const QString& text)
{
    return QTime::fromString(text.trimmed(), QLatin1String(timeFormat));
}

} // namespace tirsanel::german
