#pragma once

#include "model/TerminJson.h"

#include <QStringList>

namespace tirsanel::fuzz {

// Entries as the store writes them, one JSON text each: two lists compare equal when
// every member of every entry does.
inline QStringList alsJson(const TerminListe& termine)
{
    QStringList out;
    for (const TerminPtr& t : termine)
        out.append(TerminToJSONString(*t));
    return out;
}

} // namespace tirsanel::fuzz
