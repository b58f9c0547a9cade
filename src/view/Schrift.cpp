#include "Schrift.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace tirsanel {

QFont schriftFuer(const TFont2& f, int dpi)
{
    if (dpi <= 0)
        dpi = 96;
    QFont font;
    if (!f.name.isEmpty())
        font.setFamilies({f.name, QStringLiteral("DejaVu Sans")});
    // Pixel sizes, not point sizes: the text then measures the same whatever device
    // the layout is computed for (cached text layouts, pictures, printers).
    const long punkte = std::lround(f.size * 96.0 / dpi);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(punkte * dpi / 72.0))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underlined);
    return font;
}

QFont pixelSchrift(const QStringList& familien, int punkte, int dpi)
{
    QFont font;
    font.setFamilies(familien);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(punkte * dpi / 72.0))));
    return font;
}

int schriftDpi(const QPaintDevice* device)
{
    return device ? device->logicalDpiY() : 96;
}

QFont SchriftAnwenden(const QPainter& painter, const TFont2& f)
{
    return schriftFuer(f, schriftDpi(painter.device()));
}

} // namespace tirsanel
