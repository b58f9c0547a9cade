#pragma once

#include "view/GesamtDesign.h"

#include <QFont>
#include <QStringList>

class QPaintDevice;
class QPainter;

namespace tirsanel {

// The drawing font of a design font for a device of `dpi` dots per inch: the point
// size is scaled by 96 / dpi (rounded), so design text keeps the pixel height it
// has on a 96 dpi screen; the font carries the resulting pixel size. Colour is not
// part of a QFont; it goes with the pen.
QFont schriftFuer(const TFont2& f, int dpi);

// The same for the device the painter draws on.
QFont SchriftAnwenden(const QPainter& painter, const TFont2& f);

// Dots per inch of a paint device as fonts see it (96 when unknown).
int schriftDpi(const QPaintDevice* device);

// A font of `punkte` points on a device of `dpi` dots per inch, as pixel size.
QFont pixelSchrift(const QStringList& familien, int punkte, int dpi);

} // namespace tirsanel
