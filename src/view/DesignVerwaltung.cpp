/*
 * Loads design files from the program folder into a caller-chosen design, keeps the background
 * palette in step with the main design, and scales the default row height to the screen. Every
 * read, good or bad, rebuilds the palette from m_haupt, so reading into m_jahr leaves the palette
 * as it was.
 */
#include "DesignVerwaltung.h"

#include "view/DesignDatei.h"

#include <QDir>

namespace tirsanel {

DesignVerwaltung::DesignVerwaltung(QString programmordner) : m_ordner(std::move(programmordner))
{
    // The palette starts from the defaults of the not yet read main design.
    hintergrundpaletteAktualisieren();
}

QStringList DesignVerwaltung::designs() const
{
    return designsAuflisten(m_ordner);
}

bool DesignVerwaltung::designLesen(const QString& name, GesamtDesign& ziel, QString* meldung)
{
    const QString pfad = QDir(m_ordner).filePath(name + QLatin1String(kDesignEndung));
    const QString fehler = designDateiLesen(pfad, ziel);
    // Runs before the result is checked, so a failed read also resets any slots whitened by
    // printing.
    hintergrundpaletteAktualisieren();
    if (fehler.isEmpty())
        return true;
    if (meldung)
        *meldung =
            QStringLiteral("Fehler beim Einlesen des Designs [") + name + QStringLiteral("]\n") + fehler;
    return false;
}

Result DesignVerwaltung::setDesignFromFile(const QString& name, GesamtDesign& ziel)
{
    QString meldung;
    if (designLesen(name, ziel, &meldung))
        return Result::success();
    return Result::failure(meldung);
}

void DesignVerwaltung::hintergrundpaletteAktualisieren()
{
    const NDTagGenerell& g = m_haupt.TagGenerell;
    // Zeroing first leaves the seven unused slots after each kind's three variants at 0.
    m_palette.fill(0);
    // Row order matches the Tagesart offsets (art 0 weekday, 1 Sunday, 2 Saturday, 3 holiday), so
    // C_Samstag2 lands in slot 21.
    const TColor werte[4][3] = {{g.C_Wochentag, g.C_Wochentag2, g.C_Wochentag3},
                                {g.C_Sonntag, g.C_Sonntag2, g.C_Sonntag3},
                                {g.C_Samstag, g.C_Samstag2, g.C_Samstag3},
                                {g.C_Feiertag, g.C_Feiertag2, g.C_Feiertag3}};
    for (int art = 0; art < 4; ++art) {
        for (int v = 0; v < 3; ++v)
            m_palette[static_cast<size_t>(art * 10 + v)] = werte[art][v];
    }
}

void DesignVerwaltung::setDarstellung(int bildschirmDpi)
{
    if (bildschirmDpi <= 0)
        bildschirmDpi = 96;
    // Multiplying before dividing keeps precision: 144 dpi gives 400 * 144 / 96 = 600.
    m_standardZeilenhoehe = kStandardZeilenhoehe96 * bildschirmDpi / 96;
}

} // namespace tirsanel
