#pragma once

#include <QByteArray>

namespace tirsanel {

// Cryptographically strong random numbers for identities, salts and counters.
namespace SecureRandom {
QByteArray bytes(int count);
// Uniform in [0, bound) without modulo bias.
quint32 below(quint32 bound);
} // namespace SecureRandom

} // namespace tirsanel
