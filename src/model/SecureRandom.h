#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tirsanel {

// Cryptographically strong random numbers for identities, salts and counters. When the
// system's generator gives nothing (it practically never fails, but a sandbox may
// refuse it) the result is empty: a step that needs secret or unique bytes then fails
// with Fehlertext and writes nothing.
namespace SecureRandom {
std::optional<QByteArray> bytes(int count);
// Uniform in [0, bound) without modulo bias.
std::optional<quint32> below(quint32 bound);

inline const QString Fehlertext =
    QStringLiteral("Der Zufallszahlengenerator des Systems liefert keine Zufallszahlen; ohne sie kann "
                   "nichts verschlüsselt werden. Es wurde nichts gespeichert oder gesendet.");
} // namespace SecureRandom

} // namespace tirsanel
