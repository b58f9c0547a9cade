#pragma once

#include "model/TerminListe.h"

#include <QDate>

namespace tirsanel::bench {

// A lived-in calendar of `count` entries spread over 50 years around `mitte`:
// mostly appointments with German texts, tasks in lists, spans of up to three
// weeks, 200 series, 500 birthdays, a few day colours that run for a century and
// some deleted entries. The same seed gives the same calendar.
TerminListe beispielTermine(int count, const QDate& mitte = QDate(2026, 6, 15));

} // namespace tirsanel::bench
