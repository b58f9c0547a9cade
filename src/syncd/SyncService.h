#pragma once

#include "LoginThrottle.h"
#include "SyncDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadStorage>
#include <memory>

namespace tirsanel::syncd {

struct CommitBody;

// What the HTTP layer hands over: everything the answer depends on, copied, so that
// the work can run on any thread.
struct SyncRequest
{
    enum class Script
    {
        Commit,
        Update
    };
    enum class Method
    {
        Get,
        Post,
        Other
    };
    Script script = Script::Update;
    Method method = Method::Get;
    QString accessKey;
    QByteArray authorization; // the Authorization header
    QByteArray query;         // the URL query, still percent-encoded
    QByteArray body;
    QString clientAddress;
    // Only the checks that need no body: the answer either refuses or grants access.
    bool accessOnly = false;
    // The login throttle's moment for this request's password hash has come.
    bool hashReserved = false;
};

struct SyncResponse
{
    enum class Login
    {
        NotTried, // no credentials sent (the update sends them only after a challenge)
        Failed,
        Succeeded
    };
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    bool challenge = false; // 401: ask for HTTP Basic credentials
    QByteArray allow;       // 405: the method this script takes
    Login login = Login::NotTried;
    QString user;               // the name sent, for the log
    int entries = -1;           // entries in the answer, for the log
    QString note;               // what went wrong inside, for the service's own log
    bool accessGranted = false; // answer to an access-only request: the body may come
    int retryAfterSeconds = 0;  // 429 and 503: when to try again
    // The login may hash only after this wait: ask again then, with hashReserved.
    qint64 deferMs = 0;
};

// HTTP Basic credentials: "Basic " and base64 of "name:password".
bool parseBasicCredentials(const QByteArray& header, QString& user, QByteArray& password);

// The two scripts of the sync protocol on one database: the checks in their fixed
// order, the revisions, conflicts and the answers byte for byte. Safe to call from
// several threads at once; each thread keeps its own database connection.
class SyncService
{
public:
    // Update answers stop after this many entries; the client asks again from the
    // last revision it received.
    static constexpr int kMaxUpdateEntries = 30000;

    explicit SyncService(const DatabaseTarget& target);
    ~SyncService();

    SyncResponse handle(const SyncRequest& request);
    // A request that reserved a moment to hash will not come back for it.
    void cancelReservation(const SyncRequest& request);

    // German message of the answer to a request whose data password hash differs from
    // the account's; it goes to the user between the two "#".
    static QString passwordCheckMessage();
    // The same for a request that carries the hash a change of the password replaced.
    static QString passwordChangedMessage();

private:
    struct Account
    {
        qint64 id = -1;
        qint64 rev = 0;
        QString pwh;
        bool pwhSet = false;
        QString oldPwh; // replaced by the last change of the data password; empty when none
    };
    struct CachedLogin
    {
        QByteArray fingerprint;
        QByteArray mac;
    };
    enum class Login
    {
        Granted,
        Denied,
        Wait,    // the throttle's moment for the hash lies ahead
        Refused, // too far ahead
        Failed   // the database failed
    };

    SyncDatabase* connection(QString& problem);
    void dropConnectionIfBroken();
    bool findAccount(SyncDatabase& db, const QString& accessKey, Account& account, bool& found);
    Login authenticate(SyncDatabase& db, qint64 account, const SyncRequest& request, const QString& user,
                       const QByteArray& password, qint64& waitMs);
    // `replacedPwh` (may be empty) proves the knowledge of the hash in force; with it the
    // commit makes `pwh` the account's hash.
    SyncResponse commit(SyncDatabase& db, const Account& account, qint64 r, const QString& pwh,
                        const QString& replacedPwh, const CommitBody& body);
    SyncResponse update(SyncDatabase& db, const Account& account, qint64 r, const QString& pwh);
    SyncResponse unavailable(const QString& problem);

    DatabaseTarget m_target;
    QThreadStorage<std::shared_ptr<SyncDatabase>> m_connections;
    QMutex m_cacheMutex;
    QHash<QString, CachedLogin> m_loginCache;
    QByteArray m_cacheKey;
    LoginThrottle m_throttle;
};

} // namespace tirsanel::syncd
