/*
 * Turns configuration-file lines and single key/value settings into SyncdConfig fields, checking
 * each number against its allowed range. readFile trims each line and skips blank, comment and
 * bracketed section lines. It splits every other line at the first "=" and hands both trimmed
 * halves to set, which the command line uses as well. The first bad line stops reading with a
 * German message in problem, and fields set by earlier lines keep their new values. Because set
 * just overwrites a field, the last assignment of a key wins.
 */
#include "SyncdConfig.h"

#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace tirsanel::syncd {

namespace {

// Range check shared by the plain numeric keys, with both bounds inclusive: for max-queue "1" and
// "100000" pass, while "0" or "12abc" fail and leave out unchanged.
bool setNumber(const QString& key, const QString& value, int low, int high, int& out, QString& problem)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < low || n > high) {
        problem = QStringLiteral("\"%1\" muss eine Zahl von %2 bis %3 sein, nicht \"%4\".")
                      .arg(key)
                      .arg(low)
                      .arg(high)
                      .arg(value);
        return false;
    }
    out = n;
    return true;
}

} // namespace

int SyncdConfig::effectivePort() const
{
    // A port from the file or an option wins, including 0, which set accepts. Only the -1 default
    // falls back, chosen by whether a certificate is configured: tls-cert set and no port gives
    // 8443.
    if (port >= 0)
        return port;
    return tlsCertificate.isEmpty() ? kDefaultHttpPort : kDefaultHttpsPort;
}

bool SyncdConfig::set(const QString& key, const QString& value, QString& problem)
{
    if (key == QLatin1String("listen")) {
        // Replaces the list instead of extending it, so a --listen option drops every address from
        // the file.
        listen.clear();
        for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
            listen.append(part.trimmed());
    } else if (key == QLatin1String("port")) {
        bool ok = false;
        const int p = value.toInt(&ok);
        if (!ok || p < 0 || p > 65535) {
            problem = QStringLiteral("Der Port \"%1\" ist keine Zahl von 0 bis 65535.").arg(value);
            return false;
        }
        port = p;
    } else if (key == QLatin1String("db")) {
        database = value;
    } else if (key == QLatin1String("tls-cert")) {
        tlsCertificate = value;
    } else if (key == QLatin1String("tls-key")) {
        tlsKey = value;
    } else if (key == QLatin1String("workers")) {
        bool ok = false;
        const int w = value.toInt(&ok);
        if (!ok || w < 1 || w > 64) {
            problem = QStringLiteral("Die Zahl der Arbeitsthreads \"%1\" muss zwischen 1 und 64 liegen.")
                          .arg(value);
            return false;
        }
        workers = w;
    } else if (key == QLatin1String("sqlite-sync")) {
        if (value == QLatin1String("full")) {
            sqliteFullSync = true;
        } else if (value == QLatin1String("normal")) {
            sqliteFullSync = false;
        } else {
            problem =
                QStringLiteral("\"sqlite-sync\" ist \"normal\" oder \"full\", nicht \"%1\".").arg(value);
            return false;
        }
    } else if (key == QLatin1String("max-connections")) {
        return setNumber(key, value, 1, 100000, maxConnections, problem);
    } else if (key == QLatin1String("max-connections-per-address")) {
        return setNumber(key, value, 1, 100000, maxConnectionsPerAddress, problem);
    } else if (key == QLatin1String("max-queue")) {
        return setNumber(key, value, 1, 100000, maxQueued, problem);
    } else if (key == QLatin1String("request-timeout")) {
        return setNumber(key, value, 1, 3600, requestTimeoutSeconds, problem);
    } else {
        problem = QStringLiteral("Unbekannte Einstellung \"%1\".").arg(key);
        return false;
    }
    return true;
}

bool SyncdConfig::readFile(const QString& path, QString& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const int error = errno;
        problem = QStringLiteral("Die Konfigurationsdatei %1 lässt sich nicht lesen: %2.")
                      .arg(path, SystemError::fileText(file, error));
        return false;
    }
    // Counts every physical line, skipped ones included, so the number in a message matches the
    // line in an editor.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Comment markers count only at the start of a line; a "#" after a value stays part of the
        // value.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString reason;
        // The return value of set is ignored here; only a non-empty reason marks failure, and
        // every failing branch of set writes one.
        if (eq < 0)
            reason = QStringLiteral("Es fehlt das Gleichheitszeichen.");
        else
            set(line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), reason);
        if (!reason.isEmpty()) {
            problem =
                QStringLiteral("%1, Zeile %2: %3").arg(QFileInfo(path).fileName()).arg(number).arg(reason);
            return false;
        }
    }
    return true;
}

} // namespace tirsanel::syncd
