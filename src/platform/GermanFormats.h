#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTime>

namespace tirsanel::german {

// The calendar shows dates and times in one fixed German form, whatever the user's locale.
inline constexpr QChar dateSeparator = QLatin1Char('.');
inline constexpr auto dateFormat = "dd.MM.yyyy"; // QDate::toString pattern
inline constexpr auto timeFormat = "HH:mm";

QLocale locale();
// Makes German the default locale of the process (stock texts of Qt widgets, number fields).
void applyProgramFormats();

// Tables indexed from 0: months January..December, days Sunday..Saturday.
const QStringList& shortMonthNames(); // "Jan", "Feb", "Mär", ...
const QStringList& longMonthNames();  // "Januar", ..., "Dezember"
const QStringList& dayNames();        // "Sonntag", "Montag", ...
// Month lengths of a common year; leap years are the calendar arithmetic's business.
const QList<int>& monthLengths();

// month 1..12; an out-of-range month gives an empty text.
QString shortMonthName(int month);
QString longMonthName(int month);
QString dayName(const QDate& date);
QString shortDayName(const QDate& date); // "So", "Mo", ...

QString formatDate(const QDate& date);             // "24.12.2026"
QString formatTime(const QTime& time);             // "08:05"
QString formatDateTime(const QDateTime& dateTime); // "24.12.2026 08:05"
QString formatLongDate(const QDate& date);         // "Donnerstag, 24.12.2026"

// Strict reading of the fixed forms; invalid values for anything else.
QDate parseDate(const QString& text);
QTime parseTime(const QString& text);

} // namespace tirsanel::german
