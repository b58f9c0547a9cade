#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tirsanel::SyncProtocol {

// Every address of the service: "<base>/TirOnline/<access key>/<script>".
inline constexpr char kRootSegment[] = "TirOnline";
inline constexpr char kCommitScript[] = "commit.php";
inline constexpr char kUpdateScript[] = "update.php";

// The query of both scripts: the client's revision (named "r" for a commit, "data" for
// an update), a random number "z" that keeps caches out, and the data password's hash.
inline constexpr char kCommitRevision[] = "r";
inline constexpr char kUpdateRevision[] = "data";
inline constexpr char kNonce[] = "z";
inline constexpr char kPasswordHash[] = "pwh";

// A commit's body: this prefix, then the escaped JSON array of the entries.
inline constexpr char kCommitBodyPrefix[] = "data=";

// An answer may start with a message for the user between two of these; "|" in the
// message stands for a line break.
inline constexpr char kMessageMark = '#';

// The message `message` followed by `data`.
inline QByteArray answerWithMessage(const QString& message, QByteArrayView data)
{
    QByteArray out;
    out.append(kMessageMark).append(message.toUtf8()).append(kMessageMark).append(data);
    return out;
}

} // namespace tirsanel::SyncProtocol
