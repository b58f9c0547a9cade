/*
 * Holds the options loaded from the store: setzen replaces them and signals new and previous
 * values, speichern writes them back, uebernehmen does both, and neuLaden rereads the file through
 * setzen.
 */
#include "SettingsModel.h"

#include "storage/SettingsStore.h"

namespace tirsanel {

SettingsModel::SettingsModel(SettingsStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_werte(Einstellungen::laden(store))
{
}

void SettingsModel::setzen(const Einstellungen& werte)
{
    // Equal values end here, so no signal fires.
    if (werte == m_werte)
        return;
    const Einstellungen vorher = std::exchange(m_werte, werte);
    Q_EMIT geaendert(m_werte, vorher);
}

bool SettingsModel::speichern()
{
    return m_werte.speichern(m_store);
}

bool SettingsModel::uebernehmen(const Einstellungen& werte)
{
    setzen(werte);
    return speichern();
}

void SettingsModel::neuLaden()
{
    setzen(Einstellungen::laden(m_store));
}

} // namespace tirsanel
