#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tirsanel::test {

// A D-Bus session bus of the test's own: its own configuration and an own folder of
// activatable services, so no service installed on the machine (a notification daemon,
// a keyring) is started on it. Only what the test adds with addService() is activatable.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Makes `name` activatable by starting `program` (the file a desktop would install).
    bool addService(const QString& name, const QString& program);
    // The configuration file, for "dbus-run-session --config-file=" and the like.
    QString configFile() const { return m_dir.filePath(QStringLiteral("session.conf")); }

    // Starts dbus-daemon with the configuration; false with a reason when it cannot.
    bool start(QString& problem);
    QString address() const { return m_address; }
    void stop();

    // dbus-daemon missing on this machine.
    static bool available();

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace tirsanel::test
