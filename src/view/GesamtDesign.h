/*
 * Defines the design data: plain structs of integers, flags, colours and fonts, nested as
 * GesamtDesign, then lists, then element settings, with defaults that stand when nothing is read.
 * Each struct's felder template names every field once for any visitor, so the JSON reader and
 * writer share one list of member names. The order within felder decides which missing member a
 * read reports first, and adding a field there makes files without it fail to load, since the
 * reader requires every non-optional member.
 */
#pragma once

#include <QString>

namespace tirsanel {

// Colours in designs are TColor values 0x00BBGGRR.
using TColor = qint32;

// A design font. `size` is in points as seen on a 96 dpi screen.
struct TFont2
{
    // Stored as points on a 96 dpi screen; schriftFuer turns it into a pixel size for each device.
    qint32 size = 9;
    // Empty leaves the family to the default font; it is the only field read through optional.
    QString name;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    // Not part of a QFont; the drawing code sets it on the pen.
    TColor color = 0;

    // The visitor must provide operator()(name, field) and optional(name, QString); the names
    // given here are the JSON member names.
    template <class V> void felder(V& v)
    {
        v("size", size);
        v.optional("name", name);
        v("bold", bold);
        v("italic", italic);
        v("underlined", underlined);
        v("color", color);
    }
};

// Row-wide settings of a design: sizes and the background colours of each day kind.
struct NDTagGenerell
{
    qint32 I_BreiteFarbverlaufHeuteMarkierung = 60; // kept for the file format only
    qint32 I_Standardhoehe = 40;
    qint32 I_HoehenBerechnung = 3;
    qint32 I_MonatsUeberschriftsBalkenHoehe = 24;
    qint32 I_NotizsymbolX = 0;
    qint32 I_NotizsymbolY = 0;
    // 16777215 is 0x00FFFFFF, white in the 0x00BBGGRR layout, so all twelve row backgrounds
    // default to white.
    TColor C_Wochentag = 16777215;
    TColor C_Samstag = 16777215;
    TColor C_Sonntag = 16777215;
    TColor C_Feiertag = 16777215;
    // Variants 2 and 3 become palette slots 1 and 2 of each kind in DesignVerwaltung;
    // hintergrundSlot picks the variant by month.
    TColor C_Wochentag2 = 16777215;
    TColor C_Samstag2 = 16777215;
    TColor C_Sonntag2 = 16777215;
    TColor C_Feiertag2 = 16777215;
    TColor C_Wochentag3 = 16777215;
    TColor C_Samstag3 = 16777215;
    TColor C_Sonntag3 = 16777215;
    TColor C_Feiertag3 = 16777215;
    // 12632256 is 0x00C0C0C0, a mid gray.
    TColor C_MonatsUeberschriftsBalken = 12632256;
    // 65535 is 0x0000FFFF: red and green full, blue none, i.e. yellow.
    TColor C_HeutemarkierungHG = 65535;
    // 16777088 is 0x00FFFF80: red 128, green and blue 255.
    TColor C_MarkierterTagHG = 16777088;
    TColor C_MarkierterTagRahmenTerminMarkiert = 0; // kept for the file format only

    // Every entry listed here must be present in a file, including the two kept only for the
    // format.
    template <class V> void felder(V& v)
    {
        v("I_BreiteFarbverlaufHeuteMarkierung", I_BreiteFarbverlaufHeuteMarkierung);
        v("I_Standardhoehe", I_Standardhoehe);
        v("I_HoehenBerechnung", I_HoehenBerechnung);
        v("I_MonatsUeberschriftsBalkenHoehe", I_MonatsUeberschriftsBalkenHoehe);
        v("I_NotizsymbolX", I_NotizsymbolX);
        v("I_NotizsymbolY", I_NotizsymbolY);
        v("C_Wochentag", C_Wochentag);
        v("C_Samstag", C_Samstag);
        v("C_Sonntag", C_Sonntag);
        v("C_Feiertag", C_Feiertag);
        v("C_Wochentag2", C_Wochentag2);
        v("C_Samstag2", C_Samstag2);
        v("C_Sonntag2", C_Sonntag2);
        v("C_Feiertag2", C_Feiertag2);
        v("C_Wochentag3", C_Wochentag3);
        v("C_Samstag3", C_Samstag3);
        v("C_Sonntag3", C_Sonntag3);
        v("C_Feiertag3", C_Feiertag3);
        v("C_MonatsUeberschriftsBalken", C_MonatsUeberschriftsBalken);
        v("C_HeutemarkierungHG", C_HeutemarkierungHG);
        v("C_MarkierterTagHG", C_MarkierterTagHG);
        v("C_MarkierterTagRahmenTerminMarkiert", C_MarkierterTagRahmenTerminMarkiert);
    }
};

// Anchor values of elements and entry lists.
namespace Ausrichtung {
inline constexpr int Anfang = 0; // row top / left (+ offset); text starts at the anchor
inline constexpr int Mitte = 1;  // row middle (+ offset); text centred
inline constexpr int Ende = 2;   // row bottom / right (- offset); text ends at the anchor
} // namespace Ausrichtung

// One single text element of a day row.
struct NDEinzelTagInfos
{
    // B_ fields must be JSON true or false; the numbers 0 and 1 are rejected.
    bool B_Sichtbar = true;
    qint32 I_NurAndeuten = 0;
    qint32 I_Yrandausrichtung = 0;
    qint32 I_Xrandausrichtung = 0;
    qint32 I_randY = 0;
    qint32 I_randX = 0;
    qint32 I_TextAusrichtungX = 0;
    qint32 I_TextAusrichtungY = 0;
    // Read as a nested object; a fault inside names the full path, e.g.
    // "EinzelTagInfos.ETI_Mond.F_Font.size".
    TFont2 F_Font;
    // 0 is black in the TColor layout.
    TColor C_SchattenFarbe = 0;
    qint32 I_SchattenBreite = 0;

    template <class V> void felder(V& v)
    {
        v("B_Sichtbar", B_Sichtbar);
        v("I_NurAndeuten", I_NurAndeuten);
        v("I_Yrandausrichtung", I_Yrandausrichtung);
        v("I_Xrandausrichtung", I_Xrandausrichtung);
        v("I_randY", I_randY);
        v("I_randX", I_randX);
        v("I_TextAusrichtungX", I_TextAusrichtungX);
        v("I_TextAusrichtungY", I_TextAusrichtungY);
        v("F_Font", F_Font);
        v("C_SchattenFarbe", C_SchattenFarbe);
        v("I_SchattenBreite", I_SchattenBreite);
    }
};

// One NDEinzelTagInfos per text element of a day row, plus one flag; each element is a required
// nested object.
struct NDEinzelTagInfoListe
{
    NDEinzelTagInfos ETI_TageszahlMoFr;
    NDEinzelTagInfos ETI_TageszahlSa;
    NDEinzelTagInfos ETI_TageszahlSo;
    NDEinzelTagInfos ETI_TageszahlFt;
    NDEinzelTagInfos ETI_WochentagMoFr;
    NDEinzelTagInfos ETI_WochentagSa;
    NDEinzelTagInfos ETI_WochentagSo;
    NDEinzelTagInfos ETI_WochentagFt;
    NDEinzelTagInfos ETI_Monatsname;
    // The only non-object member of the list, read as true or false between the element objects.
    bool B_WochentagLangOderKurz = false;
    NDEinzelTagInfos ETI_WochenNummer;
    NDEinzelTagInfos ETI_WochenNummerJahr;
    NDEinzelTagInfos ETI_TagImJahrNummer;
    NDEinzelTagInfos ETI_Mond;
    NDEinzelTagInfos ETI_BerechneteFeiertage;
    NDEinzelTagInfos ETI_MonatsUeberschrift;
    NDEinzelTagInfos ETI_MonatsUeberschriftJahreszahl;

    // Names here must match the file exactly, since the reader looks them up case-sensitively.
    template <class V> void felder(V& v)
    {
        v("ETI_TageszahlMoFr", ETI_TageszahlMoFr);
        v("ETI_TageszahlSa", ETI_TageszahlSa);
        v("ETI_TageszahlSo", ETI_TageszahlSo);
        v("ETI_TageszahlFt", ETI_TageszahlFt);
        v("ETI_WochentagMoFr", ETI_WochentagMoFr);
        v("ETI_WochentagSa", ETI_WochentagSa);
        v("ETI_WochentagSo", ETI_WochentagSo);
        v("ETI_WochentagFt", ETI_WochentagFt);
        v("ETI_Monatsname", ETI_Monatsname);
        v("B_WochentagLangOderKurz", B_WochentagLangOderKurz);
        v("ETI_WochenNummer", ETI_WochenNummer);
        v("ETI_WochenNummerJahr", ETI_WochenNummerJahr);
        v("ETI_TagImJahrNummer", ETI_TagImJahrNummer);
        v("ETI_Mond", ETI_Mond);
        v("ETI_BerechneteFeiertage", ETI_BerechneteFeiertage);
        v("ETI_MonatsUeberschrift", ETI_MonatsUeberschrift);
        v("ETI_MonatsUeberschriftJahreszahl", ETI_MonatsUeberschriftJahreszahl);
    }
};

// Layout of one list of entries in a row.
namespace Listenmodus {
inline constexpr int Untereinander = 0; // one under another, at most A per column
inline constexpr int Spalten = 1;       // one under another, spread over A columns
inline constexpr int Nebeneinander = 2; // side by side in one line
} // namespace Listenmodus

// Settings of one list of entries in a day row, with separate fonts for normal and marked entries.
struct NDTermineInfos
{
    bool B_Sichtbar = true;
    qint32 I_Yrandausrichtung = 0;
    qint32 I_Xrandausrichtung = 0;
    qint32 I_randY = 0;
    qint32 I_randX = 0;
    qint32 I_TextAusrichtungX = 0;
    qint32 I_TextAusrichtungY = 0;
    qint32 I_HintereinanderOderUntereinander = 0;
    qint32 I_AnzahlZeilenBzwSpalten = 0;
    qint32 I_AbstandZumNaechsten = 14;
    qint32 I_AbstandZumNaechstenSpalteZeile = 0;
    qint32 I_NurAndeuten = 0;
    TFont2 F_Font;
    TFont2 F_FontMarkiert;
    TColor C_SchattenFarbe = 0;
    qint32 I_SchattenBreite = 0;
    TColor C_MarkierungBoxHintergrundFarbe = 0; // kept for the file format only

    // Fields kept only for the file format are still read and written, so every file must carry
    // them.
    template <class V> void felder(V& v)
    {
        v("B_Sichtbar", B_Sichtbar);
        v("I_Yrandausrichtung", I_Yrandausrichtung);
        v("I_Xrandausrichtung", I_Xrandausrichtung);
        v("I_randY", I_randY);
        v("I_randX", I_randX);
        v("I_TextAusrichtungX", I_TextAusrichtungX);
        v("I_TextAusrichtungY", I_TextAusrichtungY);
        v("I_HintereinanderOderUntereinander", I_HintereinanderOderUntereinander);
        v("I_AnzahlZeilenBzwSpalten", I_AnzahlZeilenBzwSpalten);
        v("I_AbstandZumNaechsten", I_AbstandZumNaechsten);
        v("I_AbstandZumNaechstenSpalteZeile", I_AbstandZumNaechstenSpalteZeile);
        v("I_NurAndeuten", I_NurAndeuten);
        v("F_Font", F_Font);
        v("F_FontMarkiert", F_FontMarkiert);
        v("C_SchattenFarbe", C_SchattenFarbe);
        v("I_SchattenBreite", I_SchattenBreite);
        v("C_MarkierungBoxHintergrundFarbe", C_MarkierungBoxHintergrundFarbe);
    }
};

// Vertical bars of multi-day entries or day colours.
struct NDMehrtaegigeTermineInfos
{
    qint32 I_BalkenBreite = 6;
    TColor C_BalkenFarbe = 0; // kept for the file format only
    TFont2 F_Font;
    qint32 I_Xausrichtung = 0; // kept for the file format only
    qint32 I_randX = 0;
    qint32 I_RichtungTiefe = 0; // kept for the file format only
    qint32 I_AbstandZumNaechsten = 1;
    qint32 I_NurAndeuten = 0;

    // Also used for MTI_Tagesfarben, so both bar kinds share the same member names in the file.
    template <class V> void felder(V& v)
    {
        v("I_BalkenBreite", I_BalkenBreite);
        v("C_BalkenFarbe", C_BalkenFarbe);
        v("F_Font", F_Font);
        v("I_Xausrichtung", I_Xausrichtung);
        v("I_randX", I_randX);
        v("I_RichtungTiefe", I_RichtungTiefe);
        v("I_AbstandZumNaechsten", I_AbstandZumNaechsten);
        v("I_NurAndeuten", I_NurAndeuten);
    }
};

// Three entry lists and two bar settings, each a required nested object.
struct NDTermineInfoListe
{
    NDTermineInfos TI_NormaleTermine;
    NDTermineInfos TI_JaehrlicheTermine;
    NDTermineInfos TI_Serientermine;
    NDMehrtaegigeTermineInfos MTI_MehrtaegigeTermine;
    NDMehrtaegigeTermineInfos MTI_Tagesfarben;

    template <class V> void felder(V& v)
    {
        v("TI_NormaleTermine", TI_NormaleTermine);
        v("TI_JaehrlicheTermine", TI_JaehrlicheTermine);
        v("TI_Serientermine", TI_Serientermine);
        v("MTI_MehrtaegigeTermine", MTI_MehrtaegigeTermine);
        v("MTI_Tagesfarben", MTI_Tagesfarben);
    }
};

// One whole design of day rows, as read from a ".des" file.
struct GesamtDesign
{
    // Each of the three members is a required top-level JSON object.
    NDTagGenerell TagGenerell;
    NDEinzelTagInfoListe EinzelTagInfos;
    NDTermineInfoListe TermineInfos;

    // The entry point of both visitors: designAusJson and designZuJson call it at the top level
    // with an empty path.
    template <class V> void felder(V& v)
    {
        v("TagGenerell", TagGenerell);
        v("EinzelTagInfos", EinzelTagInfos);
        v("TermineInfos", TermineInfos);
    }
};

} // namespace tirsanel
