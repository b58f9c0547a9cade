#pragma once

#include "view/GesamtDesign.h"

#include <QColor>
#include <array>

namespace tirsanel {

class TTermin;

inline int rotVon(TColor c)
{
    return c & 0xFF;
}
inline int gruenVon(TColor c)
{
    return (c >> 8) & 0xFF;
}
inline int blauVon(TColor c)
{
    return (c >> 16) & 0xFF;
}
inline TColor tcolor(int r, int g, int b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline QColor qfarbe(TColor c)
{
    return QColor(rotVon(c), gruenVon(c), blauVon(c));
}

// The gray of a colour for gray output: all channels (red + green + blue) div 3.
inline TColor grauVon(TColor c)
{
    const int g = (rotVon(c) + gruenVon(c) + blauVon(c)) / 3;
    return tcolor(g, g, g);
}

// Every colour a row is drawn with passes through this: unchanged, or gray while
// gray output is asked for.
inline TColor Farbe(TColor c, bool graustufen)
{
    return graustufen ? grauVon(c) : c;
}

// Colours of multi-day bars by stacking level 0 ... 9.
inline constexpr std::array<TColor, 10> Balkenpalette = {7856895, 4711077,  8290018, 12961221, 16744703,
                                                         4103935, 13295983, 3050290, 9189421,  4665991};

// Colour of a multi-day bar: its own colour, else the palette colour of its level,
// else a colour derived from the level.
TColor get_D_MT_Color(const TTermin& termin);

// Each channel darkened by `um`, stopping at 0 (a wrap-around would turn the end
// of a dark gradient light).
TColor abgedunkelt(TColor c, int um);

} // namespace tirsanel
