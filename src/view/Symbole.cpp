/*
 * Draws the link and note symbols into small transparent images and hands out references to them,
 * in colour or in gray. Each symbol is painted with QPainter on first use and kept in a
 * function-local static; its gray copy is derived from that colour image, and both stay alive
 * until the program ends.
 */
#include "Symbole.h"

#include <QPainter>
#include <QPainterPath>

namespace tirsanel {

namespace {

QImage grauBild(const QImage& bild)
{
    // ARGB32 is not premultiplied, so channels are averaged on straight colour values and alpha
    // stays as it was; the gray is the same (r + g + b) / 3 that grauVon uses.
    QImage grau = bild.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grau.height(); ++y) {
        auto* zeile = reinterpret_cast<QRgb*>(grau.scanLine(y));
        for (int x = 0; x < grau.width(); ++x) {
            const QRgb c = zeile[x];
            const int g = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
            zeile[x] = qRgba(g, g, g, qAlpha(c));
        }
    }
    return grau;
}

QImage zeichneLink()
{
    // 14 by 14 pixels, cleared to transparent so only the strokes show.
    QImage bild(14, 14, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor blau(40, 100, 200);
    p.setPen(QPen(blau, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A box with an arrow leaving it to the upper right: "opens something".
    QPainterPath kasten;
    // Half-pixel coordinates centre the strokes on pixel rows and columns, which keeps them sharp
    // under antialiasing.
    kasten.moveTo(6.5, 3.5);
    kasten.lineTo(2.5, 3.5);
    kasten.lineTo(2.5, 11.5);
    kasten.lineTo(10.5, 11.5);
    kasten.lineTo(10.5, 7.5);
    p.drawPath(kasten);
    // The shaft and the two arrow-head strokes meet at (12, 2), the upper right corner.
    p.drawLine(QPointF(6.5, 7.5), QPointF(12, 2));
    p.drawLine(QPointF(8.5, 2), QPointF(12, 2));
    p.drawLine(QPointF(12, 2), QPointF(12, 5.5));
    return bild;
}

QImage zeichneNotiz()
{
    QImage bild(12, 15, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A sheet with a folded corner and three lines of text.
    QPainterPath blatt;
    blatt.moveTo(0.5, 0.5);
    blatt.lineTo(8.0, 0.5);
    blatt.lineTo(11.5, 4.0);
    blatt.lineTo(11.5, 14.5);
    blatt.lineTo(0.5, 14.5);
    blatt.closeSubpath();
    p.setPen(QPen(QColor(150, 120, 30), 1));
    p.setBrush(QColor(255, 236, 140));
    p.drawPath(blatt);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(8.0, 0.5), QPointF(8.0, 4.0));
    p.drawLine(QPointF(8.0, 4.0), QPointF(11.5, 4.0));
    // Antialiasing is off for the text lines, so each one is a single solid row of pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(120, 100, 40));
    for (int y : {6, 9, 12})
        p.drawLine(2, y, 9, y);
    return bild;
}

} // namespace

const QImage& linkSymbol(bool grau)
{
    static const QImage farbig = zeichneLink();
    // Initialised once, on the first call, from farbig, which is already built at that point.
    static const QImage grauVersion = grauBild(farbig);
    // The returned reference stays valid for the rest of the program.
    return grau ? grauVersion : farbig;
}

const QImage& notizSymbol(bool grau)
{
    static const QImage farbig = zeichneNotiz();
    static const QImage grauVersion = grauBild(farbig);
    return grau ? grauVersion : farbig;
}

} // namespace tirsanel
