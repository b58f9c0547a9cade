#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace tirsanel {

// Starting the calendar with the desktop session: one XDG autostart entry per name,
// the file "<name>.desktop" in the user's autostart folder (~/.config/autostart/).
// The operations keep the meaning of the Windows "Run" key they replace: whether a
// value exists, write it, delete it.
class Autostart
{
public:
    static inline const QString Name = QStringLiteral("QRT-Tirsanel6");
    static inline const QString AutorunArgument = QStringLiteral("/autorun");

    // Folder without or with trailing separator; empty: the system's autostart folder.
    explicit Autostart(const QString& folder = {});

    const QString& folder() const { return m_folder; }
    QString entryPath(const QString& name) const;

    // Whether an enabled entry of that name exists.
    bool IsAppInRun(const QString& name) const;
    // Writes (or replaces) the entry that starts `program` with `arguments`. A failure
    // carries the message for the user.
    Result DoAppToRun(const QString& name, const QString& program, const QStringList& arguments);
    // The calendar's own entry: this program with "/autorun".
    Result DoAppToRun(const QString& name);
    // Removes the entry when it exists. A failure only when it exists and stays.
    Result DelAppFromRun(const QString& name);

    // The text of the desktop entry.
    static QString desktopEntry(const QString& displayName, const QString& program,
                                const QStringList& arguments);
    // The value of the "Exec" key: every argument quoted where needed, then escaped
    // as a string value of the desktop entry format.
    static QString execValue(const QString& program, const QStringList& arguments);
    // Whether a name can serve as a file name of an entry.
    static bool validName(const QString& name);

private:
    QString m_folder;
};

} // namespace tirsanel
