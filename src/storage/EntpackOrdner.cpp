/*
 * Gives an archive that is unpacked for viewing a private folder with a random name below the data
 * folder, and later sweeps up such folders whose owner is gone. On Unix the constructor creates
 * the folder and at once takes a non-blocking flock on its ".belegt"; the object keeps that
 * descriptor until the destructor has removed the folder. resteEntfernen() uses the same lock to
 * tell live folders from abandoned ones, and where there is no flock it goes by age instead.
 * Reste::aufraeumen() runs three sweeps in turn and adds up what they dealt with.
 */
#include "EntpackOrdner.h"

#include "storage/DateiWechsel.h"
#include "storage/ZipArchiv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tirsanel {

namespace {

// Only the flock on this file marks a folder as in use; its content is never read or written.
const QString kBelegt = QStringLiteral(".belegt");

// Each of the six characters is one of the 62 letters and digits. A name that is already taken is
// caught by mkdir failing, not by the generator.
QString zufall()
{
    static const char zeichen[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(zeichen[QRandomGenerator::global()->bounded(62)]);
    return s;
}

#ifdef Q_OS_UNIX
// Opens the folder's ".belegt" and takes its flock without waiting; -1 when another
// holds it (or it cannot be opened).
int belegen(const QString& ordner)
{
    // O_CREAT lets the creator and a cleaner use the same call, O_NOFOLLOW refuses a ".belegt"
    // that is a symlink, and LOCK_NB makes a held lock fail at once instead of waiting.
    const int fd = ::open(QFile::encodeName(ordner + u'/' + kBelegt).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

} // namespace

EntpackOrdner::EntpackOrdner(const QString& datenordner)
{
    const QString basis = QDir(datenordner).absolutePath() + u'/';
    // Up to 20 names are tried, and the loop stops as soon as m_pfad is set. m_versucht keeps the
    // last name tried, so after a failure versuchterPfad() names it.
    for (int versuch = 0; versuch < 20 && m_pfad.isEmpty(); ++versuch) {
        m_versucht = basis + Praefix + zufall();
        if (!QDir().mkdir(m_versucht,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
            // A name that already exists just moves on to the next name. Any other mkdir failure
            // ends the constructor, and the object stays invalid.
            if (QFileInfo::exists(m_versucht))
                continue;
            return;
        }
#ifdef Q_OS_UNIX
        const int fd = belegen(m_versucht);
        // A cleaner that came between mkdir and flock may have removed the folder.
        if (fd < 0 || !QFileInfo(m_versucht).isDir()) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        // Keeping the descriptor open keeps the lock; closing it is what frees the folder for
        // cleaners.
        m_fd = fd;
#endif
        m_pfad = m_versucht;
    }
}

EntpackOrdner::~EntpackOrdner()
{
    // The folder is removed before the descriptor is closed, so no other program can take the lock
    // while the content still lies there.
    if (!m_pfad.isEmpty())
        QDir(m_pfad).removeRecursively();
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

int EntpackOrdner::resteEntfernen(const QString& datenordner)
{
    const QDir dir(datenordner);
    int entfernt = 0;
    // Hidden is needed because the prefix starts with a dot. NoSymLinks leaves out links that
    // merely carry the name.
    for (const QFileInfo& info : dir.entryInfoList(
             {Praefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString pfad = info.absoluteFilePath();
#ifdef Q_OS_UNIX
        const int fd = belegen(pfad);
        if (fd < 0)
            continue; // its owner is alive
        if (QDir(pfad).removeRecursively())
            ++entfernt;
        ::close(fd);
#else
        // Without flock, age decides: a folder last changed more than 86400 seconds ago counts as
        // abandoned, and a younger one is left alone.
        if (info.lastModified().secsTo(QDateTime::currentDateTime()) > 24 * 3600 &&
            QDir(pfad).removeRecursively())
            ++entfernt;
#endif
    }
    return entfernt;
}

int Reste::aufraeumen(const QString& datenordner, const QStringList& sicherungsordner)
{
    // Any nonzero answer from wiederherstellen counts as one leftover, whatever its value.
    int n = DateiWechsel::wiederherstellen(datenordner) != 0 ? 1 : 0;
    n += EntpackOrdner::resteEntfernen(datenordner);
    for (const QString& ordner : sicherungsordner) {
        if (!ordner.isEmpty() && QFileInfo(ordner).isDir())
            n += ZipArchiv::teilResteEntfernen(ordner);
    }
    return n;
}

} // namespace tirsanel
