#include "MarkedDaysPicture.h"

#include "calendar/Kalender.h"
#include "view/DesignVerwaltung.h"
#include "view/ZeilenHoehe.h"

#include <QPainter>

namespace tirsanel {

namespace {

constexpr TColor kWeiss = 16777215;

} // namespace

QImage MarkedDaysPicture::rendern(Kalender& kalender, const DesignVerwaltung& designs,
                                  const ZeichenOptionen& anzeige, const QList<QDate>& tage, int breite,
                                  const Optionen& optionen)
{
    Hintergrundpalette palette = designs.hintergrundpalette();
    if (optionen.moFrOhneFarbe) {
        for (const int i : {0, 1, 2})
            palette[i] = kWeiss;
    }
    if (optionen.saSoOhneFarbe) {
        for (const int i : {10, 11, 12, 20, 21, 22})
            palette[i] = kWeiss;
    }
    TagPtr auswahl;
    ZeichenKontext k;
    k.design = &designs.hauptDesign();
    k.palette = &palette;
    k.kategorien = &kalender.kategorien();
    k.sicht = &kalender.sichtbarkeit();
    k.getTag = [&kalender](qint64 d) { return kalender.tage().GetTag(static_cast<DateValue>(d)); };
    k.ausgewaehlterTag = &auswahl;
    k.optionen = anzeige;
    k.optionen.Graustufenmodus = optionen.graustufen;
    TagZeichner zeichner(k);

    QList<BildAnordnung::Zeile> zeilen;
    zeilen.reserve(tage.size());
    for (const QDate& d : tage) {
        const qint64 tag = dayNumber(toDateValue(d));
        zeilen.append({d, std::max(1, CMeasureItem(tag, k.getTag, designs.hauptDesign(),
                                                   kalender.sichtbarkeit(), designs.standardZeilenhoehe()))});
    }
    const BildAnordnung anordnung = BildAnordnung::berechnen(zeilen, breite, optionen.nebeneinander);
    if (anordnung.groesse.isEmpty())
        return {};
    QImage bild(anordnung.groesse, QImage::Format_RGB32);
    bild.fill(Qt::white);
    // Every row of a multi-day bar draws the bar's label at the same place, and its own
    // slice of it shows. Clipped to the row, a label never runs beyond its column; in
    // columns side by side it would otherwise stand beside another month's days.
    QPainter p(&bild);
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        p.save();
        p.setClipRect(anordnung.plaetze[i].adjusted(0, -1, 0, 0)); // a bar's top edge lies above its row
        zeichner.CDrawItem(p, anordnung.plaetze[i], dayNumber(toDateValue(zeilen[i].tag)), ZeilenZustand());
        p.restore();
    }
    return bild;
}

} // namespace tirsanel
