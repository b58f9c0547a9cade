#pragma once

#include "model/TerminListe.h"

#include <QList>
#include <QString>

namespace tirsanel {

class Kategorien;

// One row of the table of yearly appointments.
struct JaehrlicheZeile
{
    QString datum;        // "MM / dd", month first so that text order is calendar order
    QString sternzeichen; // of that day and month
    QString kategorie;    // name of category k; empty for none or a deleted one
    QString text;
    int index = -1; // position in the entry list

    bool operator==(const JaehrlicheZeile&) const = default;
};

// One row of the table of series appointments.
struct SerienZeile
{
    QString zeitpunkt; // the rule as a sentence
    QString text;
    int index = -1;

    bool operator==(const SerienZeile&) const = default;
};

// Every live yearly appointment, sorted by the date column ignoring case; rows of
// the same day keep their entry-list order. One with an impossible date has empty
// date and sign columns.
QList<JaehrlicheZeile> jaehrlicheZeilen(const TerminListe& termine, const Kategorien& kategorien);

// Every live series appointment, sorted by text ignoring case; equal texts keep
// their entry-list order.
QList<SerienZeile> serienZeilen(const TerminListe& termine);

// The row to select after a row at `position` was changed or deleted in a table
// that now has `anzahl` rows: the same position, the last row when that is past
// the end, -1 when the table is empty.
int zeileNachAenderung(int position, int anzahl);

} // namespace tirsanel
