#pragma once

namespace tirsanel::syncd {

// Runs between a commit's writes and their commit. The service's own version does
// nothing; the crash tests link a build of the service with a version of their own
// that holds the commit open there, so that they can kill it at exactly that point.
void pauseBeforeCommit();

} // namespace tirsanel::syncd
