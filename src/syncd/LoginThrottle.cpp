#include "LoginThrottle.h"

#include <algorithm>

namespace tirsanel::syncd {

namespace {

constexpr qsizetype kPruneAbove = 4096;

} // namespace

int LoginThrottle::delayFor(const QHash<QString, Record>& records, const QString& key, qint64 nowMs)
{
    const auto it = records.constFind(key);
    if (it == records.constEnd() || nowMs - it->last > kForgetAfterMs || it->failures <= kFreeFailures)
        return 0;
    const int doublings = std::min(it->failures - kFreeFailures - 1, 16);
    return static_cast<int>(std::min<qint64>(qint64(kFirstDelayMs) << doublings, kMaxDelayMs));
}

void LoginThrottle::note(QHash<QString, Record>& records, const QString& key, qint64 nowMs)
{
    // Someone trying many names or addresses must not make the table grow forever.
    if (records.size() > kPruneAbove)
        records.removeIf([nowMs](const auto& it) { return nowMs - it.value().last > kForgetAfterMs; });
    if (records.size() > 16 * kPruneAbove)
        records.clear();
    Record& r = records[key];
    if (nowMs - r.last > kForgetAfterMs)
        r.failures = 0;
    ++r.failures;
    r.last = nowMs;
}

int LoginThrottle::delayMs(const QString& address, const QString& user, qint64 nowMs) const
{
    const int byUser = user.isEmpty() ? 0 : delayFor(m_byUser, user, nowMs);
    return std::max(delayFor(m_byAddress, address, nowMs), byUser);
}

void LoginThrottle::failed(const QString& address, const QString& user, qint64 nowMs)
{
    note(m_byAddress, address, nowMs);
    if (!user.isEmpty())
        note(m_byUser, user, nowMs);
}

void LoginThrottle::succeeded(const QString& user)
{
    // The address keeps its record: one known password must not clear the way for
    // guessing the others.
    m_byUser.remove(user);
}

} // namespace tirsanel::syncd
