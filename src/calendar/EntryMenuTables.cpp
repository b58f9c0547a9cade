/*
 * Describes the two entry menus as data: helpers build MenuEintrag values, the two table functions
 * list the items in menu order, and tagesMenueAktiv decides the enabled state of a day-menu item
 * from its command and the number of selected rows.
 */
#include "EntryMenuTables.h"

namespace tirsanel {

namespace {

// Name and shortcut are Latin-1 literals; the default empty shortcut means none.
MenuEintrag eintrag(const char* name, const QString& text, Befehl befehl, const char* kuerzel = "")
{
    MenuEintrag e;
    e.name = QString::fromLatin1(name);
    e.text = text;
    e.kuerzel = QString::fromLatin1(kuerzel);
    e.befehl = befehl;
    return e;
}

// A default MenuEintrag has no befehl, so its trenner() is true.
MenuEintrag trenner()
{
    return {};
}

} // namespace

QList<MenuEintrag> tagesKontextMenue()
{
    MenuEintrag sortieren =
        eintrag("erminesortieren2", QStringLiteral("Termine sortieren"), Befehl::TermineSortieren, "Ctrl+S");
    // Shown but disabled; tagesMenueAktiv returns false for this command as well.
    sortieren.immerAus = true;
    return {
        eintrag("NeuenTermin1", QStringLiteral("Neuer Termin"), Befehl::NeuerTermin, "Ins"),
        eintrag("NeuenmehrtgigenTermin1", QStringLiteral("Neuer mehrtägiger Termin"),
                Befehl::NeuerMehrtaegigerTermin),
        eintrag("NeuenjhrlichenTermin1", QStringLiteral("Neuer jährlicher Termin"),
                Befehl::NeuerJaehrlicherTermin, "Ctrl+Ins"),
        eintrag("NeuerSerientermin1", QStringLiteral("Neuer Serientermin"), Befehl::NeuerSerientermin),
        eintrag("NeuerFeiertag1", QStringLiteral("Neuer Feiertag"), Befehl::NeuerFeiertag),
        eintrag("NeueNotiz1", QStringLiteral("TagesNotiz erstellen/ändern    (Strg.+Leertaste)"),
                Befehl::TagesNotiz),
        trenner(),
        sortieren,
        eintrag("agesfarbeauswhlen1", QStringLiteral("Tagesfarbe auswählen..."), Befehl::Tagesfarbe),
        trenner(),
        eintrag("MarkierteTermineDrucken1", QStringLiteral("Markierte Tage drucken..."),
                Befehl::MarkierteTageDrucken, "Ctrl+D"),
        eintrag("MarkierteTerminealsTextdrucken1", QStringLiteral("Markierte Tage als Text drucken..."),
                Befehl::MarkierteTageAlsText, "Ctrl+T"),
        eintrag("NotizendermarkierenTage1", QStringLiteral("Notizen in ein gemeinsames Dokument kopieren"),
                Befehl::NotizenKopieren),
        trenner(),
        eintrag("MarkierteTagealsJPGBildexportieren1",
                QStringLiteral("Markierte Tage als JPG-Bild exportieren..."), Befehl::MarkierteTageAlsJpg,
                "Ctrl+J"),
        eintrag("mark1", QStringLiteral("Markierte eingeblendete Termine exportieren..."),
                Befehl::MarkierteTermineExportieren, "Ctrl+E"),
        eintrag("MarkierteeingeblendeteTermineindieZwischenablagekopieren1",
                QStringLiteral("Markierte Tage in die Zwischenablage"), Befehl::MarkierteTageZwischenablage,
                "Ctrl+C"),
    };
}

QList<MenuEintrag> terminPopupMenue()
{
    MenuEintrag duplizieren = eintrag("Duplizieren1", QStringLiteral("Duplizieren"), Befehl::Duplizieren);
    // This is the only popup item that can carry a check mark.
    duplizieren.abhakbar = true;
    return {
        eintrag("TPMedit", QStringLiteral("Bearbeiten..."), Befehl::Bearbeiten),
        eintrag("TPMdelete", QStringLiteral("Löschen"), Befehl::Loeschen),
        eintrag("Erledigt1", QStringLiteral("Erledigt"), Befehl::Erledigt),
        trenner(),
        duplizieren,
        eintrag("Exportieren1", QStringLiteral("Exportieren"), Befehl::Exportieren),
    };
}

bool tagesMenueAktiv(Befehl befehl, int markierteZeilen)
{
    switch (befehl) {
    case Befehl::TermineSortieren:
        // Matches the sort item's immerAus flag.
        return false;
    case Befehl::NeuerJaehrlicherTermin:
    case Befehl::NeuerSerientermin:
    case Befehl::TagesNotiz:
        // Enabled with 0 or 1 selected rows, disabled with 2 or more.
        return markierteZeilen < 2;
    default:
        return true;
    }
}

} // namespace tirsanel
