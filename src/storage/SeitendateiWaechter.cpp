#include "SeitendateiWaechter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>

namespace tirsanel {

namespace {

// Side files are small; a larger one is told apart by its size and time.
constexpr qint64 kGanzLesenBis = 4 * 1024 * 1024;

} // namespace

SeitendateiWaechter& SeitendateiWaechter::fuer(const QString& datenordner)
{
    static QHash<QString, QPointer<SeitendateiWaechter>> alle;
    const QString ordner = QDir::cleanPath(QFileInfo(datenordner).absoluteFilePath());
    QPointer<SeitendateiWaechter>& w = alle[ordner];
    if (!w)
        w = new SeitendateiWaechter(ordner, QCoreApplication::instance());
    return *w;
}

SeitendateiWaechter::SeitendateiWaechter(const QString& datenordner, QObject* parent)
    : QObject(parent), m_ordner(datenordner), m_watcher(new QFileSystemWatcher(this)),
      m_verzoegerung(new QTimer(this))
{
    // A writer's rename shows up as several events; one look after they settled.
    m_verzoegerung->setSingleShot(true);
    m_verzoegerung->setInterval(150);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SeitendateiWaechter::ereignis);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SeitendateiWaechter::ereignis);
    connect(m_verzoegerung, &QTimer::timeout, this, &SeitendateiWaechter::nachsehen);
    if (QFileInfo(m_ordner).isDir())
        m_watcher->addPath(m_ordner);
}

void SeitendateiWaechter::beobachten(const QString& pfad)
{
    if (m_zaehler[pfad]++ > 0)
        return;
    m_stand.insert(pfad, fingerabdruck(pfad));
    // A file of another folder (a data folder given later) is watched with its folder.
    const QString ordner = QFileInfo(pfad).absolutePath();
    if (!m_watcher->directories().contains(ordner) && QFileInfo(ordner).isDir())
        m_watcher->addPath(ordner);
    if (QFileInfo::exists(pfad))
        m_watcher->addPath(pfad);
}

void SeitendateiWaechter::vergessen(const QString& pfad)
{
    const auto it = m_zaehler.find(pfad);
    if (it == m_zaehler.end() || --*it > 0)
        return;
    m_zaehler.erase(it);
    m_stand.remove(pfad);
    if (m_watcher->files().contains(pfad))
        m_watcher->removePath(pfad);
}

void SeitendateiWaechter::ereignis()
{
    // A file replaced by a rename loses its watch; the folder's watch sees the rename
    // and the file is watched again.
    for (auto it = m_zaehler.cbegin(); it != m_zaehler.cend(); ++it) {
        if (QFileInfo::exists(it.key()) && !m_watcher->files().contains(it.key()))
            m_watcher->addPath(it.key());
    }
    m_verzoegerung->start();
}

void SeitendateiWaechter::nachsehen()
{
    QStringList geaendertePfade;
    for (auto it = m_stand.begin(); it != m_stand.end(); ++it) {
        const QByteArray jetzt = fingerabdruck(it.key());
        if (jetzt != it.value()) {
            it.value() = jetzt;
            geaendertePfade.append(it.key());
        }
    }
    Q_EMIT ordnerGeaendert();
    // A receiver may watch or forget files; the list is taken before.
    for (const QString& pfad : std::as_const(geaendertePfade)) {
        if (m_zaehler.contains(pfad))
            Q_EMIT geaendert(pfad);
    }
}

QByteArray SeitendateiWaechter::fingerabdruck(const QString& pfad)
{
    const QFileInfo info(pfad);
    if (!info.exists())
        return QByteArrayLiteral("-");
    QFile datei(pfad);
    if (info.size() > kGanzLesenBis || !datei.open(QIODevice::ReadOnly))
        return QByteArray::number(info.size()) + ':' +
               QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':' +
               QByteArray::number(info.isReadable());
    return QCryptographicHash::hash(datei.readAll(), QCryptographicHash::Sha256);
}

} // namespace tirsanel
