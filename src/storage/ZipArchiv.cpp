#include "ZipArchiv.h"

#include "platform/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace tirsanel::ZipArchiv {

namespace {

QByteArray lokalerPfad(const QString& pfad)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(pfad).toUtf8(); // libzip takes UTF-8 paths on Windows
#else
    return QFile::encodeName(pfad);
#endif
}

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
        return QStringLiteral("Die Datei existiert bereits");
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

QString zipFehler(const zip_error_t* fehler)
{
    QString text = zipCodeText(zip_error_code_zip(fehler));
    if (zip_error_system_type(fehler) == ZIP_ET_SYS && zip_error_code_system(fehler) != 0)
        text += QStringLiteral(" (") + SystemError::text(zip_error_code_system(fehler)) + u')';
    return text;
}

QString zipFehler(int code)
{
    zip_error_t fehler;
    zip_error_init_with_code(&fehler, code);
    const QString text = zipFehler(&fehler);
    zip_error_fini(&fehler);
    return text;
}

constexpr qint64 kEndlos = std::numeric_limits<qint64>::max() / 4;

struct ZipSchliessen
{
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipZeiger = std::unique_ptr<zip_t, ZipSchliessen>;

void fortschrittMelden(zip_t*, double anteil, void* ud)
{
    const auto* f = static_cast<const Fortschritt*>(ud);
    (*f)(anteil);
}

void attributeSetzen(zip_t* za, zip_uint64_t index, const QFileInfo& info)
{
    zip_file_set_mtime(za, index, static_cast<time_t>(info.lastModified().toSecsSinceEpoch()), 0);
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
        zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_UNIX,
                                         (zip_uint32_t(S_IFREG) | (zip_uint32_t(st.st_mode) & 07777)) << 16);
#else
    constexpr zip_uint32_t kArchivBit = 0x20;
    constexpr zip_uint32_t kSchreibgeschuetzt = 0x01;
    zip_file_set_external_attributes(za, index, 0, ZIP_OPSYS_DOS,
                                     kArchivBit | (info.isWritable() ? 0 : kSchreibgeschuetzt));
#endif
}

// An archive without items: libzip writes none at all, so its one record comes from here.
bool leeresArchivSchreiben(const QString& pfad, QString& fehler)
{
    QFile datei(pfad);
    QByteArray ende("PK\x05\x06", 4);
    ende.append(18, '\0');
    errno = 0;
    if (datei.open(QIODevice::WriteOnly | QIODevice::Truncate) && datei.write(ende) == ende.size() &&
        datei.flush())
        return true;
    fehler = SystemError::fileText(datei, errno);
    return false;
}

void aufPlatteBringen(const QString& pfad)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(pfad);
#endif
}

bool ersetzen(const QString& von, const QString& nach, QString& fehler)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(lokalerPfad(von).toStdString()),
                            std::filesystem::path(lokalerPfad(nach).toStdString()), ec);
    if (!ec)
        return true;
    fehler = SystemError::text(ec.value());
    return false;
}

bool packen(zip_t* za, const QString& basis, const QStringList& relativePfade, const Fortschritt& fortschritt,
            QString& fehler)
{
    const QDir ordner(basis);
    for (const QString& rel : relativePfade) {
        const QFileInfo info(ordner.filePath(rel));
        zip_source_t* quelle = zip_source_file(za, lokalerPfad(info.absoluteFilePath()).constData(), 0, -1);
        if (!quelle) {
            fehler = QDir::toNativeSeparators(info.absoluteFilePath()) + QStringLiteral(": ") +
                     zipFehler(zip_get_error(za));
            return false;
        }
        const zip_int64_t index =
            zip_file_add(za, rel.toUtf8().constData(), quelle, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(quelle);
            fehler = rel + QStringLiteral(": ") + zipFehler(zip_get_error(za));
            return false;
        }
        // Text compresses well already at the fastest level; a large store stays quick.
        zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        attributeSetzen(za, zip_uint64_t(index), info);
    }
    if (fortschritt)
        zip_register_progress_callback_with_state(za, 0.01, fortschrittMelden, nullptr,
                                                  const_cast<Fortschritt*>(&fortschritt));
    return true;
}

// libzip reads the files only while it closes the archive and does not say which one
// failed; a file that vanished or turned unreadable meanwhile is named.
QString schliessFehler(zip_t* za, const QString& basis, const QStringList& relativePfade)
{
    const QString grund = zipFehler(zip_get_error(za));
    const QDir ordner(basis);
    for (const QString& rel : relativePfade) {
        const QString pfad = ordner.filePath(rel);
        if (!SystemError::whyUnreadable(pfad).isEmpty())
            return QDir::toNativeSeparators(pfad) + QStringLiteral(": ") + grund;
    }
    return grund;
}

} // namespace

Geschrieben schreiben(const QString& ziel, const QString& basis, const QStringList& relativePfade,
                      const Fortschritt& fortschritt)
{
    Geschrieben g;
    const QFileInfo zielInfo(ziel);
    auto scheitern = [&](const QString& grund) {
        g.fehler = grund;
        return g;
    };
    QTemporaryFile teil(zielInfo.absolutePath() + u'/' + zielInfo.fileName() +
                        QStringLiteral(".XXXXXX.teil"));
    errno = 0;
    if (!teil.open())
        return scheitern(SystemError::fileText(teil, errno));
    const QString teilPfad = teil.fileName();
    teil.close();

    QString fehler;
    if (relativePfade.isEmpty()) {
        if (!leeresArchivSchreiben(teilPfad, fehler))
            return scheitern(fehler);
    } else {
        int code = 0;
        ZipZeiger za(zip_open(lokalerPfad(teilPfad).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
        if (!za)
            return scheitern(zipFehler(code));
        if (!packen(za.get(), basis, relativePfade, fortschritt, fehler))
            return scheitern(fehler);
        if (zip_close(za.get()) != 0)
            return scheitern(schliessFehler(za.get(), basis, relativePfade));
        (void)za.release(); // closed
    }
    aufPlatteBringen(teilPfad);
    if (!ersetzen(teilPfad, zielInfo.absoluteFilePath(), fehler))
        return scheitern(fehler);
    aufPlatteBringen(zielInfo.absolutePath());
    g.ok = true;
    g.dateien = int(relativePfade.size());
    g.bytes = QFileInfo(zielInfo.absoluteFilePath()).size();
    return g;
}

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
        e.name = QString::fromUtf8(st.name ? st.name : "").replace(u'\\', u'/');
        e.ordner = e.name.endsWith(u'/');
        // A forged size beyond what a qint64 holds counts as endless.
        if (st.valid & ZIP_STAT_SIZE)
            e.groesse = st.size > zip_uint64_t(kEndlos) ? kEndlos : qint64(st.size);
        zip_uint8_t system = 0;
        zip_uint32_t attribute = 0;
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
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u':'))
        return true;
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

qint64 entpackteGroesse(const Verzeichnis& v)
{
    qint64 summe = 0;
    for (const Eintrag& e : v.eintraege)
        summe = std::min(summe + std::max<qint64>(e.groesse, 0), kEndlos);
    return summe;
}

QString megabyte(qint64 bytes)
{
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

} // namespace

QString unsicher(const Verzeichnis& verzeichnis, const Grenzen& grenzen)
{
    QStringList draussen;
    QStringList links;
    for (const Eintrag& e : verzeichnis.eintraege) {
        if (verlaesstOrdner(e.name))
            draussen << e.name;
        else if (e.link)
            links << e.name;
    }
    const qint64 summe = entpackteGroesse(verzeichnis);
    QStringList gruende;
    if (!draussen.isEmpty())
        gruende << QStringLiteral("Einträge, die außerhalb des Entpackordners landen würden: ") +
                       namenListe(draussen);
    if (!links.isEmpty())
        gruende << QStringLiteral("Verknüpfungen: ") + namenListe(links);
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

bool obersteEbene(const Eintrag& eintrag, const QString& dateiname)
{
    return !eintrag.ordner && eintrag.name.compare(dateiname, Qt::CaseInsensitive) == 0;
}

namespace {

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
    if (!aus.flush()) {
        fehler = SystemError::fileText(aus, errno);
        return false;
    }
    return true;
}

bool allesEntpacken(zip_t* za, const Verzeichnis& v, const QString& zielordner, const Grenzen& grenzen,
                    QString& fehler)
{
    const QString basis = QDir::cleanPath(QDir(zielordner).absolutePath());
    qint64 gesamt = 0;
    for (qsizetype i = 0; i < v.eintraege.size(); ++i) {
        const Eintrag& e = v.eintraege.at(i);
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
        return scheitern(v.fehler);
    if (const QString warum = unsicher(v, grenzen); !warum.isEmpty())
        return scheitern(warum + QStringLiteral(" Es wurde nichts entpackt."));
    const qint64 summe = entpackteGroesse(v);
    const QStorageInfo platz(zielordner);
    if (platz.isValid() && platz.bytesAvailable() >= 0 && summe > platz.bytesAvailable())
        return scheitern(QStringLiteral("Zum Entpacken werden ") + megabyte(summe) +
                         QStringLiteral(" MB gebraucht, frei sind nur ") + megabyte(platz.bytesAvailable()) +
                         QStringLiteral(" MB. Es wurde nichts entpackt."));

    int code = 0;
    ZipZeiger za(zip_open(lokalerPfad(archiv).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za)
        return scheitern(zipFehler(code));
    if (allesEntpacken(za.get(), v, zielordner, grenzen, grund))
        return true;
    // Nothing half-unpacked stays behind.
    QDir ordner(zielordner);
    for (const QString& name : ordner.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString pfad = ordner.filePath(name);
        if (QFileInfo(pfad).isDir() && !QFileInfo(pfad).isSymLink())
            QDir(pfad).removeRecursively();
        else
            QFile::remove(pfad);
    }
    return scheitern(grund + QStringLiteral(" Es wurde nichts entpackt."));
}

} // namespace tirsanel::ZipArchiv
