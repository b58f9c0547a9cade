/*
 * Turns the time of the last completed sync into a whole-minute age and the age into status panel
 * texts. lastSyncMinutesNow gives the value that is stored as the hint, and
 * getWannLastUpdateInMinutes later subtracts it from the current count. TimerSyncAnzeige maps that
 * age to a text.
 */
#include "SyncStatus.h"

#include "model/DateValue.h"
#include "platform/Clock.h"
#include "storage/SettingsStore.h"

#include <algorithm>
#include <climits>

namespace tirsanel::SyncStatus {

qint64 lastSyncMinutesNow(const Clock& clock)
{
    const QDateTime jetzt = clock.currentDateTime();
    // Days counted from kDateValueEpochJulianDay. For example, 2 days and 01:30 give 2*1440+90 =
    // 2970.
    const qint64 tag = jetzt.date().toJulianDay() - kDateValueEpochJulianDay;
    const QTime zeit = jetzt.time();
    // Days before 30.12.1899 would count down; the clock never shows them.
    return tag * 1440 + zeit.hour() * 60 + zeit.minute();
}

int getWannLastUpdateInMinutes(const QString& hint, const Clock& clock)
{
    bool ok = false;
    // Surrounding spaces are trimmed before the number is read.
    const qint64 zuletzt = hint.trimmed().toLongLong(&ok);
    if (!ok || hint.isEmpty())
        return -1;
    const qint64 minuten = lastSyncMinutesNow(clock) - zuletzt;
    // The age is clamped into the int range, so a hint far in the past gives INT_MAX rather than a
    // wrapped value.
    return static_cast<int>(std::clamp<qint64>(minuten, INT_MIN + 1, INT_MAX));
}

int getWannLastUpdateInMinutes(const QString& hint)
{
    return getWannLastUpdateInMinutes(hint, Clock::instance());
}

Anzeige TimerSyncAnzeige(int m)
{
    Anzeige a;
    // -1 means no usable hint; the panel text is then left alone.
    if (m == -1)
        return a;
    a.textAendern = true;
    // Up to 60 minutes the indicator also turns to updated. Beyond that it stays as it is, and
    // only the text changes.
    if (m <= 60) {
        a.aktualisiertZeigen = true;
        if (m == 0)
            a.text = QStringLiteral("Aktuell");
        else if (m == 1)
            a.text = QStringLiteral("Akt. vor 1 Minute");
        else
            a.text = QStringLiteral("Akt. vor %1 Minuten").arg(m);
    } else if (m <= 1440) {
        // Integer division gives whole hours: 90 minutes give 1 hour, and 1440 minutes give 24
        // hours.
        const int stunden = m / 60;
        a.text = stunden == 1 ? QStringLiteral("Akt. vor 1 Stunde")
                              : QStringLiteral("Akt. vor %1 Stunden").arg(stunden);
    } else {
        // Whole days: 2000 minutes give 1 day, "gestern", and 3000 minutes give 2 days.
        const int tage = m / 1440;
        a.text = tage == 1 ? QStringLiteral("Akt.: gestern") : QStringLiteral("Akt. vor %1 Tagen").arg(tage);
    }
    return a;
}

QString ledText(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral("Nicht synchron");
    case 1:
        return QStringLiteral("Wird aktualisiert...");
    // Any state other than 0 and 1 reads as updated.
    default:
        return QStringLiteral("Aktualisiert");
    }
}

QString gespeicherterHint(const SettingsStore& settings)
{
    return settings.value(Fenster, Eigenschaft);
}

bool hintSpeichern(SettingsStore& settings, qint64 minuten)
{
    return settings.setValue(Fenster, Eigenschaft, QString::number(minuten));
}

} // namespace tirsanel::SyncStatus
