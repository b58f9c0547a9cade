#pragma once

#include <QString>

namespace tirsanel {

// System folders the calendar needs. On Linux the per-user application data is the
// XDG data home (~/.local/share); on Windows it is the roaming application-data folder.
enum class SpecialFolder
{
    ApplicationData, // per-user data of applications
    Documents,
    Pictures,
    Desktop,
    Home,
    Temp,
    Autostart, // per-user autostart entries (XDG autostart on Linux)
};

// Path of a system folder in native form without a trailing separator; the empty text
// when the system does not know it.
QString GetSpecialFolderPath(SpecialFolder kind);

namespace SystemPaths {

// The user's application-data folder (current value), empty when unknown.
QString applicationDataFolder();

// Folder values always carry their trailing separator so that file names can simply be
// appended. Both separators are accepted in the input; the result uses the native one.
QString withTrailingSeparator(const QString& folder);
QString nativeFolder(const QString& folder);

// The program folder: where the shipped files (designs, holiday tables, settings template,
// help, sounds) and "datapath.dat" lie, with trailing separator. That is the folder of the
// running program when the files lie beside it (the build tree, a portable copy), and the
// installed data folder (`../share/tirsanel/` seen from `bin/`) after installation.
QString programFolder();

// The program folder for a program started from `executableFolder`; `installedDataFolder`
// is where an installation puts the shipped files, relative to `executableFolder`.
QString programFolderFor(const QString& executableFolder, const QString& installedDataFolder);

// Root of the file system that holds `path`: the mount point on Linux ("/" when unknown),
// the drive ("C:\") on Windows. With trailing separator.
QString fileSystemRoot(const QString& path);

} // namespace SystemPaths

} // namespace tirsanel
