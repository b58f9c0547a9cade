#pragma once

// Header-only: it needs the calendar library, which only the suites above the
// calendar layer link; the support library itself stays below it.

#include "calendar/Kalender.h"
#include "model/DateValue.h"
#include "model/TTermin.h"
#include "platform/Clock.h"
#include "platform/UserDialogs.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <memory>

namespace tirsanel::test {

// A fresh entry as the tests write them; an invalid day gives date value 0, the day a
// task without due date is stored with.
inline TerminPtr eintrag(quint8 typ, const QDate& tag, const QString& text, const QTime& zeit = QTime(0, 0))
{
    auto t = std::make_shared<TTermin>();
    t->Typ = typ;
    t->DatumZeit = tag.isValid() ? toDateValue(tag, zeit) : 0;
    t->Text = text;
    return t;
}

inline TerminPtr eintrag(quint8 typ, const QDateTime& wann, const QString& text)
{
    return eintrag(typ, wann.date(), text, wann.time());
}

// An empty data folder of the test's own, the clock stopped at `jetzt` and every
// message and question recorded instead of shown. The folder is declared first so it
// outlives everything that writes into it.
class DatenordnerFixture
{
public:
    explicit DatenordnerFixture(const QDateTime& jetzt) : uhr(jetzt) {}

    QTemporaryDir dir;
    ScopedManualClock uhr;
    ScopedHeadlessDialogs dialoge;

    // The folder as the calendar and the side files expect it: with a trailing separator.
    QString ordner() const { return dir.path() + QLatin1Char('/'); }
    QString pfad(const QString& name) const { return dir.filePath(name); }
};

// A calendar without settings file on that folder; nothing is on disk until a test
// saves.
class KalenderFixture : public DatenordnerFixture
{
public:
    explicit KalenderFixture(const QDateTime& jetzt) : DatenordnerFixture(jetzt)
    {
        kalender.setRueckfragen({}, [this](const Result& r) { gemeldet.append(r.texts()); });
    }

    Kalender kalender{ordner(), nullptr};
    // What the calendar's store and watches handed its owner for the user, in order.
    QStringList gemeldet;

    // Appends an entry in memory, as if it had been loaded, and drops the day records
    // so the next GetTag shows it. Nothing is saved.
    TerminPtr add(quint8 typ, const QDateTime& wann, const QString& text)
    {
        return anhaengen(eintrag(typ, wann, text));
    }
    TerminPtr add(quint8 typ, const QDate& tag, const QString& text)
    {
        return anhaengen(eintrag(typ, tag, text));
    }
    TerminPtr aufgabe(const QDate& faellig, const QString& text, const QString& liste = {})
    {
        TerminPtr t = add(TerminTyp::Aufgabe, faellig, text);
        t->Liste = liste;
        return t;
    }

    // A second calendar that reads what the first one saved.
    std::unique_ptr<Kalender> vonPlatte() const
    {
        auto k = std::make_unique<Kalender>(ordner(), nullptr);
        k->TermineLaden();
        return k;
    }

private:
    TerminPtr anhaengen(TerminPtr t)
    {
        kalender.termine().append(t);
        kalender.CneuFuellen();
        return t;
    }
};

} // namespace tirsanel::test
