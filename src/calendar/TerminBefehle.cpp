/*
 * Carries out the calendar's entry commands (create, edit, delete, move, duplicate, mark done,
 * clean up) on the calendar's entry list. A command fills the editor's shared form values, runs
 * the dialog, writes the result back into a TTermin, then saves and refreshes: it clears the day
 * cache or refills the calendar, fetches the current day record again and emits signals so that
 * views, alarms and task lists follow. Between calls it keeps the current day with its selected
 * entry, the popup target index into the full list, the marked days, and the duplicate source
 * remembered by index and UID. Entries from a subscribed calendar are refused for change and can
 * only be viewed or copied.
 */
#include "TerminBefehle.h"

#include "platform/Clock.h"

#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tirsanel {

namespace {

// The time of day of a date value as a fraction, so that moving or copying an entry
// keeps its time to the millisecond.
DateValue tageszeit(DateValue wert)
{
    // Date values count days, so the fraction is the time: 45000.75 gives 0.75, which is 18:00.
    return wert - std::trunc(wert);
}

QTime stundenMinuten(DateValue wert)
{
    // Seconds and milliseconds are dropped because the editor's time field shows hours and minutes
    // only.
    const QTime t = timeOf(wert);
    return QTime(t.hour(), t.minute());
}

QString datumText(const QDate& tag)
{
    // A fixed German pattern that does not depend on the locale, e.g. "03.03.2025".
    return tag.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

// The task list names for the editor's list choice, each once and in the order first seen; deleted
// tasks (del == 1) and tasks without a list give none.
QStringList aufgabenListen(const TerminListe& termine)
{
    QStringList namen;
    QSet<QString> gesehen;
    for (const TerminPtr& t : termine) {
        if (t->Typ != TerminTyp::Aufgabe || t->del == 1 || t->Liste.isEmpty() || gesehen.contains(t->Liste))
            continue;
        gesehen.insert(t->Liste);
        namen.append(t->Liste);
    }
    return namen;
}

// Only references are kept, so the calendar and the editor must outlive this object.
TerminBefehle::TerminBefehle(Kalender& kalender, TerminEditor& editor, QObject* parent)
    : QObject(parent), m_kalender(kalender), m_editor(editor)
{
}

QDate TerminBefehle::heute() const
{
    return Clock::instance().currentDate();
}

QString TerminBefehle::heuteText(const QDate& heute)
{
    // The German locale gives the full weekday name, e.g. "   Montag, 03.03.2025" with three
    // leading spaces.
    const QLocale deutsch(QLocale::German, QLocale::Germany);
    return QStringLiteral("   ") + deutsch.toString(heute, QStringLiteral("dddd")) + QStringLiteral(", ") +
           datumText(heute);
}

void TerminBefehle::setAktuellerTag(const TagPtr& tag)
{
    m_aktuellerTag = tag;
    // A new selection in the calendar makes the popup work on it again.
    m_popupZiel = -1;
}

QDate TerminBefehle::aktuellesDatum() const
{
    // With no day selected, today stands in.
    return m_aktuellerTag ? dateOf(m_aktuellerTag->date) : heute();
}

TerminPtr TerminBefehle::markierterTermin() const
{
    if (!m_aktuellerTag)
        return {};
    // selectedTermin is -1 for no selection; it and any index outside the day's entries give a
    // null entry.
    const int i = m_aktuellerTag->selectedTermin;
    if (i < 0 || i >= m_aktuellerTag->termine.size())
        return {};
    return m_aktuellerTag->termine.at(i);
}

void TerminBefehle::cacheLeeren()
{
    m_kalender.tage().TagCacheLeeren();
}

void TerminBefehle::neuFuellen()
{
    m_kalender.CneuFuellen();
}

// Fetches the day record again after a change, because the held one still lists the old entries.
// auswahl -2 keeps the previous selection by entry identity (-1 when the entry is gone); any other
// value is capped at the last row. Example: after the third of three rows is deleted, auswahl 2
// gives letzte 1, so row 1 is selected; on an empty day it gives -1.
void TerminBefehle::aktuellenTagNeuHolen(int auswahl)
{
    if (!m_aktuellerTag)
        return;
    // Read before the record is replaced, since markierterTermin looks at the held record.
    const TerminPtr vorher = markierterTermin();
    TagPtr neu = m_kalender.GetTag(dateOf(m_aktuellerTag->date));
    if (auswahl == -2) {
        neu->selectedTermin = vorher ? static_cast<qint32>(neu->termine.indexOf(vorher)) : -1;
    } else {
        const int letzte = static_cast<int>(neu->termine.size()) - 1;
        neu->selectedTermin = std::min(auswahl, letzte);
    }
    m_aktuellerTag = neu;
    Q_EMIT aktuellerTagNeu(neu);
}

// --- TerminAendern --------------------------------------------------------------------

bool TerminBefehle::editorAusfuehren(TTermin& t, const QString& titel, bool nurLesen)
{
    // Starts from the editor's current values so fields of other pages keep their last content,
    // then sets the page for the entry type and copies the entry in. Returns whether the dialog
    // was accepted; only an accepted, editable run writes the form back into t.
    TerminFormWerte w = m_editor.werte();
    w.titel = titel;
    w.nurLesen = nurLesen;
    w.herkunft = t.abo ? t.abo->name : QString();
    w.link = t.Links;
    // An out-of-range category leaves the form's previous category in place.
    if (t.k >= 0 && t.k < m_editor.kategorieAnzahl())
        w.kategorie = t.k;
    Q_EMIT verschiebenBeenden();

    switch (t.Typ) {
    case TerminTyp::Termin:
        w.seite = EditorSeite::Termin;
        w.T_date = dateOf(t.DatumZeit);
        w.t_time = stundenMinuten(t.DatumZeit);
        w.t_text = t.Text;
        w.t_checked = t.checked;
        w.t_checkable = t.checkable;
        break;
    case TerminTyp::Jaehrlich:
        w.seite = EditorSeite::Jaehrlich;
        w.dateinput = dateOf(t.DatumZeit);
        w.textinput = t.Text;
        break;
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe: {
        qint32 farbe = t.TFcolor;
        // The colour counts once confirmed, even when the editor is cancelled after it.
        if (!nurLesen && m_editor.farbeWaehlen(farbe))
            t.TFcolor = farbe;
        w.seite = EditorSeite::Mehrtaegig;
        w.label19 = t.Typ == TerminTyp::Tagesfarbe ? QStringLiteral("Tagesfarbe")
                                                   : QStringLiteral("Mehrtägiger Termin");
        w.mt_startdate = dateOf(t.DatumZeit);
        w.mt_enddate = dateOf(t.DatumZeitEnde);
        w.mt_text = t.Text;
        break;
    }
    case TerminTyp::Serie:
        w.seite = EditorSeite::Serie;
        w.serie.leeren(QDate(), heute());
        w.serie.ausTermin(t);
        break;
    case TerminTyp::Aufgabe:
        w.seite = EditorSeite::Aufgabe;
        w.a_date = dateOf(t.DatumZeit);
        w.a_text = t.Text;
        w.a_due = t.checkable;
        w.a_checked = t.checked;
        // The list choices are rebuilt from the current entries on each run.
        w.listen = aufgabenListen(m_kalender.termine());
        w.liste = t.Liste;
        break;
    default:
        return false;
    }

    m_editor.setWerte(w);
    const bool ok = m_editor.ausfuehren();
    // The next use of the dialog starts editable again.
    TerminFormWerte danach = m_editor.werte();
    danach.nurLesen = false;
    danach.herkunft.clear();
    if (nurLesen || !ok) {
        m_editor.setWerte(danach);
        return ok;
    }
    w = danach;

    switch (t.Typ) {
    case TerminTyp::Termin:
        // The time is rebuilt from hours and minutes, so an edited single entry loses any seconds
        // that a move kept.
        t.DatumZeit = toDateValue(w.T_date, QTime(w.t_time.hour(), w.t_time.minute()));
        t.k = w.kategorie;
        t.Text = w.t_text;
        t.checkable = w.t_checkable;
        t.checked = w.t_checked;
        t.Links = w.link;
        break;
    case TerminTyp::Jaehrlich:
        // Yearly entries are stored as a date only, at midnight.
        t.DatumZeit = toDateValue(w.dateinput);
        t.Text = w.textinput;
        t.k = w.kategorie;
        break;
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        t.DatumZeit = toDateValue(w.mt_startdate);
        t.DatumZeitEnde = toDateValue(w.mt_enddate);
        t.k = w.kategorie;
        t.Text = w.mt_text;
        t.Links = w.link;
        break;
    case TerminTyp::Serie:
        w.serie.inTermin(t);
        t.Links = w.link;
        t.k = w.kategorie;
        break;
    case TerminTyp::Aufgabe:
        t.k = w.kategorie;
        t.DatumZeit = toDateValue(w.a_date);
        t.Text = w.a_text;
        t.checkable = w.a_due;
        t.checked = w.a_checked;
        t.Links = w.link;
        t.Liste = w.liste;
        break;
    default:
        break;
    }
    return true;
}

// Used for types without an editor page (a holiday, for instance): only the text is asked, and
// cancelling leaves the entry unchanged.
bool TerminBefehle::TerminAendernOhneSeite(TTermin& t)
{
    QString text = t.Text;
    if (!m_editor.textAbfragen(QStringLiteral("Termin ändern"), QStringLiteral("Termin:"), text))
        return false;
    t.Text = text;
    return true;
}

bool TerminBefehle::abonniertAblehnen(const TTermin& termin, const QString& was)
{
    // Returns true, after telling the user, only for a subscribed entry; callers stop on true. was
    // is the participle set into the message, e.g. "gelöscht".
    if (!termin.abo)
        return false;
    m_editor.melden(Result::notice(
        QStringLiteral("\"%1\" stammt aus dem abonnierten Kalender \"%2\" und kann nicht %3 werden. "
                       "Mit \"Kopie bearbeiten\" im Bearbeiten-Fenster wird daraus ein eigener Termin.")
            .arg(termin.Text, termin.abo->name, was)));
    return true;
}

bool TerminBefehle::abonniertenZeigen(const TerminPtr& termin, const QString& titel)
{
    // The copy dialog opens only after the read-only view was accepted; cancelling the copy adds
    // nothing.
    if (!editorAusfuehren(*termin, titel, true))
        return false;
    // "Kopie bearbeiten": an own entry with a fresh identity, edited before it is added.
    auto kopie = std::make_shared<TTermin>(*termin);
    kopie->abo.reset();
    kopie->TUID = NeueUID();
    kopie->Rev = 0;
    kopie->del = 0;
    kopie->MTTiefe = -1;
    kopie->TFtiefe = -1;
    if (!editorAusfuehren(*kopie, QStringLiteral("Kopie bearbeiten...")))
        return false;
    hinzufuegen(kopie);
    if (kopie->Typ == TerminTyp::Aufgabe)
        Q_EMIT aufgabenGeaendert();
    Q_EMIT weckerNeuStellen();
    aktuellenTagNeuHolen(-2);
    Q_EMIT kalenderNeuZeichnen();
    return true;
}

bool TerminBefehle::TerminAendern(const TerminPtr& termin, const QString& titel)
{
    if (!termin)
        return false;
    if (termin->abo)
        return abonniertenZeigen(termin, titel);
    TTermin& t = *termin;
    // Holidays and unknown types are not in this list and take the text-only path below.
    const bool mitSeite = t.Typ == TerminTyp::Termin || t.Typ == TerminTyp::Jaehrlich ||
                          t.Typ == TerminTyp::Mehrtaegig || t.Typ == TerminTyp::Tagesfarbe ||
                          t.Typ == TerminTyp::Serie || t.Typ == TerminTyp::Aufgabe;
    if (mitSeite) {
        if (!editorAusfuehren(t, titel))
            return false;
    } else {
        if (t.k >= 0 && t.k < m_editor.kategorieAnzahl()) {
            TerminFormWerte w = m_editor.werte();
            w.kategorie = t.k;
            m_editor.setWerte(w);
        }
        Q_EMIT verschiebenBeenden();
        if (!TerminAendernOhneSeite(t))
            return false;
    }

    // After any edit the entry is marked changed and saved; single, multi-day and colour entries
    // also refill the calendar and clear the selection (auswahl -1), the other types keep the
    // selected entry (-2).
    t.changed();
    speichern();
    int auswahl = -2;
    switch (t.Typ) {
    case TerminTyp::Termin:
    case TerminTyp::Mehrtaegig:
    case TerminTyp::Tagesfarbe:
        auswahl = -1;
        neuFuellen();
        Q_EMIT weckerNeuStellen();
        break;
    case TerminTyp::Jaehrlich:
        Q_EMIT jaehrlicheGeaendert();
        break;
    case TerminTyp::Serie:
        cacheLeeren();
        Q_EMIT weckerNeuStellen();
        break;
    case TerminTyp::Aufgabe:
        Q_EMIT aufgabenGeaendert();
        Q_EMIT weckerNeuStellen();
        break;
    default:
        Q_EMIT weckerNeuStellen();
        break;
    }
    // The cache is cleared for every type, whatever the switch did.
    cacheLeeren();
    aktuellenTagNeuHolen(auswahl);
    Q_EMIT termineGeaendert();
    Q_EMIT kalenderNeuZeichnen();
    return true;
}

// --- deleting ------------------------------------------------------------------------

bool TerminBefehle::TerminLoeschen(const TerminPtr& termin, const QDate& tag)
{
    if (!termin || abonniertAblehnen(*termin, QStringLiteral("gelöscht")))
        return false;
    TTermin& t = *termin;

    // A series with a given day asks whether to drop that day only or the whole series; without a
    // day (chosen from a list) the plain question below deletes the whole series.
    if (t.Typ == TerminTyp::Serie && tag.isValid()) {
        const QString frage = QStringLiteral("Wollen Sie den Serientermin \"") + t.Text +
                              QStringLiteral("\" an diesem einen Tag wirklich löschen (Ja)? Oder gleich den "
                                             "gesamten Serientermin (Alle)?");
        using A = TerminEditor::Antwort;
        switch (m_editor.bestaetigen(QStringLiteral("Bestätigen"), frage, {A::Ja, A::Abbrechen, A::Alle})) {
        case A::Abbrechen:
            return false;
        case A::Ja:
            // Only that day goes to SerienTagEntfernen; the series itself is not flagged deleted.
            SerienTagEntfernen(t, tag);
            cacheLeeren();
            Q_EMIT aufgabenGeaendert();
            speichern();
            Q_EMIT termineGeaendert();
            Q_EMIT weckerNeuStellen();
            return true;
        case A::Alle:
            t.changed();
            // Deleting sets a flag; the entry stays in the list, and code such as aufgabenListen
            // and duplizierQuelle skips del == 1.
            t.del = 1;
            speichern();
            cacheLeeren();
            Q_EMIT termineGeaendert();
            Q_EMIT weckerNeuStellen();
            return true;
        // Nein is not offered, so it can only fall through to the plain question.
        case A::Nein:
            break;
        }
    }

    const QString frage =
        QStringLiteral("Wollen Sie den Termin \"") + t.Text + QStringLiteral("\" wirklich löschen?");
    if (!m_editor.fragen(frage))
        return false;
    t.changed();
    t.del = 1;
    speichern();
    if (t.Typ == TerminTyp::Mehrtaegig || t.Typ == TerminTyp::Tagesfarbe)
        m_kalender.tage().EbenenZuruecksetzen();
    cacheLeeren();
    Q_EMIT aufgabenGeaendert();
    Q_EMIT termineGeaendert();
    Q_EMIT weckerNeuStellen();
    return true;
}

bool TerminBefehle::TerminAmTagLoeschen(const TerminPtr& termin, const QDate& tag)
{
    if (!termin)
        return false;
    const TagPtr vorher = m_kalender.GetTag(tag);
    // The row is taken before deleting so the selection can land on the row that moves up; an
    // entry not found on that day (-1) becomes row 0, and aktuellenTagNeuHolen caps a row past the
    // end.
    const int position = static_cast<int>(vorher->termine.indexOf(termin));
    if (!TerminLoeschen(termin, tag))
        return false;
    if (!m_aktuellerTag || dateOf(m_aktuellerTag->date) != tag)
        m_aktuellerTag = m_kalender.GetTag(tag);
    neuFuellen();
    aktuellenTagNeuHolen(std::max(position, 0));
    Q_EMIT kalenderNeuZeichnen();
    return true;
}

// --- creating ------------------------------------------------------------------------

bool TerminBefehle::hinzufuegen(const TerminPtr& termin)
{
    // termineGeaendert is emitted even when adding fails; the result of TerminHinzufuegen is
    // passed on.
    const bool ok = m_kalender.TerminHinzufuegen(termin);
    Q_EMIT termineGeaendert();
    return ok;
}

TerminPtr TerminBefehle::NeuenTermin1Click()
{
    // The raw count includes duplicates, so neuUeberBereich may still refuse with its notice after
    // removing them.
    if (m_markierteTage.size() >= 2)
        return NeuenmehrtgigenTermin1Click();

    auto termin = std::make_shared<TTermin>();
    termin->Typ = TerminTyp::Termin;
    termin->DatumZeit = toDateValue(aktuellesDatum());
    termin->k = m_standardKategorie;
    termin->checkable = m_editor.mitCheckboxGespeichert();
    // Cancelling or leaving the text empty adds nothing.
    if (!editorAusfuehren(*termin, QStringLiteral("Neuen Termin anlegen...")) || termin->Text.isEmpty())
        return {};

    hinzufuegen(termin);
    Q_EMIT aufgabenGeaendert();
    Q_EMIT weckerNeuStellen();
    aktuellenTagNeuHolen(-1);
    m_popupZiel = -1;
    Q_EMIT kalenderNeuZeichnen();
    return termin;
}

// Sorts and deduplicates the marked days and spans the new entry over the run from the earliest
// one. With mindestensZwei fewer than two distinct days are refused with a notice.
TerminPtr TerminBefehle::neuUeberBereich(quint8 typ, const QString& titel, bool mindestensZwei)
{
    QList<QDate> tage = m_markierteTage;
    std::sort(tage.begin(), tage.end());
    tage.erase(std::unique(tage.begin(), tage.end()), tage.end());
    if (mindestensZwei && tage.size() < 2) {
        m_editor.melden(Result::notice(QStringLiteral(
            "Markieren Sie bitte mindestens zwei Tage um einen mehrtägigen Termin anlegen zu können")));
        return {};
    }
    // Without any selected row the current day stands for it.
    if (tage.isEmpty())
        tage.append(aktuellesDatum());

    // Only the unbroken run that starts at the first selected row counts.
    QDate ende = tage.first();
    // Example: marked 5, 3, 4 and 8 sort to 3, 4, 5, 8; the run stops before 8, so the entry spans
    // 3 to 5.
    for (qsizetype i = 1; i < tage.size() && tage.at(i) == ende.addDays(1); ++i)
        ende = tage.at(i);

    auto termin = std::make_shared<TTermin>();
    termin->Typ = typ;
    termin->DatumZeit = toDateValue(tage.first());
    termin->DatumZeitEnde = toDateValue(ende);
    termin->k = m_standardKategorie;
    if (!editorAusfuehren(*termin, titel) || termin->Text.isEmpty())
        return {};

    hinzufuegen(termin);
    Q_EMIT aufgabenGeaendert();
    Q_EMIT weckerNeuStellen();
    aktuellenTagNeuHolen(-1);
    Q_EMIT kalenderNeuZeichnen();
    return termin;
}

TerminPtr TerminBefehle::NeuenmehrtgigenTermin1Click()
{
    TerminPtr t = neuUeberBereich(TerminTyp::Mehrtaegig, QStringLiteral("Neuen Termin anlegen..."), true);
    if (t)
        Q_EMIT kalenderFokus();
    return t;
}

TerminPtr TerminBefehle::DayColorClick()
{
    return neuUeberBereich(TerminTyp::Tagesfarbe, QStringLiteral("Neue Tagesfarbe anlegen..."), false);
}

TerminPtr TerminBefehle::dxButton9Click(bool ausTagesmenue)
{
    TerminFormWerte w = m_editor.werte();
    // From the day menu the yearly entry starts on the current day, otherwise on today.
    w.dateinput = ausTagesmenue ? aktuellesDatum() : heute();
    w.textinput.clear();
    if (m_standardKategorie > 0 && m_standardKategorie < m_editor.kategorieAnzahl())
        w.kategorie = m_standardKategorie;
    w.seite = EditorSeite::Jaehrlich;
    w.titel = QStringLiteral("Neuen jährlichen Termin anlegen...");
    Q_EMIT verschiebenBeenden();
    m_editor.setWerte(w);
    if (!m_editor.ausfuehren())
        return {};
    w = m_editor.werte();
    // An accepted dialog with empty text adds nothing.
    if (w.textinput.isEmpty())
        return {};

    auto termin = std::make_shared<TTermin>();
    termin->Typ = TerminTyp::Jaehrlich;
    termin->DatumZeit = toDateValue(w.dateinput);
    termin->Text = w.textinput;
    termin->k = w.kategorie;
    hinzufuegen(termin);
    Q_EMIT jaehrlicheGeaendert();
    aktuellenTagNeuHolen(-2);
    Q_EMIT kalenderNeuZeichnen();
    return termin;
}

TerminPtr TerminBefehle::NeuerSerientermin1Click()
{
    TerminFormWerte w = m_editor.werte();
    // The series page is reset to start on the current day, with today passed as the second value.
    w.serie.leeren(aktuellesDatum(), heute());
    if (m_standardKategorie >= 0 && m_standardKategorie < m_editor.kategorieAnzahl())
        w.kategorie = m_standardKategorie;
    w.link.clear();
    w.seite = EditorSeite::Serie;
    w.titel = QStringLiteral("Neuen Serientermin Termin anlegen...");
    Q_EMIT verschiebenBeenden();
    m_editor.setWerte(w);
    if (!m_editor.ausfuehren())
        return {};
    // Every accepted dialog adds a series; unlike the other creators no text check follows.
    w = m_editor.werte();

    auto termin = std::make_shared<TTermin>();
    termin->Typ = TerminTyp::Serie;
    w.serie.inTermin(*termin);
    termin->Links = w.link;
    termin->k = w.kategorie;
    hinzufuegen(termin);
    Q_EMIT weckerNeuStellen();
    aktuellenTagNeuHolen(-2);
    Q_EMIT kalenderNeuZeichnen();
    return termin;
}

TerminPtr TerminBefehle::NeuerFeiertag1Click()
{
    QString name;
    if (!m_editor.textAbfragen(QStringLiteral("Neuer Feiertag"), QStringLiteral("Bezeichnung"), name))
        return {};
    auto termin = std::make_shared<TTermin>();
    termin->Typ = TerminTyp::Feiertag;
    termin->DatumZeit = toDateValue(aktuellesDatum());
    termin->k = m_standardKategorie;
    termin->Text = name;
    hinzufuegen(termin);
    aktuellenTagNeuHolen(-2);
    Q_EMIT kalenderNeuZeichnen();
    return termin;
}

// --- entry popup -----------------------------------------------------------------------

TerminPtr TerminBefehle::popupZielTermin() const
{
    // A list index takes precedence over the day selection; an index past the end of the list
    // (after a reload, for instance) gives a null target.
    if (m_popupZiel >= 0)
        return m_popupZiel < m_kalender.termine().size() ? m_kalender.termine().at(m_popupZiel) : TerminPtr{};
    return markierterTermin();
}

bool TerminBefehle::TPMeditClick()
{
    const TerminPtr ziel = popupZielTermin();
    // The target is cleared before acting, so the next popup opened from the calendar works on the
    // selection again.
    m_popupZiel = -1;
    return ziel && TerminAendern(ziel, QStringLiteral("Termin ändern..."));
}

bool TerminBefehle::TPMdeleteClick()
{
    // The index is copied first because m_popupZiel is cleared before the delete runs.
    const int ziel = m_popupZiel;
    m_popupZiel = -1;
    if (ziel >= 0) {
        if (ziel >= m_kalender.termine().size())
            return false;
        // Chosen outside the calendar: a series goes as a whole after the plain question.
        const bool ok = TerminLoeschen(m_kalender.termine().at(ziel), QDate());
        if (ok) {
            aktuellenTagNeuHolen(-2);
            Q_EMIT kalenderNeuZeichnen();
        }
        return ok;
    }
    const TerminPtr termin = markierterTermin();
    if (!termin)
        return false;
    // m_aktuellerTag is set here, since markierterTermin returned an entry; the row is saved to
    // reselect the row that takes its place.
    const int position = m_aktuellerTag->selectedTermin;
    if (!TerminLoeschen(termin, aktuellesDatum()))
        return false;
    neuFuellen();
    aktuellenTagNeuHolen(position);
    Q_EMIT kalenderNeuZeichnen();
    return true;
}

bool TerminBefehle::Erledigt1Click()
{
    const TerminPtr ziel = popupZielTermin();
    m_popupZiel = -1;
    if (!ziel || abonniertAblehnen(*ziel, QStringLiteral("abgehakt")))
        return false;
    // Toggles the checked state for any entry type that is not subscribed.
    ziel->checked = !ziel->checked;
    ziel->changed();
    Q_EMIT aufgabenGeaendert();
    speichern();
    Q_EMIT termineGeaendert();
    Q_EMIT kalenderNeuZeichnen();
    return true;
}

void TerminBefehle::Exportieren1Click()
{
    // Must be read before the target is cleared below.
    const bool ausListe = m_popupZiel >= 0;
    const TerminPtr ziel = popupZielTermin();
    m_popupZiel = -1;
    // Opened on a day without a selected entry the window still comes up, so the user
    // can add the day's entries by hand; without a day (or with a stale list target)
    // the menu was opened on nothing.
    if (!ziel && (ausListe || !m_aktuellerTag))
        return;
    // Index into the full entry list, -1 when the export starts from a day without an entry.
    const qsizetype index = ziel ? m_kalender.termine().indexOf(ziel) : -1;
    Q_EMIT exportAngefordert(static_cast<int>(index));
}

// --- duplicate mode -----------------------------------------------------------------------

void TerminBefehle::Duplizieren1Click()
{
    m_popupZiel = -1;
    const TerminPtr quelle = markierterTermin();
    // Only plain single entries can be duplicated; the source is remembered by index and UID, and
    // each call toggles the mode.
    if (!quelle || quelle->Typ != TerminTyp::Termin)
        return;
    m_duplizierQuelle = static_cast<int>(m_kalender.termine().indexOf(quelle));
    m_duplizierUID = quelle->TUID;
    m_duplizierModus = !m_duplizierModus;
    Q_EMIT duplizierModusGeaendert(m_duplizierModus);
    Q_EMIT heuteLabelSetzen(DuplizierHinweis, true);
}

TerminPtr TerminBefehle::duplizierQuelle() const
{
    const TerminListe& liste = m_kalender.termine();
    // The list may have been reloaded or merged since the mode started; the index is
    // only trusted while it still holds the same entry.
    TerminPtr quelle;
    // When the index no longer holds the UID, the first non-deleted entry with that UID is used; a
    // deleted source gives none.
    if (m_duplizierQuelle >= 0 && m_duplizierQuelle < liste.size() &&
        liste.at(m_duplizierQuelle)->TUID == m_duplizierUID)
        quelle = liste.at(m_duplizierQuelle);
    else
        for (const TerminPtr& t : liste)
            if (t->TUID == m_duplizierUID && t->del != 1) {
                quelle = t;
                break;
            }
    if (!quelle || quelle->del == 1)
        return {};
    return quelle;
}

TerminPtr TerminBefehle::DuplikatAnlegen(const QDate& tag)
{
    if (!m_duplizierModus || !tag.isValid())
        return {};
    const TerminPtr quelle = duplizierQuelle();
    if (!quelle)
        return {};
    auto kopie = std::make_shared<TTermin>();
    kopie->Typ = TerminTyp::Termin;
    // The copy keeps the source's time of day: a source at 45000.75 dropped on day 45010 gets
    // 45010.75.
    kopie->DatumZeit = toDateValue(tag) + tageszeit(quelle->DatumZeit);
    kopie->k = quelle->k;
    kopie->Text = quelle->Text;
    kopie->Links = quelle->Links;
    kopie->checkable = quelle->checkable;
    kopie->checked = quelle->checked;
    hinzufuegen(kopie);
    m_aktuellerTag = m_kalender.GetTag(tag);
    // The target day becomes current with no selection, so each further click in the mode adds
    // another copy.
    m_aktuellerTag->selectedTermin = -1;
    Q_EMIT aktuellerTagNeu(m_aktuellerTag);
    Q_EMIT weckerNeuStellen();
    Q_EMIT kalenderNeuZeichnen();
    return kopie;
}

bool TerminBefehle::DuplizierenBeenden()
{
    // Returns false when the mode was not on, so callers can tell whether anything ended.
    if (!m_duplizierModus)
        return false;
    m_duplizierModus = false;
    Q_EMIT duplizierModusGeaendert(false);
    Q_EMIT heuteLabelSetzen(heuteText(heute()), false);
    return true;
}

// --- moving -------------------------------------------------------------------------------

bool TerminBefehle::TerminVerschieben(const TerminPtr& termin, const QDate& von, const QDate& nach)
{
    // The calendar is redrawn even when nothing moves, so the view shows the stored state again.
    if (!termin || !nach.isValid() || nach == von ||
        abonniertAblehnen(*termin, QStringLiteral("verschoben"))) {
        Q_EMIT kalenderNeuZeichnen();
        return false;
    }
    TTermin& t = *termin;
    if (t.Typ == TerminTyp::Serie) {
        // For a series only the occurrence on von is handed over; other entries keep their time of
        // day, e.g. 45000.75 moved to day 45003 becomes 45003.75.
        SerienTagVerschieben(t, von, nach);
    } else {
        t.DatumZeit = toDateValue(nach) + tageszeit(t.DatumZeit);
        t.changed();
    }
    cacheLeeren();
    Q_EMIT aufgabenGeaendert();
    speichern();
    neuFuellen();
    aktuellenTagNeuHolen(-2);
    Q_EMIT termineGeaendert();
    Q_EMIT weckerNeuStellen();
    Q_EMIT kalenderNeuZeichnen();
    return true;
}

// --- clean-up -------------------------------------------------------------------------------

int TerminBefehle::deleteOldTermins()
{
    // 48 months apply when there is no settings store or no stored value.
    int monate = 48;
    if (SettingsStore* s = m_kalender.settings())
        monate = s->intValue(EinstellungenFenster, LoeschAlterSchluessel, 48);
    return deleteOldTermins(monate);
}

int TerminBefehle::deleteOldTermins(int monate)
{
    // The months are clamped to 1..3000 and counted as 30 days each: 48 months put the limit 1440
    // days before now.
    monate = std::clamp(monate, 1, 3000);
    const DateValue grenze = toDateValue(Clock::instance().currentDateTime()) - monate * 30.0;
    const QString grenzText = datumText(dateOf(grenze));

    // Single entries and holidays are old by their date, multi-day and colour entries by their
    // end, series and tasks only when checkable is set; yearly entries never are. The del flag is
    // not looked at, so flagged entries are removed too.
    auto alt = [grenze](const TTermin& t) {
        switch (t.Typ) {
        case TerminTyp::Termin:
        case TerminTyp::Feiertag:
            return t.DatumZeit < grenze;
        case TerminTyp::Mehrtaegig:
        case TerminTyp::Tagesfarbe:
            return t.DatumZeitEnde < grenze;
        case TerminTyp::Serie:
            return t.checkable && t.DatumZeitEnde < grenze;
        case TerminTyp::Aufgabe:
            return t.checkable && t.DatumZeit < grenze;
        default:
            return false;
        }
    };

    TerminListe& liste = m_kalender.termine();
    const auto anzahl =
        std::count_if(liste.cbegin(), liste.cend(), [&](const TerminPtr& t) { return alt(*t); });
    if (anzahl == 0) {
        m_editor.melden(Result::notice(QStringLiteral("Es wurden keine passenden Termine vor dem ") +
                                       grenzText + QStringLiteral(" gefunden.")));
        return 0;
    }
    const QString frage = QStringLiteral("Es wurden ") + QString::number(anzahl) +
                          QStringLiteral(" passende Termine vor dem ") + grenzText +
                          QStringLiteral(" gefunden.") + u'\n' +
                          QStringLiteral("Wollen Sie diese Termine wirklich löschen?");
    if (!m_editor.fragen(frage))
        return 0;

    // Walks backwards so removeAt does not shift indices not yet visited; unlike a normal delete,
    // entries leave the list for good.
    for (qsizetype i = liste.size() - 1; i >= 0; --i)
        if (alt(*liste.at(i)))
            liste.removeAt(i);
    // liste is the calendar's own list, and the day store is handed the shortened version.
    m_kalender.tage().setTermine(liste);
    neuFuellen();
    aktuellenTagNeuHolen(-1);
    Q_EMIT termineGeaendert();
    Q_EMIT aufgabenGeaendert();

    // Only a clean-up that reached the disk may be announced as done; after a failed
    // write (the store told the user why) the program keeps running and the next
    // change writes the shortened list.
    if (!m_kalender.TermineSpeichern())
        return static_cast<int>(anzahl);
    m_editor.melden(
        Result::notice(QStringLiteral("OK - die Termine wurden gelöscht. Tirsanel wird jetzt beendet.")));
    Q_EMIT programmBeenden();
    return static_cast<int>(anzahl);
}

// --- menus --------------------------------------------------------------------------------------

bool TerminBefehle::ausfuehren(Befehl befehl)
{
    // Returns true for each command carried out here, whether or not the action itself succeeded,
    // and false for the marked-day print and export commands, which this class does not carry out.
    switch (befehl) {
    case Befehl::NeuerTermin:
        NeuenTermin1Click();
        return true;
    case Befehl::NeuerMehrtaegigerTermin:
        NeuenmehrtgigenTermin1Click();
        return true;
    case Befehl::NeuerJaehrlicherTermin:
        NeuenjhrlichenTermin1Click();
        return true;
    case Befehl::NeuerSerientermin:
        NeuerSerientermin1Click();
        return true;
    case Befehl::NeuerFeiertag:
        NeuerFeiertag1Click();
        return true;
    case Befehl::TagesNotiz:
        // Only the request with the current day is emitted; the note is not opened here.
        Q_EMIT tagesNotizAngefordert(aktuellesDatum());
        return true;
    case Befehl::TermineSortieren:
        return true;
    case Befehl::Tagesfarbe:
        DayColorClick();
        return true;
    case Befehl::Bearbeiten:
        TPMeditClick();
        return true;
    case Befehl::Loeschen:
        TPMdeleteClick();
        return true;
    case Befehl::Erledigt:
        Erledigt1Click();
        return true;
    case Befehl::Duplizieren:
        Duplizieren1Click();
        return true;
    case Befehl::Exportieren:
        Exportieren1Click();
        return true;
    case Befehl::MarkierteTageDrucken:
    case Befehl::MarkierteTageAlsText:
    case Befehl::NotizenKopieren:
    case Befehl::MarkierteTageAlsJpg:
    case Befehl::MarkierteTermineExportieren:
    case Befehl::MarkierteTageZwischenablage:
        return false;
    }
    return false;
}

} // namespace tirsanel
