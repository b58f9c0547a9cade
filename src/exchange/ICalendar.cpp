/*
 * Connects the iCalendar helpers to each other. Reading hands the bytes to ICalendarReader, which
 * passes components to an ICalendarImportMapping that fills the result's entries and notes.
 * Writing runs an ICalendarExportMapping over the list into an ICalendarWriter. That mapping must
 * be prepared with the whole list before any entry is written, so that moved occurrences are
 * attached to their series. The round-trip and UID functions at the end pass straight through to
 * their helpers.
 */
#include "ICalendar.h"

#include "ICalendarExportMapping.h"
#include "ICalendarImportMapping.h"
#include "ICalendarReader.h"
#include "ICalendarRoundTrip.h"
#include "ICalendarUid.h"
#include "ICalendarWriter.h"
#include "storage/TextDatei.h"

#include <QFileInfo>

namespace tirsanel {

namespace {

// The bytes are taken by value so that the caller can move a file's buffer in, and the buffer is
// moved on into the reader.
ICalendar::Import importierenAus(QByteArray bytes, const QString& dateiname, const QTimeZone& zone)
{
    ICalendar::Import ergebnis;
    ICalendarImportMapping abbildung(zone, ergebnis.termine, ergebnis.hinweise);
    ergebnis.fehler = ICalendarReader::lesen(std::move(bytes), dateiname, abbildung, ergebnis.hinweise);
    // The mapping's closing step runs only when the reader reported no error.
    if (ergebnis.ok())
        abbildung.abschliessen();
    return ergebnis;
}

} // namespace

ICalendar::Export ICalendar::exportieren(const TerminListe& termine, const QTimeZone& zone)
{
    Export e;
    ICalendarWriter writer(zone, e.hinweise);
    ICalendarExportMapping abbildung(writer, e.hinweise);
    abbildung.vorbereiten(termine);
    for (const TerminPtr& t : termine)
        abbildung.schreiben(*t);
    e.text = writer.text();
    e.geschrieben = abbildung.geschrieben();
    return e;
}

QList<ICalendar::Objekt> ICalendar::objekte(const TerminListe& termine, const QTimeZone& zone)
{
    QStringList hinweise;
    ICalendarWriter writer(zone, hinweise);
    ICalendarExportMapping abbildung(writer, hinweise);
    abbildung.vorbereiten(termine);
    QList<Objekt> objekte;
    for (const TerminPtr& t : termine) {
        // geschrieben counts components. When schreiben adds none (a deleted entry, an unknown
        // kind, or a moved occurrence that goes with its series), the entry gets no object.
        const int vorher = abbildung.geschrieben();
        abbildung.schreiben(*t);
        if (abbildung.geschrieben() == vorher)
            continue;
        Objekt o;
        // At this point the writer's text holds only this entry's components, because the previous
        // ones were removed after they were taken. Without the removal, every object would repeat
        // all earlier entries.
        o.text = writer.text();
        writer.eintraegeEntfernen();
        o.tuid = t->TUID;
        o.tuids = abbildung.tuidsMit(*t);
        objekte.append(std::move(o));
    }
    return objekte;
}

bool ICalendar::schreiben(const QString& pfad, const TerminListe& termine, QString* fehler,
                          QStringList* hinweise, const QTimeZone& zone)
{
    // The notes are handed out even when writing the file fails afterwards.
    Export e = exportieren(termine, zone);
    if (hinweise)
        *hinweise = e.hinweise;
    return TextDatei::writeBytes(pfad, e.text, fehler);
}

ICalendar::Import ICalendar::importieren(const QByteArray& bytes, const QString& dateiname,
                                         const QTimeZone& zone)
{
    // One copy is made here because importierenAus takes ownership of the bytes.
    return importierenAus(QByteArray(bytes), dateiname, zone);
}

ICalendar::Import ICalendar::lesen(const QString& pfad, const QTimeZone& zone)
{
    QByteArray bytes;
    QString grund;
    switch (TextDatei::readBytes(pfad, bytes, &grund, MaxBytes)) {
    case TextDatei::ReadStatus::Read:
        // Only the file's name, not its full path, is passed to the reader for its messages.
        return importierenAus(std::move(bytes), QFileInfo(pfad).fileName(), zone);
    case TextDatei::ReadStatus::Missing: {
        Import i;
        i.fehler = QStringLiteral("Die Datei „%1“ gibt es nicht.").arg(pfad);
        return i;
    }
    // Any read that is neither Read nor Missing ends in the message below, with the reason that
    // readBytes gave.
    case TextDatei::ReadStatus::Unreadable:
        break;
    }
    Import i;
    i.fehler = QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2").arg(pfad, grund);
    return i;
}

QByteArray ICalendar::zusammenfuehren(const QByteArray& neu, const QByteArray& original)
{
    return ICalendarRoundTrip::zusammenfuehren(neu, original);
}

QByteArray ICalendar::fingerabdruck(const QByteArray& objekt)
{
    return ICalendarRoundTrip::fingerabdruck(objekt);
}

QString ICalendar::uidVon(const QByteArray& objekt)
{
    return ICalendarRoundTrip::uidVon(objekt);
}

QDateTime ICalendar::geaendertAm(const QByteArray& objekt)
{
    return ICalendarRoundTrip::geaendertAm(objekt);
}

QString ICalendar::tuidAusUid(const QString& uid)
{
    return ICalendarUid::tuidAusUid(uid);
}

QString ICalendar::tuidDerAenderung(const QString& serienTuid, const QDate& tag)
{
    return ICalendarUid::tuidDerAenderung(serienTuid, tag);
}

} // namespace tirsanel
