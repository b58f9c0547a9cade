#pragma once

#include "model/AboMarke.h"
#include "model/DateValue.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>

namespace tirsanel {

// Kind codes of an entry (TTermin::Typ). No other code is ever written.
namespace TerminTyp {
inline constexpr quint8 Termin = 0;     // appointment
inline constexpr quint8 Jaehrlich = 1;  // yearly appointment (birthday, anniversary)
inline constexpr quint8 Mehrtaegig = 2; // multi-day appointment
inline constexpr quint8 Feiertag = 3;   // holiday entered by the user
inline constexpr quint8 Serie = 4;      // series appointment
inline constexpr quint8 Tagesfarbe = 5; // day colour
inline constexpr quint8 Aufgabe = 10;   // task
} // namespace TerminTyp

// One calendar entry of any kind. Plain data; the entry list owns every entry.
class TTermin
{
public:
    TTermin(); // fresh TUID, Timestamp = now (UTC)

    // Creation values without identity and timestamp (empty TUID, Timestamp 0), for
    // readers that overwrite both at once; spares the random draw per loaded entry.
    struct Blank
    {
    };
    explicit TTermin(Blank) {}

    quint8 Typ = 0;
    DateValue DatumZeit = 0;
    DateValue DatumZeitEnde = 0;
    QString TUID;
    DateValue Timestamp = 0; // UTC
    qint32 Rev = 0;
    qint32 del = 0;
    qint32 k = 0;
    QString ClientAccount;
    QString Kategorie;
    quint8 Prioritaet = 0;
    QString Erinnerung;
    QString STException;
    qint32 MTTiefe = -1;
    qint32 MTdisplaytop = 0;
    qint32 STconfi = 0;
    qint32 STconfiNumber = 0;
    qint32 TFcolor = 0;
    qint32 TFtiefe = -1;
    QString Ort;
    QString Text;
    QString Links;
    QString Liste;
    bool Notiz = false;
    bool Anhang = false;
    quint8 level = 0;
    QRect DisplayRect{QPoint(-1, -1), QPoint(-1, -1)}; // left, top, right, bottom all -1
    bool checked = false;
    bool checkable = false;
    // Set only on entries of a subscribed calendar; null for the user's own entries.
    std::shared_ptr<const AboMarke> abo;

    // Marks the entry as changed locally: Timestamp := now (UTC), Rev := 0.
    void changed();

    // One-line description for the import/export lists.
    QString toString() const;
};

using TerminPtr = std::shared_ptr<TTermin>;

// Display sort key within a day: timed entries by time, then untimed, tasks,
// multi-day, yearly, day colours, holidays; unknown kinds 9999.
int SortSchluessel(const TTermin& termin);

// The current system time in UTC as a date value, with milliseconds.
DateValue JetztUTC();

// 8 characters drawn uniformly from 0-9, A-Z, a-z with a cryptographically strong generator.
QString NeueUID();

} // namespace tirsanel
