/*
 * Generates a reproducible list of sample entries for the benchmarks: one fixed-seed
 * QRandomGenerator drives every value, and each entry's kind comes from its index through a chain
 * of modulo tests where the first match wins. Days fall in a 50-year span starting 25 years before
 * mitte, and satz builds each text from a fixed word list.
 */
#include "BeispielTermine.h"

#include "calendar/SerienRegel.h"

#include <QRandomGenerator>

namespace tirsanel::bench {

namespace {

const QStringList kWoerter = {
    QStringLiteral("Zahnarzt"),    QStringLiteral("Geburtstag"),  QStringLiteral("Besprechung"),
    QStringLiteral("Grüße"),       QStringLiteral("Müller"),      QStringLiteral("Straße"),
    QStringLiteral("Übergabe"),    QStringLiteral("Öl wechseln"), QStringLiteral("Äpfel"),
    QStringLiteral("Chorprobe"),   QStringLiteral("\"Kino\""),    QStringLiteral("50 €"),
    QStringLiteral("Elternabend"), QStringLiteral("Steuer"),      QStringLiteral("Urlaub"),
};

QString satz(QRandomGenerator& rng)
{
    QString s;
    // bounded(5) yields 0 to 4, so a text has 2 to 6 words joined by single spaces.
    const int woerter = 2 + rng.bounded(5);
    for (int i = 0; i < woerter; ++i) {
        if (i)
            s += u' ';
        s += kWoerter[rng.bounded(kWoerter.size())];
    }
    return s;
}

} // namespace

TerminListe beispielTermine(int count, const QDate& mitte)
{
    // Every value is drawn in a fixed order from this one generator, so adding, removing or
    // reordering any draw shifts all later values and changes the whole list.
    QRandomGenerator rng(4711);
    const qint64 erster = dayNumber(toDateValue(mitte.addYears(-25)));
    const int spanne = 365 * 50;
    const int regeln[] = {1, 0, 2, 1100, 1312, 2000, 2500, 3000, 3004, 3007};
    // For 30000 entries serieAlle is 150 and jaehrlichAlle 60, giving 200 series (i = 0, 150, ...)
    // and 500 yearly entries (i = 1, 61, ...); below 200 entries every entry is a series, and
    // below 500 the test i % 1 == 1 never holds, so none is yearly.
    const int serieAlle = qMax(1, count / 200);
    const int jaehrlichAlle = qMax(1, count / 500);
    TerminListe liste;
    liste.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<TTermin>();
        t->Text = satz(rng);
        const qint64 tag = erster + rng.bounded(spanne);
        t->DatumZeit = static_cast<double>(tag);
        t->Timestamp = 44000 + rng.bounded(3000) + rng.bounded(86400000) / 86400000.0;
        t->Rev = rng.bounded(4) == 0 ? 0 : rng.bounded(200000);
        // bounded(1, 7) excludes 7, so one entry in three gets a k from 1 to 6 and the rest 0.
        t->k = rng.bounded(3) == 0 ? rng.bounded(1, 7) : 0;
        if (i % serieAlle == 0) {
            t->Typ = TerminTyp::Serie;
            t->STconfi = regeln[rng.bounded(int(std::size(regeln)))];
            t->STconfiNumber = 1 + rng.bounded(4);
            t->checkable = rng.bounded(2);
            t->DatumZeitEnde = t->DatumZeit + rng.bounded(3000);
            t->STException =
                u'-' + SerienDatumText(dateOfDay(tag + 7)) + u'+' + SerienDatumText(dateOfDay(tag + 8));
        } else if (i % jaehrlichAlle == 1) {
            t->Typ = TerminTyp::Jaehrlich;
        } else if (i % 30 == 2) {
            t->Typ = TerminTyp::Mehrtaegig;
            t->DatumZeitEnde = t->DatumZeit + rng.bounded(21);
            t->TFcolor = static_cast<qint32>(rng.bounded(0x1000000));
        } else if (i % 100 == 3) {
            t->Typ = TerminTyp::Tagesfarbe;
            // Only indices reaching this branch with i % 20000 == 3, such as 3 and 20003, get
            // 36500 days; the others run up to 59 days.
            t->DatumZeitEnde = t->DatumZeit + (i % 20000 == 3 ? 36500 : rng.bounded(60));
            t->TFcolor = static_cast<qint32>(rng.bounded(0x1000000));
        } else if (i % 20 == 4) {
            t->Typ = TerminTyp::Aufgabe;
            t->checkable = rng.bounded(2);
            t->checked = rng.bounded(3) == 0;
            if (rng.bounded(2))
                t->Liste = QStringLiteral("Einkäufe");
        } else if (i % 200 == 5) {
            t->Typ = TerminTyp::Feiertag;
        } else {
            t->Typ = TerminTyp::Termin;
            if (rng.bounded(3))
                t->DatumZeit += rng.bounded(96) / 96.0;
            t->checkable = rng.bounded(4) == 0;
        }
        if (rng.bounded(10) == 0)
            t->Links = QStringLiteral("/home/anna/Dokumente/Übersicht %1.pdf").arg(i);
        // Every 40th index from 7 on is marked deleted, 750 of 30000, whatever its kind.
        if (i % 40 == 7)
            t->del = 1;
        liste.append(t);
    }
    return liste;
}

} // namespace tirsanel::bench
