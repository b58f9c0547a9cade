/*
 * Answers the sync requests of one account. Each call to handle finds the account by its access
 * key, checks the Basic credentials against the users table, and then serves either an update (the
 * stored entries above the client's revision) or a commit (new entries written in one transaction
 * under the account row). Each worker thread keeps its own database connection, opened on first
 * use and dropped once it is broken. A throttle decides when a slow password hash may run and can
 * ask the caller to defer or refuse the request. A keyed digest cache lets a password that already
 * passed skip the hash on later requests.
 */
#include "SyncService.h"

#include "CommitBody.h"
#include "CommitPause.h"
#include "PasswordHash.h"
#include "model/SecureRandom.h"
#include "platform/Clock.h"
#include "syncprotocol/FormEscape.h"
#include "syncprotocol/SyncProtocol.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <cstdio>
#include <openssl/crypto.h>

namespace tirsanel::syncd {

namespace {

// Longer keys, like keys with any character outside ASCII letters and digits, are turned away with
// 404 before any query runs.
constexpr int kMaxAccessKeyLength = 64;
// When the login cache reaches this size it is cleared as a whole rather than trimmed, so the next
// requests of every user pay the slow hash once more.
constexpr int kMaxCachedLogins = 10000;

// Compares in constant time once the lengths match, so the time taken does not reveal how many
// leading bytes agree. An empty given value never matches, even against an empty stored one.
bool sameSecret(const QString& given, const QString& stored)
{
    const QByteArray a = given.toUtf8();
    const QByteArray b = stored.toUtf8();
    return !a.isEmpty() && a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

// A device that still sends the hash the last change replaced learns what happened.
QString refusal(const QString& replacedPwh, const QString& pwh)
{
    // A client that sends the hash the account replaced gets the "changed" text; any other
    // mismatch gets the "differs" text. An empty old hash (never changed) always leads to the
    // "differs" text.
    return !replacedPwh.isEmpty() && replacedPwh == pwh ? SyncService::passwordChangedMessage()
                                                        : SyncService::passwordCheckMessage();
}

// Guesses are counted per user of an account: someone guessing one user's password
// must not lock the others out of their first login.
QString throttleUser(const SyncRequest& request, const QString& user)
{
    return request.accessKey + QLatin1Char('/') + user;
}

qint64 nowMs()
{
    // Goes through the Clock singleton rather than the system time, so the throttle's notion of
    // now is whatever that clock reports.
    return Clock::instance().currentDateTimeUtc().toMSecsSinceEpoch();
}

// Builds a text answer with the given status; the body is UTF-8 with one trailing newline.
SyncResponse plain(int status, const QString& text)
{
    SyncResponse r;
    r.status = status;
    r.body = text.toUtf8() + '\n';
    return r;
}

// Only the ASCII ranges count; QChar::isDigit alone would also admit digits from other scripts.
bool plausibleAccessKey(const QString& key)
{
    if (key.isEmpty() || key.size() > kMaxAccessKeyLength)
        return false;
    for (const QChar c : key) {
        if (!(c.isDigit() || (c.unicode() >= 'A' && c.unicode() <= 'Z') ||
              (c.unicode() >= 'a' && c.unicode() <= 'z')))
            return false;
    }
    return true;
}

// The first value of `name` in a query, percent-decoded; false when it is absent.
bool queryValue(const QByteArray& query, QByteArrayView name, QByteArray& value)
{
    // Keys are compared raw, without percent-decoding, and the first match wins. A bare "name"
    // with no "=" counts as present with an empty value. '+' is not turned into a space.
    for (const QByteArray& part : query.split('&')) {
        const qsizetype eq = part.indexOf('=');
        const QByteArrayView key = eq < 0 ? QByteArrayView(part) : QByteArrayView(part).first(eq);
        if (key == name) {
            value = QByteArray::fromPercentEncoding(eq < 0 ? QByteArray() : part.mid(eq + 1));
            return true;
        }
    }
    return false;
}

bool parseRevision(const QByteArray& text, qint64& value)
{
    // At most 18 characters, so even 18 digits stay below the qint64 maximum and toLongLong cannot
    // overflow.
    if (text.isEmpty() || text.size() > 18)
        return false;
    // An optional leading '-' is accepted, but "-" alone is not. A negative revision parses and
    // then becomes 0 in baseRevision.
    qsizetype i = text.startsWith('-') ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    value = text.toLongLong();
    return true;
}

// The answer's base revision: what the client has seen, unless it claims more than
// the account ever had (a database restored from a backup); then it gets everything.
qint64 baseRevision(qint64 requested, qint64 accountRev)
{
    // Example: a client claiming revision 50 on an account at 40 gets base 0, the full set. A
    // claim of 40 on an account at 40 keeps base 40 and gets nothing new.
    if (requested < 0 || requested > accountRev)
        return 0;
    return requested;
}

// What a commit needs to know about a stored entry: its revision and its timestamp text, used to
// tell a resent change from a conflict.
struct StoredEntry
{
    qint64 rev = 0;
    QByteArray ts;
};

// Placeholder groups of a few fixed sizes, so that a connection prepares only a
// handful of statements whatever the size of a commit.
int chunkSize(qsizetype remaining, std::initializer_list<int> sizes)
{
    // Returns the first listed size that fits into what remains, so the sizes must be listed from
    // largest to smallest. Example with {64, 8, 1}: 70 remaining takes 64, then 6 remaining takes
    // 1 six times. If nothing fits, the last size is returned.
    int best = *sizes.begin();
    for (const int s : sizes) {
        if (s <= remaining)
            return s;
        best = s;
    }
    return best;
}

// Example: count 3 with group "(?)" gives "(?),(?),(?)". The result is spliced into the SQL text,
// while the values themselves stay bound.
QString placeholders(int count, const QString& group)
{
    QStringList parts;
    parts.reserve(count);
    for (int i = 0; i < count; ++i)
        parts.append(group);
    return parts.join(QLatin1Char(','));
}

bool lookupEntries(SyncDatabase& db, qint64 account, const QStringList& tuids,
                   QHash<QString, StoredEntry>& out)
{
    // Runs one query per group of keys. Results are merged into `out` by tuid, so a key bound
    // twice in padding only overwrites its row with identical values.
    qsizetype done = 0;
    while (done < tuids.size()) {
        const qsizetype remaining = tuids.size() - done;
        // Lookups may repeat a key to fill the group: the smallest group that holds the rest.
        int size = 256;
        for (const int s : {1, 8, 64, 256}) {
            if (s >= remaining) {
                size = s;
                break;
            }
        }
        // A join with a list of values, not "tuid IN (...)": PostgreSQL's generic plan
        // for the latter walks all entries of the account once per key.
        QSqlQuery& q = db.query(QStringLiteral("SELECT e.tuid, e.rev, e.ts FROM (VALUES %1) AS v"
                                               " JOIN entries e ON e.account_id = ? AND e.tuid = v.column1")
                                    .arg(placeholders(size, QStringLiteral("(?)"))));
        // Example: 10 tuids left picks size 64. Slots 10 to 63 repeat the tenth tuid, and `done`
        // moves on by only the 10 real keys.
        const qsizetype take = std::min<qsizetype>(size, remaining);
        for (int i = 0; i < size; ++i)
            q.addBindValue(tuids[done + std::min<qsizetype>(i, take - 1)]);
        // The account binds last because its placeholder follows the VALUES list in the statement
        // text.
        q.addBindValue(account);
        if (!q.exec()) {
            db.noteFailure(q);
            return false;
        }
        while (q.next())
            out.insert(q.value(0).toString(), {q.value(1).toLongLong(), q.value(2).toString().toUtf8()});
        done += take;
    }
    return true;
}

struct NewRow
{
    QString tuid;
    qint64 rev;
    QString ts;
    QString body;
};

bool storeEntries(SyncDatabase& db, qint64 account, const QList<NewRow>& rows)
{
    qsizetype done = 0;
    while (done < rows.size()) {
        // Largest first, so one INSERT carries up to 64 rows and the tail falls back to groups of
        // 8 and then 1.
        const int size = chunkSize(rows.size() - done, {64, 8, 1});
        // Upserts on (account_id, tuid): an entry that already exists is overwritten with the new
        // revision, timestamp and body.
        QSqlQuery& q =
            db.query(QStringLiteral("INSERT INTO entries (account_id, tuid, rev, ts, body) VALUES %1"
                                    " ON CONFLICT (account_id, tuid) DO UPDATE SET rev = excluded.rev,"
                                    " ts = excluded.ts, body = excluded.body")
                         .arg(placeholders(size, QStringLiteral("(?,?,?,?,?)"))));
        for (int i = 0; i < size; ++i) {
            const NewRow& row = rows[done + i];
            q.addBindValue(account);
            q.addBindValue(row.tuid);
            q.addBindValue(row.rev);
            q.addBindValue(row.ts);
            q.addBindValue(row.body);
        }
        if (!q.exec()) {
            db.noteFailure(q);
            return false;
        }
        done += size;
    }
    return true;
}

// Appends the stored objects above `base` in revision order, joined by ",".
bool appendEntriesAbove(SyncDatabase& db, qint64 account, qint64 base, int limit, QByteArray& out, int& count,
                        qint64& lastRev)
{
    // SQLite hands the text over as bytes when asked to; no detour through UTF-16.
    const QString body = db.postgres() ? QStringLiteral("body") : QStringLiteral("CAST(body AS BLOB)");
    QString sql =
        QStringLiteral("SELECT %1, rev FROM entries WHERE account_id = ? AND rev > ? ORDER BY rev").arg(body);
    // A limit of 0 or below means no LIMIT clause. The commit path uses that to return everything
    // above its base.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QSqlQuery& q = db.query(sql);
    q.addBindValue(account);
    q.addBindValue(base);
    if (!q.exec()) {
        db.noteFailure(q);
        return false;
    }
    while (q.next()) {
        // `count` is shared with the caller across several appends, so a comma goes in front of
        // every object except the first in the whole array.
        if (count++ > 0)
            out.append(',');
        const QVariant v = q.value(0);
        // The cast yields bytes on SQLite, while PostgreSQL hands over text that is converted to
        // UTF-8 here.
        if (v.typeId() == QMetaType::QByteArray)
            out.append(v.toByteArray());
        else
            out.append(v.toString().toUtf8());
        // After the loop this holds the revision of the last row appended; it is left unchanged
        // when no row comes back.
        lastRev = q.value(1).toLongLong();
    }
    return true;
}

bool appendEntryByTuid(SyncDatabase& db, qint64 account, const QString& tuid, QByteArray& out, int& count)
{
    QSqlQuery& q = db.query(QStringLiteral("SELECT body FROM entries WHERE account_id = ? AND tuid = ?"));
    q.addBindValue(account);
    q.addBindValue(tuid);
    if (!q.exec()) {
        db.noteFailure(q);
        return false;
    }
    // A tuid that is no longer stored appends nothing and still counts as success.
    if (q.next()) {
        if (count++ > 0)
            out.append(',');
        out.append(q.value(0).toString().toUtf8());
    }
    return true;
}

} // namespace

// HTTP Basic: "Basic " and base64 of "name:password".
bool parseBasicCredentials(const QByteArray& header, QString& user, QByteArray& password)
{
    // The scheme is matched case-insensitively. Base64 must decode strictly or the header counts
    // as absent.
    const QByteArray trimmed = header.trimmed();
    if (trimmed.size() < 6 || qstrnicmp(trimmed.constData(), "basic ", 6) != 0)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(trimmed.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    // The split is at the first colon, so a user name cannot contain one but a password can. An
    // empty user name is accepted here.
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return false;
    user = QString::fromUtf8(decoded.decoded.left(colon));
    password = decoded.decoded.mid(colon + 1);
    return true;
}

SyncService::SyncService(const DatabaseTarget& target) : m_target(target)
{
    // The key of the cache of checked passwords; the system's generator through Qt when
    // the library's gives nothing.
    m_cacheKey = SecureRandom::bytes(32).value_or(QByteArray());
    // Falls back to the system generator and writes 32 bytes as eight 32-bit words. The key lives
    // only in memory, so cached logins do not outlast the process.
    if (m_cacheKey.isEmpty()) {
        m_cacheKey.resize(32);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(m_cacheKey.data()), 8);
    }
    // Made now, so that the first unknown name does not take twice as long.
    PasswordHash::dummy();
}

SyncService::~SyncService() = default;

QString SyncService::passwordCheckMessage()
{
    return QStringLiteral(
        "Das Datenverschlüsselungspasswort dieses Geräts unterscheidet sich von dem der anderen "
        "Geräte dieses Kontos.|Bitte geben Sie unter Einstellungen->Synchronisation dasselbe "
        "Datenverschlüsselungspasswort wie auf den anderen Geräten ein. Es wurden keine Daten "
        "übertragen.");
}

QString SyncService::passwordChangedMessage()
{
    return QStringLiteral(
        "Das Datenverschlüsselungspasswort dieses Kontos wurde auf einem anderen Gerät geändert.|Bitte "
        "geben Sie unter Einstellungen->Synchronisation das neue Datenverschlüsselungspasswort ein. Es "
        "wurden keine Daten übertragen.");
}

SyncDatabase* SyncService::connection(QString& problem)
{
    // Connections are held per thread, so each worker opens its own on first use and again after
    // dropConnectionIfBroken has cleared it. A failed open returns null with `problem` filled in,
    // and is retried on the next call.
    if (!m_connections.hasLocalData() || !m_connections.localData()) {
        std::shared_ptr<SyncDatabase> db = SyncDatabase::open(m_target, problem);
        if (!db)
            return nullptr;
        m_connections.setLocalData(db);
    }
    return m_connections.localData().get();
}

void SyncService::dropConnectionIfBroken()
{
    // Only a connection that reports itself broken is dropped; one that merely failed a query
    // stays for the next request.
    if (m_connections.hasLocalData() && m_connections.localData() && m_connections.localData()->broken())
        m_connections.setLocalData(nullptr);
}

SyncResponse SyncService::unavailable(const QString& problem)
{
    dropConnectionIfBroken();
    SyncResponse r = plain(503, QStringLiteral("Der Synchronisationsdienst kann die Anfrage gerade nicht "
                                               "bearbeiten. Bitte versuchen Sie es später noch einmal."));
    // The problem goes into `note` rather than the body, so the client sees only the generic text.
    r.note = problem;
    return r;
}

// Returns false only when the query fails; a missing account is reported through `found`. pwhSet
// tells a NULL column apart from an empty hash.
bool SyncService::findAccount(SyncDatabase& db, const QString& accessKey, Account& account, bool& found)
{
    QSqlQuery& q =
        db.query(QStringLiteral("SELECT id, rev, pwh, old_pwh FROM accounts WHERE access_key = ?"));
    q.addBindValue(accessKey);
    if (!q.exec()) {
        db.noteFailure(q);
        return false;
    }
    found = q.next();
    if (found) {
        account.id = q.value(0).toLongLong();
        account.rev = q.value(1).toLongLong();
        account.pwhSet = !q.value(2).isNull();
        account.pwh = q.value(2).toString();
        account.oldPwh = q.value(3).toString();
    }
    q.finish();
    return true;
}

SyncService::Login SyncService::authenticate(SyncDatabase& db, qint64 account, const SyncRequest& request,
                                             const QString& user, const QByteArray& password, qint64& waitMs)
{
    QSqlQuery& q =
        db.query(QStringLiteral("SELECT hash_scheme, hash_log_n, hash_r, hash_p, salt, hash FROM users"
                                " WHERE account_id = ? AND name = ?"));
    q.addBindValue(account);
    q.addBindValue(user);
    if (!q.exec()) {
        db.noteFailure(q);
        // A request that already held a throttle slot gives it back on every early return, so the
        // slot is not left reserved.
        if (request.hashReserved)
            cancelReservation(request);
        return Login::Failed;
    }
    const bool known = q.next();
    PasswordHash h;
    if (known) {
        h.scheme = q.value(0).toString();
        h.logN = q.value(1).toInt();
        h.r = q.value(2).toInt();
        h.p = q.value(3).toInt();
        h.salt = QByteArray::fromHex(q.value(4).toString().toLatin1());
        h.hash = QByteArray::fromHex(q.value(5).toString().toLatin1());
    }
    q.finish();

    // Every sync request carries the password; the slow hash runs once per password,
    // later requests compare a keyed digest. A changed password changes the fingerprint.
    const QString cacheKey = QString::number(account) + QLatin1Char('\n') + user;
    const QByteArray fingerprint = known ? h.fingerprint() : QByteArray();
    const QByteArray mac = QMessageAuthenticationCode::hash(password, m_cacheKey, QCryptographicHash::Sha256);
    // An unknown user never consults the cache, so it always goes on to the throttle and the dummy
    // hash.
    if (known) {
        QMutexLocker lock(&m_cacheMutex);
        const auto it = m_loginCache.constFind(cacheKey);
        if (it != m_loginCache.constEnd() && it->fingerprint == fingerprint && it->mac.size() == mac.size() &&
            CRYPTO_memcmp(it->mac.constData(), mac.constData(), mac.size()) == 0) {
            lock.unlock();
            // A password known to be right is never held up.
            if (request.hashReserved)
                cancelReservation(request);
            return Login::Granted;
        }
    }
    // Anything else costs a slow hash: only when the throttle gives this attempt its
    // moment, and without a thread waiting for it.
    if (!request.hashReserved) {
        // The throttle answers in milliseconds. Negative means refused for that long, positive
        // means come back then (Login::Wait, the request is deferred), and zero means hash now. A
        // request that returns after a Wait arrives with hashReserved set and skips this step.
        const qint64 wait = m_throttle.reserve(request.clientAddress, throttleUser(request, user), nowMs());
        if (wait < 0) {
            waitMs = -wait;
            return Login::Refused;
        }
        if (wait > 0) {
            waitMs = wait;
            return Login::Wait;
        }
    }
    // An unknown name is as slow as a wrong password, so that the time does not tell
    // which names exist.
    const bool ok = known ? h.verify(password) : (PasswordHash::dummy().verify(password), false);
    // The throttle is told every outcome of a hash that ran, whether the user is known or not, so
    // failures count toward later refusals.
    m_throttle.finished(request.clientAddress, throttleUser(request, user), ok, nowMs());
    if (ok) {
        QMutexLocker lock(&m_cacheMutex);
        if (m_loginCache.size() >= kMaxCachedLogins)
            m_loginCache.clear();
        m_loginCache.insert(cacheKey, {fingerprint, mac});
    }
    return ok ? Login::Granted : Login::Denied;
}

void SyncService::cancelReservation(const SyncRequest& request)
{
    QString user;
    QByteArray password;
    // Rebuilds the same throttle key as the reservation. The parse result is ignored; on failure
    // the user stays empty.
    parseBasicCredentials(request.authorization, user, password);
    m_throttle.cancelled(request.clientAddress, throttleUser(request, user));
}

SyncResponse SyncService::handle(const SyncRequest& request)
{
    QString problem;
    // A malformed key and an unknown one both get this same 404, so the answer does not tell them
    // apart.
    if (!plausibleAccessKey(request.accessKey))
        return plain(404, QStringLiteral("Unbekannter Zugriffsschlüssel."));
    SyncDatabase* db = connection(problem);
    if (!db)
        return unavailable(problem);
    Account account;
    bool found = false;
    if (!findAccount(*db, request.accessKey, account, found))
        return unavailable(db->lastProblem());
    if (!found)
        return plain(404, QStringLiteral("Unbekannter Zugriffsschlüssel."));

    QString user;
    QByteArray password;
    // Without a parseable Authorization header no hash runs and the outcome stays Denied, which
    // becomes 401 with a challenge and NotTried.
    const bool sent = parseBasicCredentials(request.authorization, user, password);
    Login login = Login::Denied;
    qint64 waitMs = 0;
    if (sent)
        login = authenticate(*db, account.id, request, user, password, waitMs);
    if (login == Login::Failed)
        return unavailable(db->lastProblem());
    // The answer carries only deferMs: the caller is to hold the request and submit it again when
    // the throttle's moment has come.
    if (login == Login::Wait) {
        SyncResponse r;
        r.deferMs = waitMs;
        return r;
    }
    if (login == Login::Refused) {
        // Rounds up to whole seconds. Example: 1500 ms gives 2, and 1 ms gives 1, so Retry-After
        // is never 0 for a positive wait.
        const int seconds = static_cast<int>((waitMs + 999) / 1000);
        SyncResponse r =
            plain(429, QStringLiteral("Zu viele fehlgeschlagene Anmeldungen. Bitte versuchen Sie "
                                      "es in %1 Sekunden noch einmal.")
                           .arg(seconds));
        r.retryAfterSeconds = seconds;
        r.login = SyncResponse::Login::Failed;
        r.user = user;
        return r;
    }
    if (login != Login::Granted) {
        SyncResponse r = plain(401, QStringLiteral("Benutzername oder Passwort ist falsch."));
        r.challenge = true;
        r.login = sent ? SyncResponse::Login::Failed : SyncResponse::Login::NotTried;
        r.user = user;
        return r;
    }

    // The method and the parameters are checked only after a successful login, so an
    // unauthenticated client learns nothing about them. Every answer from this block is marked as
    // a successful login.
    SyncResponse r = [&] {
        const bool commit = request.script == SyncRequest::Script::Commit;
        const SyncRequest::Method wanted = commit ? SyncRequest::Method::Post : SyncRequest::Method::Get;
        if (request.method != wanted) {
            SyncResponse a = plain(405, commit ? QStringLiteral("Diese Adresse nimmt nur POST-Anfragen an.")
                                               : QStringLiteral("Diese Adresse nimmt nur GET-Anfragen an."));
            a.allow = commit ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
            return a;
        }
        // User names with the R_ prefix may read but are refused any commit.
        if (commit && user.startsWith(QLatin1String("R_")))
            return plain(403,
                         QStringLiteral("Der Benutzer \"%1\" darf nur lesen, nicht übertragen.").arg(user));
        QByteArray revText;
        QByteArray pwh;
        qint64 r = 0;
        const char* revName = commit ? SyncProtocol::kCommitRevision : SyncProtocol::kUpdateRevision;
        if (!queryValue(request.query, revName, revText) || !parseRevision(revText, r))
            return plain(400, QStringLiteral("Der Parameter \"%1\" fehlt oder ist keine ganze Zahl.")
                                  .arg(QLatin1String(revName)));
        // The password hash must be present, non-empty and at most 64 bytes. The old hash is
        // optional, but if it is sent it must obey the same bounds.
        if (!queryValue(request.query, SyncProtocol::kPasswordHash, pwh) || pwh.isEmpty() || pwh.size() > 64)
            return plain(400, QStringLiteral("Der Parameter \"%1\" fehlt.")
                                  .arg(QLatin1String(SyncProtocol::kPasswordHash)));
        QByteArray oldPwh;
        if (queryValue(request.query, SyncProtocol::kOldPasswordHash, oldPwh) &&
            (oldPwh.isEmpty() || oldPwh.size() > 64))
            return plain(400, QStringLiteral("Der Parameter \"%1\" ist leer oder zu lang.")
                                  .arg(QLatin1String(SyncProtocol::kOldPasswordHash)));
        if (!commit)
            return update(*db, account, r, QString::fromUtf8(pwh));
        // An access-only commit ends here with accessGranted, after credentials and query
        // parameters are checked but before any body is parsed, so a refused client's body is
        // never read.
        if (request.accessOnly) {
            SyncResponse granted;
            granted.accessGranted = true;
            return granted;
        }
        CommitBody body;
        QString bodyProblem;
        if (!parseCommitBody(request.body, body, bodyProblem))
            return plain(400, bodyProblem);
        return this->commit(*db, account, r, QString::fromUtf8(pwh), QString::fromUtf8(oldPwh), body);
    }();
    r.login = SyncResponse::Login::Succeeded;
    r.user = user;
    return r;
}

SyncResponse SyncService::update(SyncDatabase& db, const Account& account, qint64 r, const QString& pwh)
{
    SyncResponse res;
    res.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    // An account that never got a hash accepts any hash for reading. A mismatch yields the message
    // with an empty list, and no entries are read.
    if (account.pwhSet && account.pwh != pwh) {
        res.body = SyncProtocol::answerWithMessage(refusal(account.oldPwh, pwh), "[]");
        res.entries = 0;
        return res;
    }
    int count = 0;
    qint64 lastRev = 0;
    QByteArray& out = res.body;
    out.append('[');
    // Reads at most kMaxUpdateEntries entries above the base. A client at its base therefore gets
    // an empty array "[]".
    if (!appendEntriesAbove(db, account.id, baseRevision(r, account.rev), kMaxUpdateEntries, out, count,
                            lastRev))
        return unavailable(db.lastProblem());
    out.append(']');
    res.entries = count;
    return res;
}

SyncResponse SyncService::commit(SyncDatabase& db, const Account& account, qint64 r, const QString& pwh,
                                 const QString& replacedPwh, const CommitBody& body)
{
    // Every failure after beginWrite rolls back the transaction before answering 503. The problem
    // text is read first so that the rollback cannot overwrite it.
    auto failed = [&] {
        const QString problem = db.lastProblem();
        db.rollback();
        return unavailable(problem);
    };
    if (!db.beginWrite())
        return failed();
    // The account row is the lock that serialises commits of one account, also
    // between several service processes on one PostgreSQL database.
    QSqlQuery& lock = db.query(
        db.postgres() ? QStringLiteral("SELECT rev, pwh, old_pwh FROM accounts WHERE id = ? FOR UPDATE")
                      : QStringLiteral("SELECT rev, pwh, old_pwh FROM accounts WHERE id = ?"));
    lock.addBindValue(account.id);
    if (!lock.exec()) {
        db.noteFailure(lock);
        return failed();
    }
    if (!lock.next()) {
        db.rollback();
        return plain(404, QStringLiteral("Unbekannter Zugriffsschlüssel."));
    }
    const qint64 accountRev = lock.value(0).toLongLong();
    const bool pwhSet = !lock.value(1).isNull();
    const QString storedPwh = lock.value(1).toString();
    const QString oldPwh = lock.value(2).toString();
    lock.finish();

    SyncResponse res;
    // Whoever proves the hash in force may put a new one in its place (the data password
    // changed); without that proof nobody can lock the account's devices out.
    const bool change = pwhSet && storedPwh != pwh && sameSecret(replacedPwh, storedPwh);
    if (pwhSet && storedPwh != pwh && !change) {
        db.rollback();
        res.body = SyncProtocol::answerWithMessage(refusal(oldPwh, pwh), "[]");
        res.entries = 0;
        return res;
    }

    const qint64 base = baseRevision(r, accountRev);
    QStringList tuids;
    // Only valid elements are looked up; invalid ones go straight to the rejected list below.
    for (const CommitElement& e : body.elements) {
        if (e.valid)
            tuids.append(e.tuid);
    }
    QHash<QString, StoredEntry> stored;
    if (!lookupEntries(db, account.id, tuids, stored))
        return failed();

    qint64 next = accountRev;
    QList<NewRow> rows;
    QByteArray rejected;
    int rejectedCount = 0;
    QStringList resentBelowBase;
    for (const CommitElement& e : body.elements) {
        if (!e.valid) {
            rejected.append(',').append(body.rejected(e));
            ++rejectedCount;
            continue;
        }
        const auto it = stored.constFind(e.tuid);
        // Timestamps are compared with sameTimestamp, not byte equality. Example with base 7: an
        // entry stored at rev 5 with the same timestamp lies at or below the base, so it is listed
        // for echoing; the same at rev 9 will already appear among the entries above the base.
        if (it != stored.constEnd() && sameTimestamp(it->ts, e.ts)) {
            // The same change again (a lost answer, a reset client): already stored.
            if (it->rev <= base)
                resentBelowBase.append(e.tuid);
            continue;
        }
        // Example with base 7: stored at rev 9 with another timestamp is a conflict and rejected.
        // Stored at rev 5 with another timestamp is overwritten at a new revision.
        if (it != stored.constEnd() && it->rev > base) {
            // Changed by someone else since this client last looked.
            rejected.append(',').append(body.rejected(e));
            ++rejectedCount;
            continue;
        }
        // New revisions continue from the account revision read under the lock. Example: account
        // at 10 with two new entries stores revisions 11 and 12.
        ++next;
        // An entry without TS is stored with an empty one: the column takes no NULL.
        const QString ts = e.ts.isEmpty() ? QString::fromLatin1("", 0) : QString::fromUtf8(e.ts);
        rows.append({e.tuid, next, ts, QString::fromUtf8(body.withRev(e, next))});
        // Recording the new row makes a repeat of the tuid in the same commit either a duplicate
        // (same timestamp) or a conflict (rev now above base).
        stored.insert(e.tuid, {next, e.ts});
    }
    if (!storeEntries(db, account.id, rows))
        return failed();
    // A change records the replaced hash as old_pwh, so that devices still sending it get the
    // "changed" message.
    if (change) {
        QSqlQuery& q =
            db.query(QStringLiteral("UPDATE accounts SET rev = ?, pwh = ?, old_pwh = ? WHERE id = ?"));
        q.addBindValue(next);
        q.addBindValue(pwh);
        q.addBindValue(storedPwh);
        q.addBindValue(account.id);
        if (!q.exec()) {
            db.noteFailure(q);
            return failed();
        }
    } else if (next != accountRev || !pwhSet) {
        QSqlQuery& q = db.query(QStringLiteral("UPDATE accounts SET rev = ?, pwh = ? WHERE id = ?"));
        q.addBindValue(next);
        q.addBindValue(pwh);
        q.addBindValue(account.id);
        if (!q.exec()) {
            db.noteFailure(q);
            return failed();
        }
    }

    QByteArray json;
    json.reserve(rows.size() * 400 + rejected.size() + 2);
    json.append('[');
    int count = 0;
    qint64 lastRev = 0;
    // The answer lists everything above the base, including this commit's own rows and other
    // devices' changes, then the resent entries, then the rejected ones.
    if (!appendEntriesAbove(db, account.id, base, 0, json, count, lastRev))
        return failed();
    for (const QString& tuid : std::as_const(resentBelowBase)) {
        if (!appendEntryByTuid(db, account.id, tuid, json, count))
            return failed();
    }
    // Each rejected item was stored with a leading comma; the first comma is dropped when nothing
    // precedes it.
    if (!rejected.isEmpty())
        json.append(count == 0 ? rejected.mid(1) : rejected);
    json.append(']');
    pauseBeforeCommit();
    // Only what is committed is answered: a service that dies before this line
    // leaves nothing half stored, one that dies after it leaves the change stored
    // and the client sends it again, which is then no conflict.
    if (!db.commit())
        return failed();
    // Counts the rejected items as well as the stored objects returned.
    res.entries = count + rejectedCount;
    appendEscapedAnswer(res.body, json);
    return res;
}

} // namespace tirsanel::syncd
