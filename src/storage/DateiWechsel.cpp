/*
 * Replaces a set of files in a data folder so that, after a kill, either all the new contents end
 * up there or none. ausfuehren first settles a leftover switch through wiederherstellen and then
 * writes every file into a staging subfolder. It writes a journal of their names under a temporary
 * name and renames it into place, which decides the switch, and abschliessen then moves the staged
 * files over the old ones. wiederherstellen runs under the folder lock; it completes a switch
 * whose journal exists and discards one without it. probe can return an error number per file name
 * in place of the real write.
 */
#include "DateiWechsel.h"

#include "platform/AtomicFile.h"
#include "platform/FolderLock.h"
#include "platform/SystemError.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>

namespace tirsanel {

namespace {

DateiWechsel::Schreibprobe& probe()
{
    // One hook shared by every call; setSchreibprobe replaces it.
    static DateiWechsel::Schreibprobe p;
    return p;
}

// Writes and syncs one file; the error number of what failed, 0 on success.
int schreiben(const QString& pfad, const QByteArray& bytes)
{
    QFile datei(pfad);
    errno = 0;
    // errno is reset first, and a failure that leaves it at 0 reports EIO, so a failure never
    // returns 0.
    if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return errno ? errno : EIO;
    if (datei.write(bytes) != bytes.size() || !datei.flush())
        return errno ? errno : EIO;
#ifdef Q_OS_UNIX
    // The data must be on disk before the journal can make the switch count.
    if (::fsync(datei.handle()) != 0)
        return errno;
#endif
    return 0;
}

bool umbenennen(const QString& von, const QString& nach)
{
    // Returns false on failure and leaves errno for the caller.
    return std::rename(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) == 0;
}

QStringList journalLesen(const QString& pfad)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    QStringList namen;
    for (const QByteArray& zeile : datei.readAll().split('\n')) {
        const QString name = QString::fromUtf8(zeile).trimmed();
        // Only plain names of the folder itself are ever written.
        if (!name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
            name != QStringLiteral("..") && name != QStringLiteral("."))
            namen << name;
    }
    return namen;
}

// Moves every staged file named in the journal into the data folder. A file moved
// before a kill is no longer staged and is skipped, so this may run any number of times.
void abschliessen(const QString& datenordner, const QString& wechsel, const QStringList& namen)
{
    for (const QString& name : namen) {
        const QString neu = wechsel + name;
        if (QFileInfo::exists(neu))
            umbenennen(neu, datenordner + name);
    }
    // The moves are made durable before the journal goes; a kill before its removal lets the
    // journal run again.
    AtomicFile::syncFolder(datenordner);
    QFile::remove(wechsel + DateiWechsel::Journal);
    AtomicFile::syncFolder(wechsel);
}

} // namespace

void DateiWechsel::setSchreibprobe(Schreibprobe p)
{
    probe() = std::move(p);
}

bool DateiWechsel::ausfuehren(const QString& ordner, const QList<Datei>& dateien, QString* fehler)
{
    const QString datenordner = QDir(ordner).absolutePath() + u'/';
    const QString wechsel = datenordner + Ordner + u'/';
    // Every failure removes the staging folder. No journal exists yet, so the old files stay as
    // they were.
    auto scheitern = [&](const QString& grund) {
        QDir(wechsel).removeRecursively();
        if (fehler)
            *fehler = grund;
        return false;
    };
    // What a killed switch left is settled first: a decided one is completed, so the
    // folder is whole before it is replaced again.
    wiederherstellen(datenordner);
    QDir(wechsel).removeRecursively();
    if (!QDir().mkpath(wechsel))
        return scheitern(QStringLiteral("Der Ordner \"") + QDir::toNativeSeparators(wechsel) +
                         QStringLiteral("\" kann nicht angelegt werden (") +
                         SystemError::whyUnwritable(wechsel + u'x') + u')');
    // The staged copies are readable by the owner only.
    QFile::setPermissions(wechsel, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QByteArray journal;
    for (const Datei& d : dateien) {
        // A nonzero value from the hook stands in for a real write error.
        int e = probe() ? probe()(d.name) : 0;
        if (e == 0)
            e = schreiben(wechsel + d.name, d.bytes);
        if (e != 0)
            return scheitern(QStringLiteral("\"") + d.name +
                             QStringLiteral("\" kann nicht geschrieben werden: ") + SystemError::text(e));
        journal += d.name.toUtf8() + '\n';
    }
    const QString vorlaeufig = wechsel + Journal + QStringLiteral(".neu");
    if (const int e = schreiben(vorlaeufig, journal))
        return scheitern(QStringLiteral("Das Übernahmeprotokoll kann nicht geschrieben werden: ") +
                         SystemError::text(e));
    // The staged files must be durable before the rename that decides the switch.
    AtomicFile::syncFolder(wechsel);
    // The switch is decided here.
    if (!umbenennen(vorlaeufig, wechsel + Journal))
        return scheitern(QStringLiteral("Das Übernahmeprotokoll kann nicht geschrieben werden: ") +
                         SystemError::text(errno));
    AtomicFile::syncFolder(wechsel);
    QStringList namen;
    for (const Datei& d : dateien)
        namen << d.name;
    abschliessen(datenordner, wechsel, namen);
    // Only the emptied staging folder is left at this point.
    QDir(wechsel).removeRecursively();
    return true;
}

int DateiWechsel::wiederherstellen(const QString& ordner)
{
    const QString datenordner = QDir(ordner).absolutePath() + u'/';
    const QString wechsel = datenordner + Ordner + u'/';
    if (!QFileInfo(wechsel).isDir())
        return 0;
    const FolderLock sperre(datenordner, TextDatei::lockTimeoutMs());
    // Checked again under the lock, because another instance may have settled the switch
    // meanwhile. Without the lock it returns 0 and nothing is touched.
    if (!sperre.isLocked() || !QFileInfo(wechsel).isDir())
        return 0;
    // -1 means an undecided switch was discarded, 1 that one was completed.
    int ergebnis = -1;
    if (QFileInfo::exists(wechsel + Journal)) {
        abschliessen(datenordner, wechsel, journalLesen(wechsel + Journal));
        ergebnis = 1;
    }
    QDir(wechsel).removeRecursively();
    return ergebnis;
}

} // namespace tirsanel
