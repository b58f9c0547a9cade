#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

class QPaintDevice;

namespace tirsanel {

// The places on the printed page of the marked days, in the units of its device: the
// title (Tahoma 16 pt) and the subtitle (Arial 8 pt) at the margin, the picture at its
// panel's place, sized by the zoom within the area below the header.
class DruckSeite
{
public:
    explicit DruckSeite(const QPaintDevice& geraet);

    QFont titelSchrift() const { return m_titelSchrift; }
    QFont unterSchrift() const { return m_unterSchrift; }
    QRect titel() const { return m_titel; }
    QRect untertitel() const { return m_untertitel; }
    // The picture at `bildPanel` of the sheet preview, `zoom` percent of the free area.
    QRect bild(const QSize& bildGroesse, const QRect& bildPanel, const QSize& blatt, int zoom) const;
    // A panel of the sheet preview on this page.
    QRect panel(const QRect& panel, const QSize& blatt) const;

    // Where the header of the printed page ends on the sheet preview (one pixel per
    // millimetre), rounded up: nothing placed below it covers the subtitle.
    static int kopfUntenAufBlatt(const QSize& blatt);

private:
    QSize m_seite;
    int m_rand = 0;
    int m_kopf = 0;
    QFont m_titelSchrift;
    QFont m_unterSchrift;
    QRect m_titel;
    QRect m_untertitel;
};

} // namespace tirsanel
