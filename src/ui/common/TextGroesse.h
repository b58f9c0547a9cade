#pragma once

#include <QSize>

namespace tirsanel::textgroesse {

// Windows that set fonts and fixed sizes of their own grow them with the desktop's large
// text, as the painted views do: by the factor of view/Textfaktor.h, 1 at the usual size,
// so that there they keep their designed pixels exactly.
double faktor();
int skaliert(int design);
double skaliert(double design);
QSize skaliert(const QSize& design);

} // namespace tirsanel::textgroesse
