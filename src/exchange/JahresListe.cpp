#include "JahresListe.h"

#include "calendar/CalendarMath.h"

namespace tirsanel {

JahresListe JahresListe::erstellen(const QList<JaehrlicheZeile>& zeilen, int jahr)
{
    JahresListe l;
    const QString jahrText = QString::number(jahr);
    l.titel = QStringLiteral("Tirsanel: Jährliche Termine ") + jahrText;
    l.dateiZeilen << QString() << l.titel << QString(37, u'-');
    QString monat;
    for (const JaehrlicheZeile& z : zeilen) {
        const QString dieser = z.datum.left(2);
        // The first row counts as a change as well: the months start below one free line.
        if (dieser != monat) {
            l.druckZeilen << QString();
            l.dateiZeilen << QString();
        }
        monat = dieser;
        const QString zeile =
            z.datum + QStringLiteral(" / ") + jahrText + QStringLiteral("   ") + CalcAge2(z.text, jahr);
        l.druckZeilen << zeile;
        l.dateiZeilen << zeile;
    }
    return l;
}

} // namespace tirsanel
