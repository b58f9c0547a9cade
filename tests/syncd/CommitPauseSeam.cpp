// The crash tests' build of tirsanel-syncd links this in place of the service's own
// pauseBeforeCommit(): with TIRSANEL_SYNCD_COMMIT_PAUSE_MS set, each commit is held
// open after its writes for that long. The service as shipped has no such setting.
#include "syncd/CommitPause.h"

#include <QThread>
#include <QtGlobal>
#include <cstdio>

namespace tirsanel::syncd {

void pauseBeforeCommit()
{
    static const int ms = qEnvironmentVariableIntValue("TIRSANEL_SYNCD_COMMIT_PAUSE_MS");
    if (ms > 0) {
        // Tells the crash test that the writes are done and the commit is held.
        std::fprintf(stderr, "Commit angehalten\n");
        std::fflush(stderr);
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

} // namespace tirsanel::syncd
