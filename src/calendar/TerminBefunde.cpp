/*
 * Checks one entry for three independent faults and returns one German finding for each that
 * applies: a kind outside the seven known kinds, an end that counts but lies on an earlier day
 * number than the start, and a date that falls on no day. One entry can therefore yield up to
 * three findings.
 */
#include "TerminBefunde.h"

#include "UnmoeglicheDaten.h"
#include "model/TerminPruefung.h"

namespace tirsanel {

namespace {

bool bekannteArt(quint8 typ)
{
    switch (typ) {
    case TerminTyp::Termin:
    case TerminTyp::Jaehrlich:
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Feiertag:
    case TerminTyp::Serie:
    case TerminTyp::Tagesfarbe:
    case TerminTyp::Aufgabe:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList terminBefunde(const TTermin& termin)
{
    QStringList befunde;
    if (!bekannteArt(termin.Typ))
        befunde << QStringLiteral("unbekannte Art ") + QString::number(termin.Typ);
    if (endeZaehlt(termin) && dayNumber(termin.DatumZeitEnde) < dayNumber(termin.DatumZeit))
        befunde << QStringLiteral("Ende vor dem Anfang");
    // The impossible-date text already names the entry and each bad date, so only a prefix is
    // added.
    if (const QString text = unmoeglichesDatumText(termin); !text.isEmpty())
        befunde << QStringLiteral("liegt auf keinem Tag: ") + text;
    return befunde;
}

} // namespace tirsanel
