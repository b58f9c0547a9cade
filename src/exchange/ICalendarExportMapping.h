#pragma once

#include "model/TerminListe.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <libical/ical.h>

namespace tirsanel {

class ICalendarWriter;

// Entries as iCalendar components, added to the writer's calendar: appointments, multi-day
// entries, day colours and holidays as VEVENT, yearly entries as a yearly all-day event,
// series with their rule, exceptions and moved occurrences (RECURRENCE-ID), tasks as VTODO.
// Whatever iCalendar cannot express is named in German in `hinweise`.
class ICalendarExportMapping
{
public:
    ICalendarExportMapping(ICalendarWriter& writer, QStringList& hinweise)
        : m_writer(writer), m_hinweise(hinweise)
    {
    }

    // Finds the single entries of the list that stand for a moved occurrence of a series
    // in it: they are written with their series, not on their own.
    void vorbereiten(const TerminListe& termine);
    // Adds the entry (a series with its moved occurrences) to the writer's calendar;
    // deleted entries, moved occurrences and kinds iCalendar lacks add nothing.
    void schreiben(const TTermin& t);
    // The components written so far.
    int geschrieben() const { return m_geschrieben; }
    // The entry and the moved occurrences written with it.
    QStringList tuidsMit(const TTermin& t) const;

private:
    struct Aenderung
    {
        QDate tag; // the occurrence's day in the series
        const TTermin* termin;
    };

    void gemeinsames(icalcomponent* c, const TTermin& t);
    icalcomponent* ereignis(const TTermin& t);
    icalcomponent* aufgabe(const TTermin& t);
    void serie(icalcomponent* c, const TTermin& t);
    void aenderungen(const TTermin& serie);

    ICalendarWriter& m_writer;
    QStringList& m_hinweise;
    int m_geschrieben = 0;
    QHash<QString, QList<Aenderung>> m_aenderungen; // by the series' TUID
    QSet<QString> m_alsAenderung;                   // TUIDs written with their series
};

} // namespace tirsanel
