/*
 * Builds the notice text from the calendar's days, one indented line per appointment. It also
 * decides, from the settings and the start situation, whether the notice is shown, with which
 * signals, and whether an autostart then ends or hides.
 */
#include "StartHinweis.h"

#include "calendar/CalendarMath.h"
#include "calendar/Kalender.h"
#include "storage/Einstellungen.h"

namespace tirsanel::StartHinweis {

namespace {

constexpr double kHatUhrzeit = 0.000000001; // of a day

QString suffix(quint8 typ)
{
    switch (typ) {
    case TerminTyp::Jaehrlich:
        return QStringLiteral(" (JT)");
    case TerminTyp::Mehrtaegig:
        return QStringLiteral(" (MT)");
    case TerminTyp::Serie:
        return QStringLiteral(" (ST)");
    case TerminTyp::Aufgabe:
        return QStringLiteral(" (Aufgabe)");
    default:
        return QString();
    }
}

QString zeile(const TTermin& t, int jahr)
{
    QString z = QStringLiteral("    ");
    // DatumZeit counts days, with the time of day as the fraction. A fraction above kHatUhrzeit
    // means a time was given, and the line then starts with it as HH:mm.
    if (t.DatumZeit - std::trunc(t.DatumZeit) > kHatUhrzeit)
        z += timeOf(t.DatumZeit).toString(QStringLiteral("HH:mm")) + u' ';
    // Yearly entries go through CalcAge with the year of the day shown.
    z += t.Typ == TerminTyp::Jaehrlich ? CalcAge(t.Text, jahr) : t.Text;
    return z + suffix(t.Typ) + u'\n';
}

QString tagesZeilen(Kalender& kalender, const QDate& tag)
{
    const Sichtbarkeit& sicht = kalender.sichtbarkeit();
    QString zeilen;
    for (const TerminPtr& t : kalender.GetTag(tag)->termine) {
        if (t->Typ == TerminTyp::Feiertag || t->Typ == TerminTyp::Tagesfarbe || !sicht.KatAktiviert(t->k))
            continue;
        zeilen += zeile(*t, tag.year());
    }
    return zeilen;
}

} // namespace

QString tagesLabel(int tageVoraus)
{
    switch (tageVoraus) {
    case 0:
        return QStringLiteral("Heute:");
    case 1:
        return QStringLiteral("Morgen:");
    case 2:
        return QStringLiteral("Übermorgen:");
    default:
        return QStringLiteral("In ") + QString::number(tageVoraus) + QStringLiteral(" Tagen:");
    }
}

QString text(Kalender& kalender, const QDate& heute, int anzTage)
{
    QString text;
    // anzTage counts days after today: 2 covers today, tomorrow and the day after. Days without
    // lines get no label.
    for (int k = 0; k <= anzTage; ++k) {
        const QString zeilen = tagesZeilen(kalender, heute.addDays(k));
        if (!zeilen.isEmpty())
            text += tagesLabel(k) + u'\n' + zeilen + u'\n';
    }
    return text;
}

Schritte entscheiden(const Einstellungen& e, const Lage& lage)
{
    Schritte s;
    s.gemerkterTag = e.NurEinmalTermineZeigenTag;
    // With none of these five options on, nothing runs, and the stored day stays as it was.
    s.laeuft = e.HideMode || e.SilentMode || e.Meldung || e.ShowBallon || e.sound;
    if (!s.laeuft)
        return s;
    // With the show-once option, a notice already given today is not repeated. The day is stored
    // even when nothing is shown.
    const bool darf = !(e.NurEinmalTermineZeigen && e.NurEinmalTermineZeigenTag == lage.heute);
    s.gemerkterTag = lage.heute;
    s.zeigen = darf && !lage.textLeer;
    if (s.zeigen) {
        s.klang = e.sound;
        // The message box is left out during the rebuild at the change of day.
        s.meldung = e.Meldung && !lage.tagesWechsel;
        s.sprechblase = e.ShowBallon;
        s.beenden = !lage.strgGedrueckt && lage.autostarted && e.SilentMode && e.SilentModeAlwaysClose;
        return s;
    }
    // Holding Ctrl or a manual start keeps the window. Only an autostart without Ctrl ends (silent
    // mode) or goes to the tray (hide mode).
    if (!lage.strgGedrueckt && lage.autostarted) {
        s.beenden = e.SilentMode;
        s.verstecken = !e.SilentMode && e.HideMode;
    }
    return s;
}

} // namespace tirsanel::StartHinweis
