/*
 * Decides what an editor of a side file shows once the file on disk may have changed. The disk
 * lines are compared with the base, the disk version is taken when nothing was typed, and
 * otherwise a three-way merge is tried. The base moves to the disk lines only on Uebernommen or
 * Vereint.
 */
#include "SeitendateiAbgleich.h"

#include "storage/TextAbgleich.h"
#include "storage/TextDatei.h"

namespace tirsanel {

SeitendateiAbgleich::Ergebnis SeitendateiAbgleich::abgleichen(const QString& pfad, const QStringList& lokal,
                                                              bool bearbeitet, QStringList& platte,
                                                              QStringList& neu)
{
    platte.clear();
    if (!TextDatei::exists(pfad)) {
        // With fehlendLeer a missing file is treated as an empty list of lines, so a base that has
        // lines leads to a take-over or a merge.
        if (!m_fehlendLeer)
            return Ergebnis::Gleich;
    } else if (TextDatei::readFile(pfad, platte) != TextDatei::ReadStatus::Read) {
        return Ergebnis::Unlesbar;
    }
    if (platte == m_basis)
        return Ergebnis::Gleich;
    if (!bearbeitet) {
        m_basis = platte;
        neu = platte;
        return Ergebnis::Uebernommen;
    }
    const std::optional<QStringList> vereint = TextAbgleichen(m_basis, lokal, platte);
    if (!vereint)
        return Ergebnis::Konflikt;
    m_basis = platte;
    neu = *vereint;
    return Ergebnis::Vereint;
}

} // namespace tirsanel
