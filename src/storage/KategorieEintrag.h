#pragma once

#include <QString>

namespace tirsanel {

// One category: line i of "Kategorien.dat" and of "KategorienFarben.dat" is category
// number i + 1. The colour is 0x00BBGGRR.
struct KategorieEintrag
{
    QString name;
    qint32 farbe = 0;

    bool operator==(const KategorieEintrag&) const = default;
};

} // namespace tirsanel
