/*
 * Applies calendar changes made outside the window, but not while a modal dialog is open: each
 * attempt then restarts a half-second single-shot timer, which tries again until no modal dialog
 * is left.
 */
#include "OutsideChanges.h"

#include "calendar/Kalender.h"

#include <QApplication>
#include <QTimer>

namespace tirsanel {

OutsideChanges::OutsideChanges(Kalender& kalender, QObject* parent) : QObject(parent), m_kalender(kalender)
{
    m_wiederholen = new QTimer(this);
    m_wiederholen->setSingleShot(true);
    m_wiederholen->setInterval(500);
    connect(m_wiederholen, &QTimer::timeout, this, &OutsideChanges::uebernehmen);
    connect(&m_kalender, &Kalender::termineVonAussenGeaendert, this, &OutsideChanges::uebernehmen);
    // The calendar's own signal is passed on as this object's uebernommen.
    connect(&m_kalender, &Kalender::termineUebernommen, this, &OutsideChanges::uebernommen);
}

void OutsideChanges::uebernehmen()
{
    if (QApplication::activeModalWidget()) {
        m_wiederholen->start();
        return;
    }
    m_kalender.aenderungenVonAussenUebernehmen();
}

} // namespace tirsanel
