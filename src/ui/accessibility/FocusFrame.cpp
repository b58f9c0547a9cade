/*
 * Draws a kBreite-wide black frame inside rect and a one-pixel white dashed frame just inside it,
 * saving and restoring the painter around the drawing.
 */
#include "FocusFrame.h"

#include <QPainter>

namespace tirsanel {

void FocusFrame::paint(QPainter& p, const QRect& rect)
{
    // Rectangles under 6 pixels wide or high (2 × kBreite + 2) get no frame.
    if (rect.width() < 2 * kBreite + 2 || rect.height() < 2 * kBreite + 2)
        return;
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen aussen(Qt::black, kBreite);
    aussen.setJoinStyle(Qt::MiterJoin);
    p.setPen(aussen);
    // Pens are centred on the path, so insetting by half the pen width keeps the black stroke
    // inside rect.
    p.drawRect(QRectF(rect).adjusted(kBreite / 2.0, kBreite / 2.0, -kBreite / 2.0, -kBreite / 2.0));
    QPen innen(Qt::white, 1, Qt::DashLine);
    p.setPen(innen);
    p.drawRect(QRectF(rect).adjusted(kBreite + 0.5, kBreite + 0.5, -kBreite - 0.5, -kBreite - 0.5));
    p.restore();
}

} // namespace tirsanel
