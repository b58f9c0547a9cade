#pragma once

#include <QString>

namespace tirsanel {

// The subscribed calendar an entry was read from. Such entries are shown beside the
// own ones but belong to no entry list, so nothing of them reaches "termine.dat", the
// sync or an export; the editor shows them read-only.
struct AboMarke
{
    QString id;          // stable key of the subscription
    QString name;        // as the user named it
    qint32 farbe = 0;    // text colour, 0x00BBGGRR
    bool wecker = false; // its appointments ring like own ones
};

} // namespace tirsanel
