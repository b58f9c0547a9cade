#pragma once

#include <QString>

namespace tirsanel {

// The user's hook "OnDHG.sh" in the data folder, started after the wallpaper was set.
// A data folder may be shared, so a hook that someone else could have written is not
// run: it must belong to the user, be executable and not writable by group or others,
// and not be a symbolic link. It is started directly, without a shell.
class WallpaperHook
{
public:
    explicit WallpaperHook(const QString& datenordner); // with trailing separator

    QString pfad() const;
    // Why the hook is not run; empty when it is safe to run. Also empty reason plus
    // false from vorhanden() when there is none.
    bool vorhanden() const;
    QString warumNicht() const;
    // Starts the hook without waiting; false when there is none or it is not safe.
    bool starten() const;

private:
    QString m_ordner;
};

} // namespace tirsanel
