#pragma once

#include "platform/Result.h"
#include "platform/SystemInfo.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace tirsanel {

// Where the calendar keeps its data, decided once at start:
// - without "datapath.dat" beside the program: <application data>/Tirsanel6/;
// - with it, line 1 names the folder and line 2 the per-user/per-computer subfolder
//   for the settings ("user@pc", "user", "pc"; anything else: none).
// Line 1: a leading "\" is relative to the program folder, a leading "?" stands for the
// drive of the program folder (on systems without drive letters: the root of the file
// system that holds the program folder, i.e. its mount point, so a portable copy on a
// stick stays on that stick), "apppath" is the program folder itself, an absolute
// folder is taken as it is and any other folder lies below the program folder (never
// below the working directory). On Windows "/" works like "\"; elsewhere a leading "/"
// is the root of an absolute path. Backslashes inside the line are read as separators.
// The file may be written by a Windows editor (ANSI) or a Linux one (UTF-8).
// Every folder value ends with the native separator.
class DataFolder
{
public:
    // What the start steps read from the system; tests replace parts of it.
    struct Environment
    {
        QString programFolder;         // folder of the program file
        QString applicationDataFolder; // the user's application-data folder, empty when unknown
        std::function<SystemName()> userName = &SystemInfo::userName;
        std::function<SystemName()> computerName = &SystemInfo::computerName;

        static Environment system();
    };

    explicit DataFolder(Environment environment = Environment::system());

    // Runs the start steps: reads "datapath.dat", creates missing folders, runs the
    // first-run set-up and provides the settings file. A failure when "datapath.dat"
    // cannot be read or a folder could not be created: the program has to end. Either
    // way the result carries what the user is to be told, in order (the welcome of a
    // first run too).
    Result determine();

    const QString& programFolder() const { return m_programFolder; }
    const QString& dataFolder() const { return m_dataFolder; }
    const QString& userSubfolder() const { return m_userSubfolder; } // relative, may be empty
    QString userFolder() const { return m_dataFolder + m_userSubfolder; }
    QString settingsFile() const;
    bool firstRun() const { return m_firstRun; }
    bool usesDatapathFile() const { return m_usesDatapathFile; }
    // Where the previous major version kept its data.
    QString previousVersionFolder() const;

    // Subfolder text of the mode line read from "datapath.dat".
    QString ggf_UserAtPC() const;
    QString getuseratpc_user() const;
    QString getuseratpc_pc() const;

    // Data folder as line 1 of "datapath.dat" puts it, relative to a program folder.
    static QString resolveDatapathLine(const QString& line, const QString& programFolder);

    // First-run set-up of a data folder; never overwrites a file.
    // Always succeeds; files it could not make are told, then the welcome.
    static Result setupnewuser(const QString& programFolder, const QString& dataFolder);
    Result setupnewuser() const { return setupnewuser(m_programFolder, m_dataFolder); }

private:
    Result createFolder(const QString& folder) const;
    Result readNames();
    Result copySettingsTemplate() const;

    Environment m_env;
    QString m_programFolder;
    QString m_dataFolder;
    QString m_userSubfolder;
    QString m_mode;
    QString m_userName;
    QString m_computerName;
    bool m_firstRun = false;
    bool m_usesDatapathFile = false;
};

} // namespace tirsanel
