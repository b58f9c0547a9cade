/*
 * Holds the show/hide state and answers whether an entry is shown. Categories 0 to 4 have fixed
 * switches; higher ones live in a check list whose item i is category i + 5, stored as a "1"/"0"
 * text. Subscribed entries are switched by id instead. showThisT checks the category or
 * subscription first, then the entry kind.
 */
#include "Sichtbarkeit.h"

namespace tirsanel {

void Sichtbarkeit::weitereNeuAufbauen(int anzahlKategorien)
{
    // Four fewer items than anzahlKategorien, none for four or fewer, all of them checked.
    m_weitere = QList<bool>(qMax(0, anzahlKategorien - 4), true);
}

void Sichtbarkeit::weitereAusHint(const QString& hint)
{
    if (hint.size() != m_weitere.size())
        return;
    for (qsizetype i = 0; i < hint.size(); ++i)
        m_weitere[i] = hint[i] == QLatin1Char('1');
}

QString Sichtbarkeit::weitereHint() const
{
    QString text;
    text.reserve(m_weitere.size());
    for (bool an : m_weitere)
        text += an ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

void Sichtbarkeit::setWeitere(int nummer, bool an)
{
    const int i = nummer - 5;
    if (i >= 0 && i < m_weitere.size())
        m_weitere[i] = an;
}

void Sichtbarkeit::alleWeiterenSetzen(bool an)
{
    for (bool& b : m_weitere)
        b = an;
}

// The pointer aims into this object and stays valid only while the object lives.
bool* Sichtbarkeit::farbSchalter(int k)
{
    switch (k) {
    case 0:
        return &ShowN;
    case 1:
        return &ShowR;
    case 2:
        return &ShowG;
    case 3:
        return &ShowB;
    case 4:
        return &ShowY;
    default:
        return nullptr;
    }
}

bool Sichtbarkeit::KatAktiviert(int k) const
{
    switch (k) {
    case 1:
        return ShowR;
    case 2:
        return ShowG;
    case 3:
        return ShowB;
    case 4:
        return ShowY;
    default:
        break;
    }
    const int i = k - 5;
    if (i >= 0 && i < m_weitere.size())
        return m_weitere[i];
    // Category 0 and every number without a switch end here and follow ShowN.
    return ShowN;
}

void Sichtbarkeit::setAboSichtbar(const QString& id, bool an)
{
    if (an)
        m_verborgeneAbos.remove(id);
    else
        m_verborgeneAbos.insert(id);
}

bool Sichtbarkeit::showThisT(const TTermin& termin) const
{
    // An entry from a subscription ignores the category switches entirely.
    if (termin.abo ? m_verborgeneAbos.contains(termin.abo->id) : !KatAktiviert(termin.k))
        return false;
    switch (termin.Typ) {
    case TerminTyp::Jaehrlich:
        return ShowJ;
    case TerminTyp::Mehrtaegig:
        return ShowM;
    case TerminTyp::Serie:
        return ShowST;
    default:
        // Kinds without their own switch, such as plain entries, pass once their category does.
        return true;
    }
}

} // namespace tirsanel
