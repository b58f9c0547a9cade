#include "TerminStore.h"

#include "model/TerminAbgleich.h"
#include "model/TerminJson.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace tirsanel {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
const QString kAsidePrefix = QStringLiteral("termine.dat.unlesbar-");

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Fewer than 3 characters cannot hold an entry: an empty calendar.
bool zuKurz(QByteArrayView text)
{
    return text.size() < 12 && QString::fromUtf8(text).size() < 3;
}

} // namespace

struct TerminStore::Gelesen
{
    Zustand zustand = Zustand::Gelesen;
    TerminListe termine;
    QString problem;
    FileStamp stamp;
    qsizetype size = 0; // bytes in m_work
};

// A read running on its own thread, with its own buffer and parser; joined before
// anything of it is used or freed.
struct TerminStore::Vorauslesen
{
    QByteArray work;
    std::unique_ptr<TerminParser> parser;
    Gelesen gelesen;
    std::function<bool(const TTermin&)> zuerst;
    Gelesen zuerstGelesen;
    std::mutex mutex;
    std::condition_variable zuerstDa;
    std::condition_variable weiterDa;
    bool zuerstFertig = false;
    bool weiter = false;    // the rest may be read now
    bool abbrechen = false; // nobody takes the rest any more
    std::atomic<bool> ganzFertig{false};
    std::thread thread;

    void weiterLesen(bool ohneRest = false)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            weiter = true;
            abbrechen = ohneRest;
        }
        weiterDa.notify_all();
    }

    void lesen(const QString& path)
    {
        if (zuerst) {
            QByteArray ohne; // the selection reads the file where it lies
            Gelesen g = lesenIn(path, ohne, parser, zuerst);
            {
                const std::lock_guard<std::mutex> lock(mutex);
                zuerstGelesen = std::move(g);
                zuerstFertig = true;
            }
            zuerstDa.notify_all();
            std::unique_lock<std::mutex> lock(mutex);
            weiterDa.wait(lock, [this] { return weiter; });
            if (abbrechen)
                return;
        }
        gelesen = lesenIn(path, work, parser);
        ganzFertig = true;
    }

    ~Vorauslesen()
    {
        if (!thread.joinable())
            return;
        weiterLesen(true);
        thread.join();
    }
};

TerminStore::TerminStore(const QString& dataFolder)
    : m_path(QDir(dataFolder).filePath(QStringLiteral("termine.dat")))
{
}

TerminStore::~TerminStore() = default;
TerminStore::TerminStore(TerminStore&&) noexcept = default;
TerminStore& TerminStore::operator=(TerminStore&&) noexcept = default;

QString TerminStore::folder() const
{
    return QFileInfo(m_path).absolutePath();
}

namespace {

qint32 hoechsteRev(const TerminListe& termine)
{
    qint32 rev = 0;
    for (const TerminPtr& t : termine)
        rev = std::max(rev, t->Rev);
    return rev;
}

} // namespace

void TerminStore::updateCurrentRev(const TerminListe& termine)
{
    m_currentRev = hoechsteRev(termine);
    m_currentRevGesetzt = false;
}

// A local change sets Rev 0 on its entry; the revision the calendar knows stays, or
// the next commit would claim to know less than it does. Only entries that came with
// a higher revision (another process's state, a list saved before any load) raise it,
// and nothing moves a revision the sync set.
void TerminStore::currentRevNachAbgleich(const TerminListe& termine)
{
    if (!m_currentRevGesetzt)
        m_currentRev = std::max(m_currentRev, hoechsteRev(termine));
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

QStringList TerminStore::beiseitegelegteDateien(const QString& dataFolder)
{
    return QDir(dataFolder).entryList({kAsidePrefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Name);
}

bool TerminStore::aufPlatteGeaendert() const
{
    return FileStamp::of(m_path) != m_stamp;
}

void TerminStore::vorauslesen(std::function<bool(const TTermin&)> zuerst)
{
    if (m_vorauslesen)
        return;
    auto v = std::make_unique<Vorauslesen>();
    Vorauslesen* ziel = v.get();
    ziel->zuerst = std::move(zuerst);
    v->thread = std::thread([ziel, path = m_path] { ziel->lesen(path); });
    m_vorauslesen = std::move(v);
}

void TerminStore::restLesen()
{
    if (m_vorauslesen)
        m_vorauslesen->weiterLesen();
}

bool TerminStore::vorausGanzGelesen() const
{
    return m_vorauslesen && m_vorauslesen->ganzFertig;
}

bool TerminStore::ZuerstLaden(TerminListe& termine)
{
    if (!m_vorauslesen || !m_vorauslesen->zuerst)
        return TermineLaden(termine);
    Vorauslesen& v = *m_vorauslesen;
    Gelesen g;
    {
        std::unique_lock<std::mutex> lock(v.mutex);
        v.zuerstDa.wait(lock, [&v] { return v.zuerstFertig; });
        g = std::move(v.zuerstGelesen);
    }
    termine = std::move(g.termine);
    m_nurAuszug = true;
    m_zustand = g.zustand;
    m_problem = g.problem;
    // A watch of the file sees no change until another process writes it.
    m_stamp = g.stamp;
    updateCurrentRev(termine);
    return g.zustand == Zustand::Gelesen;
}

// The result of vorauslesen() while the file is still the one it read.
TerminStore::Gelesen TerminStore::vorausGelesen()
{
    std::unique_ptr<Vorauslesen> v = std::move(m_vorauslesen);
    v->weiterLesen();
    v->thread.join();
    if (v->gelesen.stamp != FileStamp::of(m_path) || v->gelesen.zustand == Zustand::Unlesbar)
        return lesenIn(m_path, m_work, m_parser);
    m_work = std::move(v->work);
    if (v->parser)
        m_parser = std::move(v->parser);
    return std::move(v->gelesen);
}

TerminStore::Gelesen TerminStore::lesen()
{
    if (m_vorauslesen)
        return vorausGelesen();
    return lesenIn(m_path, m_work, m_parser);
}

namespace {

// The file's bytes mapped read-only, for a read that keeps nothing of them: no copy
// and no page of fresh memory per 4 KiB, which for a large store costs more than
// reading the few days a command asks for. The parser's padding behind the text reads
// as zeros: the rest of the file's last page is zero-filled by the system, and an
// anonymous page follows where that is too short.
class AbgebildeteDatei
{
public:
    AbgebildeteDatei() = default;
    AbgebildeteDatei(const AbgebildeteDatei&) = delete;
    AbgebildeteDatei& operator=(const AbgebildeteDatei&) = delete;
    ~AbgebildeteDatei()
    {
        if (m_basis != MAP_FAILED)
            munmap(m_basis, m_laenge);
    }

    bool abbilden(int fd, qint64 size)
    {
        const size_t seite = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        m_laenge = (static_cast<size_t>(size) + TerminParser::kPadding + seite - 1) / seite * seite;
        m_basis = mmap(nullptr, m_laenge, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m_basis == MAP_FAILED)
            return false;
        return mmap(m_basis, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd,
                    0) != MAP_FAILED;
    }

    const char* data() const { return static_cast<const char*>(m_basis); }

private:
    void* m_basis = MAP_FAILED;
    size_t m_laenge = 0;
};

} // namespace

// The entries of the store's text; `text` has the parser's padding behind it.
void TerminStore::auswerten(QByteArrayView text, std::unique_ptr<TerminParser>& parser,
                            const std::function<bool(const TTermin&)>& auswahl, Gelesen& g)
{
    if (text.startsWith(kBom))
        text = text.sliced(3);
    if (zuKurz(text))
        return;
    if (!parser)
        parser = std::make_unique<TerminParser>();
    if (auswahl)
        parser->setAuswahl(auswahl);
    TerminParser::ParseResult result = parser->parsePadded(text);
    if (auswahl)
        parser->setAuswahl({});
    g.termine = std::move(result.termine);
    if (!result.complete()) {
        g.zustand = Zustand::Teilweise;
        g.problem = result.problem;
    }
}

// Reads the file into `work`. Nothing on disk is touched, whatever the file holds.
TerminStore::Gelesen TerminStore::lesenIn(const QString& path, QByteArray& work,
                                          std::unique_ptr<TerminParser>& parser,
                                          const std::function<bool(const TTermin&)>& auswahl)
{
    Gelesen g;
    work.resize(0);
    QFile file(path);
    if (!file.exists())
        return g;
    if (!file.open(QIODevice::ReadOnly)) {
        const int e = errno;
        g.zustand = Zustand::Unlesbar;
        g.problem = SystemError::fileText(file, e == ENOENT ? 0 : e);
        g.stamp = FileStamp::of(path);
        return g;
    }
    g.stamp = FileStamp::ofHandle(file.handle());
    if (!g.stamp.exists)
        g.stamp = FileStamp::of(path);
    const qint64 size = file.size();
    if (size > MaxBytes) {
        g.zustand = Zustand::Unlesbar;
        g.problem = SystemError::tooLarge(size, MaxBytes);
        return g;
    }
    // An excerpt keeps no bytes for a later merge: the file is read where it lies.
    if (auswahl && size > 0) {
        AbgebildeteDatei abbild;
        if (abbild.abbilden(file.handle(), size)) {
            g.size = size;
            auswerten(QByteArrayView(abbild.data(), size), parser, auswahl, g);
            return g;
        }
    }
    // Read straight into a buffer with the parser's padding behind the text: a large
    // store is parsed without another copy.
    work.resize(size + TerminParser::kPadding);
    std::memset(work.data() + size, 0, TerminParser::kPadding);
    const qint64 got = file.read(work.data(), size);
    const int e = errno;
    if (got < 0) {
        g.zustand = Zustand::Unlesbar;
        g.problem = SystemError::fileText(file, e);
        work.resize(0);
        return g;
    }
    g.size = got;
    auswerten(QByteArrayView(work.constData(), got), parser, auswahl, g);
    return g;
}

QString TerminStore::zuGrossText(qint64 bytes)
{
    const auto mb = [](qint64 b) { return QString::number((b + (1 << 20) - 1) >> 20); };
    return QStringLiteral("Die Termindatei würde %1 MB groß; mehr als %2 MB kann der Kalender nicht lesen. "
                          "Die Änderung wurde darum nicht gespeichert.")
        .arg(mb(bytes), mb(MaxBytes));
}

TerminListe TerminStore::basisListe()
{
    const QByteArrayView text(m_basis.constData(), m_basisSize);
    if (zuKurz(text.startsWith(kBom) ? text.sliced(3) : text))
        return {};
    if (!m_parser)
        m_parser = std::make_unique<TerminParser>();
    return m_parser->parse(text).termine;
}

void TerminStore::meldeLeseproblem(const Gelesen& g, qsizetype geladen) const
{
    if (g.zustand == Zustand::Unlesbar) {
        melden(Result::failure(QStringLiteral("Die Termine konnten nicht gelesen werden: %1\n\n"
                                              "Datei: %2\n\nSolange die Datei nicht lesbar ist, "
                                              "werden keine Änderungen in sie geschrieben.")
                                   .arg(g.problem, nativePath(m_path))));
    } else if (g.zustand == Zustand::Teilweise) {
        melden(Result::failure(
            QStringLiteral("Die Termindatei \"%1\" konnte nicht vollständig gelesen werden.\n%2\n\n"
                           "Geladen wurden %3 Termine. Die Datei selbst bleibt unverändert; bei der "
                           "nächsten Änderung wird sie unter dem Namen \"%4…\" aufbewahrt und durch die "
                           "geladenen Termine ersetzt.")
                .arg(nativePath(m_path), g.problem)
                .arg(geladen)
                .arg(kAsidePrefix),
            {}, Result::Level::Warning));
    }
}

bool TerminStore::TermineLaden(TerminListe& termine)
{
    Gelesen g = lesen();
    const qsizetype geladen = g.termine.size();
    termine = std::move(g.termine);
    m_nurAuszug = false;
    m_zustand = g.zustand;
    m_problem = g.problem;
    if (g.zustand == Zustand::Unlesbar) {
        // Nothing to merge against: a later save has to read the file first.
        m_stamp = g.stamp;
        m_basisSize = 0;
    } else {
        m_work.swap(m_basis);
        m_basisSize = g.size;
        m_stamp = g.stamp;
    }
    updateCurrentRev(termine);
    meldeLeseproblem(g, geladen);
    return g.zustand == Zustand::Gelesen;
}

bool TerminStore::AuszugLaden(TerminListe& termine, std::function<bool(const TTermin&)> auswahl)
{
    m_vorauslesen.reset();
    Gelesen g = lesenIn(m_path, m_work, m_parser, auswahl);
    termine = std::move(g.termine);
    m_nurAuszug = true;
    m_zustand = g.zustand;
    m_problem = g.problem;
    m_stamp = g.stamp;
    // No base to merge against: nothing is ever written from an excerpt.
    m_basis = {};
    m_basisSize = 0;
    updateCurrentRev(termine);
    meldeLeseproblem(g, termine.size());
    return g.zustand == Zustand::Gelesen;
}

TerminStore::Abgleich TerminStore::abgleichen(TerminListe& termine)
{
    const FileStamp jetzt = FileStamp::of(m_path);
    if (jetzt == m_stamp)
        return m_zustand == Zustand::Unlesbar ? Abgleich::Fehler : Abgleich::Unveraendert;
    Gelesen g = lesen();
    m_problem = g.problem;
    if (g.zustand == Zustand::Unlesbar) {
        m_zustand = Zustand::Unlesbar;
        m_stamp = g.stamp; // reported once per state of the file
        meldeLeseproblem(g, 0);
        return Abgleich::Fehler;
    }
    const bool vorherUnlesbar = m_zustand == Zustand::Unlesbar;
    const AbgleichErgebnis r = TermineAbgleichen(termine, basisListe(), g.termine);
    m_work.swap(m_basis);
    m_basisSize = g.size;
    m_stamp = g.stamp;
    m_zustand = g.zustand;
    currentRevNachAbgleich(termine);
    meldeLeseproblem(g, g.termine.size());
    return r.listeGeaendert() || vorherUnlesbar ? Abgleich::Uebernommen : Abgleich::Unveraendert;
}

bool TerminStore::abgleichenUnterSperre(TerminListe& termine, bool& abgeglichen)
{
    const FileStamp jetzt = FileStamp::of(m_path);
    if (jetzt == m_stamp && m_zustand != Zustand::Unlesbar)
        return true;
    if (jetzt == m_stamp)
        return false; // still the file we could not read
    Gelesen g = lesen();
    if (g.zustand == Zustand::Unlesbar) {
        m_zustand = Zustand::Unlesbar;
        m_problem = g.problem;
        m_stamp = g.stamp;
        return false;
    }
    const AbgleichErgebnis r = TermineAbgleichen(termine, basisListe(), g.termine);
    abgeglichen = r.listeGeaendert() || m_zustand == Zustand::Unlesbar;
    m_work.swap(m_basis);
    m_basisSize = g.size;
    m_stamp = g.stamp;
    m_zustand = g.zustand;
    m_problem = g.problem;
    return true;
}

// Keeps a copy of the damaged store under a name of its own. The original stays in
// place until the new store replaces it in one rename, so no reader ever finds the
// store missing.
bool TerminStore::beiseitelegen(QString& fehler)
{
    const QString stamp = Clock::instance().currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = QDir(folder()).filePath(kAsidePrefix + stamp);
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u'-' + QString::number(n);
    QFile file(m_path);
    if (!file.copy(target)) {
        fehler = QStringLiteral("Die beschädigte Termindatei konnte nicht aufbewahrt werden (%1); sie wird "
                                "darum nicht überschrieben.")
                     .arg(SystemError::fileText(file));
        QFile::remove(target);
        return false;
    }
    melden(Result::notice(QStringLiteral("Die beschädigte Termindatei wurde unverändert aufbewahrt "
                                         "unter:\n%1\n\nDie Termindatei enthält jetzt die %2 "
                                         "lesbaren Termine und Ihre Änderungen.")
                              .arg(nativePath(target))
                              .arg(m_basisSize > 0 ? basisListe().size() : 0)));
    return true;
}

bool TerminStore::schreiben(const TerminListe& termine, QString& fehler)
{
    serializeInto(m_work, termine);
    // A store the reader refuses would be an empty calendar at the next start.
    if (m_work.size() > MaxBytes) {
        fehler = zuGrossText(m_work.size());
        m_work.resize(0);
        return false;
    }
    // Under the folder lock the caller holds: leftovers of killed writers are nobody's.
    AtomicFile file(m_path, {.sync = true, .removeLeftovers = true});
    if (!file.open() || !file.write(m_work) || !file.commit()) {
        fehler = file.reason();
        return false;
    }
    m_work.swap(m_basis);
    m_basisSize = m_basis.size();
    m_stamp = FileStamp::of(m_path);
    return true;
}

bool TerminStore::TermineSpeichern(TerminListe& termine, bool* abgeglichen)
{
    auto fail = [this](const QString& reason) {
        melden(Result::failure(QStringLiteral("Die Termine konnten nicht gespeichert werden: %1\n\n"
                                              "Datei: %2")
                                   .arg(reason, nativePath(m_path))));
        return false;
    };
    bool merged = false;
    if (abgeglichen)
        *abgeglichen = false;
    if (m_nurAuszug)
        return fail(QStringLiteral("Es sind nur die Termine einiger Tage geladen; gespeichert wird darum "
                                   "nichts."));

    const FolderLock lock(folder());
    if (!lock.isLocked())
        return fail(lock.errorText());
    if (!abgleichenUnterSperre(termine, merged)) {
        return fail(
            QStringLiteral("Die vorhandene Termindatei konnte nicht gelesen werden (%1) und wird nicht "
                           "überschrieben.")
                .arg(m_problem));
    }
    if (abgeglichen)
        *abgeglichen = merged;
    QString fehler;
    if (m_zustand == Zustand::Teilweise && QFileInfo::exists(m_path) && !beiseitelegen(fehler))
        return fail(fehler);
    if (!schreiben(termine, fehler))
        return fail(fehler);
    m_zustand = Zustand::Gelesen;
    m_problem.clear();
    currentRevNachAbgleich(termine);
    return true;
}

} // namespace tirsanel
