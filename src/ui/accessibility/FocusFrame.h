#pragma once

#include <QRect>

class QPainter;

namespace tirsanel {

// The keyboard focus drawn by the painted views: a black frame with a white one inside, which
// stays visible on every background a design may choose.
class FocusFrame
{
public:
    static constexpr int kBreite = 2;

    static void paint(QPainter& p, const QRect& rect);
};

} // namespace tirsanel
