#pragma once

#include <QString>

namespace tirsanel::SaveFileLeftovers {

// A writer killed in the middle of an atomic save leaves its temporary file beside the
// target ("termine.dat.Ab3xYz"). Removes those of `path` that nobody has touched for
// `minAgeMs` and that no living writer holds; call it while holding the folder lock, as
// earlier versions of the program wrote without holding their temporary files.
// Returns how many were removed.
int remove(const QString& path, qint64 minAgeMs = 10 * 60 * 1000);

// Removes the temporary files "<name>.XXXXXX<suffix>" of `folder` that no living writer
// holds: AtomicFile holds its temporary file under an exclusive flock for as long as
// its writer lives, so any process may call this, without the folder lock. Where there
// is no flock, only files nobody has touched for an hour go. `suffix` tells the
// temporary files from the folder's other files and must not be empty. Returns how
// many were removed.
int removeUnheld(const QString& folder, const QString& suffix);

} // namespace tirsanel::SaveFileLeftovers
