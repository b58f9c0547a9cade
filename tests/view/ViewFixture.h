/*
 * Stores entries in one list, and holiday texts, note flags and moon phases in tables keyed by day
 * number. A TTag is built only when get asks for that day. get fills the record from the tables
 * and from every entry that faellt places on the day, then caches it. add, feiertag, notiz, mond
 * and neuFuellen each clear the whole cache, so the next get rebuilds from the current data.
 */
#pragma once

// Small day source for the row drawing suites and benchmarks: a plain entry list
// and a cache of day records, so drawing can be checked without the full calendar.

#include "model/TTag.h"
#include "model/TTermin.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace tirsanel::test {

class Tage
{
public:
    TerminPtr add(quint8 typ, const QDate& von, const QString& text, const QDate& bis = {})
    {
        auto t = std::make_shared<TTermin>();
        t->Typ = typ;
        t->DatumZeit = toDateValue(von);
        // An invalid end, which is the default, makes a one-day entry ending where it starts.
        t->DatumZeitEnde = toDateValue(bis.isValid() ? bis : von);
        t->Text = text;
        t->Rev = 1;
        // faellt places a task only when it is checkable, so every task added here shows on its
        // start day.
        if (typ == TerminTyp::Aufgabe)
            t->checkable = true;
        m_termine.append(t);
        m_cache.clear();
        return t;
    }

    TerminPtr addZeit(const QDate& tag, const QTime& zeit, const QString& text)
    {
        TerminPtr t = add(TerminTyp::Termin, tag, text);
        // Keeps the day from add and only sets the time; add has already cleared the cache.
        t->DatumZeit = toDateValue(tag, zeit);
        return t;
    }

    void feiertag(const QDate& tag, const QString& text)
    {
        m_feiertage.insert(static_cast<qint64>(toDateValue(tag)), text);
        m_cache.clear();
    }
    void notiz(const QDate& tag)
    {
        m_notizen.insert(static_cast<qint64>(toDateValue(tag)), true);
        m_cache.clear();
    }
    void mond(const QDate& tag, int phase)
    {
        m_mond.insert(static_cast<qint64>(toDateValue(tag)), phase);
        m_cache.clear();
    }

    TagPtr get(qint64 d)
    {
        // A hit hands back the record built earlier. Entry fields changed since then show through
        // the shared pointers, but a changed date does not move an entry until the cache is
        // cleared.
        if (const auto it = m_cache.constFind(d); it != m_cache.constEnd())
            return *it;
        auto tag = std::make_shared<TTag>();
        tag->date = static_cast<DateValue>(d);
        tag->feiertagstext = m_feiertage.value(d);
        tag->notizfileavailable = m_notizen.value(d);
        // -1 when no phase was set for the day.
        tag->mondphase = m_mond.value(d, -1);
        const QDate datum = dateOfDay(d);
        tag->jahrestag = datum.dayOfYear();
        tag->kalenderwoche = datum.weekNumber();
        for (const TerminPtr& t : m_termine) {
            if (faellt(*t, d, datum))
                tag->sortiertEinfuegen(t);
        }
        m_cache.insert(d, tag);
        return tag;
    }

    void neuFuellen()
    {
        for (const TerminPtr& t : m_termine) {
            // Resets both depth fields of every entry to -1 before the days are rebuilt.
            t->MTTiefe = -1;
            t->TFtiefe = -1;
        }
        m_cache.clear();
    }

    const QList<TerminPtr>& termine() const { return m_termine; }

private:
    static bool faellt(const TTermin& t, qint64 d, const QDate& datum)
    {
        const qint64 s = dayNumber(t.DatumZeit);
        const qint64 e = dayNumber(t.DatumZeitEnde);
        switch (t.Typ) {
        case TerminTyp::Termin:
        case TerminTyp::Feiertag:
            return s == d;
        case TerminTyp::Aufgabe:
            return t.checkable && s == d;
        case TerminTyp::Jaehrlich: {
            const QDate a = dateOf(t.DatumZeit);
            // Compares month and day only, so an entry on 29 February matches only in leap years.
            return a.month() == datum.month() && a.day() == datum.day();
        }
        case TerminTyp::Mehrtaegig:
        case TerminTyp::Tagesfarbe:
            return s <= d && d <= e;
        case TerminTyp::Serie:
            // Example: a series starting on day 100 falls on days 100, 107 and 114, but not on 110
            // or on any day before 100.
            return s <= d && (d - s) % 7 == 0; // weekly, enough for drawing
        default:
            // Entries of any other type are never placed on a day.
            return false;
        }
    }

    QList<TerminPtr> m_termine;
    QHash<qint64, TagPtr> m_cache;
    QHash<qint64, QString> m_feiertage;
    QHash<qint64, bool> m_notizen;
    QHash<qint64, int> m_mond;
};

} // namespace tirsanel::test
