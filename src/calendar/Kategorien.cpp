/*
 * Keeps the ordered category list and the default category for new entries; numbers count from 1
 * and 0 means none. The default is clamped to 0 ... anzahl() whenever it or the list is set. The
 * editing functions take a state by value and return the changed copy; those that need a selection
 * check it first through hatAuswahl.
 */
#include "Kategorien.h"

#include <utility>

namespace tirsanel {

Kategorien::Kategorien(QList<Kategorie> liste, int standard) : m_liste(std::move(liste))
{
    setStandard(standard);
}

void Kategorien::setListe(QList<Kategorie> liste)
{
    m_liste = std::move(liste);
    // The existing default is checked again against the new list; for example, a default of 5 with
    // a 3-item list becomes 0.
    setStandard(m_standard);
}

QString Kategorien::name(int n) const
{
    // Item n - 1, because category numbers start at 1.
    return hatKategorie(n) ? m_liste[n - 1].name : QString();
}

qint32 Kategorien::farbe(int n) const
{
    return hatKategorie(n) ? m_liste[n - 1].farbe : 0;
}

void Kategorien::setStandard(int nummer)
{
    // A default beyond the list would hand new entries a category that does not exist.
    m_standard = (nummer >= 0 && nummer <= anzahl()) ? nummer : 0;
}

namespace {

bool hatAuswahl(const KategorienBearbeitung& s)
{
    return s.auswahl >= 0 && s.auswahl < s.liste.size();
}

} // namespace

KategorienBearbeitung kategorieHinzufuegen(KategorienBearbeitung s, const QString& name)
{
    s.liste.append(Kategorie{name, 0});
    // The new item is last, so it is selected at size - 1.
    s.auswahl = static_cast<int>(s.liste.size()) - 1;
    return s;
}

KategorienBearbeitung kategorieLoeschen(KategorienBearbeitung s)
{
    if (!hatAuswahl(s))
        return s;
    s.liste.removeAt(s.auswahl);
    // Only a default past the new count is reset. For example, with 3 categories and default 3,
    // deleting any one leaves 2 categories and default 0.
    if (s.standard > s.liste.size())
        s.standard = 0;
    // Deleting the last item selects the new last one; an emptied list gives -1.
    if (s.auswahl >= s.liste.size())
        s.auswahl = static_cast<int>(s.liste.size()) - 1;
    return s;
}

KategorienBearbeitung kategorieUmbenennen(KategorienBearbeitung s, const QString& name)
{
    if (hatAuswahl(s))
        s.liste[s.auswahl].name = name;
    return s;
}

KategorienBearbeitung kategorieFarbeAendern(KategorienBearbeitung s, qint32 farbe)
{
    if (hatAuswahl(s))
        s.liste[s.auswahl].farbe = farbe;
    return s;
}

KategorienBearbeitung kategorieNachOben(KategorienBearbeitung s)
{
    if (!hatAuswahl(s) || s.auswahl == 0)
        return s;
    s.liste.swapItemsAt(s.auswahl, s.auswahl - 1);
    --s.auswahl;
    return s;
}

KategorienBearbeitung kategorieNachUnten(KategorienBearbeitung s)
{
    // The last item cannot move further down.
    if (!hatAuswahl(s) || s.auswahl == s.liste.size() - 1)
        return s;
    s.liste.swapItemsAt(s.auswahl, s.auswahl + 1);
    ++s.auswahl;
    return s;
}

KategorienBearbeitung kategorieAlsStandard(KategorienBearbeitung s)
{
    // Adding 1 turns the position into a category number.
    if (hatAuswahl(s))
        s.standard = s.auswahl + 1;
    return s;
}

KategorienBearbeitung kategorieStandardZuruecksetzen(KategorienBearbeitung s)
{
    s.standard = 0;
    return s;
}

} // namespace tirsanel
