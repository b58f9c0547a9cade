/*
 * Picks colours for multi-day bars, darkens colours, and measures and repairs text contrast.
 * lesbareFarbe builds on kontrast, which compares the relative luminance of two colours, and steps
 * a colour towards white or black until it meets every given background.
 */
#include "Farben.h"

#include "model/TTermin.h"

#include <algorithm>
#include <cmath>

namespace tirsanel {

TColor get_D_MT_Color(const TTermin& termin)
{
    // 0 counts as no own colour, so it falls through to the level-based choice.
    if (termin.TFcolor != 0)
        return termin.TFcolor;
    const qint64 t = termin.MTTiefe;
    if (t >= 0 && t < static_cast<qint64>(Balkenpalette.size()))
        return Balkenpalette[static_cast<size_t>(t)];
    // Negative levels (not yet assigned) fall here too; keep the channels in 0...254.
    auto kanal = [t](qint64 faktor) { return static_cast<int>(((t * faktor) % 255 + 255) % 255); };
    // Example: level 10 gives red 10, green 130, blue 185; level -1 gives red 101.
    return tcolor(kanal(85324), kanal(23524), kanal(569204));
}

TColor abgedunkelt(TColor c, int um)
{
    return tcolor(std::max(0, rotVon(c) - um), std::max(0, gruenVon(c) - um), std::max(0, blauVon(c) - um));
}

namespace {

double helligkeit(TColor c)
{
    auto linear = [](int kanal) {
        const double v = kanal / 255.0;
        // sRGB linearisation, then each channel weighted by the eye's sensitivity to it; white
        // gives 1.0, black 0.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rotVon(c)) + 0.7152 * linear(gruenVon(c)) + 0.0722 * linear(blauVon(c));
}

double kleinsterKontrast(TColor farbe, std::initializer_list<TColor> hintergruende)
{
    // Starts at 21, the highest possible ratio, so any real contrast lowers it.
    double k = 21;
    for (TColor h : hintergruende)
        k = std::min(k, kontrast(farbe, h));
    return k;
}

TColor gemischt(TColor von, TColor nach, double anteil)
{
    // anteil 0 returns von, 1 returns nach; each channel is rounded to the nearest integer.
    auto kanal = [anteil](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * anteil)); };
    return tcolor(kanal(rotVon(von), rotVon(nach)), kanal(gruenVon(von), gruenVon(nach)),
                  kanal(blauVon(von), blauVon(nach)));
}

} // namespace

double kontrast(TColor a, TColor b)
{
    const double ha = helligkeit(a);
    const double hb = helligkeit(b);
    // The 0.05 terms keep black from dividing by zero; black on white gives 1.05 / 0.05 = 21.
    return (std::max(ha, hb) + 0.05) / (std::min(ha, hb) + 0.05);
}

TColor lesbareFarbe(TColor farbe, std::initializer_list<TColor> hintergruende, double mindestens)
{
    if (hintergruende.size() == 0 || kleinsterKontrast(farbe, hintergruende) >= mindestens)
        return farbe;
    double mittel = 0;
    for (TColor h : hintergruende)
        mittel += helligkeit(h);
    // Averaging the luminance lets one colour serve rows of several kinds at once.
    mittel /= static_cast<double>(hintergruende.size());
    // Towards the side where there is more room: white on dark rows, black on light ones.
    const TColor ziel = mittel < 0.18 ? tcolor(255, 255, 255) : tcolor(0, 0, 0);
    // Twenty steps of 5 % each; the last step is ziel itself, so the return below is reached only
    // when even pure white or black falls short, as with light and dark backgrounds mixed.
    for (int schritt = 1; schritt <= 20; ++schritt) {
        const TColor c = gemischt(farbe, ziel, schritt / 20.0);
        if (kleinsterKontrast(c, hintergruende) >= mindestens)
            return c;
    }
    return ziel;
}

} // namespace tirsanel
