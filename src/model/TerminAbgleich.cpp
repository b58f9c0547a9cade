#include "TerminAbgleich.h"

#include "model/TerminJson.h"

#include <QHash>
#include <QSet>

namespace tirsanel {

namespace {

// TUID plus the number of earlier occurrences of that TUID in the same list: nothing
// forbids duplicates, and a merge must not fold two entries into one.
QStringList schluessel(const TerminListe& liste)
{
    QHash<QString, int> gezaehlt;
    QStringList out;
    out.reserve(liste.size());
    for (const TerminPtr& t : liste) {
        const int n = gezaehlt[t->TUID]++;
        out.append(n == 0 ? t->TUID : t->TUID + u'\x1f' + QString::number(n));
    }
    return out;
}

// The stored form is what counts as "the same entry": fields that are not stored
// (drawing positions, stacking levels) do not make a change.
QByteArray gespeicherteForm(const TTermin& t)
{
    QByteArray bytes;
    appendTerminJson(bytes, t);
    return bytes;
}

} // namespace

AbgleichErgebnis TermineAbgleichen(TerminListe& lokal, const TerminListe& basis, const TerminListe& platte)
{
    AbgleichErgebnis ergebnis;

    QHash<QString, QByteArray> basisForm;
    const QStringList basisSchluessel = schluessel(basis);
    for (qsizetype i = 0; i < basis.size(); ++i)
        basisForm.insert(basisSchluessel.at(i), gespeicherteForm(*basis.at(i)));

    QHash<QString, qsizetype> plattePos;
    const QStringList platteSchluessel = schluessel(platte);
    for (qsizetype i = 0; i < platte.size(); ++i)
        plattePos.insert(platteSchluessel.at(i), i);

    const QStringList lokalSchluessel = schluessel(lokal);
    const QSet<QString> lokalVorhanden(lokalSchluessel.cbegin(), lokalSchluessel.cend());

    TerminListe ergebnisListe;
    ergebnisListe.reserve(std::max(lokal.size(), platte.size()));
    for (qsizetype i = 0; i < lokal.size(); ++i) {
        const TerminPtr& hier = lokal.at(i);
        const QString& key = lokalSchluessel.at(i);
        const auto basisIt = basisForm.constFind(key);
        const bool inBasis = basisIt != basisForm.cend();
        const bool hierGeaendert = !inBasis || *basisIt != gespeicherteForm(*hier);
        const auto platteIt = plattePos.constFind(key);

        if (platteIt == plattePos.cend()) {
            if (inBasis && !hierGeaendert) {
                ++ergebnis.entfernt; // removed for good over there
                continue;
            }
            if (hierGeaendert)
                ++ergebnis.lokalBehalten;
            ergebnisListe.append(hier);
            continue;
        }

        const TTermin& dort = *platte.at(*platteIt);
        const bool dortGeaendert = !inBasis || *basisIt != gespeicherteForm(dort);
        if (dortGeaendert) {
            const bool dortGeloescht = dort.del == 1 && hier->del != 1;
            if (!hierGeaendert || dortGeloescht) {
                if (gespeicherteForm(dort) != gespeicherteForm(*hier)) {
                    *hier = dort;
                    ++ergebnis.vonPlatte;
                }
            } else {
                ++ergebnis.lokalBehalten;
            }
        } else if (hierGeaendert) {
            ++ergebnis.lokalBehalten;
        }
        ergebnisListe.append(hier);
    }

    for (qsizetype i = 0; i < platte.size(); ++i) {
        const QString& key = platteSchluessel.at(i);
        if (lokalVorhanden.contains(key))
            continue;
        // Known before and gone here: removed here, and a removal stays a removal.
        if (basisForm.contains(key))
            continue;
        ergebnisListe.append(platte.at(i));
        ++ergebnis.vonPlatte;
    }

    lokal.swap(ergebnisListe);
    return ergebnis;
}

} // namespace tirsanel
