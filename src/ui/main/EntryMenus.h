#pragma once

#include "calendar/TerminBefehle.h"

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QPoint;

namespace tirsanel {

class DayList;
class ExchangeController;
class Kalender;

// The day list's context menu and the entry popup menu, built from the entry commands'
// menu tables, and the state the commands act on: the current day, the marked days and
// the entry the popup belongs to.
class EntryMenus : public QObject
{
    Q_OBJECT
public:
    EntryMenus(Kalender& kalender, DayList& dayList, TerminBefehle& befehle, ExchangeController& exchange,
               QObject* parent = nullptr);

    // The day menu's actions live on the list: their shortcuts work whenever it has the
    // focus, not only while the menu is open.
    void tagesAktionenAnlegen();
    // Hands the list's current day and selection to the commands; no popup target.
    void befehlsstandSetzen();
    void tagesMenueZeigen(const QPoint& global);
    void terminMenueZeigen(const QPoint& global);
    // Items another feature adds below the day menu's own (the subscriptions).
    void setTagesMenueErgaenzung(std::function<void(QMenu&)> ergaenzung) { m_ergaenzung = std::move(ergaenzung); }

private:
    void tagesBefehl(Befehl befehl);

    Kalender& m_kalender;
    DayList& m_dayList;
    TerminBefehle& m_befehle;
    ExchangeController& m_exchange;
    QList<QAction*> m_tagesAktionen; // the day menu's items, in menu order
    std::function<void(QMenu&)> m_ergaenzung;
};

} // namespace tirsanel
