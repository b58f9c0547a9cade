#pragma once

#include "platform/Result.h"
#include "view/GesamtDesign.h"

#include <QString>
#include <QStringList>
#include <array>

namespace tirsanel {

// Row background slots: kind offset (0 weekday, 10 Sunday, 20 Saturday, 30 public
// holiday) + month variant 0 ... 2.
using Hintergrundpalette = std::array<TColor, 40>;

namespace Tagesart {
inline constexpr int Wochentag = 0;
inline constexpr int Sonntag = 10;
inline constexpr int Samstag = 20;
inline constexpr int Feiertag = 30;
} // namespace Tagesart

// Slot of a row background: January, April, July, October use variant 1,
// February, May ... variant 2, March, June ... variant 3.
inline int hintergrundSlot(int tagesart, int monat)
{
    return tagesart + (monat + 2) % 3;
}

// The two live designs (the main list's and the year overview's), the background
// palette taken from the main design, and the screen metrics of the day list.
class DesignVerwaltung
{
public:
    static constexpr int kStandardZeilenhoehe96 = 400; // default item height at 96 dpi

    explicit DesignVerwaltung(QString programmordner = QString());

    const QString& programmordner() const { return m_ordner; }
    void setProgrammordner(const QString& ordner) { m_ordner = ordner; }

    // Names of the design files beside the program.
    QStringList designs() const;

    GesamtDesign& hauptDesign() { return m_haupt; }
    const GesamtDesign& hauptDesign() const { return m_haupt; }
    GesamtDesign& jahresDesign() { return m_jahr; }
    const GesamtDesign& jahresDesign() const { return m_jahr; }

    // Reads name + ".des" from the program folder into `ziel`. A failure carries
    // "Fehler beim Einlesen des Designs [name]" with the reason and keeps `ziel`.
    // Either way the background palette is refreshed from the main design.
    Result setDesignFromFile(const QString& name, GesamtDesign& ziel);
    // The same without a message box; the full message goes to `meldung`.
    bool designLesen(const QString& name, GesamtDesign& ziel, QString* meldung);

    // Refreshes the palette from the main design (printing may whiten slots
    // afterwards; the next refresh undoes that).
    void hintergrundpaletteAktualisieren();
    Hintergrundpalette& hintergrundpalette() { return m_palette; }
    const Hintergrundpalette& hintergrundpalette() const { return m_palette; }

    // Scales the default item height to the screen. Always computed from the
    // 96-dpi value, so calling it again never compounds the scale.
    void setDarstellung(int bildschirmDpi);
    int standardZeilenhoehe() const { return m_standardZeilenhoehe; }

private:
    QString m_ordner;
    GesamtDesign m_haupt;
    GesamtDesign m_jahr;
    Hintergrundpalette m_palette{};
    int m_standardZeilenhoehe = kStandardZeilenhoehe96;
};

} // namespace tirsanel
