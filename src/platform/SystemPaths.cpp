#include "SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

// Set by the build from the install folders; the default is the layout of a Linux
// distribution.
#ifndef TIRSANEL_INSTALLED_DATA_FROM_BIN
#define TIRSANEL_INSTALLED_DATA_FROM_BIN "../share/tirsanel"
#endif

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

QString programFolderFor(const QString& executableFolder, const QString& installedDataFolder)
{
    const QDir beside(executableFolder);
    // Files beside the program win, so that a portable copy inside an installed tree still
    // reads its own files. The settings template may be missing; a design never is.
    const QStringList shipped{QStringLiteral("settings.def"), QStringLiteral("*.des")};
    if (!beside.entryList(shipped, QDir::Files).isEmpty())
        return withTrailingSeparator(executableFolder);
    const QString installed = QDir::cleanPath(beside.absoluteFilePath(installedDataFolder));
    if (!installedDataFolder.isEmpty() && QFileInfo(installed).isDir())
        return withTrailingSeparator(installed);
    return withTrailingSeparator(executableFolder);
}

QString programFolder()
{
    return programFolderFor(QCoreApplication::applicationDirPath(),
                            QStringLiteral(TIRSANEL_INSTALLED_DATA_FROM_BIN));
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
