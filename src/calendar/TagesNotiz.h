#pragma once

#include "model/TTag.h"
#include "platform/Result.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace tirsanel {

class Kalender;
class SideFiles;

// What the note editor is given for one day.
struct TagesNotizInhalt
{
    QString name;       // "yyyy-mm-dd": the file name without ".txt"
    QString titel;      // "Notizen zum Montag, 03.03.2025"
    QStringList zeilen; // the stored note, empty when the day has none
    // False when a note file is there but cannot be read: the editor must then leave
    // it alone, since its text is not what the file holds.
    bool lesbar = true;
};

// The editor content of a day, with the stored note loaded. For a note that cannot be
// read `told` gets the message for the user.
TagesNotizInhalt tagesNotizInhalt(const SideFiles& dateien, const QDate& tag, Result& told);

// Opens the note of a day: fills the editor through `bearbeiten` (which shows it
// modally and saves what the user decides), then re-reads the list of note files and
// sets the note flag of the day record `tag` (when given). A note that cannot be read
// only goes to `told`; the editor is not opened on it. Returns whether the day has a
// note now.
bool OpenTagesNotiz(Kalender& kalender, const QDate& datum, const TagPtr& tag,
                    const std::function<void(const TagesNotizInhalt&)>& bearbeiten, Result& told);

} // namespace tirsanel
