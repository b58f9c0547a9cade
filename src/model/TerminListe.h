#pragma once

#include "model/TTermin.h"

#include <QList>

namespace tirsanel {

// The one owning list of all entries, deleted ones (del = 1) included, in insertion order.
using TerminListe = QList<TerminPtr>;

} // namespace tirsanel
