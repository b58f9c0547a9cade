#pragma once

namespace tirsanel {

// The pixel sizes of the designs were made for desktop text of this many points.
inline constexpr double kDesignTextPunkte = 9.0;

// How far the painted views grow with the desktop's text (its large-text setting makes the
// application font larger): the application font's point size against the designs', in
// quarter steps and never below 1, so that the usual desktop fonts keep the designs' exact
// pixels. At most 4.
double textFaktor(double anwendungsPunkte);

} // namespace tirsanel
