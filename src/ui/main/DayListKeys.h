#pragma once

#include <Qt>

namespace tirsanel {

// What the keys of the day list do, decided apart from carrying it out.
namespace daylistkeys {

enum class Aktion
{
    Ignorieren,          // not the list's key: the main window's shortcuts get it
    Nichts,              // the list's key, with nothing to do right now
    VerschiebungAblegen, // Enter during a keyboard or mouse move
    VerschiebungAbbrechen,
    Verschieben,  // Ctrl+Up/Down with an entry: move it by `schritt` rows
    FokusBewegen, // to row `zeile`, with the keys' modifiers
    TerminWeiter, // next visible entry, or on to the next row
    TerminZurueck,
    NeuerTermin,
    TerminAendern,
    ErstenTerminWaehlen,
    NotizOeffnen,
    Abhaken,  // the selected entry, or the day's only checkable one
    Loeschen, // the selected entry, or the day's first visible one
    Kontextmenue,
    AlleMarkieren,
};

// The state of the list that decides what a key does.
struct Lage
{
    int aktuelleZeile = -1;
    int zeilen = 0;
    int seitenSchritt = 1; // rows of a page (Page Up/Down)
    bool hatTag = false;   // a current day is fetched
    bool tagHatTermine = false;
    bool terminGewaehlt = false;
    bool verschiebung = false;
    bool verschiebungMitMaus = false;
};

struct Befehl
{
    Aktion aktion = Aktion::Ignorieren;
    int zeile = -1;  // FokusBewegen
    int schritt = 0; // Verschieben
};

Befehl deuten(int key, Qt::KeyboardModifiers mods, const Lage& lage);

} // namespace daylistkeys
} // namespace tirsanel
