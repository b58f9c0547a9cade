#pragma once

#include "calendar/ListenTabs.h"

#include <QString>
#include <QStringList>

namespace tirsanel {

// The printout of the yearly entries and its copy "jTermine.txt": one line per entry with
// this year's age, an empty line between the months.
struct JahresListe
{
    static inline const QString Dateiname = QStringLiteral("jTermine.txt");

    QString titel;
    QStringList druckZeilen; // below the heading; an empty line skips one line
    QStringList dateiZeilen; // the file starts with an empty line, the heading and a rule

    static JahresListe erstellen(const QList<JaehrlicheZeile>& zeilen, int jahr);
};

} // namespace tirsanel
