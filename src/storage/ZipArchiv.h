#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tirsanel::ZipArchiv {

// The ZIP archives of the backups, written and read with libzip. Every text that can
// reach the user is German; libzip's own error strings are English and never shown.

// Called with the share of the work done (0 to 1), from the thread that writes.
using Fortschritt = std::function<void(double anteil)>;

struct Geschrieben
{
    bool ok = false;
    QString fehler; // German reason when !ok
    int dateien = 0;
    qint64 bytes = 0; // size of the archive
};

// One file of an archive to be written, with its bytes already read.
struct Mitglied
{
    QString name; // relative path, "/" separated
    QByteArray bytes;
    qint64 mtime = 0; // seconds since 1970
    int modus = -1;   // Unix permission bits; -1: not known
    bool schreibgeschuetzt = false;
};

// Writes the members into a new archive at `ziel`. The archive is built in memory,
// written to a temporary file beside `ziel`, read back under its temporary name
// ("<ziel>.XXXXXX.teil") and compared member by member with the bytes given, and only
// then renamed over `ziel`:
// a full disk, a crash or a damaged write never leaves a broken archive (or no archive
// in place of an older one) under the final name, and success is only reported for an
// archive that reads back completely. A new archive gets the permissions the umask
// allows; one that replaces an archive keeps that archive's permissions. An archive
// without write permission is not replaced; a symbolic link at `ziel` is followed.
Geschrieben schreiben(const QString& ziel, const QList<Mitglied>& mitglieder,
                      const Fortschritt& fortschritt = {});

// Reads one file (path relative to `basis`) as a member: its bytes, time and permissions.
bool dateiLesen(const QString& basis, const QString& relativerPfad, Mitglied& mitglied, QString* fehler);

// Reads the files (paths relative to `basis`) and writes them as above.
Geschrieben schreiben(const QString& ziel, const QString& basis, const QStringList& relativePfade,
                      const Fortschritt& fortschritt = {});

// Removes temporary archives ("*.XXXXXX.teil") of `ordner` that no living writer holds:
// what a backup killed while writing left behind. Returns how many were removed.
int teilResteEntfernen(const QString& ordner);

// One item of an archive as its directory lists it.
struct Eintrag
{
    QString name; // as stored, "\" already turned into "/"
    bool ordner = false;
    bool link = false;  // a symbolic link (or reparse point) of the system that made it
    qint64 groesse = 0; // unpacked size as the directory claims it
};

struct Verzeichnis
{
    bool ok = false;
    QString fehler;
    QList<Eintrag> eintraege;
};

Verzeichnis lesen(const QString& archiv);

// How much an archive may unpack to; beyond it the archive counts as a "zip bomb".
struct Grenzen
{
    qint64 maxBytes = qint64(512) * 1024 * 1024;
    int maxEintraege = 200000;
};

// Why the archive must not be unpacked: an item whose path would leave the target
// folder (absolute, drive letter, "..", a ":" that names a stream) or that is a link,
// too many items or too many bytes. Empty when it may be.
QString unsicher(const Verzeichnis& verzeichnis, const Grenzen& grenzen);

// The text as a sentence: with a full stop at its end unless it has one.
QString satz(const QString& text);

// Whether the item is a file at the archive's top level named like `dateiname`
// (case-insensitive, as on the system the backups come from).
bool obersteEbene(const Eintrag& eintrag, const QString& dateiname);

// Unpacks every item into `zielordner` (which must exist). Checks unsicher() first and
// unpacks nothing when it finds anything; while unpacking, an item that yields more
// bytes than its directory claims ends the unpacking as well. On any failure what was
// unpacked is removed again. `fehler` gets the German reason.
bool entpacken(const QString& archiv, const QString& zielordner, const Grenzen& grenzen, QString* fehler);

} // namespace tirsanel::ZipArchiv
