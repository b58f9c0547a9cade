#pragma once

#include "model/TTermin.h"
#include "model/TerminListe.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

namespace simdjson::dom {
class object;
} // namespace simdjson::dom

namespace tirsanel {

// The entry object: members in fixed order, each only for the kinds that use it.
// Store and exchange file use the plain form; with `protect` the texts Termin, Links
// and Liste carry the hex text of KEncrypt(field, password) instead (sync form).
QString TerminToJSONString(const TTermin& termin, bool protect = false, const QString& password = QString());
QString TerminToJSONString(const TerminPtr& termin, bool protect = false,
                           const QString& password = QString());

// The same object appended as UTF-8 to `out`, for writers that join many of them.
// False (the object unfinished) only when the protected form was asked for and the
// texts could not be encrypted (SecureRandom::Fehlertext); the string forms are then empty.
bool appendTerminJson(QByteArray& out, const TTermin& termin, bool protect = false,
                      const QString& password = QString());

// "[" + the objects joined by "," + "]" as UTF-8, appended to `out` (reserved once).
bool appendTermineJSONArray(QByteArray& out, const TerminListe& termine, bool protect = false,
                            const QString& password = QString());
QByteArray TermineToJSONArray(const TerminListe& termine, bool protect = false,
                              const QString& password = QString());

// Fills an existing (normally fresh) entry from one parsed object. A missing member
// reads as 0, empty text or false; a real in an integer member is cut towards zero;
// a member of the wrong JSON type reads as missing. Texts are taken as they are:
// protected texts stay protected here.
void FillTermin(const simdjson::dom::object& object, TTermin& termin);
// Convenience for a single object given as JSON text; false when it is not an object.
bool FillTermin(const QByteArray& objectJson, TTermin& termin);

// Reads a JSON array of entry objects (store, exchange file, sync answers). Bad
// input never throws: as much as can be taken is taken and the rest is described.
class TerminParser
{
public:
    struct ParseResult
    {
        TerminListe termine;     // one fresh entry per object element, in order
        int skippedElements = 0; // array elements that were no objects or were cut off
        // False when the text was not valid UTF-8 JSON with an array at the top. Bad
        // UTF-8 bytes are replaced by U+FFFD and the rest is still read; broken JSON
        // is read element by element up to the damage.
        bool readable = true;
        QString problem; // German description, empty when everything was taken

        bool complete() const { return readable && skippedElements == 0; }
    };

    // Bytes a caller must leave readable after the text for parsePadded().
    static constexpr qsizetype kPadding = 64;

    TerminParser();
    ~TerminParser();
    TerminParser(const TerminParser&) = delete;
    TerminParser& operator=(const TerminParser&) = delete;

    // Entries a reader may leave out, for one that needs only some (the days it
    // shows): asked with the entry's numbers and flags read and its texts still empty,
    // so that the texts of those it drops are never decoded. Applies to every parse
    // until it is set again; an empty one keeps every entry.
    using Auswahl = std::function<bool(const TTermin&)>;
    void setAuswahl(Auswahl auswahl);

    // A leading UTF-8 byte-order mark is skipped.
    ParseResult parse(QByteArrayView utf8);
    // As parse(), without copying: kPadding readable bytes must follow the text.
    ParseResult parsePadded(QByteArrayView utf8);

    static ParseResult parseArray(const QByteArray& utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

using ParseResult = TerminParser::ParseResult;

} // namespace tirsanel
