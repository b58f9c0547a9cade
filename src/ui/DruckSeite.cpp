/*
 * Lays out a printed page in the device's own units. The constructor takes the margin from the
 * page size, builds fonts scaled to the device and stacks the title and subtitle rectangles at the
 * margin. bild and panel map sheet-preview rectangles onto the page through DruckBlatt, and
 * kopfUntenAufBlatt measures a throwaway page to find where that header ends in sheet millimetres.
 */
#include "DruckSeite.h"

#include "exchange/BildAnordnung.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace {

// Building the font for the device makes point sizes follow its resolution rather than the
// screen's.
QFont schrift(const QString& familie, int punkte, const QPaintDevice& geraet)
{
    QFont f(familie);
    f.setPointSize(punkte);
    return QFont(f, &geraet);
}

} // namespace

// The margin is a twentieth of the longer side, e.g. 200 for a 4000 by 3000 page.
DruckSeite::DruckSeite(const QPaintDevice& geraet)
    : m_seite(geraet.width(), geraet.height()), m_rand(std::max(m_seite.width(), m_seite.height()) / 20),
      m_titelSchrift(schrift(QStringLiteral("Tahoma"), 16, geraet)),
      m_unterSchrift(schrift(QStringLiteral("Arial"), 8, geraet))
{
    const int t = QFontMetrics(m_titelSchrift, &geraet).height();
    const int s = QFontMetrics(m_unterSchrift, &geraet).height();
    m_titel = QRect(m_rand, m_rand, m_seite.width() - 2 * m_rand, t);
    // With a title height of 100 and a subtitle height of 50, the subtitle starts 110 below the
    // margin and the header height is (50 + 110) * 1.1 = 176, leaving a gap under the subtitle.
    m_untertitel = QRect(m_rand, m_rand + static_cast<int>(t * 1.1), m_seite.width() - 2 * m_rand, s);
    m_kopf = static_cast<int>((s + t * 1.1) * 1.1);
}

QRect DruckSeite::bild(const QSize& bildGroesse, const QRect& bildPanel, const QSize& blatt, int zoom) const
{
    // The free area is the page less both margins and the header.
    const QSize verfuegbar(m_seite.width() - 2 * m_rand, m_seite.height() - 2 * m_rand - m_kopf);
    return QRect(panel(bildPanel, blatt).topLeft(), DruckBlatt::druckGroesse(bildGroesse, verfuegbar, zoom));
}

QRect DruckSeite::panel(const QRect& r, const QSize& blatt) const
{
    return DruckBlatt::aufSeite(r, blatt, m_seite);
}

int DruckSeite::kopfUntenAufBlatt(const QSize& blatt)
{
    // A tenth of a millimetre per pixel, so the fonts are measured about as finely as on
    // a printer.
    constexpr int kProMm = 10;
    QImage seite(blatt * kProMm, QImage::Format_Mono);
    seite.setDotsPerMeterX(1000 * kProMm);
    seite.setDotsPerMeterY(1000 * kProMm);
    const DruckSeite s(seite);
    const int unten = std::max(s.m_untertitel.bottom() + 1, s.m_rand + s.m_kopf);
    // Rounds up to whole millimetres, e.g. 235 tenths gives 24.
    return (unten + kProMm - 1) / kProMm;
}

} // namespace tirsanel
