#pragma once

#include "storage/Sicherung.h"

#include <functional>

class QWidget;

namespace tirsanel {

// Writes a backup archive on a thread of its own while the caller waits in a local event
// loop: the windows keep painting, and a backup that takes longer than a moment shows
// its progress in a modal box, so nothing else can change the data meanwhile.
class BackupRunner
{
public:
    static constexpr int FortschrittNachMs = 400;

    static Sicherung::Ergebnis sichern(QWidget* parent, const QString& datenordner, const QString& zieldatei);
    // The same as a Sicherung::Sichern for the logic that backs up before replacing data:
    // packs a snapshot taken under the lock the caller holds.
    static Sicherung::Sichern fuer(QWidget* parent);

private:
    static Sicherung::Ergebnis
    ausfuehren(QWidget* parent,
               const std::function<Sicherung::Ergebnis(const Sicherung::Fortschritt&)>& arbeit);
};

} // namespace tirsanel
