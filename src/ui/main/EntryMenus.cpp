/*
 * Connects the day list's context menu and shortcuts to the command layers. tagesAktionenAnlegen
 * creates one action on the day list for each non-separator entry of tagesKontextMenue.
 * tagesMenueZeigen reuses those actions by position, so both must see the same entries in the same
 * order. Before a day command runs, befehlsstandSetzen hands the current day and the selected
 * dates to TerminBefehle. Copying the marked days is handled here; the exchange controller gets
 * the other commands first, and TerminBefehle only runs those it declines. The entry menu is built
 * afresh on each call.
 */
#include "EntryMenus.h"

#include "calendar/Kalender.h"
#include "calendar/MarkierteTageText.h"
#include "ui/exchange/ExchangeController.h"
#include "ui/main/DayList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace tirsanel {

EntryMenus::EntryMenus(Kalender& kalender, DayList& dayList, TerminBefehle& befehle,
                       ExchangeController& exchange, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_dayList(dayList), m_befehle(befehle), m_exchange(exchange)
{
}

void EntryMenus::befehlsstandSetzen()
{
    m_befehle.setAktuellerTag(m_dayList.aktuellerTag());
    QList<QDate> tage;
    for (int row : m_dayList.selectedRows())
        tage.append(m_dayList.dateOfRow(row));
    m_befehle.setMarkierteTage(tage);
    m_befehle.setPopupZiel(-1);
}

void EntryMenus::tagesAktionenAnlegen()
{
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (e.trenner())
            continue;
        auto* a = new QAction(e.text, &m_dayList);
        a->setObjectName(e.name);
        if (!e.kuerzel.isEmpty())
            a->setShortcut(QKeySequence(e.kuerzel));
        // The shortcuts act only while the day list itself has the focus.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setEnabled(!e.immerAus);
        m_dayList.addAction(a);
        // Every non-separator entry is dereferenced for its command here, so each one must carry a
        // command.
        const Befehl befehl = *e.befehl;
        connect(a, &QAction::triggered, this, [this, befehl] { tagesBefehl(befehl); });
        m_tagesAktionen.append(a);
    }
}

void EntryMenus::tagesBefehl(Befehl befehl)
{
    // A shortcut may come while more rows are selected than the command takes.
    if (!tagesMenueAktiv(befehl, m_dayList.selectedCount()))
        return;
    befehlsstandSetzen();
    // Copies the selected days' entries as text, filtered through the calendar's visibility rules
    // and joined with CRLF. This command never reaches the exchange controller or TerminBefehle.
    if (befehl == Befehl::MarkierteTageZwischenablage) {
        QList<TagPtr> tage;
        for (int row : m_dayList.selectedRows())
            tage.append(m_kalender.GetTag(m_dayList.dateOfRow(row)));
        const Sichtbarkeit& sicht = m_kalender.sichtbarkeit();
        QApplication::clipboard()->setText(MarkierteTageText::zeilen(tage, [&sicht](const TTermin& t) {
                                               return sicht.showThisT(t);
                                           }).join(QStringLiteral("\r\n")));
        return;
    }
    if (m_exchange.tagesBefehl(befehl))
        return;
    m_befehle.ausfuehren(befehl);
}

void EntryMenus::tagesMenueZeigen(const QPoint& global)
{
    befehlsstandSetzen();
    QMenu menu(&m_dayList);
    const int markiert = m_dayList.selectedCount();
    int i = 0;
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (e.trenner()) {
            menu.addSeparator();
            continue;
        }
        // i counts only non-separators, which matches the order in which tagesAktionenAnlegen
        // appended the actions.
        QAction* a = m_tagesAktionen.at(i++);
        a->setEnabled(!e.immerAus && tagesMenueAktiv(*e.befehl, markiert));
        menu.addAction(a);
    }
    // Further items, if set, are added after the standard ones.
    if (m_ergaenzung)
        m_ergaenzung(menu);
    menu.exec(global);
    // The shortcuts stay on; the command checks the selection when it comes.
    int k = 0;
    for (const MenuEintrag& e : tagesKontextMenue()) {
        if (!e.trenner())
            m_tagesAktionen[k++]->setEnabled(!e.immerAus);
    }
}

void EntryMenus::terminMenueZeigen(const QPoint& global)
{
    // The menu is built anew each time and destroyed on return, and its actions and connections go
    // with it.
    QMenu menu(&m_dayList);
    for (const MenuEintrag& e : terminPopupMenue()) {
        if (e.trenner()) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(e.text);
        a->setObjectName(e.name);
        a->setEnabled(!e.immerAus);
        if (e.abhakbar) {
            a->setCheckable(true);
            // The checkable entry shows the duplicate mode as it stands when the menu opens.
            a->setChecked(m_befehle.duplizierModus());
        }
        const Befehl befehl = *e.befehl;
        connect(a, &QAction::triggered, this, [this, befehl] { m_befehle.ausfuehren(befehl); });
    }
    menu.exec(global);
}

} // namespace tirsanel
