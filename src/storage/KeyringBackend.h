#pragma once

#include <QHash>
#include <QString>

namespace tirsanel {

// The system's secret store. Its answers are all the password store needs, so tests
// can replace the real one.
class KeyringBackend
{
public:
    enum class Result
    {
        Ok,
        NotFound,    // the keyring answered, the entry is not there
        Unavailable, // no keyring service answered (or it refused)
    };

    virtual ~KeyringBackend() = default;
    virtual Result write(const QString& account, const QString& secret) = 0;
    virtual Result read(const QString& account, QString& secret) = 0;
    virtual Result remove(const QString& account) = 0;
};

// The desktop keyring (Secret Service, KWallet, Windows credentials) through QtKeychain.
// Its jobs are asynchronous; each call waits for the answer in a local event loop, at
// most `timeoutMs`. Once no service has answered, later calls give up at once, so a
// session without a keyring is not slowed down again and again.
class QtKeychainBackend final : public KeyringBackend
{
public:
    explicit QtKeychainBackend(const QString& service = QStringLiteral("Tirsanel6"), int timeoutMs = 3000);

    Result write(const QString& account, const QString& secret) override;
    Result read(const QString& account, QString& secret) override;
    Result remove(const QString& account) override;

private:
    QString m_service;
    int m_timeoutMs;
    bool m_unavailable = false;
};

// No keyring at all: every password takes the protected form in the settings.
class NoKeyring final : public KeyringBackend
{
public:
    Result write(const QString&, const QString&) override { return Result::Unavailable; }
    Result read(const QString&, QString&) override { return Result::Unavailable; }
    Result remove(const QString&) override { return Result::Unavailable; }
};

// A keyring in memory, for tests and for tools that must not touch the user's keyring.
class MemoryKeyring final : public KeyringBackend
{
public:
    Result write(const QString& account, const QString& secret) override
    {
        if (!available)
            return Result::Unavailable;
        entries.insert(account, secret);
        return Result::Ok;
    }
    Result read(const QString& account, QString& secret) override
    {
        if (!available)
            return Result::Unavailable;
        if (!entries.contains(account))
            return Result::NotFound;
        secret = entries.value(account);
        return Result::Ok;
    }
    Result remove(const QString& account) override
    {
        if (!available)
            return Result::Unavailable;
        return entries.remove(account) ? Result::Ok : Result::NotFound;
    }

    QHash<QString, QString> entries;
    bool available = true;
};

} // namespace tirsanel
