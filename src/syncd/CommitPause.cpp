/*
 * Empty pause point: a build may link its own definition instead.
 */
#include "CommitPause.h"

namespace tirsanel::syncd {

// Returns at once, so the commit follows its writes without delay.
void pauseBeforeCommit() {}

} // namespace tirsanel::syncd
