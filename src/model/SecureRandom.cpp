#include "SecureRandom.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace tirsanel::SecureRandom {

QByteArray bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return out;
}

quint32 below(quint32 bound)
{
    if (bound <= 1)
        return 0;
    // Reject the top slice of the 32-bit range that would favour small values.
    const quint32 limit = UINT32_MAX - (UINT32_MAX % bound);
    for (;;) {
        quint32 value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            throw std::runtime_error("RAND_bytes failed");
        if (value < limit)
            return value % bound;
    }
}

} // namespace tirsanel::SecureRandom
