/*
 * Looks up the calendar's day record for each marked date and lets MarkierteTageText format them,
 * passing only entries that the calendar's current visibility accepts; text joins those lines into
 * one string.
 */
#include "TextExport.h"

#include "calendar/Kalender.h"
#include "calendar/MarkierteTageText.h"

namespace tirsanel {

QStringList TextExport::zeilen(Kalender& kalender, const QList<QDate>& tage)
{
    QList<TagPtr> records;
    records.reserve(tage.size());
    for (const QDate& d : tage)
        records.append(kalender.GetTag(d));
    const Sichtbarkeit& sicht = kalender.sichtbarkeit();
    return MarkierteTageText::zeilen(records, [&sicht](const TTermin& t) { return sicht.showThisT(t); });
}

QString TextExport::text(Kalender& kalender, const QList<QDate>& tage)
{
    QString out;
    for (const QString& z : zeilen(kalender, tage))
        out += z + QStringLiteral("\r\n");
    return out;
}

} // namespace tirsanel
