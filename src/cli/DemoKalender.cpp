/*
 * Builds a sample calendar whose dates are all offsets from the day given to the constructor, or
 * from the Monday of that day's week, so the sample looks current on any day. termine() creates
 * one shared TTermin per entry through the two termin helpers, which differ only in whether a time
 * of day is stored. It then sets kind-specific fields on each result. notizen() returns two day
 * notes keyed by date. Nothing is cached: each call builds a fresh list.
 */
#include "DemoKalender.h"

namespace tirsanel {

namespace {
// An exception token is the marker character followed by the day as yyyy.MM.dd; tokens are simply
// concatenated into STException.
QString ausnahme(QChar art, const QDate& tag)
{
    return art + tag.toString(QStringLiteral("yyyy.MM.dd"));
}
} // namespace

DemoKalender::DemoKalender(const QDate& heute) : m_heute(heute) {}

// The entry carries only the day; `k` stays 0 unless given.
TerminPtr DemoKalender::termin(quint8 typ, const QDate& tag, const QString& text, int k) const
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = toDateValue(tag);
    t->Text = text;
    t->k = k;
    return t;
}

TerminPtr DemoKalender::termin(quint8 typ, const QDate& tag, const QTime& zeit, const QString& text,
                               int k) const
{
    // Builds the day-only entry first and then replaces DatumZeit with day and time together.
    auto t = termin(typ, tag, text, k);
    t->DatumZeit = toDateValue(tag, zeit);
    return t;
}

QList<TerminPtr> DemoKalender::termine() const
{
    const QDate h = m_heute;
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so 1 - dayOfWeek steps back to the Monday of
    // the same week: a Thursday gives -3, a Sunday -6.
    const QDate montag = h.addDays(1 - h.dayOfWeek());
    QList<TerminPtr> out;

    // Appointments this week and next, some with a check box.
    out << termin(TerminTyp::Termin, h, QTime(9, 0), QStringLiteral("Teambesprechung"), 3);
    out << termin(TerminTyp::Termin, h, QTime(12, 30), QStringLiteral("Mittagessen mit Jana"));
    out << termin(TerminTyp::Termin, h, QTime(20, 0), QStringLiteral("Party bei Tom & Lisa"), 2);
    auto zahnarzt =
        termin(TerminTyp::Termin, h.addDays(1), QTime(8, 15), QStringLiteral("Zahnarzt Dr. Weiß"), 1);
    out << zahnarzt;
    auto geschenk = termin(TerminTyp::Termin, h.addDays(2), QStringLiteral("Geschenk für Oma besorgen"));
    geschenk->checkable = true;
    out << geschenk;
    // Dated yesterday and already checked, so the sample also shows a ticked box.
    auto erledigt = termin(TerminTyp::Termin, h.addDays(-1), QStringLiteral("Reifenwechsel"));
    erledigt->checkable = true;
    erledigt->checked = true;
    out << erledigt;
    out << termin(TerminTyp::Termin, h.addDays(3), QTime(18, 45), QStringLiteral("Chorprobe"), 4);
    out << termin(TerminTyp::Termin, h.addDays(5), QTime(10, 0), QStringLiteral("Flohmarkt am Rathausplatz"));
    auto link = termin(TerminTyp::Termin, h.addDays(8), QTime(14, 0),
                       QStringLiteral("Steuerberater – Unterlagen mitnehmen"));
    link->Links = QStringLiteral("https://www.elster.de/");
    out << link;
    out << termin(TerminTyp::Termin, h.addDays(-3), QTime(16, 0), QStringLiteral("Elternabend"), 3);

    // Birthdays and anniversaries with the birth year for the age.
    out << termin(TerminTyp::Jaehrlich, QDate(1958, h.month(), h.day()),
                  QStringLiteral("Geburtstag Oma Hilde [1958]"), 1);
    // Yearly entries are dated in the year of birth with the month and day of a day near today,
    // and the same year is repeated in brackets in the text.
    out << termin(TerminTyp::Jaehrlich, QDate(1986, h.addDays(4).month(), h.addDays(4).day()),
                  QStringLiteral("Geburtstag Markus [1986]"));
    out << termin(TerminTyp::Jaehrlich, QDate(2012, h.addDays(11).month(), h.addDays(11).day()),
                  QStringLiteral("Hochzeitstag [2012]"), 2);
    out << termin(TerminTyp::Jaehrlich, QDate(1991, h.addDays(-6).month(), h.addDays(-6).day()),
                  QStringLiteral("Geburtstag Sophie [1991]"));

    // Multi-day entries and day colours.
    auto urlaub = termin(TerminTyp::Mehrtaegig, h.addDays(14), QStringLiteral("Urlaub an der Ostsee"), 2);
    // Multi-day entries and day colours carry their last day in DatumZeitEnde; this one runs from
    // 14 to 24 days ahead.
    urlaub->DatumZeitEnde = toDateValue(h.addDays(24));
    out << urlaub;
    auto messe = termin(TerminTyp::Mehrtaegig, h.addDays(2), QStringLiteral("Messe Leipzig"), 3);
    messe->DatumZeitEnde = toDateValue(h.addDays(4));
    out << messe;
    auto besuch = termin(TerminTyp::Mehrtaegig, h.addDays(3), QStringLiteral("Besuch aus Hamburg"));
    besuch->DatumZeitEnde = toDateValue(h.addDays(6));
    out << besuch;
    auto ferien = termin(TerminTyp::Tagesfarbe, h.addDays(10), QStringLiteral("Schulferien"));
    ferien->DatumZeitEnde = toDateValue(h.addDays(23));
    ferien->TFcolor = 0xB4E6C8; // soft green (0x00BBGGRR)
    out << ferien;

    // User holidays.
    out << termin(TerminTyp::Feiertag, h.addDays(9), QStringLiteral("Stadtfest"));

    // Series of several kinds, with exceptions.
    auto sport = termin(TerminTyp::Serie, montag.addDays(-28), QTime(19, 0), QStringLiteral("Volleyball"), 4);
    sport->STconfi = 3 * 1000 + 2; // every Wednesday
    // Two exception tokens: '-' on the Wednesday of next week (Monday + 9) and '+' on the Thursday
    // after it (Monday + 10).
    sport->STException = ausnahme(u'-', montag.addDays(2 + 7)) + ausnahme(u'+', montag.addDays(3 + 7));
    out << sport;
    // Starts 70 days, ten whole weeks, before this week's Monday.
    auto muell = termin(TerminTyp::Serie, montag.addDays(-70), QStringLiteral("Altpapier rausstellen"));
    muell->STconfi = 0 * 1000 + 1; // every 2 weeks
    muell->STconfiNumber = 2;
    out << muell;
    // Both monthly series start on the first of January of last year.
    auto miete = termin(TerminTyp::Serie, QDate(h.year() - 1, 1, 1), QStringLiteral("Miete überweisen"), 1);
    miete->STconfi = 1 * 1000; // day N of every month
    miete->STconfiNumber = 1;
    out << miete;
    auto stammtisch =
        termin(TerminTyp::Serie, QDate(h.year() - 1, 1, 1), QTime(19, 30), QStringLiteral("Stammtisch"));
    stammtisch->STconfi = 2 * 1000 + 500; // last Friday of every month
    stammtisch->STconfiNumber = 1;
    out << stammtisch;
    auto kurs = termin(TerminTyp::Serie, montag.addDays(-14), QTime(7, 30), QStringLiteral("Frühschwimmen"));
    kurs->STconfi = 3 * 1000 + 7; // Monday to Friday
    kurs->checkable = true;
    // Monday + 25 is the Friday three weeks after this week's, so this weekday series has a last
    // day.
    kurs->DatumZeitEnde = toDateValue(montag.addDays(25));
    out << kurs;

    // Tasks in lists, with and without a due day.
    auto aufgabe = [&](const QString& text, const QString& liste, int faellig, bool erledigt) {
        auto t = termin(TerminTyp::Aufgabe, h.addDays(faellig), text);
        t->Liste = liste;
        t->checkable = faellig != 0;
        t->checked = erledigt;
        if (faellig == 0)
            t->DatumZeit = toDateValue(h);
        return t;
    };
    out << aufgabe(QStringLiteral("Fenster putzen"), QStringLiteral("Haushalt"), 0, false);
    out << aufgabe(QStringLiteral("Keller aufräumen"), QStringLiteral("Haushalt"), 6, false);
    out << aufgabe(QStringLiteral("Angebot an Müller & Söhne schicken"), QStringLiteral("Arbeit"), 1, false);
    out << aufgabe(QStringLiteral("Reisekosten abrechnen"), QStringLiteral("Arbeit"), 0, true);
    out << aufgabe(QStringLiteral("Milch, Brot, Äpfel"), QStringLiteral("Einkauf"), 0, false);
    // A task with an empty list name.
    out << aufgabe(QStringLiteral("Geburtstagskarte schreiben"), QString(), 3, false);

    return out;
}

QMap<QDate, QStringList> DemoKalender::notizen() const
{
    QMap<QDate, QStringList> out;
    // The second note falls on the first day of the holiday entry, 14 days ahead.
    out.insert(m_heute, {QStringLiteral("Heute unbedingt:"), QStringLiteral("- Paket zur Post bringen"),
                         QStringLiteral("- Jana wegen Samstag anrufen")});
    out.insert(m_heute.addDays(14),
               {QStringLiteral("Packliste Ostsee:"), QStringLiteral("Badesachen, Sonnencreme, Bücher")});
    return out;
}

} // namespace tirsanel
