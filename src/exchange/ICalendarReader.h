#pragma once

#include "ICalendarComponent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tirsanel {

// iCalendar text into libical components: the byte-order mark and leading blanks
// skipped, folded lines joined, and the file taken apart component by component, so
// that a large file never becomes one tree (libical's tree of a whole file is some
// fifteen times its size). A file cut short gives what ended before the cut.
class ICalendarReader
{
public:
    // Takes the components in file order.
    class Empfaenger
    {
    public:
        virtual ~Empfaenger() = default;
        // A new VCALENDAR: its zones come first, then its other components.
        virtual void kalenderBeginnen() = 0;
        // Takes ownership of the VTIMEZONE.
        virtual void zoneAufnehmen(icalcomponent* vtz) = 0;
        // The component belongs to the caller again once the call returns.
        virtual void komponente(icalcomponent* c) = 0;
    };

    // The German error when the text is no iCalendar text (nothing is read then); the
    // components cut off by the end of the text are named in `hinweise`.
    static QString lesen(QByteArray text, const QString& dateiname, Empfaenger& empfaenger,
                         QStringList& hinweise);

    // One object as a calendar server keeps it, as a VCALENDAR also when the text is a
    // bare component; null when libical cannot read it.
    static ComponentPtr objekt(const QByteArray& text);

    // The logical lines of an iCalendar text: folded lines joined and line ends turned
    // into "\n", in place and in one pass.
    static void entfalten(QByteArray& text);
};

} // namespace tirsanel
