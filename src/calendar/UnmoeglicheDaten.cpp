/*
 * Finds entries whose dates cannot be placed on any calendar day and describes why.
 * unmoeglicheDaten filters a list through hatDarstellbareDaten. unmoeglichesDatumText checks the
 * start date, and the end date only where endeZaehlt says it matters, with istDarstellbar. It then
 * joins one finding per bad date into a single line.
 */
#include "UnmoeglicheDaten.h"

#include "model/TerminPruefung.h"

#include <QStringList>
#include <cmath>

namespace tirsanel {

namespace {

// NaN and infinity get their own wording; a finite value out of range is printed with up to 15
// significant digits, so 1e300 reads as 1e+300.
QString befund(const QString& feld, DateValue wert)
{
    if (std::isnan(wert))
        return feld + QStringLiteral(" ist keine Zahl");
    if (std::isinf(wert))
        return feld + QStringLiteral(" ist unendlich");
    return feld + u' ' + QString::number(wert, 'g', 15) +
           QStringLiteral(" liegt außerhalb von 01.01.0100 bis 31.12.9999");
}

// The text may hold line breaks; the description stays on one line.
QString einzeilig(const QString& text)
{
    QString s = text;
    for (QChar& c : s) {
        if (c == u'\n' || c == u'\r')
            c = u' ';
    }
    return s;
}

} // namespace

QList<TerminPtr> unmoeglicheDaten(const TerminListe& termine)
{
    QList<TerminPtr> out;
    for (const TerminPtr& t : termine) {
        if (!hatDarstellbareDaten(*t))
            out.append(t);
    }
    return out;
}

QString unmoeglichesDatumText(const TTermin& termin)
{
    QStringList befunde;
    if (!istDarstellbar(termin.DatumZeit))
        befunde << befund(QStringLiteral("Datum"), termin.DatumZeit);
    if (endeZaehlt(termin) && !istDarstellbar(termin.DatumZeitEnde))
        befunde << befund(QStringLiteral("Enddatum"), termin.DatumZeitEnde);
    if (befunde.isEmpty())
        return {};
    return QStringLiteral("Termin ") + termin.TUID + QStringLiteral(" \"") + einzeilig(termin.Text) +
           QStringLiteral("\": ") + befunde.join(QStringLiteral("; "));
}

} // namespace tirsanel
