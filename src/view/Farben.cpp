#include "Farben.h"

#include "model/TTermin.h"

#include <algorithm>

namespace tirsanel {

TColor get_D_MT_Color(const TTermin& termin)
{
    if (termin.TFcolor != 0)
        return termin.TFcolor;
    const qint64 t = termin.MTTiefe;
    if (t >= 0 && t < static_cast<qint64>(Balkenpalette.size()))
        return Balkenpalette[static_cast<size_t>(t)];
    // Negative levels (not yet assigned) fall here too; keep the channels in 0...254.
    auto kanal = [t](qint64 faktor) { return static_cast<int>(((t * faktor) % 255 + 255) % 255); };
    return tcolor(kanal(85324), kanal(23524), kanal(569204));
}

TColor abgedunkelt(TColor c, int um)
{
    return tcolor(std::max(0, rotVon(c) - um), std::max(0, gruenVon(c) - um), std::max(0, blauVon(c) - um));
}

} // namespace tirsanel
