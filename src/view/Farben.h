#pragma once

#include "view/GesamtDesign.h"

#include <QColor>
#include <array>
#include <initializer_list>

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

// Contrast ratio of two colours as the web's accessibility guidelines define it, from 1
// (the same brightness) to 21 (black on white).
double kontrast(TColor a, TColor b);

// Text needs at least this contrast to its background to be read at small sizes.
inline constexpr double kMindestKontrast = 4.5;
// Tiny text (the turned labels of multi-day bars) is drawn so thin that its smoothed pixels
// come out lighter than its colour; its colour aims higher, so that the pixels reach the
// minimum.
inline constexpr double kKleinschriftKontrast = 7.0;

// The colour itself when it stands out from every given background by `mindestens`;
// otherwise the nearest shade of it towards white (on dark backgrounds) or black (on light
// ones) that does, so that category colours keep their hue on every design.
TColor lesbareFarbe(TColor farbe, std::initializer_list<TColor> hintergruende,
                    double mindestens = kMindestKontrast);

} // namespace tirsanel
