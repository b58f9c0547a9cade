/*
 * Reads a source folder, or a ZIP archive unpacked into a temporary folder below the data folder,
 * into preview pages and a list of file copies, then hands those copies to DateiWechsel under the
 * folder lock once a backup has succeeded. Each public step resets m_meldungen, runs a private
 * worker and hands back the collected messages together with its outcome. archivLesen checks and
 * unpacks the archive, then calls verzeichnisLesen on the unpacked folder. verzeichnisLesen reads
 * the settings, the to-do note and the store through lesen, which records each copy, and ends in
 * zusammenfassen, which sets m_bereit. uebernehmen acts only while m_bereit is true, so a failed
 * read leaves nothing to copy.
 */
#include "Datenuebernahme.h"

#include "model/TerminJson.h"
#include "model/TerminStore.h"
#include "platform/Clock.h"
#include "platform/FolderLock.h"
#include "platform/SystemError.h"
#include "platform/SystemPaths.h"
#include "storage/DateiWechsel.h"
#include "storage/SideFiles.h"
#include "storage/TextDatei.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace tirsanel {

namespace {

// A single double quote, put around paths and entry names in the messages.
const QString kQ = QStringLiteral("\"");

// Formats only the date part as day.month.year with two-digit day and month, as the preview lines
// show it.
QString datum(DateValue wert)
{
    return dateOf(wert).toString(QStringLiteral("dd.MM.yyyy"));
}

// A file of the folder by name; systems that tell case apart may hold "todo.txt" as
// well as "Todo.txt", and the exact spelling wins.
QString finden(const QString& ordner, const QString& name)
{
    const QDir dir(ordner);
    if (TextDatei::exists(dir.filePath(name)))
        return dir.filePath(name);
    for (const QString& vorhanden :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (vorhanden.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(vorhanden);
    }
    return {};
}

bool gleicherOrdner(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder never counts
    // as the data folder; the trailing separator on the source does not matter after
    // canonicalisation.
    const QString ka = QFileInfo(a).canonicalFilePath();
    return !ka.isEmpty() && ka == QFileInfo(b).canonicalFilePath();
}

// The top-level archive entries whose size is checked before unpacking.
const QStringList kGelesen{QStringLiteral("termine.dat"), QStringLiteral("todo.txt"),
                           QStringLiteral("settings41.ini")};

// The most that is read of a file taken over: the store as much as the store itself,
// the others as much as any side file.
qint64 groessteDatei(const QString& name)
{
    // The name is compared case-insensitively, so "Termine.dat" in an archive gets the store's
    // limit too.
    return name.compare(QStringLiteral("termine.dat"), Qt::CaseInsensitive) == 0 ? TerminStore::MaxBytes
                                                                                 : TextDatei::MaxBytes;
}

} // namespace

// The titles must stay in the order of the Seite values: zusammenfassen pairs title i with page i,
// and at() would fail if there were fewer than SeitenAnzahl.
const QStringList& Datenuebernahme::seitenTitel()
{
    static const QStringList titel{QStringLiteral("normale Termine"), QStringLiteral("jährliche Termine"),
                                   QStringLiteral("Serientermine"),   QStringLiteral("Mehrtägige Termine"),
                                   QStringLiteral("Tagesnotizen"),    QStringLiteral("Tagesfarben"),
                                   QStringLiteral("to-do-Liste"),     QStringLiteral("Feiertag")};
    return titel;
}

Datenuebernahme::Datenuebernahme(const QString& datenordner) : m_datenordner(datenordner) {}

Datenuebernahme::~Datenuebernahme() = default;

QString Datenuebernahme::tempOrdner() const
{
    // Empty while no archive is unpacked; otherwise the unpacking folder with a trailing
    // separator.
    return m_temp ? SystemPaths::withTrailingSeparator(m_temp->pfad()) : QString();
}

QString Datenuebernahme::fensterTitel() const
{
    return QStringLiteral("Dateninhalt: insgesamt ") + QString::number(m_gesamt) +
           QStringLiteral(" Datenelemente gefunden.");
}

QStringList Datenuebernahme::kopierliste() const
{
    QStringList namen;
    for (const Kopie& k : m_kopien)
        namen << k.ziel;
    return namen;
}

// Clears the preview and the copy list but keeps the temporary folder, because verzeichnisLesen
// runs on that folder right after unpacking.
void Datenuebernahme::leeren()
{
    m_bereit = false;
    m_kopien.clear();
    m_inhalt.clear();
    for (QStringList& s : m_seiten)
        s.clear();
    m_gesamt = 0;
}

// Unlike leeren, this keeps the preview pages but drops the copies, so uebernehmen has nothing
// left to do afterwards.
void Datenuebernahme::ggfTmpDatenLoeschen()
{
    m_bereit = false;
    m_kopien.clear();
    m_temp.reset(); // removes the folder with everything in it
}

void Datenuebernahme::melden(const QString& text, Result::Level level)
{
    m_meldungen.add(Result::notice(text, level));
}

Result Datenuebernahme::archivOeffnen(const QString& archiv)
{
    // Messages from an earlier step are dropped; std::exchange then moves this step's messages out
    // and leaves the member empty.
    m_meldungen = Result();
    const bool gelesen = archivLesen(archiv);
    return std::exchange(m_meldungen, Result()).withOutcome(gelesen);
}

Result Datenuebernahme::DatenImVerzeichnisEinlesen(const QString& ordner, const QString& archivName)
{
    m_meldungen = Result();
    const bool gelesen = verzeichnisLesen(ordner, archivName);
    return std::exchange(m_meldungen, Result()).withOutcome(gelesen);
}

bool Datenuebernahme::archivLesen(const QString& archiv)
{
    // Not a file: a failure with no message.
    if (!QFileInfo(archiv).isFile())
        return false;
    const QString anzeige = QDir::toNativeSeparators(archiv);
    const ZipArchiv::Verzeichnis v = ZipArchiv::lesen(archiv);
    if (!v.ok) {
        melden(QStringLiteral("Die Datei ") + kQ + anzeige + kQ +
               QStringLiteral(" konnte nicht als ZIP-Archiv geöffnet werden: ") + ZipArchiv::satz(v.fehler));
        return false;
    }
    // An empty reason means the directory passed the checks against m_grenzen.
    if (const QString warum = ZipArchiv::unsicher(v, m_grenzen); !warum.isEmpty()) {
        melden(QStringLiteral("Das Archiv ") + kQ + anzeige + kQ + QStringLiteral(" wird nicht geöffnet. ") +
               warum + QStringLiteral(" Es wurde nichts entpackt."));
        return false;
    }
    const bool relevant = std::any_of(v.eintraege.cbegin(), v.eintraege.cend(), [](const auto& e) {
        return ZipArchiv::obersteEbene(e, QStringLiteral("termine.dat")) ||
               ZipArchiv::obersteEbene(e, QStringLiteral("todo.txt"));
    });
    if (!relevant) {
        melden(QStringLiteral("In diesem Archiv wurden keine für Tirsanel relevanten Daten gefunden."),
               Result::Level::Information);
        return false;
    }

    // Judged by the directory: a file too large to be read is not unpacked first (the
    // temporary folder may well lie in memory).
    for (const ZipArchiv::Eintrag& e : v.eintraege) {
        for (const QString& name : kGelesen) {
            // For example, a "termine.dat" entry larger than TerminStore::MaxBytes refuses the
            // whole archive before anything is written to disk.
            if (ZipArchiv::obersteEbene(e, name) && e.groesse > groessteDatei(name)) {
                melden(QStringLiteral("Das Archiv ") + kQ + anzeige + kQ +
                       QStringLiteral(" wird nicht geöffnet. ") + kQ + e.name + kQ + QStringLiteral(": ") +
                       SystemError::tooLarge(e.groesse, groessteDatei(name)) +
                       QStringLiteral(". Es wurde nichts entpackt."));
                return false;
            }
        }
    }

    // The previous unpacking folder goes first, then EntpackOrdner::resteEntfernen runs for the
    // data folder, and only then is a new unpacking folder made there.
    ggfTmpDatenLoeschen();
    EntpackOrdner::resteEntfernen(m_datenordner);
    m_temp = std::make_unique<EntpackOrdner>(m_datenordner);
    if (!m_temp->isValid()) {
        // The attempted path is read before reset, because the message needs it once the object is
        // gone.
        const QString pfad = QDir::toNativeSeparators(m_temp->versuchterPfad());
        m_temp.reset();
        melden(QStringLiteral("Der zum entpacken notwendige temporäre Pfad ") + kQ + pfad + kQ +
               QStringLiteral(" konnte nicht angelegt werden."));
        return false;
    }
    QString fehler;
    if (!ZipArchiv::entpacken(archiv, m_temp->pfad(), m_grenzen, &fehler)) {
        m_temp.reset();
        melden(QStringLiteral("Das Archiv ") + kQ + anzeige + kQ +
               QStringLiteral(" konnte nicht entpackt werden: ") + ZipArchiv::satz(fehler));
        return false;
    }
    // The archive's name is passed on so the source label names the archive rather than only the
    // temporary folder.
    return verzeichnisLesen(tempOrdner(), archiv);
}

Datenuebernahme::Gelesen Datenuebernahme::lesen(const QString& ordner, const QString& name,
                                                const QString& ziel, QByteArray& bytes)
{
    // Fehlt adds no copy and no message, because each file of a source is optional.
    const QString pfad = finden(ordner, name);
    if (pfad.isEmpty())
        return Gelesen::Fehlt;
    QString grund;
    // The limit depends on the name: the store's maximum for "termine.dat", the side-file maximum
    // otherwise.
    if (TextDatei::readBytes(pfad, bytes, &grund, groessteDatei(name)) != TextDatei::ReadStatus::Read) {
        melden(TextDatei::readErrorText(pfad, grund) + QStringLiteral("\r\nEs wird nichts übernommen."));
        // Copies that were recorded earlier are dropped as well, so a half-read source can never
        // be copied.
        m_kopien.clear();
        return Gelesen::Fehler;
    }
    // The copy holds the bytes exactly as read, so the data folder gets the source file unchanged,
    // not what the preview made of it.
    m_kopien.append({ziel, bytes});
    return Gelesen::Ja;
}

// The source store is read by the store's own parser: all entries, whatever their number.
bool Datenuebernahme::termineLesen(const QByteArray& bytes)
{
    QByteArrayView text(bytes);
    // A UTF-8 byte order mark is skipped before the length test and before parsing.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Fewer than 3 characters cannot hold an entry: an empty calendar, as for the store.
    if (text.size() < 12 && QString::fromUtf8(text).size() < 3)
        return true;
    TerminParser parser;
    const TerminParser::ParseResult r = parser.parse(text);
    // Any incomplete parse rejects the whole source, unlike the store, which keeps the entries
    // before the error.
    if (!r.complete()) {
        // The parser speaks for the store, which keeps what it could read; here nothing is kept.
        QString problem = r.problem;
        // The parser's sentence about keeping the readable entries is cut out, since nothing is
        // kept here.
        problem.remove(QStringLiteral(" Nur die lesbaren Einträge davor wurden übernommen."));
        melden(QStringLiteral("Fehler beim Lesen der Termine (7415)\r\n") + problem +
               QStringLiteral("\r\nEs wird nichts übernommen."));
        m_kopien.clear();
        return false;
    }
    // Tasks share the page of normal entries with an "Aufgabe: " prefix, series show only their
    // text, and multi-day entries and day colours show a date range. Other types fall to default
    // and are counted nowhere, so the Tagesnotizen page stays empty.
    for (const TerminPtr& t : r.termine) {
        switch (t->Typ) {
        case TerminTyp::Termin:
            m_seiten[NormaleTermine] << datum(t->DatumZeit) + u' ' + t->Text;
            break;
        case TerminTyp::Aufgabe:
            m_seiten[NormaleTermine] << QStringLiteral("Aufgabe: ") + datum(t->DatumZeit) + u' ' + t->Text;
            break;
        case TerminTyp::Jaehrlich:
            m_seiten[JaehrlicheTermine] << datum(t->DatumZeit) + u' ' + t->Text;
            break;
        case TerminTyp::Serie:
            m_seiten[Serientermine] << t->Text;
            break;
        case TerminTyp::Mehrtaegig:
            m_seiten[MehrtaegigeTermine]
                << datum(t->DatumZeit) + QStringLiteral(" - ") + datum(t->DatumZeitEnde) + u' ' + t->Text;
            break;
        case TerminTyp::Tagesfarbe:
            m_seiten[Tagesfarben] << datum(t->DatumZeit) + QStringLiteral(" - ") + datum(t->DatumZeitEnde) +
                                         u' ' + t->Text;
            break;
        case TerminTyp::Feiertag:
            m_seiten[Feiertag] << datum(t->DatumZeit) + u' ' + t->Text;
            break;
        default:
            break;
        }
    }
    return true;
}

void Datenuebernahme::zusammenfassen()
{
    // m_inhalt is appended to, which relies on leeren having cleared it first. For example, 5
    // normal entries and 2 to-do lines give 7, and the line "to-do-Liste (2)".
    for (int i = 0; i < SeitenAnzahl; ++i) {
        m_inhalt << seitenTitel().at(i) + QStringLiteral(" (") + QString::number(m_seiten[i].size()) + u')';
        m_gesamt += int(m_seiten[i].size());
    }
    // The settings file adds nothing to the count, so a source holding only settings is not ready.
    m_bereit = m_gesamt > 0;
    // The window shows what was found before it says how much.
    if (m_vorDerMeldung)
        m_vorDerMeldung();
    if (m_bereit)
        melden(QString::number(m_gesamt) + QStringLiteral(" Datenelemente gefunden!"),
               Result::Level::Information);
    else
        melden(QStringLiteral("Keine Daten gefunden!"), Result::Level::Information);
}

bool Datenuebernahme::verzeichnisLesen(const QString& ordner, const QString& archivName)
{
    // Cleared before any check, so even a return without a message leaves nothing to copy.
    m_bereit = false;
    if (!QFileInfo(ordner).isDir())
        return false;
    const QString quelle = SystemPaths::withTrailingSeparator(ordner);
    if (gleicherOrdner(quelle, m_datenordner)) {
        // The preview is emptied, so the window does not go on showing an earlier source next to
        // this warning.
        leeren();
        melden(QStringLiteral("Das gewählte Verzeichnis ist das derzeitge Datenverzeichnis!\rDiese Daten "
                              "können folglich nicht importiert werden, da sie ja schon verwendet werden!"),
               Result::Level::Warning);
        return false;
    }
    leeren();
    m_quellordner = quelle;
    if (archivName.isEmpty())
        m_beschreibung = QStringLiteral("Gewähltes Verzeichnis: ") + QDir::toNativeSeparators(quelle);
    else
        m_beschreibung = QStringLiteral("Archiv ") + kQ + QDir::toNativeSeparators(archivName) + kQ +
                         QStringLiteral(" - temporär in ") + kQ + QDir::toNativeSeparators(quelle) + kQ +
                         QStringLiteral(" entpackt.");

    QByteArray bytes;
    // The calls run in this order: settings, to-do, store. This order is kept in m_kopien, in
    // kopierliste and in the files given to DateiWechsel. Each step overwrites the shared bytes.
    if (lesen(quelle, DateiNamen::Einstellungen, DateiNamen::Einstellungen, bytes) == Gelesen::Fehler)
        return false;
    switch (lesen(quelle, QStringLiteral("todo.txt"), DateiNamen::Todo, bytes)) {
    case Gelesen::Fehler:
        return false;
    case Gelesen::Ja:
        m_seiten[TodoListe] = TextDatei::splitLines(TextDatei::decode(bytes));
        break;
    case Gelesen::Fehlt:
        break;
    }
    switch (lesen(quelle, QStringLiteral("termine.dat"), QStringLiteral("termine.dat"), bytes)) {
    case Gelesen::Fehler:
        return false;
    case Gelesen::Ja:
        if (!termineLesen(bytes))
            return false;
        break;
    case Gelesen::Fehlt:
        break;
    }
    zusammenfassen();
    return m_bereit;
}

Datenuebernahme::Ergebnis Datenuebernahme::uebernehmen(bool mitEinstellungen, const QString& sicherungsordner,
                                                       const Sicherung::Sichern& sichern)
{
    // The same message handling as the read steps: the outcome is vollstaendig.
    m_meldungen = Result();
    Ergebnis e = kopieren(mitEinstellungen, sicherungsordner, sichern);
    e.fehler = std::exchange(m_meldungen, Result()).withOutcome(e.vollstaendig);
    return e;
}

Datenuebernahme::Ergebnis Datenuebernahme::kopieren(bool mitEinstellungen, const QString& sicherungsordner,
                                                    const Sicherung::Sichern& sichern)
{
    Ergebnis e;
    // Nothing read, or already taken over: an empty result with no message.
    if (!m_bereit)
        return e;
    // One lock from the backup to the last file replaced: what another program saved
    // before is in the backup, what it saves afterwards goes into the new files.
    const FolderLock sperre(m_datenordner, TextDatei::lockTimeoutMs());
    // Without the lock nothing is backed up or replaced.
    if (!sperre.isLocked()) {
        melden(QStringLiteral("Die Daten konnten nicht übernommen werden: ") + sperre.errorText() +
               QStringLiteral("\r\nEs wurde nichts verändert."));
        return e;
    }
    // The backup folder is made when it is missing, and the archive's path comes from the current
    // time.
    QDir().mkpath(sicherungsordner);
    e.sicherung = Sicherung::vorUebernahmePfad(sicherungsordner, Clock::instance().currentDateTime());
    const Sicherung::Ergebnis gesichert = sichern(Sicherung::aufnehmen(m_datenordner), e.sicherung);
    if (!gesichert.ok) {
        melden(Sicherung::fehlerMeldung(e.sicherung, gesichert.fehler) +
               QStringLiteral("\r\n\r\nOhne diese Sicherung wird nichts übernommen."));
        // The path is cleared so the caller does not point the user to a backup that failed.
        e.sicherung.clear();
        return e;
    }

    QList<DateiWechsel::Datei> dateien;
    for (const Kopie& k : std::as_const(m_kopien)) {
        // Any target whose lower-case name contains ".ini" counts as settings, and it is skipped
        // unless mitEinstellungen is set.
        if (!mitEinstellungen && k.ziel.toLower().contains(QStringLiteral(".ini")))
            continue;
        dateien.append({k.ziel, k.bytes});
    }
    QString fehler;
    // On failure the data folder is as it was, so the message points to the backup without any
    // rollback here.
    if (!DateiWechsel::ausfuehren(m_datenordner, dateien, &fehler)) {
        melden(
            QStringLiteral("Die Daten konnten nicht übernommen werden: ") + fehler +
            QStringLiteral("\r\nEs wurde nichts verändert; die bisherigen Daten sind unverändert in Gebrauch "
                           "und zusätzlich gesichert in:\r\n") +
            QDir::toNativeSeparators(e.sicherung));
        return e;
    }
    for (const DateiWechsel::Datei& d : std::as_const(dateien))
        e.dateien << d.name;
    // kopiert is true only when at least one file was replaced; vollstaendig marks the whole step
    // as having succeeded.
    e.kopiert = !e.dateien.isEmpty();
    e.vollstaendig = true;
    // Dropping the copies also resets m_bereit, so a second uebernehmen call returns an empty
    // result.
    ggfTmpDatenLoeschen();
    return e;
}

} // namespace tirsanel
