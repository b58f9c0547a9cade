#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tirsanel {

// A response of the sync service split into its parts: an optional message for the
// user between two "#" at the start, and the data after it.
struct SyncAntwort
{
    QString meldung; // "|" already turned into line breaks (CR LF); empty: none
    // A message without its closing "#": the user is shown "Fehler 2415" and the
    // response carries no data at all.
    bool fehler2415 = false;
    QByteArray daten;

    // A message that comes without any entry is the service refusing the request (the
    // data password differs, say): nothing was taken or sent.
    bool abgelehnt() const;

    static SyncAntwort zerlegen(const QByteArray& body);

    // Texts of up to two characters count as an empty answer. Counted in characters,
    // as the text is read: a UTF-8 character takes up to four bytes.
    static bool hoechstensZweiZeichen(QByteArrayView text);
};

} // namespace tirsanel
