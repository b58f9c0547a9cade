#include "SecureRandom.h"

#include <openssl/rand.h>

namespace tirsanel::SecureRandom {

std::optional<QByteArray> bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        return std::nullopt;
    return out;
}

std::optional<quint32> below(quint32 bound)
{
    if (bound <= 1)
        return 0;
    // Reject the top slice of the 32-bit range that would favour small values.
    const quint32 limit = UINT32_MAX - (UINT32_MAX % bound);
    for (;;) {
        quint32 value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            return std::nullopt;
        if (value < limit)
            return value % bound;
    }
}

} // namespace tirsanel::SecureRandom
