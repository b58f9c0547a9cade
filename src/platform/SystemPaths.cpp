#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStorageInfo>

namespace tirsanel {

namespace {

QString standardLocation(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

QString applicationDataLocation()
{
#ifdef Q_OS_WIN
    // Roaming, so that the data follows the user between computers of a domain.
    return qEnvironmentVariable("APPDATA");
#else
    return standardLocation(QStandardPaths::GenericDataLocation);
#endif
}

QString autostartLocation()
{
#ifdef Q_OS_WIN
    return {};
#else
    const QString config = standardLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/autostart");
#endif
}

} // namespace

QString GetSpecialFolderPath(SpecialFolder kind)
{
    QString path;
    switch (kind) {
    case SpecialFolder::ApplicationData:
        path = applicationDataLocation();
        break;
    case SpecialFolder::Documents:
        path = standardLocation(QStandardPaths::DocumentsLocation);
        break;
    case SpecialFolder::Pictures:
        path = standardLocation(QStandardPaths::PicturesLocation);
        break;
    case SpecialFolder::Desktop:
        path = standardLocation(QStandardPaths::DesktopLocation);
        break;
    case SpecialFolder::Home:
        path = standardLocation(QStandardPaths::HomeLocation);
        break;
    case SpecialFolder::Temp:
        path = standardLocation(QStandardPaths::TempLocation);
        break;
    case SpecialFolder::Autostart:
        path = autostartLocation();
        break;
    }
    if (path.isEmpty())
        return {};
    path = QDir::toNativeSeparators(QDir::cleanPath(path));
    // cleanPath keeps a lone root; anything longer loses its trailing separator.
    return path;
}

namespace SystemPaths {

QString applicationDataFolder()
{
    return GetSpecialFolderPath(SpecialFolder::ApplicationData);
}

QString nativeFolder(const QString& folder)
{
    QString path = folder;
#ifndef Q_OS_WIN
    // Files written on Windows (datapath.dat) use backslashes.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return QDir::toNativeSeparators(path);
}

QString withTrailingSeparator(const QString& folder)
{
    QString path = nativeFolder(folder);
    const QChar sep = QDir::separator();
    if (!path.endsWith(sep))
        path += sep;
    return path;
}

QString programFolder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString fileSystemRoot(const QString& path)
{
    const QStorageInfo storage(QDir::fromNativeSeparators(path));
    QString root = storage.isValid() ? storage.rootPath() : QString();
    if (root.isEmpty())
        root = QDir::rootPath();
    return withTrailingSeparator(root);
}

} // namespace SystemPaths

} // namespace tirsanel
