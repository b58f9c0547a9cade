#pragma once

#include "exchange/BildAnordnung.h"
#include "view/TagZeichner.h"

#include <QDate>
#include <QImage>
#include <QList>

namespace tirsanel {

class Kalender;
class DesignVerwaltung;

// The picture of the marked days for printing and the JPEG export: their rows drawn by
// the row painter, as in the day list but unselected.
class MarkedDaysPicture
{
public:
    struct Optionen
    {
        bool nebeneinander = true; // "Monate nebeneinander"; else "Alle Tage untereinander"
        bool moFrOhneFarbe = false;
        bool saSoOhneFarbe = false;
        bool graustufen = false;
    };

    // The palette changes of the options apply to this picture only: the day list on
    // screen keeps its colours.
    static QImage rendern(Kalender& kalender, const DesignVerwaltung& designs, const ZeichenOptionen& anzeige,
                          const QList<QDate>& tage, int breite, const Optionen& optionen);
};

} // namespace tirsanel
