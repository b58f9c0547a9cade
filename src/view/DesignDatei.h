#pragma once

#include "view/GesamtDesign.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tirsanel {

inline constexpr char kDesignEndung[] = ".des";
// The design of the year overview; it lies beside the others and is listed with them.
inline constexpr char kJahresuebersichtDesign[] = "Jahresuebersicht";

// Fills `ziel` from the JSON object of a design. Every field must be present with
// the right kind (a font's "name" may be missing: empty); other members are
// ignored. Returns an empty text on success, otherwise a German description of
// the first fault naming the member; `ziel` is then left unchanged.
QString designAusJson(const QJsonObject& objekt, GesamtDesign& ziel);

// The JSON object of a design, with every field (for tools and tests).
QJsonObject designZuJson(const GesamtDesign& design);

// Reads the design file `pfad` into `ziel`. Accepts UTF-8 with or without byte
// order mark, UTF-16 with mark, and falls back to Latin-1 for other bytes.
// Returns an empty text on success, otherwise the German reason; `ziel` is then
// left unchanged.
QString designDateiLesen(const QString& pfad, GesamtDesign& ziel);

// Names of the design files in `ordner` (file names without ".des"), sorted by name.
QStringList designsAuflisten(const QString& ordner);

// Index of the remembered name in the list, else 0; -1 for an empty list.
int designAuswaehlen(const QStringList& namen, const QString& gemerkt);

// Index of the design after `aktuell` (the first after the last); -1 when there is
// no other design to switch to.
int naechstesDesign(const QStringList& namen, int aktuell);

} // namespace tirsanel
