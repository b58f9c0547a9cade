#pragma once

#include <QString>

namespace tirsanel::SaveFileLeftovers {

// A writer killed in the middle of an atomic save leaves its temporary file beside the
// target ("termine.dat.Ab3xYz"). Removes those of `path` that nobody has touched for
// `minAgeMs`; call it while holding the folder lock, so no living writer owns them.
// Returns how many were removed.
int remove(const QString& path, qint64 minAgeMs = 10 * 60 * 1000);

} // namespace tirsanel::SaveFileLeftovers
