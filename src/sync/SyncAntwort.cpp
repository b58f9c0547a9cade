/*
 * Splits a body of the sync service into a leading message between two marks and the data after
 * it, and judges whether such a message with no entries means the request was refused. zerlegen
 * fills the struct; abgelehnt then reads its fields.
 */
#include "SyncAntwort.h"

#include "syncprotocol/SyncProtocol.h"

namespace tirsanel {

bool SyncAntwort::hoechstensZweiZeichen(QByteArrayView text)
{
    // Byte counts settle most cases: two bytes are at most two characters, and more than eight
    // bytes cannot be two UTF-8 characters of four bytes each. Only bodies of three to eight bytes
    // are decoded and counted.
    if (text.size() <= 2)
        return true;
    if (text.size() > 8)
        return false;
    return QString::fromUtf8(text).size() <= 2;
}

bool SyncAntwort::abgelehnt() const
{
    // No message, or a message cut off before its closing mark, is never a refusal.
    if (meldung.isEmpty() || fehler2415)
        return false;
    const QByteArray rest = daten.trimmed();
    return hoechstensZweiZeichen(rest) && (rest.isEmpty() || rest == "[]");
}

SyncAntwort SyncAntwort::zerlegen(const QByteArray& body)
{
    SyncAntwort a;
    // "#" and "|" are ASCII: the bytes can be split before the text is decoded, and only
    // the message needs decoding.
    if (!body.startsWith(SyncProtocol::kMessageMark) || hoechstensZweiZeichen(body)) {
        a.daten = body;
        return a;
    }
    const qsizetype ende = body.indexOf(SyncProtocol::kMessageMark, 1);
    if (ende < 0) {
        a.fehler2415 = true;
        a.meldung = QStringLiteral("Fehler 2415");
        return a;
    }
    a.meldung = QString::fromUtf8(body.mid(1, ende - 1)).replace(u'|', QStringLiteral("\r\n"));
    a.daten = body.mid(ende + 1);
    return a;
}

} // namespace tirsanel
