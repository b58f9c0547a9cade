#pragma once

#include "model/TerminListe.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace tirsanel {

// Entries as iCalendar (RFC 5545), so that they travel to and from other calendars: the
// one mapping that the exchange window, tirsanel-cli, subscriptions and CalDAV share.
//
// Times are the user's wall-clock times: written with the zone's TZID and a matching
// VTIMEZONE, read back into the same zone. Entries without a time are dates. The UID is
// the entry's TUID + ICalendarUid::kSuffix, so a file that comes back is recognised entry
// by entry. Whatever one side cannot express is named in German in `hinweise`, never
// dropped without a word.
//
// The work is done by ICalendarReader (text → components), ICalendarImportMapping and
// ICalendarExportMapping (components ↔ entries, series by ICalendarRecurrence),
// ICalendarWriter (components → text) and ICalendarRoundTrip (a server's objects).
class ICalendar
{
public:
    struct Export
    {
        QByteArray text;
        int geschrieben = 0;
        QStringList hinweise;
    };

    struct Import
    {
        TerminListe termine;
        QStringList hinweise;
        QString fehler; // German, names the file; set when nothing could be read
        bool ok() const { return fehler.isEmpty(); }
    };

    // Deleted entries are left out.
    static Export exportieren(const TerminListe& termine,
                              const QTimeZone& zone = QTimeZone::systemTimeZone());
    static bool schreiben(const QString& pfad, const TerminListe& termine, QString* fehler,
                          QStringList* hinweise = nullptr,
                          const QTimeZone& zone = QTimeZone::systemTimeZone());

    static Import importieren(const QByteArray& text, const QString& dateiname,
                              const QTimeZone& zone = QTimeZone::systemTimeZone());
    // 32 MB is room for twice a calendar of 100000 entries exported as ".ics". A larger
    // file is refused with the sizes in the message, before it is read.
    static constexpr qint64 MaxBytes = qint64(32) << 20;
    static Import lesen(const QString& pfad, const QTimeZone& zone = QTimeZone::systemTimeZone());

    // The TUID an iCalendar UID stands for: our own UIDs give back their TUID, foreign
    // ones a TUID derived from the UID, so importing the same file twice finds its entries.
    static QString tuidAusUid(const QString& uid);
    // One iCalendar object (a VCALENDAR of its own) per entry, as calendar servers keep
    // them: a series carries its moved occurrences, which get no object of their own.
    struct Objekt
    {
        QString tuid;      // the entry the object stands for
        QStringList tuids; // it and the moved occurrences written with it
        QByteArray text;
    };
    static QList<Objekt> objekte(const TerminListe& termine,
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The object as it goes back to the server it came from: what the calendar maps is
    // taken from `neu`, everything else of `original` stays (ICalendarRoundTrip).
    static QByteArray zusammenfuehren(const QByteArray& neu, const QByteArray& original);
    // Equal for two objects that differ only in DTSTAMP.
    static QByteArray fingerabdruck(const QByteArray& objekt);
    // The UID of the object's first event or task; empty when it has none.
    static QString uidVon(const QByteArray& objekt);
    // UTC time of the object's last change (LAST-MODIFIED, else DTSTAMP); invalid without.
    static QDateTime geaendertAm(const QByteArray& objekt);

    // The TUID of the single entry that an occurrence of a series moved elsewhere became.
    static QString tuidDerAenderung(const QString& serienTuid, const QDate& tag);
};

} // namespace tirsanel
