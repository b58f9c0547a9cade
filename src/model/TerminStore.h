#pragma once

#include "model/TerminListe.h"
#include "platform/FileStamp.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace tirsanel {

class TerminParser;

// The entry store "termine.dat" in the data folder: UTF-8 with byte-order mark, one
// JSON array of plain entry objects on one line, then CR LF.
//
// Several processes may work on one store at once: the calendar, tirsanel-cli, other
// users of a shared data folder. Reading never changes anything on disk. Writing
// holds the folder's lock; when the file changed since this process last read or
// wrote it, the newer state is read first and merged by TUID (TermineAbgleichen), so
// no process overwrites what another one stored.
class TerminStore
{
public:
    // How the last read went.
    enum class Zustand
    {
        Gelesen,   // complete (or no file: an empty calendar)
        Teilweise, // damaged: what could be read is loaded, the file stays as it is
        Unlesbar,  // could not be opened or read: nothing loaded, the file is never replaced
    };

    enum class Abgleich
    {
        Unveraendert, // the file is as this process left it
        Uebernommen,  // a newer state was read and merged into the list
        Fehler,       // the newer state could not be read; the user has been told
    };

    // The largest store that is read. A store takes about 270 bytes per entry on disk
    // and about three and a half times that in memory, so this is room for some 240000
    // entries (eight times what the store is designed for) within about 300 MB. A
    // larger file is reported as unreadable and, like any unreadable store, never
    // replaced: it is not what this program wrote, and reading it whole could take
    // gigabytes.
    static constexpr qint64 MaxBytes = qint64(64) << 20;

    explicit TerminStore(const QString& dataFolder);
    ~TerminStore();
    TerminStore(TerminStore&&) noexcept;
    TerminStore& operator=(TerminStore&&) noexcept;

    QString filePath() const { return m_path; }
    QString folder() const;

    // Gets what the user is to be told as it happens (a damaged store, a failed save, a
    // damaged store kept aside): the store is read and written from many places, and
    // its owner shows the messages. Without one nothing is told; the return values
    // still say what failed.
    void setMeldungen(std::function<void(const Result&)> melden) { m_melden = std::move(melden); }

    // Replaces `termine` by the stored entries. A missing file (or one with fewer than
    // 3 characters) is an empty calendar. From a damaged store the readable entries are
    // loaded and the user is told; the file itself is left alone until the next save
    // keeps it aside. False when the store was not read completely.
    bool TermineLaden(TerminListe& termine);

    // Loads only the entries `auswahl` keeps (TerminParser::setAuswahl), for a reader
    // that shows a few days and changes nothing; reports like TermineLaden. Such a
    // store holds no whole calendar and therefore refuses to save.
    bool AuszugLaden(TerminListe& termine, std::function<bool(const TTermin&)> auswahl);
    bool nurAuszug() const { return m_nurAuszug; }
    // Starts reading and parsing the store on a thread of its own, so that a program
    // can build its windows meanwhile. The next TermineLaden waits for it and takes
    // its result when the file has not changed since; otherwise it reads anew.
    // With `zuerst` the thread first picks the entries it keeps, for ZuerstLaden, and
    // reads the whole store only after restLesen() (or when TermineLaden asks for it):
    // a window shows its first days without the whole calendar being parsed before or
    // beside it.
    void vorauslesen(std::function<bool(const TTermin&)> zuerst = {});
    void restLesen();
    // After vorauslesen with a selection: waits for the selected entries only and puts
    // them into `termine`, reporting nothing (TermineLaden reports the whole store).
    // Until TermineLaden has taken the whole store, nothing is saved, as after
    // AuszugLaden. Without such a read it is TermineLaden.
    bool ZuerstLaden(TerminListe& termine);
    // Whether the thread of vorauslesen has read the whole store, so that TermineLaden
    // does not wait.
    bool vorausGanzGelesen() const;

    // Merges a state that another process wrote since this one last read or wrote the
    // store into `termine`; changes made here since then are kept.
    Abgleich abgleichen(TerminListe& termine);

    // Whether the file is no longer the one this process last read or wrote.
    bool aufPlatteGeaendert() const;

    // Writes all entries atomically under the folder's lock, after merging a newer
    // state from the disk into `termine` (then *abgeglichen is set). A damaged store
    // read before is first kept aside as "termine.dat.unlesbar-<date>-<time>". On
    // failure the user sees the reason, the old file stays as it was and false is
    // returned; the caller keeps its list and the next save tries again. A store larger
    // than MaxBytes is never written: the reader would refuse it.
    bool TermineSpeichern(TerminListe& termine, bool* abgeglichen = nullptr);

    Zustand zustand() const { return m_zustand; }
    // German description of what was wrong with the store at the last read.
    const QString& problem() const { return m_problem; }

    // The highest revision this calendar knows from the sync service: at a load the
    // highest Rev of the entries, at least 0. Saves and merges with another process's
    // state only raise it; a local change (Rev 0) never lowers it.
    qint32 CurrentRev() const { return m_currentRev; }
    // After a sync merge: the highest revision received, which may be lower than the
    // highest stored one (the service started anew); also the reset to 0. It stays until
    // the next load.
    void setCurrentRev(qint32 rev)
    {
        m_currentRev = rev;
        m_currentRevGesetzt = true;
    }

    // Why a store of `bytes` is not written: it names the limit, in German.
    static QString zuGrossText(qint64 bytes);

    // The exact bytes TermineSpeichern writes.
    static QByteArray serialize(const TerminListe& termine);
    // Files of a data folder that hold a store kept aside as damaged.
    static QStringList beiseitegelegteDateien(const QString& dataFolder);

private:
    struct Gelesen;
    struct Vorauslesen;
    Gelesen lesen();
    Gelesen vorausGelesen();
    static Gelesen lesenIn(const QString& path, QByteArray& work, std::unique_ptr<TerminParser>& parser,
                           const std::function<bool(const TTermin&)>& auswahl = {});
    static void auswerten(QByteArrayView text, std::unique_ptr<TerminParser>& parser,
                          const std::function<bool(const TTermin&)>& auswahl, Gelesen& g);
    void meldeLeseproblem(const Gelesen& gelesen, qsizetype geladen) const;
    TerminListe basisListe();
    bool abgleichenUnterSperre(TerminListe& termine, bool& abgeglichen);
    bool beiseitelegen(QString& fehler);
    bool schreiben(const TerminListe& termine, QString& fehler);
    static void serializeInto(QByteArray& bytes, const TerminListe& termine);
    void updateCurrentRev(const TerminListe& termine);
    void currentRevNachAbgleich(const TerminListe& termine);

    QString m_path;
    qint32 m_currentRev = 0;
    bool m_currentRevGesetzt = false;
    // The store as this process last read or wrote it (the merge's common ancestor),
    // with the file's stamp at that moment. m_work holds the bytes of a read or write
    // in progress; the two swap when it succeeds, so a large store is read and written
    // without fresh memory every time.
    QByteArray m_basis;
    qsizetype m_basisSize = 0;
    QByteArray m_work;
    FileStamp m_stamp;
    std::unique_ptr<TerminParser> m_parser;
    std::unique_ptr<Vorauslesen> m_vorauslesen;
    Zustand m_zustand = Zustand::Gelesen;
    QString m_problem;
    bool m_nurAuszug = false;
    std::function<void(const Result&)> m_melden;
    void melden(const Result& r) const
    {
        if (m_melden)
            m_melden(r);
    }
};

} // namespace tirsanel
