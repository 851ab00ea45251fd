#include "discarded_recording.hpp"

#include "host_api.hpp"
#include "sonocore.h"

#include <cstdio>

extern "C" {
#include "configvariable_interface.h"
#include "sciprint.h"
}

namespace sono {

void warnAboutDiscardedRecording(const char *fname)
{
    // Taken whatever the warning mode, so that a later start does not tell it.
    const long long frames = takeDiscardedFrames();
    if (frames <= 0 || getWarningMode() == 0) {
        return;
    }
    sciprint(_("WARNING: %s: the ended stream's recording of %lld frames was never collected and is "
               "discarded; pa_wait() collects a recording.\n"),
             fname, frames);
    // Flushed as the stream report's warnings are, to stay in order with stderr.
    (void)std::fflush(stdout);
}

} // namespace sono
