/*
 * Turns failed file operations into German text for the user. text maps an errno value to a fixed
 * phrase and falls back to the bare number; fileText prefers an errno the caller captured and
 * otherwise maps Qt's error class, asking the file system through whyUnreadable when opening
 * failed. whyUnreadable and whyUnwritable inspect the path with QFileInfo and answer with text's
 * own phrases, so both kinds of reason read alike. tooLarge states two sizes in megabytes with a
 * German decimal comma.
 */
#include "SystemError.h"

#include <QFileInfo>
#include <cerrno>
#include <cmath>

namespace tirsanel::SystemError {

QString text(int e)
{
    switch (e) {
    // Zero means no error, so the caller gets an empty text it can test with isEmpty.
    case 0:
        return {};
    case ENOENT:
        return QStringLiteral("Datei oder Ordner nicht gefunden");
    case EACCES:
    // EACCES and EPERM share one text, since for the user both mean a missing permission.
    case EPERM:
        return QStringLiteral("Zugriff verweigert (keine Berechtigung)");
    case EISDIR:
        return QStringLiteral("Es handelt sich um einen Ordner, nicht um eine Datei");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case ENOSPC:
        return QStringLiteral("Kein Speicherplatz mehr auf dem Datenträger");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
#endif
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler beim Zugriff auf den Datenträger");
    case EEXIST:
        return QStringLiteral("Die Datei ist bereits vorhanden");
    case EBUSY:
        return QStringLiteral("Die Datei ist in Benutzung");
#ifdef ETXTBSY
    case ETXTBSY:
        return QStringLiteral("Die Datei ist in Benutzung");
#endif
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele geöffnete Dateien");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case EINVAL:
        return QStringLiteral("Ungültiger Dateiname oder ungültige Operation");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen im Pfad");
#endif
#ifdef ESTALE
    case ESTALE:
        return QStringLiteral("Die Netzwerkdatei ist nicht mehr gültig");
#endif
    default:
        // Any unlisted value still yields a text, e.g. 42 gives "Systemfehler Nummer 42", so the
        // result is empty only for 0.
        return QStringLiteral("Systemfehler Nummer %1").arg(e);
    }
}

QString fileText(const QFileDevice& file, int errorNumber)
{
    // A captured errno is more precise than Qt's error class, so it wins: ENOSPC during a write
    // reads as a full disk instead of "Schreibfehler".
    if (errorNumber != 0)
        return text(errorNumber);
    switch (file.error()) {
    case QFileDevice::NoError:
        return {};
    case QFileDevice::ReadError:
        return QStringLiteral("Lesefehler");
    case QFileDevice::WriteError:
        return QStringLiteral("Schreibfehler");
    case QFileDevice::FatalError:
        return QStringLiteral("Schwerer Fehler beim Dateizugriff");
    case QFileDevice::ResourceError:
        return QStringLiteral("Nicht genügend Speicherplatz oder andere Systemmittel");
    case QFileDevice::OpenError:
        // OpenError does not say why, so the file system is asked first; the generic text follows
        // only when it finds nothing against reading.
        if (const QString why = whyUnreadable(file.fileName()); !why.isEmpty())
            return why;
        return QStringLiteral("Die Datei konnte nicht geöffnet werden");
    case QFileDevice::AbortError:
        return QStringLiteral("Der Vorgang wurde abgebrochen");
    case QFileDevice::TimeOutError:
        return QStringLiteral("Zeitüberschreitung");
    case QFileDevice::RemoveError:
        return QStringLiteral("Die Datei konnte nicht gelöscht werden");
    case QFileDevice::RenameError:
        return QStringLiteral("Die Datei konnte nicht umbenannt werden");
    case QFileDevice::PositionError:
        return QStringLiteral("Die Position in der Datei konnte nicht gesetzt werden");
    case QFileDevice::ResizeError:
        return QStringLiteral("Die Dateigröße konnte nicht geändert werden");
    case QFileDevice::PermissionsError:
        return QStringLiteral("Zugriff verweigert (keine Berechtigung)");
    case QFileDevice::CopyError:
        return QStringLiteral("Die Datei konnte nicht kopiert werden");
    case QFileDevice::UnspecifiedError:
        // UnspecifiedError leaves the switch, so it and any value not listed reach the generic
        // text below.
        break;
    }
    return QStringLiteral("Unbekannter Fehler beim Dateizugriff");
}

QString whyUnreadable(const QString& path)
{
    const QFileInfo info(path);
    // Existence is checked before folder and permission, so a missing path never reports a
    // permission problem.
    if (!info.exists())
        return text(ENOENT);
    if (info.isDir())
        return text(EISDIR);
    if (!info.isReadable())
        return text(EACCES);
    return {};
}

namespace {

// Whole megabytes as they are, others to one decimal (comma) rounded up: a file one
// byte above a limit of 64 MB reads "64,1 MB", never "64,0 MB".
QString megabytes(qint64 bytes)
{
    // One megabyte here is 2^20 = 1048576 bytes.
    constexpr qint64 mb = qint64(1) << 20;
    if (bytes % mb == 0)
        return QString::number(bytes / mb) + QStringLiteral(" MB");
    // Example: 64 MB plus one byte is 67108865 bytes; times 10 over mb gives 640.0000095, ceil
    // gives 641, and 64.1 prints as "64,1 MB".
    const double zehntel = std::ceil(double(bytes) * 10 / mb);
    // QString::number always writes a point, which is swapped for the German comma.
    return QString::number(zehntel / 10, 'f', 1).replace(u'.', u',') + QStringLiteral(" MB");
}

} // namespace

QString tooLarge(qint64 size, qint64 limit)
{
    return QStringLiteral("die Datei ist mit %1 zu groß; gelesen werden Dateien bis %2")
        .arg(megabytes(size), megabytes(limit));
}

QString whyUnwritable(const QString& path)
{
    const QFileInfo info(path);
    // A folder standing where the file should go is reported before the parent is looked at.
    if (info.isDir())
        return text(EISDIR);
    QFileInfo folder(info.absolutePath());
    // Only the parent's existence as a folder is checked here; write permission is not.
    if (folder.isDir())
        return {};
    // Missing folder or a file in the way: the first thing that exists on the way up decides.
    while (!folder.exists() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    // Example: for "/data/notes.txt/x/y.dat" where notes.txt is a file, the climb stops there and
    // gives ENOTDIR; if nothing up to the root exists, ENOENT.
    return text(folder.exists() && !folder.isDir() ? ENOTDIR : ENOENT);
}

} // namespace tirsanel::SystemError
