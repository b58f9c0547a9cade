#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QSqlQuery;

namespace tirsanel::syncd {

class SyncDatabase;

struct AccountInfo
{
    QString accessKey;
    qint64 rev = 0;
    qint64 entries = 0;
    QStringList users;
    bool passwordCheckSet = false; // the first data password hash has been seen
    QString created;               // UTC, ISO 8601
};

// The administration commands on the database. Every failure comes back as a German
// text for the admin; nothing is half done.
class AccountAdmin
{
public:
    explicit AccountAdmin(SyncDatabase& db) : m_db(db) {}

    // A new account with a fresh random access key.
    bool createAccount(QString& accessKey, QString& problem);
    bool listAccounts(QList<AccountInfo>& out, QString& problem);
    // The account with its users and entries.
    bool deleteAccount(const QString& accessKey, QString& problem);
    // Lets the next commit set the data password hash anew (after all devices changed
    // their data encryption password).
    bool forgetPasswordCheck(const QString& accessKey, QString& problem);

    bool addUser(const QString& accessKey, const QString& name, const QByteArray& password, QString& problem);
    bool removeUser(const QString& accessKey, const QString& name, QString& problem);
    bool setPassword(const QString& accessKey, const QString& name, const QByteArray& password,
                     QString& problem);

    // 20 characters of the 62 letters and digits: about 119 bits. Empty when the
    // system gives no random numbers.
    static QString newAccessKey();
    // Empty when the name can be used; it travels in HTTP Basic authentication.
    static QString whyBadUserName(const QString& name);

private:
    QString failed(QSqlQuery& query);
    qint64 accountId(const QString& accessKey, QString& problem);
    bool userExists(qint64 account, const QString& name, bool& exists, QString& problem);
    bool storePassword(qint64 account, const QString& name, const QByteArray& password, bool insert,
                       QString& problem);

    SyncDatabase& m_db;
};

} // namespace tirsanel::syncd
