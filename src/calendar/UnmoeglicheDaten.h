#pragma once

#include "model/TTermin.h"
#include "model/TerminListe.h"

#include <QList>
#include <QString>

namespace tirsanel {

// The entries, in list order and deleted ones included, with a date that places them on
// days but lies outside 01.01.0100 to 31.12.9999 or is no number at all. They fall on
// no day; the store keeps them as they are.
QList<TerminPtr> unmoeglicheDaten(const TerminListe& termine);

// One German line naming the entry and each of its impossible dates, e.g.
// Termin Ab3dE6fG "Urlaub": Datum 1e+300 liegt außerhalb von 01.01.0100 bis 31.12.9999
// Empty when every date of the entry is possible.
QString unmoeglichesDatumText(const TTermin& termin);

} // namespace tirsanel
