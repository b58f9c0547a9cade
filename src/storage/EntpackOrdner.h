#pragma once

#include <QString>
#include <QStringList>

namespace tirsanel {

// A private folder below the data folder (mode 0700, ".tirsanel-entpackt-XXXXXX") for
// an archive that is unpacked to be looked at and taken over: the user's entries never
// lie in clear text in a temporary folder others can read, and the backups skip it.
// While the object lives it holds an exclusive flock on the folder's ".belegt", which
// tells every other program (and resteEntfernen()) that the folder is in use; the
// destructor removes the folder. A folder whose owner was killed is removed by the next
// program that works on the data folder.
class EntpackOrdner
{
public:
    static inline const QString Praefix = QStringLiteral(".tirsanel-entpackt-");

    explicit EntpackOrdner(const QString& datenordner);
    ~EntpackOrdner();
    EntpackOrdner(const EntpackOrdner&) = delete;
    EntpackOrdner& operator=(const EntpackOrdner&) = delete;

    bool isValid() const { return !m_pfad.isEmpty(); }
    const QString& pfad() const { return m_pfad; } // without trailing separator
    // The folder that could not be created, for the message.
    const QString& versuchterPfad() const { return m_versucht; }

    // Removes the unpacking folders of the data folder that nobody holds. Returns how
    // many were removed.
    static int resteEntfernen(const QString& datenordner);

private:
    QString m_pfad;
    QString m_versucht;
    int m_fd = -1;
};

// What killed programs may have left in and around a data folder: a take-over cut
// short (completed or rolled back), unpacking folders nobody holds, temporary archives
// of killed backups in the given backup folders. Every program that works on the
// folder runs this before it reads it. Returns how many leftovers were dealt with.
namespace Reste {
int aufraeumen(const QString& datenordner, const QStringList& sicherungsordner = {});
}

} // namespace tirsanel
