#pragma once

#include "storage/KategorieEintrag.h"

#include <QList>
#include <QString>

namespace tirsanel {

// One named category; colour 0x00BBGGRR, 0 when the user never chose one. The
// category files hold exactly these pairs.
using Kategorie = KategorieEintrag;

// Fixed font colours of the four colour categories, used while the list has no
// own colour for them: red, green, blue, olive.
inline constexpr qint32 kKategorieErsatzfarben[4] = {255, 32768, 16711680, 32896};

// The ordered category list of the user. Category number n >= 1 is item n - 1;
// entries only store the number, so editing the list never touches an entry.
class Kategorien
{
public:
    Kategorien() = default;
    explicit Kategorien(QList<Kategorie> liste, int standard = 0);

    const QList<Kategorie>& liste() const { return m_liste; }
    void setListe(QList<Kategorie> liste);
    int anzahl() const { return static_cast<int>(m_liste.size()); }

    // Whether number n names a category of the list (1 ... anzahl()).
    bool hatKategorie(int n) const { return n >= 1 && n <= anzahl(); }
    // Name and colour of category number n; empty / 0 outside the list.
    QString name(int n) const;
    qint32 farbe(int n) const;

    // Category given to new entries: 0 (none) ... anzahl().
    int standard() const { return m_standard; }
    void setStandard(int nummer);

private:
    QList<Kategorie> m_liste;
    int m_standard = 0;
};

// Editing operations of the category page. Each takes the list and the selected
// position (0-based, -1 = none) and gives the new state; a call that needs a
// selection and has none returns the state unchanged.
struct KategorienBearbeitung
{
    QList<Kategorie> liste;
    int standard = 0; // default category number
    int auswahl = -1; // selected position

    bool operator==(const KategorienBearbeitung&) const = default;
};

// Appends a category with the given name and no colour and selects it.
KategorienBearbeitung kategorieHinzufuegen(KategorienBearbeitung s, const QString& name);
// Removes the selected category. Categories behind it move up one number.
KategorienBearbeitung kategorieLoeschen(KategorienBearbeitung s);
KategorienBearbeitung kategorieUmbenennen(KategorienBearbeitung s, const QString& name);
KategorienBearbeitung kategorieFarbeAendern(KategorienBearbeitung s, qint32 farbe);
// Swap with the neighbour; the moved category stays selected.
KategorienBearbeitung kategorieNachOben(KategorienBearbeitung s);
KategorienBearbeitung kategorieNachUnten(KategorienBearbeitung s);
// Default = selected position + 1, or none.
KategorienBearbeitung kategorieAlsStandard(KategorienBearbeitung s);
KategorienBearbeitung kategorieStandardZuruecksetzen(KategorienBearbeitung s);

} // namespace tirsanel
