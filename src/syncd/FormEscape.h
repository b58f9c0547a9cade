#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tirsanel::syncd {

// The commit body carries its JSON text not percent-encoded but with the four characters
// a form decoder would interpret replaced: "_" as "_e", "%" as "_p", "+" as "_q" and
// "&" as "_u". Every "_" of an escaped text starts such a pair, so one pass from the
// left undoes the escape exactly.

// False when `escaped` cannot have come from the escape: a raw "%", "+" or "&", or an
// "_" not followed by e, p, q or u. `out` is replaced by the original text.
bool unescapeFormText(QByteArrayView escaped, QByteArray& out);

// The escape of a commit answer, which the client reverses before it reads the JSON;
// "/" is written as "\/" on top, the client undoing that last.
void appendEscapedAnswer(QByteArray& out, QByteArrayView json);
QByteArray escapeAnswer(QByteArrayView json);

} // namespace tirsanel::syncd
