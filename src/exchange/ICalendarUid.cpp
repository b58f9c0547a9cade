/*
 * Derives TUIDs from iCalendar UIDs. A UID that ends in kSuffix and whose head has 1 to 8
 * characters from the 62-character alphabet is taken back as is. Any other UID is hashed with
 * SHA-256 and its first 8 bytes are mapped modulo 62 onto that alphabet, so one UID always yields
 * the same TUID.
 */
#include "ICalendarUid.h"

#include <QCryptographicHash>
#include <algorithm>

namespace tirsanel {

QString ICalendarUid::tuidDerAenderung(const QString& serienTuid, const QDate& tag)
{
    // The text ends in the day, not in kSuffix, so it is always hashed: one series and day give
    // one TUID.
    return tuidAusUid(uid(serienTuid) + QStringLiteral(";RECURRENCE-ID=") +
                      tag.toString(QStringLiteral("yyyyMMdd")));
}

QString ICalendarUid::tuidAusUid(const QString& uid)
{
    static const QString kZeichen =
        QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (uid.endsWith(kSuffix)) {
        const QString tuid = uid.chopped(kSuffix.size());
        const bool eigene =
            !tuid.isEmpty() && tuid.size() <= 8 &&
            std::all_of(tuid.cbegin(), tuid.cend(), [](QChar c) { return kZeichen.contains(c); });
        if (eigene)
            return tuid;
    }
    const QByteArray hash = QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha256);
    QString tuid;
    for (int i = 0; i < 8; ++i)
        tuid += kZeichen[static_cast<unsigned char>(hash[i]) % 62];
    return tuid;
}

} // namespace tirsanel
