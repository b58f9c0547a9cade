#include "TerminStore.h"

#include "model/TerminJson.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tirsanel {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool syncToDisk(QFileDevice& file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// Makes the rename itself durable.
void syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

TerminStore::TerminStore(const QString& dataFolder)
    : m_path(QDir(dataFolder).filePath(QStringLiteral("termine.dat")))
{
}

TerminStore::~TerminStore() = default;
TerminStore::TerminStore(TerminStore&&) noexcept = default;
TerminStore& TerminStore::operator=(TerminStore&&) noexcept = default;

void TerminStore::updateCurrentRev(const TerminListe& termine)
{
    qint32 rev = 0;
    for (const TerminPtr& t : termine)
        rev = std::max(rev, t->Rev);
    m_currentRev = rev;
}

void TerminStore::serializeInto(QByteArray& bytes, const TerminListe& termine)
{
    bytes.resize(0); // keeps the capacity
    bytes.append(kBom, 3);
    appendTermineJSONArray(bytes, termine);
    bytes.append("\r\n", 2);
}

QByteArray TerminStore::serialize(const TerminListe& termine)
{
    QByteArray bytes;
    serializeInto(bytes, termine);
    return bytes;
}

bool TerminStore::TermineLaden(TerminListe& termine)
{
    termine.clear();
    m_currentRev = 0;

    QFile file(m_path);
    if (!file.exists()) {
        m_protectExisting = false;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        m_protectExisting = true;
        UserDialogs::instance().message(QStringLiteral("Die Termine konnten nicht gelesen werden: %1\n\n"
                                                       "Datei: %2\n\nSolange die Datei nicht lesbar ist, "
                                                       "werden keine Änderungen in sie geschrieben.")
                                            .arg(file.errorString(), nativePath(m_path)),
                                        UserDialogs::Icon::Error);
        return false;
    }
    // Read straight into a buffer with the parser's padding behind the text: a large
    // store is parsed without another copy.
    const qint64 size = file.size();
    m_buffer.resize(size + TerminParser::kPadding);
    std::memset(m_buffer.data() + size, 0, TerminParser::kPadding);
    const qint64 got = file.read(m_buffer.data(), size);
    file.close();
    if (got < 0) {
        m_protectExisting = true;
        UserDialogs::instance().message(QStringLiteral("Die Termine konnten nicht gelesen werden: %1\n\n"
                                                       "Datei: %2")
                                            .arg(file.errorString(), nativePath(m_path)),
                                        UserDialogs::Icon::Error);
        return false;
    }
    QByteArrayView text(m_buffer.constData(), got);
    if (text.startsWith(kBom))
        text = text.sliced(3);

    // Fewer than 3 characters cannot hold an entry: an empty calendar.
    if (text.size() < 12 && QString::fromUtf8(text).size() < 3) {
        m_protectExisting = false;
        return true;
    }

    if (!m_parser)
        m_parser = std::make_unique<TerminParser>();
    TerminParser::ParseResult result = m_parser->parsePadded(text);
    termine = std::move(result.termine);
    updateCurrentRev(termine);
    if (result.complete()) {
        m_protectExisting = false;
        return true;
    }
    setAside(result.problem, termine.size());
    return false;
}

bool TerminStore::setAside(const QString& problem, qsizetype taken)
{
    const QString stamp = Clock::instance().currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".unlesbar-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".unlesbar-") + stamp + u'-' + QString::number(n);

    QFile file(m_path);
    const bool moved = file.rename(target);
    m_protectExisting = !moved;
    QString message =
        QStringLiteral("Die Termindatei \"%1\" konnte nicht vollständig gelesen werden.\n%2\n\n")
            .arg(nativePath(m_path), problem);
    if (moved) {
        message += QStringLiteral("Die Datei wurde unverändert aufbewahrt unter:\n%1\n\n"
                                  "Geladen wurden %2 Termine; die nächste Änderung legt eine neue "
                                  "Termindatei an.")
                       .arg(nativePath(target))
                       .arg(taken);
    } else {
        message += QStringLiteral("Die Datei konnte nicht beiseitegelegt werden (%1) und wird darum nicht "
                                  "überschrieben; Änderungen werden nicht gespeichert, bis sie lesbar ist "
                                  "oder entfernt wurde. Geladen wurden %2 Termine.")
                       .arg(file.errorString())
                       .arg(taken);
    }
    UserDialogs::instance().message(message, UserDialogs::Icon::Warning);
    return moved;
}

bool TerminStore::TermineSpeichern(const TerminListe& termine)
{
    auto fail = [this](const QString& reason) {
        UserDialogs::instance().message(QStringLiteral("Die Termine konnten nicht gespeichert werden: %1\n\n"
                                                       "Datei: %2")
                                            .arg(reason, nativePath(m_path)),
                                        UserDialogs::Icon::Error);
        return false;
    };
    if (m_protectExisting && QFileInfo::exists(m_path))
        return fail(QStringLiteral("Die vorhandene Termindatei konnte nicht gelesen werden und wird nicht "
                                   "überschrieben."));

    serializeInto(m_buffer, termine);
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (file.write(m_buffer.constData(), m_buffer.size()) != m_buffer.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return fail(reason);
    }
    if (!syncToDisk(file)) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    syncFolder(QFileInfo(m_path).absolutePath());
    m_protectExisting = false;
    updateCurrentRev(termine);
    return true;
}

} // namespace tirsanel
