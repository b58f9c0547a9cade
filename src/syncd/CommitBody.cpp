/*
 * Reads a form-encoded commit body into JSON text and a list of its entries. simdjson validates
 * the text and provides the values. A SpanScanner then walks the same bytes to record where each
 * element and each Rev and del value starts and ends. withRev and rejected use those spans to
 * rewrite a single element by splicing the bytes, so every other byte stays exactly as the client
 * sent it.
 */
#include "CommitBody.h"

#include "model/JsonText.h"
#include "syncprotocol/FormEscape.h"
#include "syncprotocol/SyncProtocol.h"

#include <charconv>
#include <simdjson.h>

namespace tirsanel::syncd {

namespace {

constexpr qsizetype kMaxTuidLength = 8;

// Walks a text that simdjson has already accepted, so it only has to find where
// things start and end, never to judge them.
class SpanScanner
{
public:
    // Keeps a pointer into the QByteArray, which must stay alive and unchanged while the scanner
    // is used.
    explicit SpanScanner(const QByteArray& text) : m_p(text.constData()), m_size(text.size()) {}

    qsizetype skipSpace(qsizetype i) const
    {
        while (i < m_size && (m_p[i] == ' ' || m_p[i] == '\t' || m_p[i] == '\n' || m_p[i] == '\r'))
            ++i;
        return i;
    }

    // From an opening quote to just after the closing one.
    qsizetype skipString(qsizetype i) const
    {
        // A backslash skips the character after it, so an escaped quote does not end the string.
        for (++i; i < m_size; ++i) {
            if (m_p[i] == '\\')
                ++i;
            else if (m_p[i] == '"')
                return i + 1;
        }
        return m_size;
    }

    qsizetype skipValue(qsizetype i) const
    {
        if (m_p[i] == '"')
            return skipString(i);
        // Nested objects and arrays are tracked by depth, and strings are skipped whole so that
        // brackets inside them do not count.
        if (m_p[i] == '{' || m_p[i] == '[') {
            int depth = 0;
            for (; i < m_size; ++i) {
                const char c = m_p[i];
                if (c == '"') {
                    // The -1 makes up for the loop's ++i, so the loop resumes just after the
                    // closing quote.
                    i = skipString(i) - 1;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0)
                        return i + 1;
                }
            }
            return m_size;
        }
        // A number, true, false or null ends at the next delimiter or whitespace.
        while (i < m_size && m_p[i] != ',' && m_p[i] != '}' && m_p[i] != ']' && m_p[i] != ' ' &&
               m_p[i] != '\t' && m_p[i] != '\n' && m_p[i] != '\r')
            ++i;
        return i;
    }

    // Past the end it returns '\0', which matches no delimiter and stops the callers.
    char at(qsizetype i) const { return i < m_size ? m_p[i] : '\0'; }

private:
    const char* m_p;
    qsizetype m_size;
};

struct MemberSpan
{
    qsizetype valueStart;
    qsizetype valueEnd;
};

// simdjson gives the members in document order, so the i-th member is paired with the i-th span.
// spans.value() yields an empty span if the counts ever differ.
void readElement(const simdjson::dom::object& object, const QList<MemberSpan>& spans, const QByteArray& json,
                 CommitElement& e)
{
    bool hasTuid = false;
    bool tuidIsString = true;
    bool delOk = true;
    qsizetype i = 0;
    for (const auto field : object) {
        const MemberSpan span = spans.value(i++);
        const std::string_view key = field.key;
        if (key == "Rev") {
            // Every Rev member is recorded, duplicates included, so that withRev replaces each
            // one.
            e.revValues.append({span.valueStart, span.valueEnd});
        } else if (key == "del") {
            e.delValues.append({span.valueStart, span.valueEnd});
            // del must be the integer 0 or 1: "del":2 and "del":"1" both mark the element invalid.
            int64_t value = -1;
            if (field.value.get_int64().get(value) != simdjson::SUCCESS)
                delOk = false;
            else
                delOk = value == 0 || value == 1;
        } else if (key == "TUID") {
            hasTuid = true;
            std::string_view text;
            tuidIsString = field.value.get_string().get(text) == simdjson::SUCCESS;
            // With duplicate TUID members, the last one decides.
            e.tuid = tuidIsString ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                  : QString();
        } else if (key == "TS") {
            // The raw bytes of the TS value are kept for sameTimestamp, not a parsed number.
            e.ts = json.mid(span.valueStart, span.valueEnd - span.valueStart);
        }
    }
    // Only the first problem that applies is reported; the element is still added to the list,
    // marked invalid.
    if (!hasTuid || !tuidIsString || e.tuid.isEmpty()) {
        e.valid = false;
        e.problem = QStringLiteral("Der Eintrag hat keine Kennung (TUID).");
    } else if (e.tuid.size() > kMaxTuidLength) {
        e.valid = false;
        e.problem = QStringLiteral("Die Kennung (TUID) ist länger als 8 Zeichen.");
    } else if (!delOk) {
        e.valid = false;
        e.problem = QStringLiteral("Das Löschkennzeichen (del) ist weder 0 noch 1.");
    }
}

// The member spans of the object at `i`, in document order; `i` ends after it.
QList<MemberSpan> scanObject(const SpanScanner& s, qsizetype& i)
{
    QList<MemberSpan> spans;
    // The caller has placed `i` on the opening brace.
    ++i; // '{'
    i = s.skipSpace(i);
    if (s.at(i) == '}') {
        ++i;
        return spans;
    }
    for (;;) {
        // Skips the key string and the space around it.
        i = s.skipSpace(s.skipString(s.skipSpace(i)));
        i = s.skipSpace(i + 1); // ':'
        const qsizetype valueStart = i;
        i = s.skipValue(i);
        spans.append({valueStart, i});
        i = s.skipSpace(i);
        if (s.at(i++) != ',')
            return spans; // '}'
    }
}

// Copies the element from e.start, putting `value` in place of each recorded span. With no span,
// the member is appended before the closing brace. For example, {"TUID":"a"} through withRev(5)
// becomes {"TUID":"a","Rev":5}.
QByteArray replaced(const QByteArray& json, const CommitElement& e,
                    const QList<std::pair<qsizetype, qsizetype>>& spans, const QByteArray& value,
                    const char* member)
{
    QByteArray out;
    // 24 extra bytes leave room for a new member and a longer value without reallocating.
    out.reserve(e.size + 24);
    qsizetype pos = e.start;
    for (const auto& [start, end] : spans) {
        out.append(json.constData() + pos, start - pos);
        out.append(value);
        pos = end;
    }
    const qsizetype objectEnd = e.start + e.size - 1; // the closing brace
    out.append(json.constData() + pos, objectEnd - pos);
    if (spans.isEmpty()) {
        // An object without members ("{}") takes the member without a comma.
        const bool leer = QByteArrayView(json.constData() + e.start + 1, e.size - 2).trimmed().isEmpty();
        out.append(leer ? "\"" : ",\"");
        out.append(member);
        out.append("\":");
        out.append(value);
    }
    out.append('}');
    return out;
}

} // namespace

QByteArray CommitBody::withRev(const CommitElement& e, qint64 rev) const
{
    QByteArray value;
    appendInteger(value, rev);
    return replaced(json, e, e.revValues, value, "Rev");
}

QByteArray CommitBody::rejected(const CommitElement& e) const
{
    // Every del value is replaced by 17, or a del member with 17 is added if the element has none.
    return replaced(json, e, e.delValues, QByteArrayLiteral("17"), "del");
}

bool parseCommitBody(const QByteArray& body, CommitBody& out, QString& problem)
{
    // Resets `out` first, so nothing from an earlier body remains after a failure.
    out = CommitBody();
    const QByteArrayView prefix(SyncProtocol::kCommitBodyPrefix);
    if (!body.startsWith(prefix)) {
        problem = QStringLiteral("Der Inhalt der Anfrage beginnt nicht mit \"%1\".")
                      .arg(QLatin1String(SyncProtocol::kCommitBodyPrefix));
        return false;
    }
    // The spans below refer to this unescaped JSON, not to the body as it was sent.
    if (!unescapeFormText(QByteArrayView(body).sliced(prefix.size()), out.json)) {
        problem =
            QStringLiteral("Der Inhalt der Anfrage ist nicht korrekt maskiert (ein \"%\", \"+\" oder \"&\" "
                           "steht unmaskiert darin, oder auf \"_\" folgt kein e, p, q oder u).");
        return false;
    }
    // One parser per thread, reused across calls so its buffers are not allocated again.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.parse(out.json.constData(), static_cast<size_t>(out.json.size())).get(root);
    // Clients that copy control characters unchanged into strings are read through a
    // copy with those characters escaped; the bytes stored and handed on stay as sent.
    QByteArray masked;
    // The masked copy is tried only after the first parse fails, and it is used only for parsing:
    // the spans still point into out.json.
    if (error && maskRawControlCharacters(out.json, masked))
        error = parser.parse(masked.constData(), static_cast<size_t>(masked.size())).get(root);
    // Invalid UTF-8 gets its own message; any other parse error is reported as invalid JSON.
    if (error == simdjson::UTF8_ERROR) {
        problem = QStringLiteral("Der Inhalt der Anfrage ist kein gültiges UTF-8.");
        return false;
    }
    if (error) {
        problem = QStringLiteral("Der Inhalt der Anfrage ist kein gültiges JSON.");
        return false;
    }
    simdjson::dom::array array;
    if (root.get_array().get(array)) {
        problem = QStringLiteral("Der Inhalt der Anfrage ist keine Liste (JSON-Array) von Einträgen.");
        return false;
    }
    const SpanScanner scanner(out.json);
    // Starts just after the '[' and then moves in step with simdjson's elements, taking one object
    // per element.
    qsizetype i = scanner.skipSpace(0) + 1; // '['
    for (const auto value : array) {
        simdjson::dom::object object;
        if (value.get_object().get(object)) {
            problem = QStringLiteral(
                "Der Inhalt der Anfrage enthält ein Element, das kein Eintrag (JSON-Objekt) ist.");
            return false;
        }
        i = scanner.skipSpace(i);
        CommitElement e;
        e.start = i;
        // scanObject leaves `i` after the closing brace, so e.size covers the whole object, braces
        // included.
        const QList<MemberSpan> spans = scanObject(scanner, i);
        e.size = i - e.start;
        readElement(object, spans, out.json, e);
        out.elements.append(std::move(e));
        // Skips the ',' between elements, or the final ']'.
        i = scanner.skipSpace(i) + 1; // ',' or ']'
    }
    return true;
}

// Identical bytes always match. Otherwise both texts must parse completely as doubles with equal
// values, so "1.50" matches "1.5" but "1.5x" matches nothing.
bool sameTimestamp(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return true;
    double x = 0;
    double y = 0;
    const auto rx = std::from_chars(a.constData(), a.constData() + a.size(), x);
    const auto ry = std::from_chars(b.constData(), b.constData() + b.size(), y);
    return rx.ec == std::errc() && ry.ec == std::errc() && rx.ptr == a.constData() + a.size() &&
           ry.ptr == b.constData() + b.size() && x == y;
}

} // namespace tirsanel::syncd
