#pragma once

#include <QImage>
#include <QPoint>

namespace tirsanel {

// How the pasted calendar picture is mixed into the template.
struct BlendParameter
{
    QPoint position;       // top left corner of the calendar on the screen (DHGPosiX, DHGPosiY)
    int breite = 400;      // width of the calendar picture (DHGBreite)
    int hoehe = 0;         // height of the calendar picture
    int alpha = 100;       // opacity in percent (DHGAlpha)
    bool verlaufX = false; // fade towards the right edge
    bool verlaufY = true;  // fade towards the bottom edge
};

// Mixes the template carrying the pasted calendar with the untouched template, pixel by
// pixel: R = (T × A + B × (100 − A)) div 100 per colour byte.
class WallpaperBlend
{
public:
    // Opacity A at a screen pixel.
    static int deckung(const BlendParameter& p, int x, int y);

    // `mitKalender` and `vorlage` have the same size; both are used as 32-bit pictures.
    // Where they are equal the result equals them, so only the calendar's rectangle is
    // visited, a whole scan line at a time.
    static QImage mischen(const QImage& mitKalender, const QImage& vorlage, const BlendParameter& p);
};

} // namespace tirsanel
