#pragma once

#include "model/TTag.h"
#include "model/TerminListe.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

class Kalender;
class Sichtbarkeit;

// The export list of the exchange window. Each line denotes one entry of the calendar
// (the same entry may stand on several lines); saving writes them in list order.
class ExportListe
{
public:
    int anzahl() const { return static_cast<int>(m_zeilen.size()); }
    bool leer() const { return m_zeilen.isEmpty(); }
    const TerminListe& termine() const { return m_zeilen; }
    QString zeilenText(int zeile) const;

    void hinzufuegen(const TerminPtr& termin);
    // Every live entry of one kind, in entry-list order, without looking at lines already there.
    void alleVomTyp(const TerminListe& termine, quint8 typ);
    void alle(const TerminListe& termine);
    // Every live entry the current category and kind filters show.
    void alleSichtbaren(const TerminListe& termine, const Sichtbarkeit& sichtbarkeit);
    // The live entries of the given days, each only once in the whole list.
    void markierteTage(const QList<TagPtr>& tage);
    void entfernen(const QList<int>& zeilen);
    void leeren() { m_zeilen.clear(); }

private:
    TerminListe m_zeilen;
};

// The import list: entries read from files, not yet in the calendar. Every line keeps
// its own entry, so lines of several files loaded one after the other never mix up.
class ImportListe
{
public:
    // What to do with an entry whose identity the calendar already has.
    enum class Bekannte
    {
        Aktualisieren, // overwrite the calendar's entry (a re-import of the same entry)
        AlsKopie,      // add it under a new identity, so the sync sees two entries
    };

    struct Ergebnis
    {
        int neu = 0;
        int aktualisiert = 0;
        int kopiert = 0;
        bool gespeichert = true;
        int gesamt() const { return neu + aktualisiert + kopiert; }
    };

    int anzahl() const { return static_cast<int>(m_zeilen.size()); }
    QString zeilenText(int zeile) const;
    // The entry of a line; null once it has been imported.
    TerminPtr termin(int zeile) const;

    void laden(const TerminListe& termine);
    void leeren() { m_zeilen.clear(); }

    // Lines (of the selection; all lines when it is empty) whose identity the calendar has.
    int bekannteAnzahl(const TerminListe& kalender, const QList<int>& auswahl) const;

    // Copies the entries of the selected lines (all lines when none is selected) into the
    // calendar, rebuilds its days and saves once. Afterwards no line denotes an entry any
    // more, so importing again adds nothing.
    Ergebnis importieren(Kalender& kalender, const QList<int>& auswahl, Bekannte bekannte);

    // The German result line.
    static QString meldung(const Ergebnis& ergebnis);

private:
    QList<int> zeilenDerAuswahl(const QList<int>& auswahl) const;

    struct Zeile
    {
        TerminPtr termin;
        QString text;
    };
    QList<Zeile> m_zeilen;
};

} // namespace tirsanel
