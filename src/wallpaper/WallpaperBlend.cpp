/*
 * Mixes the template with the calendar pasted in back toward the untouched template, inside the
 * calendar's rectangle only. mischen converts both pictures to 32 bits and takes the opacity from
 * deckung once per row, or once per pixel when there is a horizontal fade. It then mixes each
 * colour byte with kanal.
 */
#include "wallpaper/WallpaperBlend.h"

#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace {

QImage als32Bit(const QImage& bild)
{
    if (bild.format() == QImage::Format_RGB32 || bild.format() == QImage::Format_ARGB32)
        return bild;
    return bild.convertToFormat(bild.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

// Percent mix, truncated by integer division: t 200, b 100, a 30 gives (6000 + 7000) / 100 = 130.
inline int kanal(int t, int b, int a)
{
    return (t * a + b * (100 - a)) / 100;
}

} // namespace

int WallpaperBlend::deckung(const BlendParameter& p, int x, int y)
{
    if (!p.verlaufX && !p.verlaufY)
        return p.alpha;
    // Each enabled fade falls linearly from 1 at the rectangle's left or top edge. With breite 400
    // and x 100 pixels in, the factor is 0.75, and alpha 80 then gives 60.
    double gx = 1;
    double gy = 1;
    if (p.verlaufX && p.breite > 0)
        gx = 1 - double(x - p.position.x()) / p.breite;
    if (p.verlaufY && p.hoehe > 0)
        gy = 1 - double(y - p.position.y()) / p.hoehe;
    const double g = gx * gy;
    return static_cast<int>(std::trunc(p.alpha / 100.0 * (g * 100)));
}

QImage WallpaperBlend::mischen(const QImage& mitKalender, const QImage& vorlage, const BlendParameter& p)
{
    QImage r = als32Bit(mitKalender);
    const QImage b = als32Bit(vorlage);
    // When no conversion was needed, r shares data with mitKalender; detaching here keeps the
    // caller's picture unchanged.
    r.detach();
    if (b.size() != r.size())
        return r;
    const int x0 = std::max(0, p.position.x());
    const int x1 = std::min(r.width(), p.position.x() + p.breite);
    const int y0 = std::max(0, p.position.y());
    const int y1 = std::min(r.height(), p.position.y() + p.hoehe);
    const bool jeSpalte = p.verlaufX;
    for (int y = y0; y < y1; ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(r.scanLine(y));
        const auto* hinten = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        const int zeilenDeckung = deckung(p, x0, y);
        for (int x = x0; x < x1; ++x) {
            const int a = jeSpalte ? deckung(p, x, y) : zeilenDeckung;
            const QRgb t = zeile[x];
            const QRgb u = hinten[x];
            // The fourth byte stays as the template has it.
            zeile[x] = (t & 0xff000000u) | (uint(kanal(qRed(t), qRed(u), a)) << 16) |
                       (uint(kanal(qGreen(t), qGreen(u), a)) << 8) | uint(kanal(qBlue(t), qBlue(u), a));
        }
    }
    return r;
}

} // namespace tirsanel
