#pragma once

#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace tirsanel {

// The plain printouts: the marked days as text, the to-do note and the yearly entries.
// They draw onto any paged device (a printer, or a PDF writer in tests) and return the
// number of pages.
class TextPrintout
{
public:
    static inline const QString TermineTitel = QStringLiteral("Tirsanel Termine");
    static inline const QString TodoTitel = QStringLiteral("Tirsanels Todo-Liste");

    // Lines of MarkierteTageText: day headings bold, series italic, the "-" separators
    // as short rules; "=" separators are printed as they are.
    static int markierteTage(QPagedPaintDevice& geraet, const QStringList& zeilen);
    // A heading and the lines below it at 12 pt; an empty line skips one line.
    static int liste(QPagedPaintDevice& geraet, const QString& titel, const QStringList& zeilen);
};

} // namespace tirsanel
