#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>
#include <unordered_map>

namespace tirsanel::syncd {

// Where the data lives: an SQLite file (the default, nothing to set up) or a
// PostgreSQL database that several service processes share.
struct DatabaseTarget
{
    bool postgres = false;
    QString path; // SQLite file
    QString host, databaseName, user, password, options;
    int port = -1;
    bool sqliteFullSync = false; // wait for the disk at every commit (power loss)

    // "sqlite:FILE", a plain file name, or "postgresql://user:password@host:port/name?
    // sslmode=require" (also "postgres://"; ?host=/run/postgresql for a socket folder).
    static bool parse(const QString& text, DatabaseTarget& out, QString& problem);
    // For messages and logs: never the password.
    QString description() const;
};

// One connection, for the thread that opened it (Qt's SQL connections must stay in
// their thread). Prepared statements are kept for the connection's life.
class SyncDatabase
{
public:
    static std::unique_ptr<SyncDatabase> open(const DatabaseTarget& target, QString& problem);
    ~SyncDatabase();
    SyncDatabase(const SyncDatabase&) = delete;
    SyncDatabase& operator=(const SyncDatabase&) = delete;

    bool postgres() const { return m_postgres; }
    QSqlDatabase& db() { return m_db; }

    // A prepared statement for `sql`, reused; bind and exec it. The reference stays
    // valid for the connection's life, however many statements come after it.
    QSqlQuery& query(const QString& sql);
    // One statement without results.
    bool exec(const QString& sql);

    // A write transaction locks out other writers from the start (SQLite would
    // otherwise fail to upgrade a read lock when two writers meet).
    bool beginWrite();
    bool beginRead();
    bool commit();
    void rollback();

    // German description of the last failure, and whether the connection is gone.
    QString lastProblem() const { return m_lastProblem; }
    // Call after a failure, outside a transaction.
    bool broken();
    void noteFailure(const QSqlQuery& q);

private:
    SyncDatabase() = default;
    QString m_name;
    QSqlDatabase m_db;
    bool m_postgres = false;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_queries;
    QString m_lastProblem;
    bool m_suspect = false;
};

// German text for a failed statement; the database's own words follow for the admin.
QString describeSqlError(const QSqlError& error);

} // namespace tirsanel::syncd
