// pa_start([s]): starts the stream s (or the implicit one) that
// pa_open(..., "start", %f) opened without starting; its first callback
// plays frame 0.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "sound_errors.hpp"
#include "stream_target.hpp"

namespace {
constexpr char kSource[] = "sci_pa_start";
}

int sci_pa_start(char *fname, int /*fnameLength*/)
{
    long long handle = SONO_IMPLICIT_STREAM;
    if (!sono::countsAccepted({0, 1}, sono::kNoOutputs) ||
        (*getNbInputArgument(pvApiCtx) == 1 && !sono::readStreamTarget(fname, 1, &handle))) {
        return 0;
    }
    const int code = startOpenedStreamByHandle(handle);
    if (code != 0) {
        sono::raiseSoundError(fname, code, handle, -1, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
