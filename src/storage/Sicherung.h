#pragma once

#include "platform/Result.h"
#include "storage/ZipArchiv.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tirsanel {

struct Einstellungen;

// Backups of the whole data folder as ZIP archives: by hand, automatically every few
// days, and before anything replaces the current data (taking over data of another
// folder or of the previous major version).
namespace Sicherung {

inline const QString ManuellPraefix = QStringLiteral("Tirsanel_Sicherung_");
inline const QString AutomatischPraefix = QStringLiteral("Tirsanel_Automatische_Sicherung_");
inline const QString VorUebernahmePraefix = QStringLiteral("Tirsanel_vor_Uebernahme_");
inline const QString StandardOrdner = QStringLiteral("$data$\\Sicherungen");

using Ergebnis = ZipArchiv::Geschrieben;
using Fortschritt = ZipArchiv::Fortschritt;

// Relative paths ("/" separated, sorted) of every "*.txt", "*.ini" and "*.dat" file of
// the data folder and its subfolders; folders whose names start with "." are skipped, and
// so are folders reached through a link, which could lead back into the data folder.
QStringList dateien(const QString& datenordner);

// The files of a backup as they were at one moment: read into memory while the
// folder's lock was held, so no save of another program is cut in half and the
// files belong together.
struct Schnappschuss
{
    bool ok = false;
    QString fehler; // German reason when !ok
    QList<ZipArchiv::Mitglied> dateien;
};

// Takes the folder's lock (a caller that holds it already keeps it) and reads every
// file of the backup.
Schnappschuss aufnehmen(const QString& datenordner);

// Writes the archive of a snapshot and checks it (see ZipArchiv::schreiben). Leftovers
// of backups killed earlier in the target's folder are removed first. Safe to run on a
// thread of its own: it shows nothing, reads no setting and needs no lock.
Ergebnis packen(const Schnappschuss& schnappschuss, const QString& zieldatei,
                const Fortschritt& fortschritt = {});

// aufnehmen() and packen(): the backup archive of the data folder.
Ergebnis CreateBackup(const QString& datenordner, const QString& zieldatei,
                      const Fortschritt& fortschritt = {});

// Packs a snapshot; the calendar replaces it by one that keeps the windows painting.
using Sichern = std::function<Ergebnis(const Schnappschuss& schnappschuss, const QString& zieldatei)>;
Ergebnis sofortSichern(const Schnappschuss& schnappschuss, const QString& zieldatei);

QString manuellerName(const QDate& heute);     // proposal of the save dialog
QString automatischerName(const QDate& heute); // one per day; a second one replaces it
// A name in `ordner` for the backup made before the data are replaced, not taken yet.
QString vorUebernahmePfad(const QString& ordner, const QDateTime& jetzt);

// A folder text with the placeholders "$data$\" (data folder) and "$app$\" (program
// folder): the first occurrence of each is replaced, compared without regard to case.
// Outside Windows "/" may follow the placeholder as well, and every "\" of the text is
// a separator. A relative folder lies in the data folder. Both folders end with a
// separator.
QString ordnerAufloesen(const QString& text, const QString& datenordner, const QString& programmordner);

// Due when switched on and at least `intervallTage` days have passed since the day of
// the last automatic backup (0: never).
bool faellig(bool aktiv, qint64 heute, int intervallTage, qint64 letzteSicherung);

// The text of "Letzte Sicherung:" after a backup at `jetzt`.
QString letzteSicherungText(const QDateTime& jetzt);

// Resolves the folder of the automatic backups and creates it when missing (only its
// last level, as a folder of its own). A failure carries the message of the automatic
// backup and no folder.
ResultWith<std::optional<QString>> automatischerOrdner(const Einstellungen& einstellungen,
                                                       const QString& datenordner,
                                                       const QString& programmordner);

// The folder for the backup made before data are replaced: the backup folder of the
// settings (its default when the text is empty), created with its parents when missing.
// `fehler` gets the German reason when it cannot be had.
std::optional<QString> vorUebernahmeOrdner(const Einstellungen& einstellungen, const QString& datenordner,
                                           const QString& programmordner, QString* fehler);

// The German message of a failed backup.
QString fehlerMeldung(const QString& zieldatei, const QString& grund);

} // namespace Sicherung

} // namespace tirsanel
