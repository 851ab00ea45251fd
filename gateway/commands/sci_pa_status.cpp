// [active, frames] = pa_status(): whether the background stream runs, and
// how many frames it has moved.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_status";
}

int sci_pa_status(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 0}, {0, 2})) {
        return 0;
    }
    int active = 0;
    int frames = 0;
    const int code = getBackgroundStreamStatus(&active, &frames);
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    const int outputs = sono::outputWanted(2) ? 2 : 1;
    const bool refused = createScalarBoolean(pvApiCtx, sono::outputPosition(1), active != 0) != 0 ||
                         (outputs == 2 && createScalarDouble(pvApiCtx, sono::outputPosition(2), frames) != 0);
    (void)sono::returnOutputs(fname, outputs, refused);
    return 0;
}
