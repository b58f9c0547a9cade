#pragma once

#include "storage/Einstellungen.h"

#include <QObject>

namespace tirsanel {

class SettingsStore;

// The program's options: the values of "Einstellungen", read from the settings file once
// and written back through the same store. Windows and controllers read them here; the
// settings window only edits them. Every change that alters a value is announced once.
class SettingsModel : public QObject
{
    Q_OBJECT
public:
    explicit SettingsModel(SettingsStore& store, QObject* parent = nullptr);

    const Einstellungen& werte() const { return m_werte; }
    SettingsStore& store() const { return m_store; }

    // Takes the values in memory; announces them when any differs. Nothing is written.
    void setzen(const Einstellungen& werte);
    // Writes every value to the settings file in one rewrite; false when that failed
    // (the store has told the user and keeps the values for its next write).
    bool speichern();
    // Both: what a change from elsewhere (the day of the last notice, the last backup) does.
    bool uebernehmen(const Einstellungen& werte);
    // Reads the values from the settings file again (another process may have changed it).
    void neuLaden();

Q_SIGNALS:
    void geaendert(const tirsanel::Einstellungen& neu, const tirsanel::Einstellungen& vorher);

private:
    SettingsStore& m_store;
    Einstellungen m_werte;
};

} // namespace tirsanel
