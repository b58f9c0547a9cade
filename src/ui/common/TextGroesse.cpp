/*
 * Scales designed sizes by the factor that textFaktor gives for the application font's point size,
 * read afresh on each call; integer results are rounded to nearest, so a factor of 1 returns them
 * unchanged.
 */
#include "TextGroesse.h"

#include "view/Textfaktor.h"

#include <QApplication>
#include <QFont>
#include <cmath>

namespace tirsanel::textgroesse {

double faktor()
{
    return textFaktor(QApplication::font().pointSizeF());
}

int skaliert(int design)
{
    return static_cast<int>(std::lround(design * faktor()));
}

double skaliert(double design)
{
    return design * faktor();
}

QSize skaliert(const QSize& design)
{
    const double f = faktor();
    // Width and height are rounded separately.
    return QSize(static_cast<int>(std::lround(design.width() * f)),
                 static_cast<int>(std::lround(design.height() * f)));
}

} // namespace tirsanel::textgroesse
