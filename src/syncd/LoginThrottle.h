#pragma once

#include <QHash>
#include <QString>

namespace tirsanel::syncd {

// Slows guessing: after a few failed logins from one address or for one user, each
// further failure is answered later, longer with each one. Failures are forgotten a
// while after the last one. Main thread only.
class LoginThrottle
{
public:
    static constexpr int kFreeFailures = 3;
    static constexpr int kFirstDelayMs = 500;
    static constexpr int kMaxDelayMs = 16000;
    static constexpr qint64 kForgetAfterMs = 15 * 60 * 1000;

    // `user` identifies the user within the service (access key and name).
    int delayMs(const QString& address, const QString& user, qint64 nowMs) const;
    void failed(const QString& address, const QString& user, qint64 nowMs);
    void succeeded(const QString& user);

private:
    struct Record
    {
        int failures = 0;
        qint64 last = 0;
    };
    static int delayFor(const QHash<QString, Record>& records, const QString& key, qint64 nowMs);
    static void note(QHash<QString, Record>& records, const QString& key, qint64 nowMs);

    QHash<QString, Record> m_byAddress;
    QHash<QString, Record> m_byUser;
};

} // namespace tirsanel::syncd
