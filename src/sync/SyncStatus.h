#pragma once

#include "storage/WindowSections.h"

#include <QString>

namespace tirsanel {

class Clock;
class SettingsStore;

// The age of the last completed sync run and the texts of the status panel. Pure
// functions, so the window, the command line and the tests share one rule.
namespace SyncStatus {

// Where the time of the last completed run is kept: a stored property of the main
// window, so it survives restarts.
inline const QString Fenster = WindowSections::Main;
inline const QString Eigenschaft = QStringLiteral("PanelSyncStatusLabel.Hint");

// Whole minutes since 30.12.1899 00:00 local time.
qint64 lastSyncMinutesNow(const Clock& clock);

// Minutes since the run noted in `hint`; -1 when the hint is empty or no whole number.
int getWannLastUpdateInMinutes(const QString& hint, const Clock& clock);
int getWannLastUpdateInMinutes(const QString& hint);

// What TimerSyncTimer makes of the age m.
struct Anzeige
{
    bool textAendern = false;        // false: the text stays as it is
    QString text;                    // "Aktuell", "Akt. vor 5 Minuten", "Akt.: gestern", ...
    bool aktualisiertZeigen = false; // the indicator goes to state 2
};
Anzeige TimerSyncAnzeige(int minuten);

// The text that goes with an indicator state 0, 1 or 2.
QString ledText(int state);

QString gespeicherterHint(const SettingsStore& settings);
bool hintSpeichern(SettingsStore& settings, qint64 minuten);

} // namespace SyncStatus

} // namespace tirsanel
