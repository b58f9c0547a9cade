/*
 * Implements both directions of the commit escape: escapeFormText and unescapeAnswer for the
 * calendar, unescapeFormText and appendEscapedAnswer for the service. Each function makes a single
 * left-to-right pass over bytes. The form escape turns "_", "%", "+" and "&" into two-byte pairs
 * starting with "_", and the answer escape also writes "/" as "\/". escapeAnswer only wraps
 * appendEscapedAnswer around an empty buffer.
 */
#include "FormEscape.h"

namespace tirsanel {

QByteArray escapeFormText(QByteArrayView json)
{
    QByteArray out;
    // The reserve allows about one escape per 32 bytes plus slack, so 320 input bytes reserve 346;
    // more escapes than that simply grow the buffer.
    out.reserve(json.size() + json.size() / 32 + 16);
    for (const char c : json) {
        switch (c) {
        case '_':
            out.append("_e", 2);
            break;
        case '%':
            out.append("_p", 2);
            break;
        case '+':
            out.append("_q", 2);
            break;
        case '&':
            out.append("_u", 2);
            break;
        default:
            out.append(c);
        }
    }
    return out;
}

// One pass gives the same as replacing "_p", "_q", "_u", "_e" and then "\/" one after
// the other: no replacement produces a character another pair starts with.
QByteArray unescapeAnswer(QByteArrayView answer)
{
    // The result is never longer than the answer because every pair shrinks to one byte, so the
    // buffer takes the input's size and is trimmed at the end.
    QByteArray out(answer.size(), Qt::Uninitialized);
    char* dst = out.data();
    const char* p = answer.data();
    const char* const end = p + answer.size();
    while (p < end) {
        const char c = *p++;
        // A trailing "_" or "\" with nothing after it, or a pair not in the table, falls through
        // and is copied unchanged: "_x" stays "_x", while "_p" becomes "%".
        if (p < end && c == '_') {
            char original = 0;
            switch (*p) {
            case 'p':
                original = '%';
                break;
            case 'q':
                original = '+';
                break;
            case 'u':
                original = '&';
                break;
            case 'e':
                original = '_';
                break;
            default:
                break;
            }
            if (original) {
                *dst++ = original;
                ++p;
                continue;
            }
        } else if (p < end && c == '\\' && *p == '/') {
            *dst++ = '/';
            ++p;
            continue;
        }
        *dst++ = c;
    }
    // Trims the buffer to the bytes actually written; "a_eb" gives the three bytes "a_b".
    out.resize(dst - out.constData());
    return out;
}

// Strict reverse of escapeFormText that rejects any byte the escape never emits unpaired. On
// false, out keeps the input's length with only a prefix written.
bool unescapeFormText(QByteArrayView escaped, QByteArray& out)
{
    out.resize(escaped.size());
    char* dst = out.data();
    const char* p = escaped.data();
    const char* const end = p + escaped.size();
    while (p < end) {
        const char c = *p++;
        switch (c) {
        case '%':
        case '+':
        case '&':
            return false;
        case '_':
            // An "_" as the last byte has no partner, so "ab_" fails.
            if (p == end)
                return false;
            switch (*p++) {
            case 'e':
                *dst++ = '_';
                break;
            case 'p':
                *dst++ = '%';
                break;
            case 'q':
                *dst++ = '+';
                break;
            case 'u':
                *dst++ = '&';
                break;
            default:
                return false;
            }
            break;
        default:
            *dst++ = c;
        }
    }
    out.resize(dst - out.constData());
    return true;
}

void appendEscapedAnswer(QByteArray& out, QByteArrayView json)
{
    // Hex texts, digits and keys make up nearly all of an answer: escapes are rare.
    out.reserve(out.size() + json.size() + json.size() / 32 + 16);
    const char* p = json.data();
    const char* const end = p + json.size();
    // run marks the start of the bytes not yet copied, so each unescaped stretch is appended in
    // one call rather than byte by byte.
    const char* run = p;
    auto flush = [&](const char* upTo) {
        if (upTo > run)
            out.append(run, upTo - run);
    };
    for (; p < end; ++p) {
        const char* replacement = nullptr;
        switch (*p) {
        case '_':
            replacement = "_e";
            break;
        case '%':
            replacement = "_p";
            break;
        case '+':
            replacement = "_q";
            break;
        case '&':
            replacement = "_u";
            break;
        case '/':
            replacement = "\\/";
            break;
        default:
            continue;
        }
        flush(p);
        out.append(replacement, 2);
        // The next stretch starts after the replaced byte.
        run = p + 1;
    }
    // Copies the tail after the last escape, or the whole input when nothing needed escaping.
    flush(end);
}

QByteArray escapeAnswer(QByteArrayView json)
{
    QByteArray out;
    appendEscapedAnswer(out, json);
    return out;
}

} // namespace tirsanel
