/*
 * Reads the current user's logon name and the computer's name, each as a SystemName that holds
 * either the name or a German reason. On Unix the user name comes from the password database, with
 * USER or LOGNAME as fallback; elsewhere from USERNAME. Both results are cut to the maximum
 * lengths of the header.
 */
#include "SystemInfo.h"

#include "platform/SystemError.h"

#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#endif

namespace tirsanel::SystemInfo {

namespace {

SystemName failed(const QString& error)
{
    return SystemName{QString(), error};
}

#ifdef Q_OS_UNIX
SystemName passwdName()
{
    // getpwuid returns null both on failure and when no entry exists; only a set errno tells the
    // two apart.
    errno = 0;
    const passwd* entry = ::getpwuid(::geteuid());
    if (entry && entry->pw_name && *entry->pw_name)
        return SystemName{QString::fromLocal8Bit(entry->pw_name), QString()};
    const int err = errno;
    // Example: a uid without entry and errno still 0 gives "Kein Eintrag für die Benutzerkennung
    // 1000".
    return failed(err ? SystemError::text(err)
                      : QStringLiteral("Kein Eintrag für die Benutzerkennung %1").arg(::geteuid()));
}
#endif

} // namespace

SystemName userName()
{
    SystemName result;
#ifdef Q_OS_UNIX
    result = passwdName();
    if (!result.ok()) {
        // Containers often run with ids that have no passwd entry.
        const QString env = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
        // When both variables are empty, the password database's error stays the result.
        if (!env.isEmpty())
            result = SystemName{env, QString()};
    }
#else
    const QString env = qEnvironmentVariable("USERNAME");
    result = env.isEmpty() ? failed(QStringLiteral("Die Umgebungsvariable USERNAME ist nicht gesetzt"))
                           : SystemName{env, QString()};
#endif
    result.name.truncate(MaxUserNameLength);
    return result;
}

SystemName computerName()
{
    QString host = QSysInfo::machineHostName();
    // A fully qualified name keeps only its host part, as a NetBIOS name would.
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    // Only a dot after the first character cuts: "pc1.lan" becomes "pc1", a name starting with a
    // dot stays whole.
    if (dot > 0)
        host.truncate(dot);
    if (host.isEmpty())
        return failed(QStringLiteral("Der Rechnername ist nicht bekannt"));
    host.truncate(MaxComputerNameLength);
    return SystemName{host, QString()};
}

} // namespace tirsanel::SystemInfo
