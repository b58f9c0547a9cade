#pragma once

#include <QDate>
#include <QString>

namespace tirsanel {

class Kalender;
struct Einstellungen;

// The start-of-day notice: the appointments of today and the next days as one text,
// and what the calendar does with it at a start or a change of day.
namespace StartHinweis {

inline const QString meldungsKopf = QStringLiteral("Die nächsten Termine:\n\r\n\r");

// "Heute:", "Morgen:", "Übermorgen:", "In 3 Tagen:" ...
QString tagesLabel(int tageVoraus);

// The lines of today and the `anzTage` following days, each day with entries under its
// label. Holidays, day colours and the categories the filters switch off are left out.
QString text(Kalender& kalender, const QDate& heute, int anzTage);

// Where the notice stands when it is due.
struct Lage
{
    qint64 heute = 0;     // day number of today
    bool textLeer = true; // nothing to tell
    bool autostarted = false;
    bool tagesWechsel = false; // the rebuild at the change of day is running
    bool strgGedrueckt = false;
};

// What to do; everything false when the notice is not wanted at all.
struct Schritte
{
    bool laeuft = false;      // some option of the notice is on
    bool zeigen = false;      // there is a text and it may be shown
    qint64 gemerkterTag = 0;  // store as NurEinmalTermineZeigen.Tag
    bool klang = false;       // "kuckuck.wav" and the melody
    bool meldung = false;     // the message box
    bool sprechblase = false; // the tray balloon or the desktop notification
    bool beenden = false;     // an autostart ends here
    bool verstecken = false;  // an autostart goes to the tray
};

Schritte entscheiden(const Einstellungen& e, const Lage& lage);

} // namespace StartHinweis

} // namespace tirsanel
