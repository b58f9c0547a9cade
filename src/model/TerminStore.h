#pragma once

#include "model/TerminListe.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tirsanel {

class TerminParser;

// The entry store "termine.dat" in the data folder: UTF-8 with byte-order mark, one
// JSON array of plain entry objects on one line, then CR LF.
class TerminStore
{
public:
    explicit TerminStore(const QString& dataFolder);
    ~TerminStore();
    TerminStore(TerminStore&&) noexcept;
    TerminStore& operator=(TerminStore&&) noexcept;

    QString filePath() const { return m_path; }

    // Replaces `termine` by the stored entries. A missing file (or one with fewer than
    // 3 characters) is an empty calendar. A store that cannot be read completely is
    // moved aside under "termine.dat.unlesbar-<date>-<time>" before anything else can
    // overwrite it, the user is told where it is, and what could be read is loaded.
    // Returns false in that case and when the file could not be opened.
    bool TermineLaden(TerminListe& termine);

    // Writes all entries atomically (temporary file, flush to disk, rename). On
    // failure the user sees the system's reason, the old file stays as it was and
    // false is returned; the caller keeps its list and the next save tries again.
    bool TermineSpeichern(const TerminListe& termine);

    // Highest Rev of the last load (or save), at least 0.
    qint32 CurrentRev() const { return m_currentRev; }

    // The exact bytes TermineSpeichern writes.
    static QByteArray serialize(const TerminListe& termine);

private:
    static void serializeInto(QByteArray& bytes, const TerminListe& termine);
    bool setAside(const QString& problem, qsizetype taken);
    void updateCurrentRev(const TerminListe& termine);

    QString m_path;
    qint32 m_currentRev = 0;
    // The file's bytes of the last load or save and the parser's work space, kept
    // between calls: a large store is then read and written without fresh memory
    // (and its page faults) every time. Both hold about the size of the file.
    QByteArray m_buffer;
    std::unique_ptr<TerminParser> m_parser;
    // Set while a store we could not read is still in place: overwriting it would
    // destroy entries that are not in memory.
    bool m_protectExisting = false;
};

} // namespace tirsanel
