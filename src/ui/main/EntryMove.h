#pragma once

#include "model/TTermin.h"

#include <QDate>
#include <optional>

class QPoint;
class QWidget;

namespace tirsanel {

class MoveHint;

// Moving an entry to another day of the day list, by dragging it with the mouse or by
// Ctrl+Up/Down: the entry, the row and day it came from, the row it would land on, the
// hint with its text beside the pointer and the drag cursor.
class EntryMove
{
public:
    // Where a move ended on another row: the command moves `termin` from `von` to that row's day.
    struct Drop
    {
        TerminPtr termin;
        QDate von;
        int zielzeile = -1;
    };

    // `viewport` gets the drag cursor; the hint is a child of `hintParent`.
    EntryMove(QWidget* viewport, QWidget* hintParent);

    bool aktiv() const { return m_aktiv; }
    bool mitMaus() const { return m_maus; }
    const TerminPtr& termin() const { return m_termin; }
    int zielzeile() const { return m_zielzeile; }
    MoveHint* hint() const { return m_hint; }

    // Takes `termin` of row `zeile` (day `datum`) up; the row is its first target.
    void starten(const TerminPtr& termin, int zeile, const QDate& datum, bool mitMaus);
    // The row under the pointer or the focused row; true when the target changed.
    bool zielSetzen(int zeile);
    // The pointer drags the entry over row `zeile` (-1: none) at the screen point `global`:
    // the row becomes the target, the hint follows; true when the target changed.
    bool mausZiehen(int zeile, const QPoint& global);
    // Shows the entry's text at the screen point `global`.
    void hinweisZeigen(const QPoint& global) const;
    // Ends the move on row `ziel` (-1: nowhere). A drop back on the start row moves nothing.
    std::optional<Drop> ablegen(int ziel);
    // Ends a running move without moving anything; false when none was running.
    bool abbrechen();

private:
    void beenden();

    QWidget* m_viewport;
    MoveHint* m_hint;
    bool m_aktiv = false;
    bool m_maus = false;
    TerminPtr m_termin;
    int m_startzeile = -1;
    QDate m_startdatum;
    int m_zielzeile = -1;
};

} // namespace tirsanel
