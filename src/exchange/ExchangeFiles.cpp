/*
 * Chooses the reader for a file from its lower-cased suffix. ".ics" goes through ICalendar::lesen,
 * and its entries, error and notes are moved into the exchange result. ".tir" goes to the
 * line-file reader, and every other suffix goes to the exchange-file reader.
 */
#include "ExchangeFiles.h"

#include "ICalendar.h"

#include <QFileInfo>

namespace tirsanel {

ExchangeFiles::Art ExchangeFiles::artVon(const QString& pfad)
{
    // QFileInfo::suffix is the part after the last dot, so "a.b.ICS" gives "ics". A name without a
    // dot gives an empty suffix and falls to Unbekannt.
    const QString endung = QFileInfo(pfad).suffix().toLower();
    if (endung == QStringLiteral("ics"))
        return Art::Ics;
    if (endung == QStringLiteral("tir6"))
        return Art::Tir6;
    if (endung == QStringLiteral("tir"))
        return Art::Tir;
    return Art::Unbekannt;
}

AustauschDatei::Gelesen ExchangeFiles::lesen(const QString& pfad)
{
    switch (artVon(pfad)) {
    case Art::Ics: {
        ICalendar::Import i = ICalendar::lesen(pfad);
        AustauschDatei::Gelesen g;
        g.termine = std::move(i.termine);
        g.fehler = std::move(i.fehler);
        g.hinweise = std::move(i.hinweise);
        return g;
    }
    case Art::Tir:
        return AustauschDatei::tirLesen(pfad);
    case Art::Tir6:
    case Art::Unbekannt:
        break;
    }
    return AustauschDatei::tir6Lesen(pfad);
}

} // namespace tirsanel
