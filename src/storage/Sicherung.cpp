/*
 * Backs up the data folder's .txt, .ini and .dat files into ZIP archives. aufnehmen reads every
 * listed file into memory under the folder lock, and packen writes that snapshot to the target, so
 * the lock is held only while reading. CreateBackup chains both; sofortSichern packs a snapshot
 * taken earlier. The other functions build archive names and paths, resolve the $data$ and $app$
 * placeholders of the configured backup folder, create that folder and decide when an automatic
 * backup is due.
 */
#include "Sicherung.h"

#include "platform/FolderLock.h"
#include "platform/SystemError.h"
#include "platform/SystemPaths.h"
#include "storage/Einstellungen.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace tirsanel::Sicherung {

namespace {

bool gesichertesMuster(const QString& name)
{
    return name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral(".dat"), Qt::CaseInsensitive);
}

// Walks depth-first, adding paths relative to basis with '/' between levels; hidden and system
// files are included, but folders starting with a dot and symbolic links to folders are not
// entered.
void sammeln(const QString& basis, const QString& relativ, QStringList& dateien)
{
    const QDir ordner(relativ.isEmpty() ? basis : basis + relativ);
    const QFileInfoList eintraege =
        ordner.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : eintraege) {
        const QString name = info.fileName();
        if (info.isDir()) {
            if (!name.startsWith(u'.') && !info.isSymLink())
                sammeln(basis, relativ + name + u'/', dateien);
        } else if (gesichertesMuster(name) && info.isFile()) {
            dateien << relativ + name;
        }
    }
}

// The first occurrence of the placeholder followed by a separator, case-insensitive.
qsizetype platzhalterFinden(const QString& text, const QString& platzhalter)
{
    // On Windows only a backslash counts as separator after the placeholder; elsewhere a slash
    // does too, and the earliest match wins.
    qsizetype beste = -1;
#ifdef Q_OS_WIN
    const QStringList trenner{QStringLiteral("\\")};
#else
    const QStringList trenner{QStringLiteral("\\"), QStringLiteral("/")};
#endif
    for (const QString& t : trenner) {
        const qsizetype i = text.indexOf(platzhalter + t, 0, Qt::CaseInsensitive);
        if (i >= 0 && (beste < 0 || i < beste))
            beste = i;
    }
    return beste;
}

// Replaces the placeholder and the one separator after it with the folder and its trailing
// separator; "$data$" with no separator after it comes back unchanged.
QString ersetzen(const QString& text, const QString& platzhalter, const QString& ordner)
{
    const qsizetype i = platzhalterFinden(text, platzhalter);
    if (i < 0)
        return text;
    return text.left(i) + SystemPaths::withTrailingSeparator(ordner) + text.mid(i + platzhalter.size() + 1);
}

// An existing folder counts as success and an empty path fails at once; mitEltern picks mkpath,
// which creates missing parents, over mkdir.
bool ordnerAnlegen(const QString& ordner, bool mitEltern)
{
    if (QFileInfo(ordner).isDir())
        return true;
    if (ordner.isEmpty())
        return false;
    return mitEltern ? QDir().mkpath(ordner) : QDir().mkdir(ordner);
}

} // namespace

QStringList dateien(const QString& datenordner)
{
    QStringList liste;
    sammeln(SystemPaths::withTrailingSeparator(datenordner), QString(), liste);
    // Sorting gives archives a stable order of members.
    std::sort(liste.begin(), liste.end());
    return liste;
}

Schnappschuss aufnehmen(const QString& datenordner)
{
    Schnappschuss s;
    // The lock covers the whole read so the snapshot shows one state against other writers. A file
    // that exists but cannot be read fails the snapshot with an empty list and ok false.
    const FolderLock sperre(datenordner, TextDatei::lockTimeoutMs());
    if (!sperre.isLocked()) {
        s.fehler = sperre.errorText();
        return s;
    }
    const QString basis = SystemPaths::withTrailingSeparator(datenordner);
    for (const QString& rel : dateien(datenordner)) {
        ZipArchiv::Mitglied m;
        QString fehler;
        if (ZipArchiv::dateiLesen(basis, rel, m, &fehler)) {
            s.dateien.append(std::move(m));
        } else if (QFileInfo::exists(basis + rel)) {
            s.fehler = fehler;
            s.dateien.clear();
            return s;
        }
        // A day note deleted since the folder was listed is simply not part of it.
    }
    s.ok = true;
    return s;
}

Ergebnis packen(const Schnappschuss& schnappschuss, const QString& zieldatei, const Fortschritt& fortschritt)
{
    // A failed snapshot passes its error through without touching the target folder; otherwise
    // leftover partial files there are removed before writing.
    if (!schnappschuss.ok) {
        Ergebnis r;
        r.fehler = schnappschuss.fehler;
        return r;
    }
    ZipArchiv::teilResteEntfernen(QFileInfo(zieldatei).absolutePath());
    return ZipArchiv::schreiben(zieldatei, schnappschuss.dateien, fortschritt);
}

Ergebnis CreateBackup(const QString& datenordner, const QString& zieldatei, const Fortschritt& fortschritt)
{
    return packen(aufnehmen(datenordner), zieldatei, fortschritt);
}

Ergebnis sofortSichern(const Schnappschuss& schnappschuss, const QString& zieldatei)
{
    return packen(schnappschuss, zieldatei);
}

QString manuellerName(const QDate& heute)
{
    return ManuellPraefix + heute.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
}

QString automatischerName(const QDate& heute)
{
    return AutomatischPraefix + heute.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
}

QString vorUebernahmePfad(const QString& ordner, const QDateTime& jetzt)
{
    // Stamped to the second; when that name is taken, -2, -3 and so on are appended until a free
    // one is found.
    const QString basis = SystemPaths::withTrailingSeparator(ordner) + VorUebernahmePraefix +
                          jetzt.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString pfad = basis + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(pfad); ++n)
        pfad = basis + u'-' + QString::number(n) + QStringLiteral(".zip");
    return pfad;
}

QString ordnerAufloesen(const QString& text, const QString& datenordner, const QString& programmordner)
{
    // $data$ is resolved before $app$, each only at its first occurrence with a separator; an
    // empty result stays empty.
    QString ordner = ersetzen(text, QStringLiteral("$data$"), datenordner);
    ordner = ersetzen(ordner, QStringLiteral("$app$"), programmordner);
    if (ordner.isEmpty())
        return ordner;
    ordner = SystemPaths::nativeFolder(ordner);
    // A relative folder would depend on where the program happened to be started.
    if (QDir::isRelativePath(ordner))
        ordner = SystemPaths::withTrailingSeparator(datenordner) + ordner;
    return ordner;
}

bool faellig(bool aktiv, qint64 heute, int intervallTage, qint64 letzteSicherung)
{
    // Day numbers on one scale: with an interval of 7 and the last backup on day 93, day 100 is
    // due and day 99 is not; inactive is never due.
    return aktiv && heute >= intervallTage + letzteSicherung;
}

QString letzteSicherungText(const QDateTime& jetzt)
{
    return jetzt.toString(QStringLiteral("yyyy.MM.dd HH:mm"));
}

ResultWith<std::optional<QString>> automatischerOrdner(const Einstellungen& e, const QString& datenordner,
                                                       const QString& programmordner)
{
    const QString ordner = ordnerAufloesen(e.autobackupPath, datenordner, programmordner);
    // Creates only the last folder level, not missing parents; on failure no path comes back, only
    // the message.
    if (!ordnerAnlegen(ordner, false)) {
        return {std::nullopt,
                Result::failure(QStringLiteral("Automatische Sicherung fehlgeschlagen, da der Ordner\r\n") +
                                QDir::toNativeSeparators(ordner) + QStringLiteral("\r\n") +
                                QStringLiteral(" nicht existiert und nicht erstellt werden kann."))};
    }
    return {SystemPaths::withTrailingSeparator(ordner)};
}

std::optional<QString> vorUebernahmeOrdner(const Einstellungen& e, const QString& datenordner,
                                           const QString& programmordner, QString* fehler)
{
    // A blank configured path falls back to StandardOrdner, and missing parents are created; a
    // failure message carries the system's reason for a file name inside the folder when one is
    // given.
    const QString text = e.autobackupPath.trimmed().isEmpty() ? StandardOrdner : e.autobackupPath;
    const QString ordner = ordnerAufloesen(text, datenordner, programmordner);
    if (ordnerAnlegen(ordner, true))
        return SystemPaths::withTrailingSeparator(ordner);
    if (fehler) {
        *fehler = QStringLiteral("Der Sicherungsordner \"") + QDir::toNativeSeparators(ordner) +
                  QStringLiteral("\" existiert nicht und kann nicht erstellt werden");
        const QString warum = SystemError::whyUnwritable(SystemPaths::withTrailingSeparator(ordner) + u'x');
        if (!warum.isEmpty())
            *fehler += QStringLiteral(" (") + warum + u')';
    }
    return std::nullopt;
}

QString fehlerMeldung(const QString& zieldatei, const QString& grund)
{
    return QStringLiteral("Die Sicherung \"") + QDir::toNativeSeparators(zieldatei) +
           QStringLiteral("\" konnte nicht geschrieben werden:\r\n") + grund;
}

} // namespace tirsanel::Sicherung
