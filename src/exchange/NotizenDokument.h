#pragma once

#include "platform/Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

class SideFiles;

// The day notes of the marked days collected into one document, "AlleNotizen.txt" in the
// data folder, for reading or printing them together.
class NotizenDokument
{
public:
    static inline const QString Dateiname = QStringLiteral("AlleNotizen.txt");
    static inline const QString KeineNotizen =
        QStringLiteral("Zu den markierten Tagen wurden keine Notizen gefunden.");

    // The print variant leaves out the empty spacing lines.
    static QStringList zeilen(const SideFiles& dateien, const QList<QDate>& tage, bool fuerDruck = false);
    // Writes the lines (none gives an empty file); a failure carries the message.
    static Result speichern(const QString& datenordner, const QStringList& zeilen);
};

} // namespace tirsanel
