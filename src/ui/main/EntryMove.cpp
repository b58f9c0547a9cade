/*
 * Keeps the state of one entry move at a time. starten records the entry, its start row and its
 * day, and makes the start row the first target. zielSetzen and mausZiehen move the target and
 * report whether it changed. ablegen and abbrechen both end the move through beenden, which resets
 * every field to its idle value, restores the viewport's cursor and hides the hint.
 */
#include "EntryMove.h"

#include "MoveHint.h"

#include <QWidget>

namespace tirsanel {

EntryMove::EntryMove(QWidget* viewport, QWidget* hintParent)
    : m_viewport(viewport), m_hint(new MoveHint(hintParent))
{
}

void EntryMove::starten(const TerminPtr& termin, int zeile, const QDate& datum, bool mitMaus)
{
    m_aktiv = true;
    m_maus = mitMaus;
    m_termin = termin;
    m_startzeile = zeile;
    m_startdatum = datum;
    m_zielzeile = zeile;
    if (mitMaus)
        m_viewport->setCursor(Qt::DragMoveCursor);
}

bool EntryMove::zielSetzen(int zeile)
{
    if (zeile == m_zielzeile)
        return false;
    m_zielzeile = zeile;
    return true;
}

bool EntryMove::mausZiehen(int zeile, const QPoint& global)
{
    const bool neu = zielSetzen(zeile);
    hinweisZeigen(global);
    m_viewport->setCursor(Qt::DragMoveCursor);
    return neu;
}

void EntryMove::hinweisZeigen(const QPoint& global) const
{
    if (m_termin)
        m_hint->zeigen(m_termin->Text, global);
}

std::optional<EntryMove::Drop> EntryMove::ablegen(int ziel)
{
    // These are copied before beenden clears the members. A drop on row -1 or on the start row
    // yields no Drop.
    const TerminPtr termin = m_termin;
    const int start = m_startzeile;
    const QDate von = m_startdatum;
    beenden();
    if (ziel < 0 || !termin || ziel == start)
        return std::nullopt;
    return Drop{termin, von, ziel};
}

bool EntryMove::abbrechen()
{
    if (!m_aktiv)
        return false;
    beenden();
    return true;
}

void EntryMove::beenden()
{
    m_aktiv = false;
    m_maus = false;
    m_termin.reset();
    m_startzeile = -1;
    m_startdatum = QDate();
    m_zielzeile = -1;
    m_viewport->unsetCursor();
    m_hint->verbergen();
}

} // namespace tirsanel
