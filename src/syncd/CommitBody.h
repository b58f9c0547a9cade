#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tirsanel::syncd {

// One element of a commit, kept as the text the client sent: the service stores and
// hands on exactly these bytes, with only the revision put in.
struct CommitElement
{
    qsizetype start = 0; // the object within CommitBody::json
    qsizetype size = 0;
    // Value spans of the top-level members Rev and del (a repeated key may give more).
    QList<std::pair<qsizetype, qsizetype>> revValues;
    QList<std::pair<qsizetype, qsizetype>> delValues;
    QString tuid;
    QByteArray ts;     // the text of the TS value; empty when missing
    bool valid = true; // a TUID of 1 to 8 characters and del 0 or 1
    QString problem;   // why not, in German
};

struct CommitBody
{
    QByteArray json; // the array after undoing the form escape
    QList<CommitElement> elements;

    QByteArray text(const CommitElement& e) const { return json.mid(e.start, e.size); }
    // The object with every Rev member set to `rev` (added when it has none).
    QByteArray withRev(const CommitElement& e, qint64 rev) const;
    // The object as sent with del 17, the mark of a rejected change.
    QByteArray rejected(const CommitElement& e) const;
};

// Reads a commit body: "data=" and an escaped JSON array of objects. False with a
// German description when the body is anything else; a single unusable element is
// no reason to refuse the body and is marked instead.
bool parseCommitBody(const QByteArray& body, CommitBody& out, QString& problem);

// Whether two TS texts name the same moment: equal texts, or equal numbers written
// differently.
bool sameTimestamp(const QByteArray& a, const QByteArray& b);

} // namespace tirsanel::syncd
