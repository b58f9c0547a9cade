#include "Schema.h"

#include "SyncDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

namespace tirsanel::syncd {

namespace {

// The same statements serve SQLite and PostgreSQL. Identifiers are assigned by the
// program, not by the database, so no dialect's auto-increment is needed.
QStringList migrationStep(int version)
{
    switch (version) {
    case 1:
        return {
            QStringLiteral("CREATE TABLE accounts ("
                           " id BIGINT PRIMARY KEY,"
                           " access_key TEXT NOT NULL UNIQUE,"
                           " rev BIGINT NOT NULL DEFAULT 0," // the account's revision counter
                           " pwh TEXT,"                      // the first data password hash seen
                           " created TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE users ("
                           " account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " name TEXT NOT NULL,"
                           " hash_scheme TEXT NOT NULL,"
                           " hash_log_n INTEGER NOT NULL,"
                           " hash_r INTEGER NOT NULL,"
                           " hash_p INTEGER NOT NULL,"
                           " salt TEXT NOT NULL,"
                           " hash TEXT NOT NULL,"
                           " PRIMARY KEY (account_id, name))"),
            // body is the object as the client sent it, with its revision put in.
            QStringLiteral("CREATE TABLE entries ("
                           " account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " tuid TEXT NOT NULL,"
                           " rev BIGINT NOT NULL,"
                           " ts TEXT NOT NULL,"
                           " body TEXT NOT NULL,"
                           " PRIMARY KEY (account_id, tuid))"),
            // Unique: whatever goes wrong elsewhere, no revision is ever given twice.
            QStringLiteral("CREATE UNIQUE INDEX entries_by_rev ON entries (account_id, rev)"),
        };
    case 2:
        // The hash a change of the data password replaced: a device still on it is told
        // that the password was changed, not that it differs.
        return {QStringLiteral("ALTER TABLE accounts ADD COLUMN old_pwh TEXT")};
    default:
        return {};
    }
}

bool createVersionTable(SyncDatabase& db)
{
    const QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Two PostgreSQL sessions creating the table at the same moment: one of them
    // fails on the catalogue and finds the table on its second try.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (db.exec(sql))
            return true;
        QThread::msleep(100);
    }
    return false;
}

bool fail(SyncDatabase& db, QString& problem, const QString& text)
{
    problem = text;
    db.rollback();
    return false;
}

} // namespace

int storedSchemaVersion(SyncDatabase& db)
{
    QSqlQuery q(db.db());
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")))
        return 0;
    return q.next() ? q.value(0).toInt() : 0;
}

bool migrateSchema(SyncDatabase& db, QString& problem)
{
    if (!createVersionTable(db) || !db.beginWrite()) {
        problem = QStringLiteral("Das Datenbankschema lässt sich nicht anlegen: %1").arg(db.lastProblem());
        return false;
    }
    if (db.postgres() && !db.exec(QStringLiteral("LOCK TABLE schema_version IN EXCLUSIVE MODE")))
        return fail(db, problem,
                    QStringLiteral("Das Datenbankschema lässt sich nicht sperren: %1").arg(db.lastProblem()));
    QSqlQuery q(db.db());
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")))
        return fail(db, problem, describeSqlError(q.lastError()));
    int version = 0;
    const bool hasRow = q.next();
    if (hasRow)
        version = q.value(0).toInt();
    q.finish();
    if (version > kSchemaVersion)
        return fail(
            db, problem,
            QStringLiteral("Die Datenbank hat das Schema Version %1, dieses Programm kennt nur Version %2. "
                           "Bitte eine neuere Version von tirsanel-syncd verwenden.")
                .arg(version)
                .arg(kSchemaVersion));
    if (version == kSchemaVersion)
        return db.commit() || fail(db, problem, db.lastProblem());
    for (int step = version + 1; step <= kSchemaVersion; ++step) {
        for (const QString& sql : migrationStep(step)) {
            if (!db.exec(sql))
                return fail(db, problem,
                            QStringLiteral(
                                "Die Umstellung der Datenbank auf Schema Version %1 ist fehlgeschlagen: %2")
                                .arg(step)
                                .arg(db.lastProblem()));
        }
    }
    const QString store = hasRow ? QStringLiteral("UPDATE schema_version SET version = %1")
                                 : QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)");
    if (!db.exec(store.arg(kSchemaVersion)) || !db.commit())
        return fail(db, problem, db.lastProblem());
    return true;
}

} // namespace tirsanel::syncd
