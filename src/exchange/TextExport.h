#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace tirsanel {

class Kalender;

// The marked days as text, for the clipboard and the text printout. The lines are
// those of MarkierteTageText (the command-line agenda prints the same), with the
// entries the current filters show.
class TextExport
{
public:
    static QStringList zeilen(Kalender& kalender, const QList<QDate>& tage);
    // Every line ended by CR LF, as the memo hands it to the clipboard.
    static QString text(Kalender& kalender, const QList<QDate>& tage);
};

} // namespace tirsanel
