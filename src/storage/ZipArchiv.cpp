/*
 * Packs files into ZIP archives and checks, lists and unpacks them through libzip, with German
 * messages for every failure. Writing builds the whole archive in memory, writes it through
 * AtomicFile into a ".teil" temporary beside the target, reads that file back with pruefen and
 * only then commits it. Unpacking follows a fixed order in entpacken: lesen lists the entries,
 * unsicher refuses dangerous names, duplicates and oversized contents, free space is compared with
 * the summed sizes, and only then is the archive opened again and unpacked. When unpacking fails,
 * every entry of the target folder is removed. zipCodeText and zipFehler turn libzip's error codes
 * into the texts these functions hand back.
 */
#include "ZipArchiv.h"

#include "platform/AtomicFile.h"
#include "platform/SaveFileLeftovers.h"
#include "platform/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace tirsanel::ZipArchiv {

namespace {

// Turns a Qt path into the bytes zip_open expects; outside Windows QFile::encodeName gives the
// file system's own encoding.
QByteArray lokalerPfad(const QString& pfad)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(pfad).toUtf8(); // libzip takes UTF-8 paths on Windows
#else
    return QFile::encodeName(pfad);
#endif
}

// German texts for libzip's ZIP_ER_* codes, none ending in a full stop so that satz can finish
// them later; an unlisted code shows its number, so 99 gives "ZIP-Fehler 99".
QString zipCodeText(int code)
{
    switch (code) {
    case ZIP_ER_RENAME:
        return QStringLiteral("Die temporäre Datei konnte nicht umbenannt werden");
    case ZIP_ER_CLOSE:
        return QStringLiteral("Die Datei konnte nicht geschlossen werden");
    case ZIP_ER_SEEK:
        return QStringLiteral("Fehler beim Positionieren in der Datei");
    case ZIP_ER_READ:
        return QStringLiteral("Lesefehler");
    case ZIP_ER_WRITE:
        return QStringLiteral("Schreibfehler");
    case ZIP_ER_CRC:
        return QStringLiteral("Prüfsummenfehler, das Archiv ist beschädigt");
    case ZIP_ER_NOENT:
        return QStringLiteral("Datei nicht gefunden");
    case ZIP_ER_EXISTS:
        // Files are only ever added under new names, so this comes from an archive read.
        return QStringLiteral("Das Archiv enthält mehrere Einträge mit demselben Namen");
    case ZIP_ER_OPEN:
        return QStringLiteral("Die Datei konnte nicht geöffnet werden");
    case ZIP_ER_TMPOPEN:
        return QStringLiteral("Die temporäre Datei konnte nicht angelegt werden");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        return QStringLiteral("Fehler in den gepackten Daten");
    case ZIP_ER_MEMORY:
        return QStringLiteral("Nicht genug Arbeitsspeicher");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("Das Packverfahren wird nicht unterstützt");
    case ZIP_ER_EOF:
        return QStringLiteral("Das Archiv endet vorzeitig");
    case ZIP_ER_NOZIP:
        return QStringLiteral("Die Datei ist kein ZIP-Archiv");
    case ZIP_ER_INCONS:
        return QStringLiteral("Das ZIP-Archiv ist beschädigt");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("Das Archiv ist verschlüsselt");
    case ZIP_ER_CANCELLED:
        return QStringLiteral("Abgebrochen");
    default:
        return QStringLiteral("ZIP-Fehler ") + QString::number(code);
    }
}

// The system's text is appended only when the error carries an OS error number (ZIP_ET_SYS) and
// that number is not zero.
QString zipFehler(const zip_error_t* fehler)
{
    QString text = zipCodeText(zip_error_code_zip(fehler));
    if (zip_error_system_type(fehler) == ZIP_ET_SYS && zip_error_code_system(fehler) != 0)
        text += QStringLiteral(" (") + SystemError::text(zip_error_code_system(fehler)) + u')';
    return text;
}

// zip_open reports only a bare code, so it is wrapped in a zip_error_t to share the formatting
// above, then released.
QString zipFehler(int code)
{
    zip_error_t fehler;
    zip_error_init_with_code(&fehler, code);
    const QString text = zipFehler(&fehler);
    zip_error_fini(&fehler);
    return text;
}

// A quarter of the qint64 range: adding one capped size to a sum capped the same way stays far
// below overflow, and megabyte may still add almost a megabyte to it.
constexpr qint64 kEndlos = std::numeric_limits<qint64>::max() / 4;

// zip_discard closes without writing; after a successful zip_close the pointer is released so that
// the archive is not discarded a second time.
struct ZipSchliessen
{
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipZeiger = std::unique_ptr<zip_t, ZipSchliessen>;

// libzip passes the fraction done, from 0.0 to 1.0, while zip_close writes; `ud` is the
// Fortschritt given at registration.
void fortschrittMelden(zip_t*, double anteil, void* ud)
{
    const auto* f = static_cast<const Fortschritt*>(ud);
    (*f)(anteil);
}

// A non-negative modus is stored as Unix attributes in the upper 16 bits, regular-file type plus
// permission bits, so 0644 becomes 0100644 << 16; otherwise DOS attributes with the archive bit
// and, when read-only, the read-only bit.
void attributeSetzen(zip_t* za, zip_uint64_t index, const Mitglied& m)
{
    zip_file_set_mtime(za, index, static_cast<time_t>(m.mtime), 0);
    if (m.modus >= 0) {
        constexpr zip_uint32_t kDatei = 0100000;
        zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX,
                                         (kDatei | (zip_uint32_t(m.modus) & 07777)) << 16);
    } else {
        constexpr zip_uint32_t kArchivBit = 0x20;
        constexpr zip_uint32_t kSchreibgeschuetzt = 0x01;
        zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_DOS,
                                         kArchivBit | (m.schreibgeschuetzt ? kSchreibgeschuetzt : 0));
    }
}

// An archive without items: libzip writes none at all, so its one record comes from here.
QByteArray leeresArchiv()
{
    // The end-of-central-directory signature and 18 zero bytes form the 22-byte record of an
    // archive with no entries and no comment.
    QByteArray ende("PK\x05\x06", 4);
    ende.append(18, '\0');
    return ende;
}

// Frees the buffer source; it stays with this code after zip_close because zip_source_keep added a
// reference first.
struct QuelleFreigeben
{
    void operator()(zip_source_t* q) const { zip_source_free(q); }
};
using QuelleZeiger = std::unique_ptr<zip_source_t, QuelleFreigeben>;

// Packs the members into an archive held in memory. The members' bytes are read by
// libzip only while it closes the archive, and they do not change meanwhile: what the
// archive holds is exactly what was read.
bool imSpeicherPacken(const QList<Mitglied>& mitglieder, const Fortschritt& fortschritt, QByteArray& archiv,
                      QString& fehler)
{
    // No members: the fixed record is the whole archive and libzip is not involved.
    if (mitglieder.isEmpty()) {
        archiv = leeresArchiv();
        return true;
    }
    zip_error_t err;
    zip_error_init(&err);
    // An empty buffer source becomes the archive's backing store; ZIP_TRUNCATE starts a new
    // archive in it.
    QuelleZeiger puffer(zip_source_buffer_create(nullptr, 0, 0, &err));
    if (!puffer) {
        fehler = zipFehler(&err);
        zip_error_fini(&err);
        return false;
    }
    ZipZeiger za(zip_open_from_source(puffer.get(), ZIP_TRUNCATE, &err));
    if (!za) {
        fehler = zipFehler(&err);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    zip_source_keep(puffer.get()); // the archive's close would free it otherwise
    for (const Mitglied& m : mitglieder) {
        // With freep 0 libzip neither copies nor frees the bytes; it reads them from m.bytes
        // during zip_close, so `mitglieder` must outlive that call unchanged.
        zip_source_t* quelle =
            zip_source_buffer(za.get(), m.bytes.constData(), zip_uint64_t(m.bytes.size()), 0);
        if (!quelle) {
            fehler = m.name + QStringLiteral(": ") + zipFehler(zip_get_error(za.get()));
            return false;
        }
        const zip_int64_t index =
            zip_file_add(za.get(), m.name.toUtf8().constData(), quelle, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refused is not taken over by the archive and has to be
            // freed here.
            zip_source_free(quelle);
            fehler = m.name + QStringLiteral(": ") + zipFehler(zip_get_error(za.get()));
            return false;
        }
        // Text compresses well already at the fastest level; a large store stays quick.
        zip_set_file_compression(za.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        attributeSetzen(za.get(), zip_uint64_t(index), m);
    }
    // With 0.01 the callback is called when progress has moved by at least one percent; the
    // const_cast only fits libzip's void* state, the callback reads through a const pointer.
    if (fortschritt)
        zip_register_progress_callback_with_state(za.get(), 0.01, fortschrittMelden, nullptr,
                                                  const_cast<Fortschritt*>(&fortschritt));
    // Compression and writing into the buffer happen here; on failure the archive is still open
    // and the ZipZeiger discards it.
    if (zip_close(za.get()) != 0) {
        fehler = zipFehler(zip_get_error(za.get()));
        return false;
    }
    (void)za.release(); // closed
    zip_stat_t st;
    zip_stat_init(&st);
    // The buffer now holds the finished archive: it is opened for reading, its size taken from its
    // stat, and a stat without a size counts as failure.
    if (zip_source_open(puffer.get()) != 0 || zip_source_stat(puffer.get(), &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
        fehler = zipFehler(zip_source_error(puffer.get()));
        return false;
    }
    // The archive is read in one call; a short read is reported below with the source's error.
    archiv.resize(qsizetype(st.size));
    const zip_int64_t n = zip_source_read(puffer.get(), archiv.data(), st.size);
    zip_source_close(puffer.get());
    if (n != zip_int64_t(st.size)) {
        fehler = zipFehler(zip_source_error(puffer.get()));
        return false;
    }
    return true;
}

// Reads the written archive back and compares every member with what was meant to go
// in: a short write, a damaged medium or a member that went wrong is found here, before
// the archive takes the final name.
bool pruefen(const QString& pfad, const QList<Mitglied>& mitglieder, QString& fehler)
{
    // The empty archive is not opened with libzip; the file must equal the 22-byte record byte for
    // byte.
    if (mitglieder.isEmpty()) {
        QFile datei(pfad);
        if (datei.open(QIODevice::ReadOnly) && datei.readAll() == leeresArchiv())
            return true;
        fehler = QStringLiteral("Das geschriebene Archiv ist nicht lesbar");
        return false;
    }
    int code = 0;
    // ZIP_CHECKCONS makes libzip run extra consistency checks on the directory while opening.
    ZipZeiger za(zip_open(lokalerPfad(pfad).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        fehler = QStringLiteral("Das geschriebene Archiv ist nicht lesbar: ") + zipFehler(code);
        return false;
    }
    // The count must match exactly, so an extra entry fails as well as a missing one.
    if (zip_get_num_entries(za.get(), 0) != zip_int64_t(mitglieder.size())) {
        fehler = QStringLiteral("Das geschriebene Archiv enthält nicht alle Dateien");
        return false;
    }
    QByteArray gelesen;
    for (const Mitglied& m : mitglieder) {
        const QString wo =
            QStringLiteral("Das geschriebene Archiv ist fehlerhaft (\"") + m.name + QStringLiteral("\")");
        // Each member is found by its UTF-8 name; an absent name and an entry that will not open
        // both fail with that name.
        const zip_int64_t index = zip_name_locate(za.get(), m.name.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        zip_file_t* ein = index < 0 ? nullptr : zip_fopen_index(za.get(), zip_uint64_t(index), 0);
        if (!ein) {
            fehler = wo;
            return false;
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> schliessen(ein, zip_fclose);
        gelesen.resize(m.bytes.size() + 1);
        // One byte more than expected shows a member that is too long; the CRC is
        // checked by libzip when the last byte has been read.
        qint64 gesamt = 0;
        for (;;) {
            const zip_int64_t n =
                zip_fread(ein, gelesen.data() + gesamt, zip_uint64_t(gelesen.size() - gesamt));
            if (n < 0) {
                fehler = wo + QStringLiteral(": ") + zipFehler(zip_file_get_error(ein));
                return false;
            }
            // For a 10-byte member the buffer holds 11: a correct entry yields 10 and then 0,
            // reaching the end where the CRC is checked; a 12-byte entry fills all 11 and stops,
            // and 11 differs from 10.
            if (n == 0 || (gesamt += n) >= gelesen.size())
                break;
        }
        if (gesamt != m.bytes.size() ||
            std::memcmp(gelesen.constData(), m.bytes.constData(), size_t(gesamt)) != 0) {
            fehler = wo;
            return false;
        }
    }
    return true;
}

// Reads a whole file below `ordner` into a member named by `rel` as given, with its modification
// time in seconds and, on Unix, its permission bits from fstat of the open handle; if fstat fails,
// modus is left as it was.
bool mitgliedLesen(const QDir& ordner, const QString& rel, Mitglied& m, QString& fehler)
{
    const QString pfad = ordner.filePath(rel);
    QFile datei(pfad);
    // Cleared so that SystemError::fileText sees only an errno set by this open or read.
    errno = 0;
    if (!datei.open(QIODevice::ReadOnly)) {
        fehler = QDir::toNativeSeparators(pfad) + QStringLiteral(": ") + SystemError::fileText(datei, errno);
        return false;
    }
    m.name = rel;
    m.bytes = datei.readAll();
    if (datei.error() != QFileDevice::NoError) {
        fehler = QDir::toNativeSeparators(pfad) + QStringLiteral(": ") + SystemError::fileText(datei, errno);
        return false;
    }
    const QFileInfo info(pfad);
    m.mtime = info.lastModified().toSecsSinceEpoch();
#ifdef Q_OS_UNIX
    struct stat st;
    if (::fstat(datei.handle(), &st) == 0)
        m.modus = int(st.st_mode & 07777);
#else
    m.schreibgeschuetzt = !info.isWritable();
#endif
    return true;
}

} // namespace

// Nothing is written when packing fails; on success g.bytes is the size found at the target
// afterwards and g.dateien the number of members.
Geschrieben schreiben(const QString& ziel, const QList<Mitglied>& mitglieder, const Fortschritt& fortschritt)
{
    Geschrieben g;
    auto scheitern = [&](const QString& grund) {
        g.fehler = grund;
        return g;
    };
    const QString zielPfad = QFileInfo(ziel).absoluteFilePath();
    QByteArray archiv;
    QString fehler;
    if (!imSpeicherPacken(mitglieder, fortschritt, archiv, fehler))
        return scheitern(fehler);
    // The archive is checked as it lies on the disk before it takes the final name.
    AtomicFile datei(zielPfad, {.sync = true,
                                .verify = [&](const QString& pfad,
                                              QString& grund) { return pruefen(pfad, mitglieder, grund); },
                                .temporarySuffix = QStringLiteral(".teil")});
    if (!datei.open() || !datei.write(archiv))
        return scheitern(datei.reason());
    archiv = QByteArray(); // the check reads the file, not the memory
    if (!datei.commit())
        return scheitern(datei.reason());
    g.ok = true;
    g.dateien = int(mitglieder.size());
    g.bytes = QFileInfo(zielPfad).size();
    return g;
}

// Every file is read into memory before packing starts; the first one that cannot be read ends the
// call with its reason and nothing is written.
Geschrieben schreiben(const QString& ziel, const QString& basis, const QStringList& relativePfade,
                      const Fortschritt& fortschritt)
{
    QList<Mitglied> mitglieder;
    const QDir ordner(basis);
    for (const QString& rel : relativePfade) {
        Mitglied m;
        QString fehler;
        if (!mitgliedLesen(ordner, rel, m, fehler)) {
            Geschrieben g;
            g.fehler = fehler;
            return g;
        }
        mitglieder.append(std::move(m));
    }
    return schreiben(ziel, mitglieder, fortschritt);
}

// mitgliedLesen for a single file, with the reason handed over only when `fehler` is given.
bool dateiLesen(const QString& basis, const QString& relativerPfad, Mitglied& mitglied, QString* fehler)
{
    QString grund;
    const bool ok = mitgliedLesen(QDir(basis), relativerPfad, mitglied, grund);
    if (!ok && fehler)
        *fehler = grund;
    return ok;
}

// Removes leftover ".teil" temporaries in `ordner` through SaveFileLeftovers and returns its
// result.
int teilResteEntfernen(const QString& ordner)
{
    return SaveFileLeftovers::removeUnheld(ordner, QStringLiteral(".teil"));
}

// Lists every entry of the archive; one entry whose stat fails abandons the whole listing with ok
// left false.
Verzeichnis lesen(const QString& archiv)
{
    Verzeichnis v;
    int code = 0;
    ZipZeiger za(zip_open(lokalerPfad(archiv).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        v.fehler = zipFehler(code);
        return v;
    }
    const zip_int64_t anzahl = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < anzahl; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0) {
            v.fehler = zipFehler(zip_get_error(za.get()));
            return v;
        }
        Eintrag e;
        // Backslashes become slashes, so a name written with Windows separators is split and
        // checked like any other.
        e.name = QString::fromUtf8(st.name ? st.name : "").replace(u'\\', u'/');
        e.ordner = e.name.endsWith(u'/');
        // A forged size beyond what a qint64 holds counts as endless.
        if (st.valid & ZIP_STAT_SIZE)
            e.groesse = st.size > zip_uint64_t(kEndlos) ? kEndlos : qint64(st.size);
        zip_uint8_t system = 0;
        zip_uint32_t attribute = 0;
        // Unix entries are links when their file-type bits equal the symlink type; DOS and NTFS
        // entries when the reparse-point attribute 0x400 is set.
        if (zip_file_get_external_attributes(za.get(), zip_uint64_t(i), 0, &system, &attribute) == 0) {
            constexpr zip_uint32_t kArt = 0170000, kLink = 0120000, kReparse = 0x400;
            if (system == ZIP_OPSYS_UNIX)
                e.link = ((attribute >> 16) & kArt) == kLink;
            else if (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS)
                e.link = (attribute & kReparse) != 0;
        }
        v.eintraege.append(e);
    }
    v.ok = true;
    return v;
}

namespace {

// A name whose path leaves the folder it is unpacked into, on any system.
bool verlaesstOrdner(const QString& name)
{
    // Empty and absolute names leave the folder, and so does any colon, as in a drive letter "C:".
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u':'))
        return true;
    // Empty parts and "." are skipped; any other part that is empty after dropping trailing dots
    // and blanks counts as "..", so "a/../b", "a/..." and "a/. ." all leave the folder.
    for (const QString& teil : name.split(u'/')) {
        if (teil.isEmpty() || teil == QStringLiteral("."))
            continue;
        // Windows drops trailing dots and blanks, so "..." and ". ." are ".." there.
        QString kurz = teil;
        while (!kurz.isEmpty() && (kurz.endsWith(u'.') || kurz.endsWith(u' ')))
            kurz.chop(1);
        if (kurz.isEmpty())
            return true;
    }
    return false;
}

// A name the file system cannot hold: a part longer than a file name may be, or a
// path longer than any system takes.
bool zuLang(const QString& name)
{
    // Limits count UTF-8 bytes: a part of 128 "ä" is 256 bytes and too long, as is any name beyond
    // 1024 bytes.
    constexpr qsizetype kTeil = 255, kPfad = 1024;
    if (name.toUtf8().size() > kPfad)
        return true;
    for (const QString& teil : name.split(u'/')) {
        if (teil.toUtf8().size() > kTeil)
            return true;
    }
    return false;
}

// At most three names are shown in quotes; five names give "\"a\", \"b\", \"c\" und 2 weitere".
QString namenListe(const QStringList& namen)
{
    QStringList gezeigt;
    for (const QString& n : namen.mid(0, 3))
        gezeigt << u'"' + n + u'"';
    QString text = gezeigt.join(QStringLiteral(", "));
    if (namen.size() > 3)
        text += QStringLiteral(" und ") + QString::number(namen.size() - 3) + QStringLiteral(" weitere");
    return text;
}

// Sums the entries' sizes, counting a negative size as 0 and capping at kEndlos after each step,
// so forged sizes cannot overflow.
qint64 entpackteGroesse(const Verzeichnis& v)
{
    qint64 summe = 0;
    for (const Eintrag& e : v.eintraege)
        summe = std::min(summe + std::max<qint64>(e.groesse, 0), kEndlos);
    return summe;
}

// Rounds up to whole mebibytes: 0 gives "0", 1 byte gives "1", 1048577 bytes give "2".
QString megabyte(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

// Finishes a message as a sentence: trimmed and given a full stop unless it is empty or already
// ends with ".", "!" or "?".
QString satz(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.endsWith(u'.') || t.endsWith(u'!') || t.endsWith(u'?'))
        return t;
    return t + u'.';
}

// An empty result means the archive may be unpacked; otherwise one German sentence collects every
// reason found, joined by "; ".
QString unsicher(const Verzeichnis& verzeichnis, const Grenzen& grenzen)
{
    QStringList draussen;
    QStringList links;
    QStringList lang;
    QStringList doppelt;
    QSet<QString> gesehen;
    // Each entry lands in at most one of outside, link and too long, in that order; duplicates are
    // counted apart, by exact name, and each duplicate name is listed once.
    for (const Eintrag& e : verzeichnis.eintraege) {
        // The second would be unpacked over the first.
        if (gesehen.contains(e.name) && !doppelt.contains(e.name))
            doppelt << e.name;
        gesehen.insert(e.name);
        if (verlaesstOrdner(e.name))
            draussen << e.name;
        else if (e.link)
            links << e.name;
        else if (zuLang(e.name))
            lang << e.name.left(40) + QStringLiteral("…");
    }
    const qint64 summe = entpackteGroesse(verzeichnis);
    QStringList gruende;
    if (!draussen.isEmpty())
        gruende << QStringLiteral("Einträge, die außerhalb des Entpackordners landen würden: ") +
                       namenListe(draussen);
    if (!links.isEmpty())
        gruende << QStringLiteral("Verknüpfungen: ") + namenListe(links);
    if (!doppelt.isEmpty())
        gruende << QStringLiteral("mehrere Einträge mit demselben Namen: ") + namenListe(doppelt);
    if (!lang.isEmpty())
        gruende << QStringLiteral("Einträge mit Namen, die zu lang für einen Dateinamen sind: ") +
                       namenListe(lang);
    if (verzeichnis.eintraege.size() > grenzen.maxEintraege)
        gruende << QString::number(verzeichnis.eintraege.size()) + QStringLiteral(" Einträge (mehr als ") +
                       QString::number(grenzen.maxEintraege) + QStringLiteral(" werden nicht entpackt)");
    if (summe > grenzen.maxBytes)
        gruende << QStringLiteral("entpackt ") + megabyte(summe) + QStringLiteral(" MB (mehr als ") +
                       megabyte(grenzen.maxBytes) + QStringLiteral(" MB werden nicht entpackt)");
    if (gruende.isEmpty())
        return {};
    return QStringLiteral("Das Archiv enthält ") + gruende.join(QStringLiteral("; ")) + u'.';
}

// True only for a file entry whose whole name equals `dateiname` ignoring case, so "x/name" does
// not match "name".
bool obersteEbene(const Eintrag& eintrag, const QString& dateiname)
{
    return !eintrag.ordner && eintrag.name.compare(dateiname, Qt::CaseInsensitive) == 0;
}

namespace {

// Creates the parent folders, truncates or creates the target and copies the entry in 64 KiB
// chunks, counting this entry and the running total of the whole unpacking.
bool eintragEntpacken(zip_t* za, zip_uint64_t index, const Eintrag& e, const QString& ziel, qint64& gesamt,
                      const Grenzen& grenzen, QString& fehler)
{
    if (!QDir().mkpath(QFileInfo(ziel).absolutePath())) {
        fehler = SystemError::whyUnwritable(ziel);
        return false;
    }
    QFile aus(ziel);
    errno = 0;
    if (!aus.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fehler = SystemError::fileText(aus, errno);
        return false;
    }
    zip_file_t* ein = zip_fopen_index(za, index, 0);
    if (!ein) {
        fehler = e.name + QStringLiteral(": ") + zipFehler(zip_get_error(za));
        return false;
    }
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> schliessen(ein, zip_fclose);
    QByteArray puffer(64 * 1024, Qt::Uninitialized);
    qint64 geschrieben = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(ein, puffer.data(), zip_uint64_t(puffer.size()));
        if (n < 0) {
            fehler = e.name + QStringLiteral(": ") + zipFehler(zip_file_get_error(ein));
            return false;
        }
        if (n == 0)
            break;
        geschrieben += n;
        gesamt += n;
        // The directory's sizes were checked; data that runs past them is a forged archive.
        if (geschrieben > e.groesse || gesamt > grenzen.maxBytes) {
            fehler = QStringLiteral("Der Eintrag \"") + e.name +
                     QStringLiteral("\" enthält mehr Daten, als das Archiv angibt.");
            return false;
        }
        errno = 0;
        if (aus.write(puffer.constData(), n) != n) {
            fehler = SystemError::fileText(aus, errno);
            return false;
        }
    }
    errno = 0;
    // Flushed here so that a full disk is reported; the file is closed when `aus` goes out of
    // scope.
    if (!aus.flush()) {
        fehler = SystemError::fileText(aus, errno);
        return false;
    }
    return true;
}

// Entries are unpacked by their position in the listing, which matches libzip's index only because
// lesen appended one entry per index of this same archive.
bool allesEntpacken(zip_t* za, const Verzeichnis& v, const QString& zielordner, const Grenzen& grenzen,
                    QString& fehler)
{
    const QString basis = QDir::cleanPath(QDir(zielordner).absolutePath());
    qint64 gesamt = 0;
    for (qsizetype i = 0; i < v.eintraege.size(); ++i) {
        const Eintrag& e = v.eintraege.at(i);
        // Each target is cleaned and must lie strictly below the cleaned base; a name such as "./"
        // that cleans to the base itself is skipped.
        const QString ziel = QDir::cleanPath(basis + u'/' + e.name);
        // The names were checked; this guards the check.
        if (!ziel.startsWith(basis + u'/')) {
            if (ziel == basis)
                continue;
            fehler = QStringLiteral("Der Eintrag \"") + e.name +
                     QStringLiteral("\" würde außerhalb des Entpackordners landen.");
            return false;
        }
        if (e.ordner) {
            if (!QDir().mkpath(ziel)) {
                fehler = SystemError::whyUnwritable(ziel + QStringLiteral("/x"));
                return false;
            }
            continue;
        }
        if (!eintragEntpacken(za, zip_uint64_t(i), e, ziel, gesamt, grenzen, fehler))
            return false;
    }
    return true;
}

} // namespace

// Every failure message ends in "Es wurde nichts entpackt.", and nothing is unpacked until the
// listing, the safety check and the space check have passed.
bool entpacken(const QString& archiv, const QString& zielordner, const Grenzen& grenzen, QString* fehler)
{
    QString grund;
    auto scheitern = [&](const QString& text) {
        if (fehler)
            *fehler = text;
        return false;
    };
    const Verzeichnis v = lesen(archiv);
    if (!v.ok)
        return scheitern(satz(v.fehler) + QStringLiteral(" Es wurde nichts entpackt."));
    if (const QString warum = unsicher(v, grenzen); !warum.isEmpty())
        return scheitern(warum + QStringLiteral(" Es wurde nichts entpackt."));
    const qint64 summe = entpackteGroesse(v);
    const QStorageInfo platz(zielordner);
    // The space check runs only when the volume can be queried and reports a known free amount;
    // otherwise unpacking goes ahead.
    if (platz.isValid() && platz.bytesAvailable() >= 0 && summe > platz.bytesAvailable())
        return scheitern(QStringLiteral("Zum Entpacken werden ") + megabyte(summe) +
                         QStringLiteral(" MB gebraucht, frei sind nur ") + megabyte(platz.bytesAvailable()) +
                         QStringLiteral(" MB. Es wurde nichts entpackt."));

    int code = 0;
    // The archive is opened a second time for reading; allesEntpacken relies on it being the same
    // one lesen listed.
    ZipZeiger za(zip_open(lokalerPfad(archiv).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za)
        return scheitern(zipFehler(code));
    if (allesEntpacken(za.get(), v, zielordner, grenzen, grund))
        return true;
    // Nothing half-unpacked stays behind.
    QDir ordner(zielordner);
    // Every entry of the target folder, hidden ones included, is removed, not only those unpacked
    // now.
    for (const QString& name : ordner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString pfad = ordner.filePath(name);
        // A link to a folder is removed as a link, so the folder it leads to is not emptied.
        if (QFileInfo(pfad).isDir() && !QFileInfo(pfad).isSymLink())
            QDir(pfad).removeRecursively();
        else
            QFile::remove(pfad);
    }
    return scheitern(satz(grund) + QStringLiteral(" Es wurde nichts entpackt."));
}

} // namespace tirsanel::ZipArchiv
