#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tirsanel {

// Everything the day context menu and the entry popup menu can do.
enum class Befehl
{
    NeuerTermin,
    NeuerMehrtaegigerTermin,
    NeuerJaehrlicherTermin,
    NeuerSerientermin,
    NeuerFeiertag,
    TagesNotiz,
    TermineSortieren,
    Tagesfarbe,
    MarkierteTageDrucken,
    MarkierteTageAlsText,
    NotizenKopieren,
    MarkierteTageAlsJpg,
    MarkierteTermineExportieren,
    MarkierteTageZwischenablage,
    Bearbeiten,
    Loeschen,
    Erledigt,
    Duplizieren,
    Exportieren,
};

// One item of a menu, so that the window builds its menus from data. A separator
// has no name and no command.
struct MenuEintrag
{
    QString name;                 // control name, e.g. "NeuenTermin1"
    QString text;                 // caption as shown
    QString kuerzel;              // shortcut in QKeySequence's portable text; empty for none
    std::optional<Befehl> befehl; // none for a separator
    bool immerAus = false;        // shown but never enabled
    bool abhakbar = false;        // carries a check mark (duplicate mode)

    bool trenner() const { return !befehl.has_value(); }
};

// The popup menu of the calendar list, in menu order.
QList<MenuEintrag> tagesKontextMenue();
// The popup menu of an entry (calendar and task lists), in menu order.
QList<MenuEintrag> terminPopupMenue();
// Whether an item of the day menu is enabled while `markierteZeilen` rows are selected.
bool tagesMenueAktiv(Befehl befehl, int markierteZeilen);

} // namespace tirsanel
