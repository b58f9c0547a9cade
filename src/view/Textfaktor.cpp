#include "Textfaktor.h"

#include <algorithm>
#include <cmath>

namespace tirsanel {

double textFaktor(double anwendungsPunkte)
{
    if (!(anwendungsPunkte > 0))
        return 1.0;
    // A hair of tolerance: 13.5 points computed as 1.4999... is still one and a half.
    const double viertel = std::floor(anwendungsPunkte / kDesignTextPunkte * 4.0 + 1e-6) / 4.0;
    return std::clamp(viertel, 1.0, 4.0);
}

} // namespace tirsanel
