/*
 * Carries out the sync service's admin commands on SyncDatabase with SQL queries. Every account
 * command is addressed by access key, and accountId turns that key into the row id that the users
 * and entries tables refer to. createAccount and deleteAccount wrap their statements in
 * beginWrite/commit with rollback on failure. User passwords are stored as scrypt parameters plus
 * salt and hash in hex. A failing statement reaches the caller through failed(), which takes its
 * text from the database.
 */
#include "AccountAdmin.h"

#include "PasswordHash.h"
#include "SyncDatabase.h"
#include "model/SecureRandom.h"
#include "platform/Clock.h"

#include <QSqlQuery>
#include <QVariant>

namespace tirsanel::syncd {

namespace {

// 20 characters drawn from 62 each give about 119 bits, the figure named in the header.
constexpr int kAccessKeyLength = 20;
constexpr int kMaxUserNameLength = 64;

QString unknownAccount(const QString& accessKey)
{
    return QStringLiteral("Es gibt kein Konto mit dem Zugriffsschlüssel \"%1\".").arg(accessKey);
}

} // namespace

QString AccountAdmin::newAccessKey()
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString key;
    key.reserve(kAccessKeyLength);
    for (int i = 0; i < kAccessKeyLength; ++i) {
        // below(62) yields an index from 0 to 61, one for each character of the alphabet.
        const std::optional<quint32> zeichen = SecureRandom::below(62);
        if (!zeichen)
            return {}; // a guessable key would open the account to anyone
        key.append(QLatin1Char(alphabet[*zeichen]));
    }
    return key;
}

QString AccountAdmin::whyBadUserName(const QString& name)
{
    // The checks run in order and the first one that applies gives the text; an empty string means
    // the name is accepted.
    if (name.isEmpty())
        return QStringLiteral("Der Benutzername darf nicht leer sein.");
    if (name.size() > kMaxUserNameLength)
        return QStringLiteral("Der Benutzername darf höchstens %1 Zeichen lang sein.")
            .arg(kMaxUserNameLength);
    // A colon would be taken as the end of the user name in the "name:password" pair of HTTP Basic
    // authentication.
    if (name.contains(QLatin1Char(':')))
        return QStringLiteral("Der Benutzername darf keinen Doppelpunkt enthalten.");
    for (const QChar c : name) {
        // Rejects the C0 control characters below 0x20 and DEL at 0x7F. Other characters,
        // including non-ASCII ones, pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("Der Benutzername darf keine Steuerzeichen enthalten.");
    }
    return {};
}

// Notes a failed statement with the database and gives its German description.
QString AccountAdmin::failed(QSqlQuery& query)
{
    m_db.noteFailure(query);
    return m_db.lastProblem();
}

// Returns -1 both for a failed query and for an unknown key; in either case `problem` holds the
// text.
qint64 AccountAdmin::accountId(const QString& accessKey, QString& problem)
{
    QSqlQuery& q = m_db.query(QStringLiteral("SELECT id FROM accounts WHERE access_key = ?"));
    q.addBindValue(accessKey);
    if (!q.exec()) {
        problem = failed(q);
        return -1;
    }
    if (!q.next()) {
        problem = unknownAccount(accessKey);
        return -1;
    }
    return q.value(0).toLongLong();
}

bool AccountAdmin::createAccount(QString& accessKey, QString& problem)
{
    // Two admins creating accounts at once may pick the same number; the loser tries
    // again with the next one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!m_db.beginWrite()) {
            problem = m_db.lastProblem();
            return false;
        }
        // The next id is the highest one plus one, or 1 for an empty table: ids 1, 2 and 5 give 6.
        QSqlQuery& next = m_db.query(QStringLiteral("SELECT COALESCE(MAX(id), 0) + 1 FROM accounts"));
        if (!next.exec() || !next.next()) {
            problem = failed(next);
            m_db.rollback();
            return false;
        }
        const qint64 id = next.value(0).toLongLong();
        // Finishes the SELECT before the INSERT runs in the same write.
        next.finish();
        accessKey = newAccessKey();
        // An empty key means no random numbers were available; the write is rolled back and no
        // account is created.
        if (accessKey.isEmpty()) {
            problem = SecureRandom::Fehlertext;
            m_db.rollback();
            return false;
        }
        QSqlQuery& insert = m_db.query(QStringLiteral(
            "INSERT INTO accounts (id, access_key, rev, pwh, created) VALUES (?, ?, 0, NULL, ?)"));
        insert.addBindValue(id);
        insert.addBindValue(accessKey);
        insert.addBindValue(Clock::instance().currentDateTimeUtc().toString(Qt::ISODate));
        // Success needs both the insert and the commit. If either fails, the loop rolls back and
        // tries again with a fresh id and key, up to 5 times, and `problem` keeps the last
        // failure.
        if (insert.exec() && m_db.commit())
            return true;
        problem = failed(insert);
        m_db.rollback();
    }
    return false;
}

bool AccountAdmin::listAccounts(QList<AccountInfo>& out, QString& problem)
{
    out.clear();
    // A query object of its own rather than one from m_db.query(), because the user lookups below
    // use m_db.query() while these rows are being read.
    QSqlQuery q(m_db.db());
    q.setForwardOnly(true);
    // Accounts come oldest first, with the id deciding ties. `pwh IS NOT NULL` becomes
    // passwordCheckSet, and the subquery counts entries per account.
    if (!q.exec(QStringLiteral("SELECT a.access_key, a.rev, a.pwh IS NOT NULL, a.created,"
                               " (SELECT COUNT(*) FROM entries e WHERE e.account_id = a.id), a.id"
                               " FROM accounts a ORDER BY a.created, a.id"))) {
        problem = failed(q);
        return false;
    }
    // ids runs in step with out: index i in both lists is the same account.
    QList<qint64> ids;
    while (q.next()) {
        AccountInfo info;
        info.accessKey = q.value(0).toString();
        info.rev = q.value(1).toLongLong();
        info.passwordCheckSet = q.value(2).toBool();
        info.created = q.value(3).toString();
        info.entries = q.value(4).toLongLong();
        ids.append(q.value(5).toLongLong());
        out.append(info);
    }
    // A second pass fills in the user names, one query per account, sorted by name.
    for (qsizetype i = 0; i < out.size(); ++i) {
        QSqlQuery& users =
            m_db.query(QStringLiteral("SELECT name FROM users WHERE account_id = ? ORDER BY name"));
        users.addBindValue(ids[i]);
        if (!users.exec()) {
            problem = failed(users);
            return false;
        }
        while (users.next())
            out[i].users.append(users.value(0).toString());
    }
    return true;
}

bool AccountAdmin::deleteAccount(const QString& accessKey, QString& problem)
{
    if (!m_db.beginWrite()) {
        problem = m_db.lastProblem();
        return false;
    }
    const qint64 id = accountId(accessKey, problem);
    if (id < 0) {
        m_db.rollback();
        return false;
    }
    // The users and entries of the account are deleted before its row in accounts, all inside the
    // same write.
    for (const char* table : {"entries", "users"}) {
        QSqlQuery& q =
            m_db.query(QStringLiteral("DELETE FROM %1 WHERE account_id = ?").arg(QLatin1String(table)));
        q.addBindValue(id);
        if (!q.exec()) {
            problem = failed(q);
            m_db.rollback();
            return false;
        }
    }
    QSqlQuery& q = m_db.query(QStringLiteral("DELETE FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !m_db.commit()) {
        problem = failed(q);
        m_db.rollback();
        return false;
    }
    return true;
}

bool AccountAdmin::forgetPasswordCheck(const QString& accessKey, QString& problem)
{
    // Looking up the id first turns an unknown key into its own message instead of an UPDATE that
    // changes nothing.
    if (accountId(accessKey, problem) < 0)
        return false;
    QSqlQuery& q = m_db.query(QStringLiteral("UPDATE accounts SET pwh = NULL WHERE access_key = ?"));
    q.addBindValue(accessKey);
    if (!q.exec()) {
        problem = failed(q);
        return false;
    }
    return true;
}

bool AccountAdmin::userExists(qint64 account, const QString& name, bool& exists, QString& problem)
{
    QSqlQuery& q = m_db.query(QStringLiteral("SELECT 1 FROM users WHERE account_id = ? AND name = ?"));
    q.addBindValue(account);
    q.addBindValue(name);
    if (!q.exec()) {
        problem = failed(q);
        return false;
    }
    // `exists` is written only after a successful query; on failure it keeps the caller's value.
    exists = q.next();
    return true;
}

bool AccountAdmin::storePassword(qint64 account, const QString& name, const QByteArray& password, bool insert,
                                 QString& problem)
{
    // A hash that cannot be created stops the command before any statement runs.
    const PasswordHash h = PasswordHash::create(password);
    if (!h.isUsable()) {
        problem = QStringLiteral("Das Passwort ließ sich nicht verschlüsseln (scrypt).");
        return false;
    }
    // Both statements take the same eight values in the same order, with account_id and name last,
    // so one bind sequence serves insert and update.
    QSqlQuery& q = m_db.query(
        insert ? QStringLiteral(
                     "INSERT INTO users (hash_scheme, hash_log_n, hash_r, hash_p, salt, hash, account_id, "
                     "name) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
               : QStringLiteral(
                     "UPDATE users SET hash_scheme = ?, hash_log_n = ?, hash_r = ?, hash_p = ?, salt = ?,"
                     " hash = ? WHERE account_id = ? AND name = ?"));
    q.addBindValue(h.scheme);
    q.addBindValue(h.logN);
    q.addBindValue(h.r);
    q.addBindValue(h.p);
    // Salt and hash are stored as hex text.
    q.addBindValue(QString::fromLatin1(h.salt.toHex()));
    q.addBindValue(QString::fromLatin1(h.hash.toHex()));
    q.addBindValue(account);
    q.addBindValue(name);
    if (!q.exec()) {
        problem = failed(q);
        return false;
    }
    return true;
}

bool AccountAdmin::addUser(const QString& accessKey, const QString& name, const QByteArray& password,
                           QString& problem)
{
    // The name is checked before the account lookup; removeUser and setPassword do not check the
    // name.
    problem = whyBadUserName(name);
    if (!problem.isEmpty())
        return false;
    if (password.isEmpty()) {
        problem = QStringLiteral("Das Passwort darf nicht leer sein.");
        return false;
    }
    const qint64 id = accountId(accessKey, problem);
    bool exists = false;
    if (id < 0 || !userExists(id, name, exists, problem))
        return false;
    // Adding an existing user is refused rather than replacing that user's password; setPassword
    // is the command for that.
    if (exists) {
        problem = QStringLiteral("Das Konto hat bereits einen Benutzer \"%1\".").arg(name);
        return false;
    }
    return storePassword(id, name, password, true, problem);
}

bool AccountAdmin::removeUser(const QString& accessKey, const QString& name, QString& problem)
{
    const qint64 id = accountId(accessKey, problem);
    bool exists = false;
    if (id < 0 || !userExists(id, name, exists, problem))
        return false;
    if (!exists) {
        problem = QStringLiteral("Das Konto hat keinen Benutzer \"%1\".").arg(name);
        return false;
    }
    QSqlQuery& q = m_db.query(QStringLiteral("DELETE FROM users WHERE account_id = ? AND name = ?"));
    q.addBindValue(id);
    q.addBindValue(name);
    if (!q.exec()) {
        problem = failed(q);
        return false;
    }
    return true;
}

bool AccountAdmin::setPassword(const QString& accessKey, const QString& name, const QByteArray& password,
                               QString& problem)
{
    if (password.isEmpty()) {
        problem = QStringLiteral("Das Passwort darf nicht leer sein.");
        return false;
    }
    const qint64 id = accountId(accessKey, problem);
    bool exists = false;
    if (id < 0 || !userExists(id, name, exists, problem))
        return false;
    if (!exists) {
        problem = QStringLiteral("Das Konto hat keinen Benutzer \"%1\".").arg(name);
        return false;
    }
    return storePassword(id, name, password, false, problem);
}

} // namespace tirsanel::syncd
