#pragma once

#include <QString>

// The sections of "settings41.ini" that hold the windows' values, named after the windows'
// object names when the file was first written. Stored files carry them, so they stay as
// they are whatever the classes are called; the windows take them as object names too
// (tests and accessibility find the windows by them). Defined here once.
namespace tirsanel::WindowSections {

inline const QString Main = QStringLiteral("Form1");
inline const QString Info = QStringLiteral("Form2");
inline const QString Settings = QStringLiteral("Form3");
inline const QString GoTo = QStringLiteral("Form4");
inline const QString ImportExport = QStringLiteral("Form5");
inline const QString Help = QStringLiteral("Form6");
inline const QString DayNote = QStringLiteral("Form7");
inline const QString Print = QStringLiteral("Form9");
inline const QString EggTimer = QStringLiteral("Form10");
inline const QString BackupContent = QStringLiteral("Form11");
inline const QString Search = QStringLiteral("Form12");
inline const QString EntryEditor = QStringLiteral("TerminForm");
inline const QString YearOverview = QStringLiteral("FormJahresUebersicht");

} // namespace tirsanel::WindowSections
