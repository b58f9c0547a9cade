#pragma once

#include <QString>
#include <QStringList>

namespace tirsanel::syncd {

// The service's settings: built-in defaults, then the config file, then the command
// line, each overriding the one before.
struct SyncdConfig
{
    static constexpr int kDefaultHttpPort = 8080;
    static constexpr int kDefaultHttpsPort = 8443;

    QStringList listen; // addresses; empty: loopback only, or all with TLS
    int port = -1;      // -1: the default for HTTP or HTTPS
    QString database = QStringLiteral("tirsanel-syncd.sqlite");
    QString tlsCertificate;
    QString tlsKey;
    int workers = 4;
    bool sqliteFullSync = false;
    int maxConnections = 512;
    int maxConnectionsPerAddress = 64;
    int maxQueued = 256;
    int requestTimeoutSeconds = 60;

    int effectivePort() const;

    // "key = value" lines; "#" or ";" start a comment. Keys as the long options:
    // listen, port, db, tls-cert, tls-key, workers, sqlite-sync (normal or full),
    // max-connections, max-connections-per-address, max-queue, request-timeout.
    bool readFile(const QString& path, QString& problem);
    // One setting by its key, from the file or from an option.
    bool set(const QString& key, const QString& value, QString& problem);
};

} // namespace tirsanel::syncd
