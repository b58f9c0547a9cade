#pragma once

#include <QDate>
#include <QString>

namespace tirsanel {

// How entries and iCalendar UIDs name each other. Our own UID is the entry's TUID +
// kSuffix, so a file that comes back is recognised entry by entry; a foreign UID stands
// for a TUID derived from it, so importing the same file twice finds its entries again.
class ICalendarUid
{
public:
    static inline const QString kSuffix = QStringLiteral("@tirsanel");

    static QString uid(const QString& tuid) { return tuid + kSuffix; }
    // The TUID an iCalendar UID stands for.
    static QString tuidAusUid(const QString& uid);
    // The TUID of the single entry that an occurrence of a series moved elsewhere became:
    // the series' TUID and the occurrence's old day give it on import and find it on export.
    static QString tuidDerAenderung(const QString& serienTuid, const QDate& tag);
};

} // namespace tirsanel
