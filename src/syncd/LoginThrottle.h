#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace tirsanel::syncd {

// Slows guessing before it costs anything: a login that needs the slow password hash
// first reserves a moment for it. After a few failures from one address or for one
// user of an account, each further attempt may hash only a while after the previous one, longer
// with each failure; attempts that would have to wait too long are refused at once.
// Attempts still under way count as failures-to-be, so parallel guesses are spaced
// out as well. Failures are forgotten a while after the last one. Thread-safe.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 3;
    static constexpr int kFirstDelayMs = 500;
    static constexpr int kMaxDelayMs = 16000;
    // Longer waits are refused (429) instead of held.
    static constexpr int kMaxWaitMs = 20000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;

    // Reserves the next moment at which this attempt may hash: the wait from now, or
    // a negative number (minus the suggested retry time) when it would be too long.
    // A reservation ends with finished() or cancelled().
    qint64 reserve(const QString& address, const QString& user, qint64 nowMs);
    void finished(const QString& address, const QString& user, bool succeeded, qint64 nowMs);
    // The reserved hash did not happen (the client left, the password was known).
    void cancelled(const QString& address, const QString& user);

    // The spacing after `failures` failures (and attempts under way).
    static qint64 spacingMs(int failures);

private:
    struct Record
    {
        int failures = 0;
        int pending = 0;
        qint64 lastFailure = 0;
        qint64 lastStart = 0;
    };
    static Record& recordOf(QHash<QString, Record>& records, const QString& key, qint64 nowMs);
    static qint64 earliest(const Record& r);
    static void release(QHash<QString, Record>& records, const QString& key);

    QMutex m_mutex;
    QHash<QString, Record> m_byAddress;
    QHash<QString, Record> m_byUser;
};

} // namespace tirsanel::syncd
