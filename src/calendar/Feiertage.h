#pragma once

#include "calendar/HolTabelle.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tirsanel {

// The date rule of one table row: a base date (a day of the year or Easter Sunday),
// optionally moved to a weekday and, when that day falls in Holy Week, one week later,
// then shifted by whole days.
struct FeiertagsRegel
{
    bool ostern = false;
    int tag = 0;
    int monat = 0;
    int wochentag = 0; // 0 none, else Qt::DayOfWeek
    bool rueckwaerts = false;
    bool ohneKarwoche = false; // the weekday rule names "Karwoche"
    int versatz = 0;

    // From columns 1 to 3 of a row. Nothing for an empty base (an inactive row) and for
    // a base or offset that cannot be read.
    static std::optional<FeiertagsRegel> aus(const QString& basis, const QString& wochentagsRegel,
                                             const QString& versatz);
    // The row's day in the year, or an invalid date where the rule leads out of the
    // year or names a day the year does not have (29.02 outside leap years).
    QDate datum(int jahr) const;
};

// The holiday tables held in memory and the holiday text of a day.
class Feiertage
{
public:
    static constexpr qsizetype kErsteLandSpalte = 5;

    // Easter Sunday of a year of the Gregorian calendar (invalid date for years < 1).
    static QDate Ostern(int jahr);
    // Date of row `zeile` of a table in the year, invalid when the row does not fall
    // in that year or cannot be read.
    static QDate Zeilendatum(const HolTabelle& tabelle, qsizetype zeile, int jahr);

    // Clears both tables, loads "additional.hol" and the country file (a file name in
    // the data folder; empty for none) when they exist, and keeps the chosen state
    // (-1 for none) and the "1"/"0" flag strings.
    void FeiertageLaden(const QString& datenordner, const QString& landDatei, int bundesland,
                        const QString& additionalFlags, const QString& spezialFlags);
    void setTabellen(HolTabelle land, HolTabelle additional);
    void setBundesland(int bundesland) { m_bundesland = bundesland; }
    void setAdditionalFlags(const QString& flags) { m_additionalFlags = flags; }
    void setSpezialFlags(const QString& flags) { m_spezialFlags = flags; }

    // Names every holiday and special day of the date. A text beginning with "#" marks
    // a public holiday, one beginning with "*" a day drawn like a weekend.
    QString FeiertagsText(const QDate& datum) const;
    static bool istGesetzlich(const QString& feiertagsText) { return feiertagsText.startsWith(u'#'); }

    const HolTabelle& landTabelle() const { return m_land; }
    const HolTabelle& additionalTabelle() const { return m_additional; }
    int bundesland() const { return m_bundesland; }
    const QString& additionalFlags() const { return m_additionalFlags; }
    const QString& spezialFlags() const { return m_spezialFlags; }

    // Names of the rows of the additional table, in row order (one flag each).
    QStringList additionalNamen() const;

    // The country tables of a folder: every "*.hol" but "additional.hol", named by the
    // file name without ".hol", in German alphabetical order.
    static QStringList laender(const QString& ordner);
    // The states offered by a country table file (none when it is missing or too small).
    static QStringList bundeslaender(const QString& landDateiPfad);

    // Flag number `nummer` (1-based) of a flag string; a missing character is "0".
    static bool flag(const QString& flags, qsizetype nummer);
    static QString flagsText(const QList<bool>& flags);

private:
    struct Zeile
    {
        QString name;
        FeiertagsRegel regel;
        qsizetype nummer = 0; // row in its table
    };

    static QList<Zeile> lesbareZeilen(const HolTabelle& tabelle);

    HolTabelle m_land;
    HolTabelle m_additional;
    QList<Zeile> m_landZeilen;
    QList<Zeile> m_additionalZeilen;
    int m_bundesland = -1;
    QString m_additionalFlags;
    QString m_spezialFlags;
};

} // namespace tirsanel
