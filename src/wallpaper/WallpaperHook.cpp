/*
 * Finds the hook script in the data folder and starts it detached, but only if its file passes
 * ownership and permission checks. starten first checks presence, then asks warumNicht for the
 * first broken rule. An empty reason lets it run, with the data folder as working directory.
 */
#include "wallpaper/WallpaperHook.h"

#include "wallpaper/WallpaperFiles.h"

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace tirsanel {

WallpaperHook::WallpaperHook(const QString& datenordner) : m_ordner(datenordner) {}

QString WallpaperHook::pfad() const
{
    return m_ordner + WallpaperDatei::Hook;
}

bool WallpaperHook::vorhanden() const
{
    const QFileInfo info(pfad());
    // exists() follows links, so isSymLink is also checked; otherwise a dangling link would count
    // as absent and never be reported.
    return info.exists() || info.isSymLink();
}

QString WallpaperHook::warumNicht() const
{
    const QFileInfo info(pfad());
    // Only the first failing check is reported. The link test comes first because the later checks
    // look through the link at its target.
    if (info.isSymLink())
        return QStringLiteral("is a symbolic link");
    if (!info.isFile())
        return QStringLiteral("is not a regular file");
    if (info.ownerId() != ::geteuid())
        return QStringLiteral("belongs to another user");
    const QFileDevice::Permissions rechte = info.permissions();
    if (!(rechte & QFileDevice::ExeOwner))
        return QStringLiteral("is not executable");
    if (rechte & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        return QStringLiteral("is writable by others");
    return {};
}

bool WallpaperHook::starten() const
{
    if (!vorhanden())
        return false;
    const QString warum = warumNicht();
    if (!warum.isEmpty()) {
        qDebug() << "Wallpaper hook ignored:" << pfad() << warum;
        return false;
    }
    // With an empty argument list, the script itself is run as the program.
    return QProcess::startDetached(pfad(), {}, m_ordner);
}

} // namespace tirsanel
