#include "SyncDatabase.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <fcntl.h>
#include <unistd.h>

namespace tirsanel::syncd {

namespace {

QAtomicInteger<quint64> g_connectionNumber;

} // namespace

bool DatabaseTarget::parse(const QString& text, DatabaseTarget& out, QString& problem)
{
    out = DatabaseTarget();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        problem = QStringLiteral("Es ist keine Datenbank angegeben.");
        return false;
    }
    if (trimmed.startsWith(QLatin1String("postgresql://")) ||
        trimmed.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(trimmed, QUrl::StrictMode);
        if (!url.isValid()) {
            problem = QStringLiteral("Die PostgreSQL-Adresse \"%1\" ist ungültig.").arg(trimmed);
            return false;
        }
        out.postgres = true;
        out.host = url.host();
        out.port = url.port(-1);
        out.user = url.userName(QUrl::FullyDecoded);
        out.password = url.password(QUrl::FullyDecoded);
        out.databaseName = url.path(QUrl::FullyDecoded).mid(1);
        QStringList options;
        const QUrlQuery query(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
            if (key == QLatin1String("host"))
                out.host = value;
            else
                options.append(key + QLatin1Char('=') + value);
        }
        out.options = options.join(QLatin1Char(';'));
        if (out.databaseName.isEmpty()) {
            problem = QStringLiteral("In der PostgreSQL-Adresse fehlt der Name der Datenbank.");
            return false;
        }
        return true;
    }
    out.path = trimmed.startsWith(QLatin1String("sqlite:")) ? trimmed.mid(7) : trimmed;
    if (out.path.isEmpty()) {
        problem = QStringLiteral("Es ist keine SQLite-Datei angegeben.");
        return false;
    }
    return true;
}

QString DatabaseTarget::description() const
{
    if (!postgres)
        return QStringLiteral("SQLite-Datei %1").arg(QFileInfo(path).absoluteFilePath());
    QString where = host.isEmpty() ? QStringLiteral("lokal") : host;
    if (port > 0)
        where += QLatin1Char(':') + QString::number(port);
    return QStringLiteral("PostgreSQL-Datenbank %1 auf %2").arg(databaseName, where);
}

QString describeSqlError(const QSqlError& error)
{
    QString text;
    switch (error.type()) {
    case QSqlError::ConnectionError:
        text = QStringLiteral("Die Verbindung zur Datenbank ist fehlgeschlagen.");
        break;
    case QSqlError::TransactionError:
        text = QStringLiteral("Die Datenbank-Transaktion ist fehlgeschlagen.");
        break;
    default:
        text = QStringLiteral("Die Datenbank hat einen Befehl abgelehnt.");
        break;
    }
    const QString detail = error.databaseText().trimmed();
    if (!detail.isEmpty())
        text += QStringLiteral(" (Meldung der Datenbank: %1)").arg(detail);
    return text;
}

std::unique_ptr<SyncDatabase> SyncDatabase::open(const DatabaseTarget& target, QString& problem)
{
    std::unique_ptr<SyncDatabase> d(new SyncDatabase);
    d->m_postgres = target.postgres;
    d->m_name = QStringLiteral("tirsanel-syncd-%1").arg(++g_connectionNumber);
    d->m_db = QSqlDatabase::addDatabase(target.postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                        d->m_name);
    if (!d->m_db.isValid()) {
        problem = target.postgres
                      ? QStringLiteral("Der PostgreSQL-Treiber von Qt (QPSQL) ist nicht installiert.")
                      : QStringLiteral("Der SQLite-Treiber von Qt (QSQLITE) ist nicht installiert.");
        return nullptr;
    }
    if (target.postgres) {
        d->m_db.setDatabaseName(target.databaseName);
        if (!target.host.isEmpty())
            d->m_db.setHostName(target.host);
        if (target.port > 0)
            d->m_db.setPort(target.port);
        if (!target.user.isEmpty())
            d->m_db.setUserName(target.user);
        if (!target.password.isEmpty())
            d->m_db.setPassword(target.password);
        d->m_db.setConnectOptions(target.options);
    } else {
        const QFileInfo file(target.path);
        if (!file.absoluteDir().exists()) {
            problem = QStringLiteral("Der Ordner der Datenbank %1 existiert nicht.").arg(file.absolutePath());
            return nullptr;
        }
        // The file holds every account's entries and password hashes: only the
        // service's user may read it. SQLite gives its -wal and -shm files the
        // permissions of the database file. Only a file that does not exist yet is
        // touched: closing any descriptor of a file open elsewhere in this process
        // would drop SQLite's locks on it.
        const QByteArray path = QFile::encodeName(target.path);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        d->m_db.setDatabaseName(target.path);
        // Writers queue up instead of failing while another one holds the lock.
        d->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    }
    if (!d->m_db.open()) {
        problem = QStringLiteral("Die %1 lässt sich nicht öffnen: %2")
                      .arg(target.description(), describeSqlError(d->m_db.lastError()));
        return nullptr;
    }
    if (target.postgres) {
        // "CREATE TABLE IF NOT EXISTS" and the like would print a NOTICE at every
        // start; warnings and errors still reach the log.
        d->exec(QStringLiteral("SET client_min_messages TO WARNING"));
    } else {
        // WAL lets updates read while a commit writes. NORMAL keeps every committed
        // change when the service dies; only a power cut may lose the last ones,
        // unless the admin asks for FULL.
        const bool ok = d->exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                        d->exec(target.sqliteFullSync ? QStringLiteral("PRAGMA synchronous=FULL")
                                                      : QStringLiteral("PRAGMA synchronous=NORMAL")) &&
                        d->exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        if (!ok) {
            problem = QStringLiteral("Die %1 lässt sich nicht einrichten: %2")
                          .arg(target.description(), d->lastProblem());
            return nullptr;
        }
    }
    return d;
}

SyncDatabase::~SyncDatabase()
{
    m_queries.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery& SyncDatabase::query(const QString& sql)
{
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        auto q = std::make_unique<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            noteFailure(*q);
        it = m_queries.emplace(sql, std::move(q)).first;
    }
    it->second->finish();
    return *it->second;
}

bool SyncDatabase::exec(const QString& sql)
{
    QSqlQuery q(m_db);
    if (q.exec(sql))
        return true;
    noteFailure(q);
    return false;
}

bool SyncDatabase::beginWrite()
{
    return exec(m_postgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

bool SyncDatabase::beginRead()
{
    return exec(QStringLiteral("BEGIN"));
}

bool SyncDatabase::commit()
{
    // SQLite refuses to commit while a statement still holds a result.
    for (const auto& [sql, q] : m_queries)
        q->finish();
    return exec(QStringLiteral("COMMIT"));
}

void SyncDatabase::rollback()
{
    for (const auto& [sql, q] : m_queries)
        q->finish();
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

void SyncDatabase::noteFailure(const QSqlQuery& q)
{
    const QSqlError error = q.lastError();
    m_lastProblem = describeSqlError(error);
    m_suspect = true;
}

bool SyncDatabase::broken()
{
    if (!m_db.isOpen())
        return true;
    if (!m_suspect)
        return false;
    // A PostgreSQL server that went away leaves the handle looking open, and its
    // errors are not always marked as connection errors: a trivial statement tells.
    // The caller then opens a new connection for the next request.
    m_suspect = false;
    QSqlQuery q(m_db);
    return !q.exec(QStringLiteral("SELECT 1"));
}

} // namespace tirsanel::syncd
