/*
 * Decides which of today's and tomorrow's appointments ring, and when. kandidaten collects the
 * appointments the settings allow; pruefen compares each one's lead minute and own minute with the
 * span of minutes since the last check. It records every ring under a key in m_geklingelt so that
 * it fires only once, appends the due "Später erinnern" reminders and rebuilds the visible list
 * through gehoertInListe. aufbauen arms or disarms the alarm, and pruefen rings nothing until it
 * has armed it. The ring memory can be kept in a file: setGedaechtnis loads it at once, and
 * entries older than two days are dropped.
 */
#include "Wecker.h"

#include "calendar/Kalender.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "storage/Einstellungen.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>

namespace tirsanel {

namespace {

constexpr qint64 kMsProMinute = 60000;
constexpr qint64 kMinutenProTag = 1440;

// Whole minutes since the epoch. For example, 90,000 ms gives minute 1. All due and check times
// are compared as these numbers, so seconds inside a minute never matter.
qint64 minute(const QDateTime& wann)
{
    return wann.toMSecsSinceEpoch() / kMsProMinute;
}

// Categories from 5 up have no button on the settings page; their appointments ring
// like those without a category.
bool kategorieErlaubt(int k, bool serie, const Einstellungen& e)
{
    switch (k) {
    case 1:
        return e.WeckerShowR;
    case 2:
        return e.WeckerShowG;
    case 3:
        return e.WeckerShowB;
    case 4:
        return e.WeckerShowY;
    default:
        // Here k is 0, negative or 5 and up. A series occurrence passes regardless of WeckerShowN;
        // everything else needs that setting.
        return serie || e.WeckerShowN;
    }
}

bool darfKlingeln(const TTermin& t, int tagVersatz, const Einstellungen& e)
{
    const bool serie = t.Typ == TerminTyp::Serie;
    // Only plain appointments ring on either day; series occurrences only on today (offset 0);
    // every other type never.
    if (t.Typ != TerminTyp::Termin && !(serie && tagVersatz == 0))
        return false;
    if (serie && !e.WeckerShowST)
        return false;
    // An entry at exactly 00:00:00.000 never rings, and neither does one with empty text.
    if (timeOf(t.DatumZeit).msecsSinceStartOfDay() == 0 || t.Text.isEmpty())
        return false;
    // A subscribed calendar has no categories; it rings as its subscription says.
    if (t.abo)
        return t.abo->wecker;
    return kategorieErlaubt(t.k, serie, e);
}

void imListenSinnSortieren(QList<WeckerEintrag>& liste)
{
    // The text starts with "HH:mm:ss", so this orders by time, then by entry text. Being stable,
    // equal texts keep today's entry before tomorrow's.
    std::stable_sort(liste.begin(), liste.end(), [](const WeckerEintrag& a, const WeckerEintrag& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
}

} // namespace

Wecker::Wecker(Kalender& kalender) : m_kalender(kalender) {}

void Wecker::setGedaechtnis(const QString& datei)
{
    m_gedaechtnis = datei;
    // Loading merges into m_geklingelt; it does not clear what is already there.
    gedaechtnisLaden();
}

// One line per ring: its minute, a tab, its key.
void Wecker::gedaechtnisLaden()
{
    QFile f(m_gedaechtnis);
    // An empty path or an unreadable file leaves the memory as it is, with no message.
    if (m_gedaechtnis.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Rings older than two days can no longer fall in a check window (pruefen never looks before
    // today's midnight), so they are dropped.
    const qint64 ab = minute(Clock::instance().currentDateTime()) - 2 * kMinutenProTag;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString zeile;
    bool veraltet = false;
    while (in.readLineInto(&zeile)) {
        const qsizetype tab = zeile.indexOf(u'\t');
        bool ok = false;
        const qint64 wann = zeile.left(tab).toLongLong(&ok);
        // A line with no tab, a leading tab, a non-number before the tab or a minute older than
        // the cutoff is dropped. It marks the file as stale, so the file is rewritten without it.
        // For a duplicate key the later line wins.
        if (tab > 0 && ok && wann >= ab)
            m_geklingelt.insert(zeile.mid(tab + 1), wann);
        else
            veraltet = true;
    }
    f.close();
    if (veraltet)
        gedaechtnisSchreiben();
}

void Wecker::gedaechtnisSchreiben() const
{
    if (m_gedaechtnis.isEmpty())
        return;
    // Losing this file costs at most a second ring after a restart, so a failed write
    // is not worth a message in the middle of an alarm.
    AtomicFile f(m_gedaechtnis);
    if (!f.open())
        return;
    QTextStream out(f.device());
    out.setEncoding(QStringConverter::Utf8);
    // QHash order is arbitrary, so the line order varies between writes; the loader does not
    // depend on it.
    for (auto it = m_geklingelt.cbegin(); it != m_geklingelt.cend(); ++it)
        out << it.value() << u'\t' << it.key() << u'\n';
    // The stream's buffer has to reach the device before commit, or the committed file would be
    // short.
    out.flush();
    (void)f.commit();
}

QString Wecker::meldung(const WeckerKlingeln& k)
{
    if (!k.verspaetet || !k.faellig.isValid())
        return k.eintrag.text;
    // A late ring reads, for example, "09:30:00 Arzt (fällig um 09:15)".
    return k.eintrag.text + QStringLiteral(" (fällig um ") + k.faellig.toString(QStringLiteral("HH:mm")) +
           u')';
}

QList<WeckerEintrag> Wecker::kandidaten(Kalender& kalender, const Einstellungen& e, const QDate& heute)
{
    QList<WeckerEintrag> liste;
    for (int versatz : {0, 1}) {
        const QDate tag = heute.addDays(versatz);
        const TagPtr tagesDaten = kalender.GetTag(tag);
        for (const TerminPtr& t : tagesDaten->termine) {
            if (!darfKlingeln(*t, versatz, e))
                continue;
            const QTime zeit = timeOf(t->DatumZeit);
            WeckerEintrag eintrag;
            eintrag.text = zeit.toString(QStringLiteral("HH:mm:ss")) + u' ' + t->Text;
            // The date comes from the day being scanned, not from DatumZeit, so a series
            // occurrence gets the date it falls on.
            eintrag.termin = QDateTime(tag, zeit);
            // TUID plus the Julian day keeps a series' occurrences on two days apart, and gives
            // the same key after every rebuild.
            eintrag.schluessel = t->TUID + u'|' + QString::number(tag.toJulianDay());
            eintrag.serie = t->Typ == TerminTyp::Serie;
            liste.append(eintrag);
        }
    }
    imListenSinnSortieren(liste);
    return liste;
}

bool Wecker::gehoertInListe(const WeckerEintrag& eintrag, const QDateTime& jetzt, int vorlaufMinuten)
{
    const QDate heute = jetzt.date();
    const QTime zeit = eintrag.termin.time();
    if (eintrag.termin.date() == heute)
        return jetzt.time() < zeit;
    if (eintrag.termin.date() == heute.addDays(1))
        return jetzt.time() > zeit && zeit.msecsSinceStartOfDay() < qint64(vorlaufMinuten) * kMsProMinute;
    return false;
}

void Wecker::aufbauen(const Einstellungen& e, bool aktiv)
{
    m_vorlauf = e.WeckerMinuten;
    // True only on an off-to-on change. A rebuild while already on keeps m_letztePruefung, so
    // missed minutes are still made up for.
    const bool eingeschaltet = aktiv && !m_aktiv;
    m_aktiv = aktiv;
    m_liste.clear();
    if (!aktiv) {
        m_letztePruefung = QDateTime();
        m_spaeter.clear();
        return;
    }
    const QDateTime jetzt = Clock::instance().currentDateTime();
    // The first check comes a whole interval later; the minutes from now on count.
    if (eingeschaltet)
        m_letztePruefung = jetzt.toUTC();
    for (const WeckerEintrag& k : kandidaten(m_kalender, e, jetzt.date())) {
        if (gehoertInListe(k, jetzt, m_vorlauf))
            m_liste.append(k);
    }
}

QString Wecker::hinweis() const
{
    if (!m_aktiv)
        return hinweisAus();
    // The count is that of the lines below it, the reminders put off included.
    QString h = QStringLiteral("Aktiviert / deaktiviert den Wecker. Derzeit ") +
                QString::number(m_liste.size() + m_spaeter.size()) + QStringLiteral(" aktive Termine:");
    if (m_liste.isEmpty() && m_spaeter.isEmpty())
        h += QStringLiteral("\n     -keine-");
    for (const WeckerEintrag& e : m_liste)
        h += QStringLiteral("\n    ") + e.text;
    for (const Spaeter& s : m_spaeter)
        h += QStringLiteral("\n    ") + s.eintrag.text + QStringLiteral(" (erneut um ") +
             s.faellig.toString(QStringLiteral("HH:mm")) + u')';
    h += QStringLiteral("\nVorweckzeit: ") + QString::number(m_vorlauf) + QStringLiteral(" Minuten.");
    return h;
}

QString Wecker::beschriftung() const
{
    return m_aktiv && !m_liste.isEmpty() ? QString::number(m_liste.size()) : QString();
}

int Wecker::knopfBreite() const
{
    return m_aktiv && !m_liste.isEmpty() ? breiteMitAnzahl : breiteOhne;
}

QList<WeckerKlingeln> Wecker::pruefen(const Einstellungen& e)
{
    QList<WeckerKlingeln> vorwarnungen;
    QList<WeckerKlingeln> genaue;
    // While off, m_letztePruefung stays invalid, as aufbauen left it.
    if (!m_aktiv)
        return vorwarnungen;
    m_vorlauf = e.WeckerMinuten;
    const QDateTime jetzt = Clock::instance().currentDateTime();
    const qint64 bis = minute(jetzt);
    qint64 von = bis;
    // Without an earlier check, only the current minute counts. A last check later than now (the
    // clock moved back) is ignored in the same way.
    if (m_letztePruefung.isValid() && m_letztePruefung <= jetzt.toUTC())
        von = minute(m_letztePruefung);
    // Only today's minutes are made up for: yesterday's reminders are stale by now.
    von = std::max(von, minute(jetzt.date().startOfDay()));
    m_letztePruefung = jetzt.toUTC();

    const QList<WeckerEintrag> alle = kandidaten(m_kalender, e, jetzt.date());
    bool neu = false;
    for (const WeckerEintrag& k : alle) {
        const qint64 genau = minute(k.termin);
        const qint64 vor = genau - m_vorlauf;
        // The window is inclusive at both ends. With a lead of 15, a 10:00 appointment and checks
        // at 09:44 and 09:46, the lead minute 09:45 falls inside and rings late, because 09:45 is
        // before 09:46.
        const bool vorFaellig = vor >= von && vor <= bis;
        const bool genauFaellig = e.WeckerZumGenauenTermin && genau >= von && genau <= bis;
        // The kind and the minute are part of the key, so moving the appointment or changing the
        // lead time gives a new key, which can ring again.
        const QString vorSchluessel = k.schluessel + QStringLiteral("|V|") + QString::number(vor);
        const QString genauSchluessel = k.schluessel + QStringLiteral("|G|") + QString::number(genau);
        const bool vorNeu = vorFaellig && !m_geklingelt.contains(vorSchluessel);
        const bool genauNeu = genauFaellig && !m_geklingelt.contains(genauSchluessel);
        // The lead ring is recorded even when it is suppressed below, so it cannot ring at a later
        // check.
        if (vorNeu)
            m_geklingelt.insert(vorSchluessel, vor);
        if (genauNeu)
            m_geklingelt.insert(genauSchluessel, genau);
        neu = neu || vorNeu || genauNeu;
        // Both minutes in one look (after a gap): one ring is enough, for the later one.
        if (genauNeu)
            genaue.append({k, WeckerArt::Genau, genau < bis, k.termin});
        else if (vorNeu && !genauFaellig)
            vorwarnungen.append(
                {k, WeckerArt::Vorwarnung, vor < bis, k.termin.addSecs(-60 * qint64(m_vorlauf))});
    }
    // Lead rings come first, then exact ones; due later-reminders are appended after both.
    QList<WeckerKlingeln> klingeln = vorwarnungen + genaue;
    spaeterFaellige(jetzt, klingeln);
    // Pruning is evaluated first, so it runs on every check; the file is written when something
    // was pruned or something new rang.
    if (geklingeltAufraeumen(bis - 2 * kMinutenProTag) || neu)
        gedaechtnisSchreiben();

    m_liste.clear();
    for (const WeckerEintrag& k : alle) {
        if (gehoertInListe(k, jetzt, m_vorlauf))
            m_liste.append(k);
    }
    return klingeln;
}

void Wecker::spaeterErinnern(const WeckerEintrag& eintrag, int minuten)
{
    // Counted from now, not from the ring's own due time.
    const QDateTime faellig = Clock::instance().currentDateTime().addSecs(qint64(minuten) * 60);
    m_spaeter.append({eintrag, faellig});
    // Kept sorted by due time; equal times keep the order in which they were put off.
    std::stable_sort(m_spaeter.begin(), m_spaeter.end(),
                     [](const Spaeter& a, const Spaeter& b) { return a.faellig < b.faellig; });
}

void Wecker::spaeterFaellige(const QDateTime& jetzt, QList<WeckerKlingeln>& klingeln)
{
    const qint64 bis = minute(jetzt);
    for (auto it = m_spaeter.begin(); it != m_spaeter.end();) {
        const qint64 faellig = minute(it->faellig);
        // Not yet due: kept for a later check.
        if (faellig > bis) {
            ++it;
            continue;
        }
        // Due in this minute or before; it is late only when its minute is before the current one.
        // It leaves the pending list once it rings.
        klingeln.append({it->eintrag, WeckerArt::Spaeter, faellig < bis, it->faellig});
        it = m_spaeter.erase(it);
    }
}

bool Wecker::geklingeltAufraeumen(qint64 abMinute)
{
    bool entfernt = false;
    for (auto it = m_geklingelt.begin(); it != m_geklingelt.end();) {
        // Strictly older: a ring exactly at the cutoff minute is kept.
        if (it.value() < abMinute) {
            it = m_geklingelt.erase(it);
            entfernt = true;
        } else {
            ++it;
        }
    }
    return entfernt;
}

} // namespace tirsanel
