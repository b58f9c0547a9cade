/*
 * Turns a key press of the day list into a Befehl without touching the list. deuten reads the key,
 * the Ctrl modifier and a snapshot Lage of the list, and returns the Aktion together with the
 * target row or the move step; the list carries the Befehl out. A running move claims every key
 * except Ctrl combinations, and Enter, Space and Delete depend on whether a day is fetched and an
 * entry is selected.
 */
#include "DayListKeys.h"

#include <algorithm>

namespace tirsanel::daylistkeys {

namespace {

bool istEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

Befehl fokus(int zeile)
{
    return {Aktion::FokusBewegen, zeile, 0};
}

Befehl nur(Aktion a)
{
    return {a, -1, 0};
}

// Ctrl+Up/Down: moves the selected entry (or goes on with a keyboard move); a mouse move
// or no selected entry leaves it a plain move of the focus.
Befehl strgPfeil(int richtung, const Lage& l)
{
    // A keyboard move already running, or a selected entry with no move yet, gives Verschieben.
    // During a mouse move both tests fail, so Ctrl+Up/Down only moves the focus.
    if ((l.verschiebung && !l.verschiebungMitMaus) || (l.terminGewaehlt && !l.verschiebung))
        return {Aktion::Verschieben, -1, richtung};
    return fokus(l.aktuelleZeile + richtung);
}

Befehl enter(bool ctrl, const Lage& l)
{
    if (ctrl)
        return nur(l.hatTag ? Aktion::NeuerTermin : Aktion::Nichts);
    if (l.terminGewaehlt)
        return nur(Aktion::TerminAendern);
    return nur(l.hatTag && l.tagHatTermine ? Aktion::ErstenTerminWaehlen : Aktion::Nichts);
}

Befehl leertaste(bool ctrl, const Lage& l)
{
    if (!l.hatTag)
        return nur(Aktion::Nichts);
    return nur(ctrl ? Aktion::NotizOeffnen : Aktion::Abhaken);
}

} // namespace

Befehl deuten(int key, Qt::KeyboardModifiers mods, const Lage& l)
{
    const bool ctrl = mods & Qt::ControlModifier;
    // During a move every key ends it: Enter drops the entry, anything else cancels.
    if (l.verschiebung && !ctrl)
        return nur(istEnter(key) ? Aktion::VerschiebungAblegen : Aktion::VerschiebungAbbrechen);
    // Ctrl keys pass the move check above, so Ctrl+Up/Down can carry on a keyboard move.
    if (ctrl && (key == Qt::Key_Up || key == Qt::Key_Down))
        return strgPfeil(key == Qt::Key_Down ? 1 : -1, l);

    switch (key) {
    case Qt::Key_Right:
        // Right steps on even with no entry selected, whereas Left needs a selected entry.
        return nur(Aktion::TerminWeiter);
    case Qt::Key_Left:
        return nur(l.terminGewaehlt ? Aktion::TerminZurueck : Aktion::Nichts);
    case Qt::Key_Down:
        return l.terminGewaehlt ? nur(Aktion::TerminWeiter) : fokus(l.aktuelleZeile + 1);
    case Qt::Key_Up:
        return l.terminGewaehlt ? nur(Aktion::TerminZurueck) : fokus(l.aktuelleZeile - 1);
    case Qt::Key_PageDown:
        // The step never drops below 1: with seitenSchritt 0 and current row 10, Page Down focuses
        // row 11. The row is not clamped here.
        return fokus(l.aktuelleZeile + std::max(1, l.seitenSchritt));
    case Qt::Key_PageUp:
        return fokus(l.aktuelleZeile - std::max(1, l.seitenSchritt));
    case Qt::Key_Home:
        return fokus(0);
    case Qt::Key_End:
        return fokus(l.zeilen - 1);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return enter(ctrl, l);
    case Qt::Key_Space:
        return leertaste(ctrl, l);
    case Qt::Key_Delete:
        return nur(l.hatTag ? Aktion::Loeschen : Aktion::Nichts);
    case Qt::Key_Menu:
        return nur(Aktion::Kontextmenue);
    case Qt::Key_A:
        // Plain A is Ignorieren rather than Nichts, so the main window's shortcuts still receive
        // it.
        return nur(ctrl ? Aktion::AlleMarkieren : Aktion::Ignorieren);
    default:
        return nur(Aktion::Ignorieren);
    }
}

} // namespace tirsanel::daylistkeys
