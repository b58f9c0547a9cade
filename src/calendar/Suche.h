#pragma once

#include "model/TTag.h"
#include "model/TerminListe.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

class SideFiles;

// What the search looks at. Entries of other kinds (day colours, tasks) are always searched.
struct SuchOptionen
{
    bool grossKlein = false;  // "Groß/Kleinschreibung beachten"
    bool termine = true;      // kind 0
    bool mehrtaegig = true;   // kind 2
    bool jaehrlich = true;    // kind 1
    bool serien = true;       // kind 4
    bool feiertage = true;    // kind 3
    bool tagesnotizen = true; // day note files

    bool operator==(const SuchOptionen&) const = default;
};

// One result day and the first entry that matched on it.
struct SuchTreffer
{
    qint64 tag = 0; // day number
    int index = -1; // position in the entry list; -1 for a day found only through its note

    bool operator==(const SuchTreffer&) const = default;
};

// The form texts are compared in: as they are with case sensitivity, otherwise in
// upper case letter by letter ("ß" has no single upper-case letter and stays).
QString suchNormalform(const QString& text, bool grossKlein);

// Whether text contains the search text; an empty search text matches nothing.
bool suchTrifft(const QString& text, const QString& suchtext, bool grossKlein);

// The day of a day note file name "yyyy-mm-dd.txt"; invalid for any other name.
QDate notizTag(const QString& dateiname);

// The result days in ascending order. Each entry counts on the day of its start
// (a series on its first day, a yearly entry on its stored date), so it gives one
// result at most; the first matching entry of a day is remembered for it. Entries with
// an impossible date and day notes that cannot be read are skipped.
QList<SuchTreffer> suchen(const TerminListe& termine, const SideFiles& dateien, const QString& suchtext,
                          const SuchOptionen& optionen);

// Position of the entry-list entry `index` within the day's entries, -1 when it is
// not there (or index is -1).
int trefferImTag(const TTag& tag, const TerminListe& termine, int index);

} // namespace tirsanel
