/*
 * Writes, checks and removes XDG autostart entries, one "<name>.desktop" file per name in a folder
 * fixed at construction. entryPath() checks the name and builds the path that every operation
 * starts from; an empty path stops each of them early. The Exec value is built in two stages:
 * quoteArgument() quotes and escapes each argument by the Exec rules, then escapeString() applies
 * the string-value escapes to the joined line. Writing creates the folder first and then replaces
 * the file through AtomicFile with default options; reading looks only at the Hidden key.
 */
#include "Autostart.h"

#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include "platform/SystemPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace tirsanel {

namespace {

const QString kSuffix = QStringLiteral(".desktop");

// Characters that the Exec key reserves; an argument holding one must be quoted.
bool needsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument counts as needing quotes, so it is kept as "" rather than vanishing from
    // the command line.
    if (argument.isEmpty())
        return true;
    for (QChar c : argument)
        if (reserved.contains(c))
            return true;
    return false;
}

QString quoteArgument(const QString& argument)
{
    QString out;
    const bool quoted = needsQuotes(argument);
    if (quoted)
        out += u'"';
    for (QChar c : argument) {
        // Inside quotes only these four characters get a backslash; e.g. the argument a"b becomes
        // "a\"b", which escapeString() later turns into "a\\"b".
        if (quoted && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        // A lone percent sign would start a field code.
        if (c == u'%')
            out += u'%';
        out += c;
    }
    if (quoted)
        out += u'"';
    return out;
}

// The escapes of string values, applied to the whole value after the quoting.
QString escapeString(const QString& value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    // Only a leading space is written as \s; spaces further on stay as they are.
    if (out.startsWith(u' '))
        out.replace(0, 1, QStringLiteral("\\s"));
    return out;
}

// Reads the "Hidden" key of the main group: a hidden entry counts as deleted.
bool isHidden(const QString& path)
{
    QFile file(path);
    // An entry that cannot be opened, or has no Hidden key, counts as not hidden, so IsAppInRun()
    // reports it as present.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // The first Hidden key of the main group decides, and only the exact value "true" hides
        // the entry: "Hidden=True" does not.
        if (eq > 0 && line.left(eq).trimmed() == QStringLiteral("Hidden"))
            return line.mid(eq + 1).trimmed() == QStringLiteral("true");
    }
    return false;
}

// The message holds the text, the path in native form and quotes, a CRLF, and the reason in
// parentheses.
Result failure(const QString& text, const QString& path, const QString& reason)
{
    return Result::failure(text + QStringLiteral(" \"") + QDir::toNativeSeparators(path) +
                           QStringLiteral("\"\r\n(") + reason + u')');
}

} // namespace

Autostart::Autostart(const QString& folder)
    : m_folder(folder.isEmpty() ? GetSpecialFolderPath(SpecialFolder::Autostart) : folder)
{
    // Strips every trailing separator but keeps a lone "/", e.g. "/home/u/autostart//" becomes
    // "/home/u/autostart".
    while (m_folder.size() > 1 && (m_folder.endsWith(u'/') || m_folder.endsWith(QDir::separator())))
        m_folder.chop(1);
}

bool Autostart::validName(const QString& name)
{
    // Rejects names that would leave the folder or name the folder itself.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QStringLiteral(".") &&
           name != QStringLiteral("..");
}

QString Autostart::entryPath(const QString& name) const
{
    // An empty folder or a rejected name gives an empty path, which each caller treats as "no such
    // entry".
    if (m_folder.isEmpty() || !validName(name))
        return {};
    return m_folder + u'/' + name + kSuffix;
}

bool Autostart::IsAppInRun(const QString& name) const
{
    const QString path = entryPath(name);
    return !path.isEmpty() && QFile::exists(path) && !isHidden(path);
}

QString Autostart::execValue(const QString& program, const QStringList& arguments)
{
    QString value = quoteArgument(program);
    for (const QString& a : arguments)
        value += u' ' + quoteArgument(a);
    return escapeString(value);
}

QString Autostart::desktopEntry(const QString& displayName, const QString& program,
                                const QStringList& arguments)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=") +
           escapeString(displayName) +
           QStringLiteral("\n"
                          "Comment=Kalender beim Anmelden starten\n"
                          "Exec=") +
           execValue(program, arguments) +
           QStringLiteral("\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

Result Autostart::DoAppToRun(const QString& name, const QString& program, const QStringList& arguments)
{
    const QString path = entryPath(name);
    if (path.isEmpty()) {
        return Result::failure(QStringLiteral("Der Autostart-Ordner ist nicht bekannt; der Autostart "
                                              "konnte nicht eingerichtet werden."));
    }
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(m_folder)) {
        return failure(QStringLiteral("Der Autostart-Ordner konnte nicht angelegt werden:"), m_folder,
                       QStringLiteral("keine Schreibrechte?"));
    }
    QString reason;
    // Default options: no sync, no folder lock and no direct-write fallback.
    if (AtomicFile::write(path, desktopEntry(QStringLiteral("Tirsanel"), program, arguments).toUtf8(), {},
                          &reason))
        return Result::success();
    return failure(QStringLiteral("Der Autostart-Eintrag konnte nicht geschrieben werden:"), path, reason);
}

Result Autostart::DoAppToRun(const QString& name)
{
    return DoAppToRun(name, QCoreApplication::applicationFilePath(), {AutorunArgument});
}

Result Autostart::DelAppFromRun(const QString& name)
{
    const QString path = entryPath(name);
    // A rejected name or a missing file counts as already removed.
    if (path.isEmpty() || !QFile::exists(path))
        return Result::success();
    QFile file(path);
    if (file.remove())
        return Result::success();
    return failure(QStringLiteral("Der Autostart-Eintrag konnte nicht gelöscht werden:"), path,
                   SystemError::fileText(file, errno));
}

} // namespace tirsanel
