#include "DataFolder.h"

#include "platform/SystemPaths.h"
#include "storage/SideFiles.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <QFileInfo>

namespace tirsanel {

namespace {

const QString ModeUserAtPc = QStringLiteral("user@pc");
const QString ModeUser = QStringLiteral("user");
const QString ModePc = QStringLiteral("pc");

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
#else
    // Outside Windows only a backslash counts here, so a leading "/" reaches the absolute-path
    // case at the end.
    return c == QLatin1Char('\\');
#endif
}

QString folderValue(const QString& path)
{
    // After forward slashes, cleanPath folds ".", ".." and doubled separators before the trailing
    // separator is added.
    return SystemPaths::withTrailingSeparator(
        QDir::cleanPath(QDir::fromNativeSeparators(SystemPaths::nativeFolder(path))));
}

// Copies a shipped template into the data folder unless the target is there already.
// Read and written rather than copied, so a read-only installation does not hand its
// permissions to the user's files.
Result copyIfMissing(const QString& source, const QString& target)
{
    // A missing template is no error: the target then simply stays absent.
    if (TextDatei::exists(target) || !TextDatei::exists(source))
        return Result::success();
    QByteArray bytes;
    QString error;
    if (TextDatei::readBytes(source, bytes, &error) != TextDatei::ReadStatus::Read)
        return Result::failure(TextDatei::readErrorText(source, error));
    {
        std::optional<FolderLock> lock;
        // The target is checked again under the folder lock, so a copy written meanwhile by
        // another instance is not overwritten.
        if (TextDatei::lockFolderOf(target, lock, &error) &&
            (TextDatei::exists(target) || TextDatei::writeBytes(target, bytes, &error)))
            return Result::success();
    }
    // Reached when the lock or the write failed; error holds the reason.
    return Result::failure(TextDatei::writeErrorText(target, error));
}

Result writeIfMissing(const QString& path, const QStringList& lines)
{
    if (TextDatei::exists(path))
        return Result::success();
    return TextDatei::createLines(path, lines);
}

} // namespace

DataFolder::Environment DataFolder::Environment::system()
{
    Environment env;
    env.programFolder = SystemPaths::programFolder();
    env.applicationDataFolder = SystemPaths::applicationDataFolder();
    return env;
}

DataFolder::DataFolder(Environment environment) : m_env(std::move(environment))
{
    // Ends with a separator, so file names can be appended directly.
    m_programFolder = SystemPaths::withTrailingSeparator(m_env.programFolder);
}

QString DataFolder::settingsFile() const
{
    return userFolder() + DateiNamen::Einstellungen;
}

QString DataFolder::previousVersionFolder() const
{
    // Without an application-data folder this is the relative "Tirsanel/".
    if (m_env.applicationDataFolder.isEmpty())
        return SystemPaths::withTrailingSeparator(QStringLiteral("Tirsanel"));
    return SystemPaths::withTrailingSeparator(m_env.applicationDataFolder) +
           SystemPaths::withTrailingSeparator(QStringLiteral("Tirsanel"));
}

QString DataFolder::resolveDatapathLine(const QString& line, const QString& programFolder)
{
    const QString program = SystemPaths::withTrailingSeparator(programFolder);
    if (line == QLatin1String("apppath"))
        return program;
    // An empty line gives the program folder itself; "\Daten" gives the program folder plus
    // "Daten".
    if (line.isEmpty() || isSeparator(line[0]))
        return folderValue(program + line.mid(1));
    if (line[0] == QLatin1Char('?')) {
#ifdef Q_OS_WIN
        // program.left(1) is the drive letter, so "?:\Daten" becomes for example "C:\Daten".
        return folderValue(program.left(1) + line.mid(1));
#else
        // "?:\Daten" names "Daten" at the root of the program's file system.
        QString rest = line.mid(1);
        if (rest.startsWith(QLatin1Char(':')))
            rest.remove(0, 1);
        while (!rest.isEmpty() && (rest[0] == QLatin1Char('\\') || rest[0] == QLatin1Char('/')))
            rest.remove(0, 1);
        return folderValue(SystemPaths::fileSystemRoot(program) + rest);
#endif
    }
    // Anything else that is not absolute belongs to the program folder as well: the
    // working directory is wherever the program happened to be started from.
    if (QDir::isRelativePath(QDir::fromNativeSeparators(SystemPaths::nativeFolder(line))))
        return folderValue(program + line);
    return folderValue(line);
}

QString DataFolder::getuseratpc_user() const
{
    return m_userName;
}

QString DataFolder::getuseratpc_pc() const
{
    return m_computerName;
}

QString DataFolder::ggf_UserAtPC() const
{
    const QChar sep = QDir::separator();
    // The separator is native, since the result is appended to a folder value.
    if (m_mode == ModeUserAtPc)
        return m_userName + QLatin1Char('@') + m_computerName + sep;
    if (m_mode == ModeUser)
        return m_userName + sep;
    if (m_mode == ModePc)
        return m_computerName + sep;
    return {};
}

Result DataFolder::readNames()
{
    Result told;
    // A name the system does not give is replaced, so the user keeps a subfolder of
    // their own instead of sharing the settings of the data folder's root.
    const auto read = [&told](const std::function<SystemName()>& source, const QString& what) {
        // A missing source function counts as a failure with the error text "?".
        const SystemName result = source ? source() : SystemName{QString(), QStringLiteral("?")};
        if (result.ok() && !result.name.isEmpty())
            return result.name;
        // The start goes on with the replacement, so this is no failure of it.
        told.add(Result::notice(QStringLiteral("Fehler: Der ") + what +
                                    QStringLiteral(" konnte nicht ermittelt werden: ") + result.error +
                                    QStringLiteral("\r\nEs wird \"unbekannt\" verwendet."),
                                Result::Level::Error));
        return QStringLiteral("unbekannt");
    };
    m_userName = read(m_env.userName, QStringLiteral("Benutzername"));
    m_computerName = read(m_env.computerName, QStringLiteral("Rechnername"));
    return told;
}

Result DataFolder::createFolder(const QString& folder) const
{
    // mkpath also succeeds on an existing folder; isDir rejects a path that is a file.
    if (QDir().mkpath(folder) && QFileInfo(folder).isDir())
        return Result::success();
    return Result::failure(QStringLiteral("Fehler! Datenverzeichnis ") + folder +
                           QStringLiteral(" konnte nicht angelegt werden!"));
}

Result DataFolder::copySettingsTemplate() const
{
    // A missing settings file only means the defaults; the start goes on.
    const Result copied = copyIfMissing(m_programFolder + DateiNamen::EinstellungenVorlage, settingsFile());
    return copied.withOutcome(true);
}

Result DataFolder::determine()
{
    Result told;
    m_firstRun = false;
    // Reset so that a second call starts from nothing; m_dataFolder is assigned on every path
    // below.
    m_mode.clear();
    m_userName.clear();
    m_computerName.clear();
    m_userSubfolder.clear();

    const QString datapath = m_programFolder + DateiNamen::Datenpfad;
    m_usesDatapathFile = QFileInfo(datapath).isFile();
    if (m_usesDatapathFile) {
        QStringList lines;
        QString reason;
        // Without its first line the calendar would start on some other, empty folder
        // and the user's data would seem gone.
        if (TextDatei::readFile(datapath, lines, &reason) != TextDatei::ReadStatus::Read) {
            return Result::failure(TextDatei::readErrorText(datapath, reason) +
                                   QStringLiteral("\r\nOhne sie ist das Datenverzeichnis unbekannt; "
                                                  "das Programm wird beendet."));
        }
        m_dataFolder = resolveDatapathLine(lines.value(0), m_programFolder);
        m_mode = lines.value(1);
        // Every subfolder mode is longer than one character, so the names are asked for only when
        // one could be used.
        if (m_mode.size() > 1)
            told.add(readNames());
        m_userSubfolder = ggf_UserAtPC();
        // With a subfolder, the shared data folder is created and set up here, and the user's
        // subfolder is created below.
        if (!m_userSubfolder.isEmpty() && !QFileInfo(m_dataFolder).isDir()) {
            if (!told.add(createFolder(m_dataFolder)).ok())
                return told;
            told.add(setupnewuser());
        }
        if (!QFileInfo(userFolder()).isDir()) {
            if (!told.add(createFolder(userFolder())).ok())
                return told;
            told.add(copySettingsTemplate());
            // Without a subfolder the user folder is the data folder, so it gets the set-up here
            // instead.
            if (m_userSubfolder.isEmpty())
                told.add(setupnewuser());
        }
    } else {
        const QString appData = m_env.applicationDataFolder.isEmpty()
                                    ? QString()
                                    : SystemPaths::withTrailingSeparator(m_env.applicationDataFolder);
        m_dataFolder = appData + SystemPaths::withTrailingSeparator(QStringLiteral("Tirsanel6"));
    }

    // m_firstRun is set only here, when the data folder is still missing at this point.
    if (!QFileInfo(m_dataFolder).isDir()) {
        if (!told.add(createFolder(m_dataFolder)).ok())
            return told;
        told.add(setupnewuser());
        m_firstRun = true;
    }
    // Runs on every start; copyIfMissing leaves an existing settings file alone.
    told.add(copySettingsTemplate());
    return told;
}

Result DataFolder::setupnewuser(const QString& programFolder, const QString& dataFolder)
{
    const QString program = SystemPaths::withTrailingSeparator(programFolder);
    const QString data = SystemPaths::withTrailingSeparator(dataFolder);

    // A file that cannot be made is told, but the set-up goes on: the program starts
    // without it.
    Result told;
    told.add(writeIfMissing(
        data + DateiNamen::Todo,
        {QStringLiteral("Schon probiert?"), QString(), QStringLiteral("- einen Termin eintragen:"),
         QStringLiteral("   [Strg.+Enter], \"20Party\" eintippen, [Strg.+Enter], fertig."), QString()}));
    told.add(writeIfMissing(
        data + DateiNamen::MeineHilfe,
        {QString(), QStringLiteral("Diese Seite ist für Ihre Notizen zum Tirsanel gedacht."),
         QStringLiteral("Die Daten in diesem Feld werden automatisch gespeichert."), QString(),
         QStringLiteral("Sammeln Sie hier z.B. Dinge, die Ihnen bei der Bedienung von Tirsanel "
                        "aufgefallen sind."),
         QString(), QStringLiteral("...")}));
    // Written through SideFiles and only when missing, like the other starter files.
    if (!TextDatei::exists(data + DateiNamen::Kategorien))
        told.add(SideFiles(data).saveKategorien(SideFiles::standardKategorien()));
    told.add(copyIfMissing(program + DateiNamen::EinstellungenVorlage, data + DateiNamen::Einstellungen));

    // Every *.hol file of the program folder, hidden ones included, in name order.
    const QStringList holidays =
        QDir(program).entryList({QStringLiteral("*.hol")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : holidays)
        told.add(copyIfMissing(program + name, data + name));

    // The welcome is always added, after any messages about files.
    told.add(Result::notice(QStringLiteral("Herzlich Willkommen im Tirsanel!")));
    return told.withOutcome(true);
}

} // namespace tirsanel
