#pragma once

#include "model/TTag.h"

#include <QList>
#include <QString>

#include <functional>

namespace tirsanel {

// The plain-text form of a run of days, as copied to the clipboard, printed and
// printed by the command-line agenda. Lines are returned without line ends.
class MarkierteTageText
{
public:
    using Filter = std::function<bool(const TTermin&)>;

    // Entries the filter rejects are left out; without a filter every entry counts.
    static QStringList zeilen(const QList<TagPtr>& tage, const Filter& showThisT = {});

    static QString ueberschrift(const TTag& tag);
    // Empty when the kind is not listed in the text.
    static QString eintragZeile(const TTermin& termin);
};

} // namespace tirsanel
