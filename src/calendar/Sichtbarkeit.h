#pragma once

#include "model/TTermin.h"

#include <QList>
#include <QSet>
#include <QString>

namespace tirsanel {

// The show/hide switches of the main window: which categories and which entry
// kinds the calendar, the task panel and the keyboard walk show. All switches
// start down (shown).
class Sichtbarkeit
{
public:
    bool ShowN = true;  // entries without category
    bool ShowR = true;  // category 1
    bool ShowG = true;  // category 2
    bool ShowB = true;  // category 3
    bool ShowY = true;  // category 4
    bool ShowST = true; // series entries
    bool ShowJ = true;  // yearly entries
    bool ShowM = true;  // multi-day entries

    // Check marks of the menu of further categories; item i stands for category i + 5.
    const QList<bool>& weitere() const { return m_weitere; }
    // Rebuilds the menu for a list of `anzahlKategorien` categories, every item checked.
    void weitereNeuAufbauen(int anzahlKategorien);
    // Restores the check marks from the stored "1"/"0" text; a text of another
    // length than the menu leaves every item checked.
    void weitereAusHint(const QString& hint);
    QString weitereHint() const;
    void setWeitere(int nummer, bool an);
    void alleWeiterenSetzen(bool an);

    // Whether category k is switched on. A number that names no switch (below 0,
    // or a further category the menu does not hold, e.g. after deleting it) counts
    // as "no category" and follows ShowN.
    bool KatAktiviert(int k) const;
    // Subscribed calendars are switched one by one (by their id) instead of by category.
    void setAboSichtbar(const QString& id, bool an);
    bool aboSichtbar(const QString& id) const { return !m_verborgeneAbos.contains(id); }

    // The one visibility test for entries.
    bool showThisT(const TTermin& termin) const;

    // Switch of category 0 ... 4 (ShowN, ShowR ... ShowY); nullptr for other numbers.
    bool* farbSchalter(int k);

private:
    QList<bool> m_weitere;
    QSet<QString> m_verborgeneAbos;
};

} // namespace tirsanel
