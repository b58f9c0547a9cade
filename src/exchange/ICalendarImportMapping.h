#pragma once

#include "ICalendarReader.h"
#include "ICalendarTimeZones.h"
#include "model/TerminListe.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace tirsanel {

// The components a reader hands over as entries: events become appointments, multi-day
// entries, day colours, holidays, series or yearly entries (birthdays with their year),
// tasks become tasks; moved and cancelled occurrences (RECURRENCE-ID) change their series.
// What the calendar cannot keep is summed up in German in `hinweise` once the file is
// read (abschliessen), never dropped without a word.
class ICalendarImportMapping : public ICalendarReader::Empfaenger
{
public:
    ICalendarImportMapping(const QTimeZone& zone, TerminListe& termine, QStringList& hinweise);

    void kalenderBeginnen() override;
    void zoneAufnehmen(icalcomponent* vtz) override;
    void komponente(icalcomponent* c) override;
    // Applies the overrides to their series and adds the summary to `hinweise`.
    void abschliessen();

private:
    // An occurrence of a series that another calendar moved or cancelled.
    struct Aenderung
    {
        QString uid;
        QDate tag;        // the day the occurrence had before
        TerminPtr termin; // what it became; empty when it was cancelled
    };

    // The days an event covers, as the calendar keeps them.
    struct Zeitraum
    {
        bool ganztaegig = false;
        QDate letzterTag;
        bool eintaegig = true;
        bool mitEndzeit = false; // a time of day at which it ends, which the calendar drops
    };

    void ereignis(icalcomponent* c);
    std::optional<Aenderung> aenderungLesen(icalcomponent* c, icalproperty* rid, const QString& wer);
    // Sets the entry's start; none when the event has no usable start.
    std::optional<Zeitraum> zeitraum(icalcomponent* c, TTermin& t, const QString& wer);
    // The event with a rule; false when it is not taken.
    bool alsSerie(icalcomponent* c, const TerminPtr& t, const QString& wer, icalproperty* rrule,
                  const Zeitraum& z);
    // A holiday, a day colour, a multi-day entry or an appointment.
    void alsEinzelnes(icalcomponent* c, TTermin& t, const QString& wer, const Zeitraum& z);
    void aufgabe(icalcomponent* c);
    void gemeinsames(icalcomponent* c, TTermin& t);
    void fehlerSammeln(icalcomponent* c, const QString& wer);
    void aenderungenAnwenden();
    void jaehrlicheFestlegen();

    ICalendarTimeZones m_zeiten;
    TerminListe& m_termine;
    QStringList& m_hinweise;
    ComponentPtr m_huelle; // the current VCALENDAR with its zones, the component being read inside
    int m_ohneEndzeit = 0;
    int m_ohneErinnerung = 0;
    int m_ohneBeschreibung = 0;
    int m_abgesagt = 0;
    QHash<QString, int> m_fremdeArten;
    QHash<QString, TerminPtr> m_nachUid; // events without RECURRENCE-ID, the first of each UID
    QList<Aenderung> m_aenderungen;
    // All-day yearly series: Tirsanel's yearly entries unless an override gives them exceptions.
    QList<std::pair<TerminPtr, bool>> m_jaehrliche; // with the start year as birth year
};

} // namespace tirsanel
