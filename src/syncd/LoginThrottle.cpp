#include "LoginThrottle.h"

#include <algorithm>

namespace tirsanel::syncd {

namespace {

constexpr qsizetype kPruneAbove = 4096;

} // namespace

qint64 LoginThrottle::spacingMs(int failures)
{
    if (failures <= kFreeFailures)
        return 0;
    const int doublings = std::min(failures - kFreeFailures - 1, 16);
    return std::min<qint64>(qint64(kFirstDelayMs) << doublings, kMaxDelayMs);
}

LoginThrottle::Record& LoginThrottle::recordOf(QHash<QString, Record>& records, const QString& key,
                                               qint64 nowMs)
{
    // Someone trying many names or addresses must not make the table grow forever.
    if (records.size() > kPruneAbove) {
        records.removeIf([nowMs](const auto& it) {
            return it.value().pending == 0 && nowMs - it.value().lastFailure > kForgetAfterMs &&
                   nowMs - it.value().lastStart > kForgetAfterMs;
        });
    }
    Record& r = records[key];
    if (r.failures > 0 && nowMs - r.lastFailure > kForgetAfterMs)
        r.failures = 0;
    return r;
}

qint64 LoginThrottle::earliest(const Record& r)
{
    const qint64 spacing = spacingMs(r.failures + r.pending);
    return spacing == 0 ? 0 : r.lastStart + spacing;
}

qint64 LoginThrottle::reserve(const QString& address, const QString& user, qint64 nowMs)
{
    QMutexLocker lock(&m_mutex);
    Record& byAddress = recordOf(m_byAddress, address, nowMs);
    Record* byUser = user.isEmpty() ? nullptr : &recordOf(m_byUser, user, nowMs);
    qint64 start = std::max(nowMs, earliest(byAddress));
    if (byUser)
        start = std::max(start, earliest(*byUser));
    const qint64 wait = start - nowMs;
    if (wait > kMaxWaitMs)
        return -wait;
    ++byAddress.pending;
    byAddress.lastStart = start;
    if (byUser) {
        ++byUser->pending;
        byUser->lastStart = start;
    }
    return wait;
}

void LoginThrottle::release(QHash<QString, Record>& records, const QString& key)
{
    const auto it = records.find(key);
    if (it != records.end() && it->pending > 0)
        --it->pending;
}

void LoginThrottle::finished(const QString& address, const QString& user, bool succeeded, qint64 nowMs)
{
    QMutexLocker lock(&m_mutex);
    release(m_byAddress, address);
    if (!user.isEmpty())
        release(m_byUser, user);
    if (succeeded) {
        // A password that needed the hash and was right forgives the address one
        // failure only: several users behind one address (an office, a reverse proxy)
        // are not held up for long by someone's typos, while a known password does
        // not clear the way for guessing others from there.
        const auto byAddress = m_byAddress.find(address);
        if (byAddress != m_byAddress.end() && byAddress->failures > 0)
            --byAddress->failures;
        if (!user.isEmpty()) {
            const auto it = m_byUser.find(user);
            if (it != m_byUser.end())
                it->failures = 0;
        }
        return;
    }
    for (Record* r : {&recordOf(m_byAddress, address, nowMs),
                      user.isEmpty() ? nullptr : &recordOf(m_byUser, user, nowMs)}) {
        if (!r)
            continue;
        ++r->failures;
        r->lastFailure = nowMs;
    }
}

void LoginThrottle::cancelled(const QString& address, const QString& user)
{
    QMutexLocker lock(&m_mutex);
    release(m_byAddress, address);
    if (!user.isEmpty())
        release(m_byUser, user);
}

} // namespace tirsanel::syncd
