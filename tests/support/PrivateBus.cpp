/*
 * Runs a D-Bus session bus of the test's own: the constructor writes a configuration and an empty
 * services folder into a temporary directory, addService() adds activation files to that folder,
 * and start() launches dbus-daemon on the configuration and keeps the address it prints. stop(),
 * also called by the destructor, ends the daemon.
 */
#include "PrivateBus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tirsanel::test {

namespace {

// Searched on PATH; empty when dbus-daemon is missing, which is what available() reports and what
// start() would fail on.
QString daemonProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
}

// A session bus that listens in the test's folder, allows everything on it and knows
// no service folder but its own (no <standard_session_servicedirs/>).
QByteArray configuration(const QString& folder)
{
    // With unix:dir the daemon picks its own socket name inside the folder, so the address is
    // known only from what start() reads back.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <keep_umask/>\n"
           "  <listen>unix:dir=" +
           folder.toUtf8() +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <servicedir>" +
           folder.toUtf8() +
           "/services</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

} // namespace

PrivateBus::PrivateBus()
{
    // The services folder named in the configuration is created here, before any addService()
    // writes into it.
    QDir(m_dir.path()).mkpath(QStringLiteral("services"));
    QFile f(configFile());
    if (f.open(QIODevice::WriteOnly))
        f.write(configuration(m_dir.path()));
}

PrivateBus::~PrivateBus()
{
    stop();
}

bool PrivateBus::available()
{
    return !daemonProgram().isEmpty();
}

bool PrivateBus::addService(const QString& name, const QString& program)
{
    // One file per name, for example "org.example.X" becomes services/org.example.X.service.
    QFile f(m_dir.filePath(QStringLiteral("services/") + name + QStringLiteral(".service")));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("[D-BUS Service]\nName=" + name.toUtf8() + "\nExec=" + program.toUtf8() + '\n');
    return true;
}

bool PrivateBus::start(QString& problem)
{
    // Without a valid temporary folder the configuration file was never written.
    if (!m_dir.isValid()) {
        problem = QStringLiteral("no temporary folder for the bus");
        return false;
    }
    // --nofork keeps the daemon a child that QProcess can watch and end; --print-address=1 sends
    // the address to standard output, where readLine() picks it up.
    m_daemon.start(daemonProgram(), {QStringLiteral("--config-file=") + configFile(),
                                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted()) {
        problem = QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString();
        return false;
    }
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(30000);
    // Waits in 100 ms steps until a whole line is there, 30 seconds have passed, or the daemon has
    // exited.
    while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(100);
    if (!m_daemon.canReadLine()) {
        problem = QStringLiteral("dbus-daemon gives no address: ") +
                  QString::fromUtf8(m_daemon.readAllStandardError());
        // A daemon that started but gave no address is ended here, not left running.
        stop();
        return false;
    }
    // trimmed() drops the line's newline from the address.
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return true;
}

void PrivateBus::stop()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // Asks the daemon to end, kills it after 10 seconds, then waits again so the process is
        // reaped.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
}

} // namespace tirsanel::test
