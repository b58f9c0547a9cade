#pragma once

#include <QImage>

namespace tirsanel {

// The 14 x 14 symbol behind entries with a linked document or address.
const QImage& linkSymbol(bool grau);
// The 12 x 15 symbol of a day with a day note.
const QImage& notizSymbol(bool grau);

} // namespace tirsanel
