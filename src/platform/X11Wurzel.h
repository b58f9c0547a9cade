#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace tirsanel {

// The wallpaper of a plain X11 session without a desktop: a picture on the root
// window, kept by the X server after this process ends, and announced through the
// _XROOTPMAP_ID property that terminals and panels with see-through backgrounds read.
namespace X11Wurzel {

// Pixels 0xAARRGGBB (alpha ignored), rows from the top, breite * hoehe of them.
struct Bild
{
    int breite = 0;
    int hoehe = 0;
    QByteArray pixel;

    bool gueltig() const { return breite > 0 && hoehe > 0 && pixel.size() == qsizetype(breite) * hoehe * 4; }
};

enum class Ergebnis
{
    Gesetzt,
    NichtMoeglich, // no X server answers, or the picture is none this setter reads
    Fehler         // the X server refused; the reason is in `fehler`
};

// An uncompressed BMP file with 24 or 32 bits per pixel, as the wallpaper calendar
// writes it; an invalid Bild for anything else.
Bild bmpLesen(const QByteArray& bytes);

// The picture stretched to `ziel`, smoothly (bilinear).
Bild skaliert(const Bild& bild, QSize ziel);

// Makes `bild` the root window's picture on the display of $DISPLAY, stretched to the
// screen. The previous picture set this way is freed in the server.
Ergebnis setzen(const Bild& bild, QString* fehler);

// setzen() with the BMP file `datei`.
Ergebnis dateiSetzen(const QString& datei, QString* fehler);

} // namespace X11Wurzel

} // namespace tirsanel
