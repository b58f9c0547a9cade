#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

namespace tirsanel {

// Replaces several files of a data folder as one step: afterwards the folder holds all
// the new files or, when anything failed or the process was killed before the switch
// was decided, all the old ones; never some of each.
//
// Every new file is first written completely into the staging folder
// ".tirsanel-wechsel" inside the data folder (where the backups do not look). Then a
// journal naming the files is written there and renamed into place: that rename
// decides the switch. The files are moved into the data folder one by one; finally the
// journal and the staging folder are removed. A switch cut short is completed, when its
// journal exists, or rolled back by wiederherstellen(), which every program that works
// on the folder runs before it reads it.
class DateiWechsel
{
public:
    static inline const QString Ordner = QStringLiteral(".tirsanel-wechsel");
    static inline const QString Journal = QStringLiteral("journal");

    struct Datei
    {
        QString name; // file name in the data folder
        QByteArray bytes;
    };

    // The caller holds the folder's lock. False with the German reason when the files
    // could not be staged; the folder is then as it was.
    static bool ausfuehren(const QString& datenordner, const QList<Datei>& dateien, QString* fehler);

    // Completes or rolls back a switch that was cut short; takes the folder's lock only
    // when there is one. Returns 1 when a switch was completed, -1 when one was rolled
    // back, 0 when there was none (or the lock could not be had).
    static int wiederherstellen(const QString& datenordner);

    // Tests: called before each staged file is written with its name; an error number
    // other than 0 makes that write fail as the system would (a full disk: ENOSPC).
    using Schreibprobe = std::function<int(const QString& name)>;
    static void setSchreibprobe(Schreibprobe probe);
};

} // namespace tirsanel
