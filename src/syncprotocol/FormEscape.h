#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tirsanel {

// The commit body carries its JSON text not percent-encoded but with the four characters
// a form decoder would interpret replaced: "_" as "_e", "%" as "_p", "+" as "_q" and
// "&" as "_u". Every "_" of an escaped text starts such a pair, so one pass from the
// left undoes the escape exactly. The commit answer comes back escaped the same way,
// with "/" written as "\/" on top.

// The calendar's side: the escape of the body it sends ...
QByteArray escapeFormText(QByteArrayView json);
// ... and the reverse of the answer it receives. Text the escape cannot have produced
// is copied as it is.
QByteArray unescapeAnswer(QByteArrayView answer);

// The service's side: false when `escaped` cannot have come from the escape (a raw "%",
// "+" or "&", or an "_" not followed by e, p, q or u). `out` is replaced by the
// original text.
bool unescapeFormText(QByteArrayView escaped, QByteArray& out);

// The escape of a commit answer.
void appendEscapedAnswer(QByteArray& out, QByteArrayView json);
QByteArray escapeAnswer(QByteArrayView json);

} // namespace tirsanel
