#pragma once

#include "SyncDatabase.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadStorage>
#include <memory>

namespace tirsanel::syncd {

class CommitBody;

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
    QString user;     // the name sent, for the log
    int entries = -1; // entries in the answer, for the log
    QString note;     // what went wrong inside, for the service's own log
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

    // German message of the answer to a request whose data password hash differs from
    // the account's; it goes to the user between the two "#".
    static QString passwordCheckMessage();

private:
    struct Account
    {
        qint64 id = -1;
        qint64 rev = 0;
        QString pwh;
        bool pwhSet = false;
    };
    struct CachedLogin
    {
        QByteArray fingerprint;
        QByteArray mac;
    };

    SyncDatabase* connection(QString& problem);
    void dropConnectionIfBroken();
    bool findAccount(SyncDatabase& db, const QString& accessKey, Account& account, bool& found);
    bool authenticate(SyncDatabase& db, qint64 account, const QString& user, const QByteArray& password,
                      bool& ok);
    SyncResponse commit(SyncDatabase& db, const Account& account, qint64 r, const QString& pwh,
                        const CommitBody& body);
    SyncResponse update(SyncDatabase& db, const Account& account, qint64 r, const QString& pwh);
    SyncResponse unavailable(const QString& problem);

    DatabaseTarget m_target;
    QThreadStorage<std::shared_ptr<SyncDatabase>> m_connections;
    QMutex m_cacheMutex;
    QHash<QString, CachedLogin> m_loginCache;
    QByteArray m_cacheKey;
    // Crash tests hold each commit open after its writes for this long, so that they
    // can kill the service at exactly that point (TIRSANEL_SYNCD_COMMIT_PAUSE_MS); the
    // service says "Commit angehalten" on its error output when it gets there.
    int m_commitPauseMs = 0;
};

} // namespace tirsanel::syncd
