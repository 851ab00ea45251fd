// [active, frames] = pa_status(): whether the background stream runs, and
// how many frames it has moved.
#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_status";
}

int sci_pa_status(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 0, 0) == 0 || checkOutputArgument(pvApiCtx, 0, 2) == 0) {
        return 0;
    }
    int active = 0;
    int frames = 0;
    const int code = getBackgroundStreamStatus(&active, &frames);
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    const int position = *getNbInputArgument(pvApiCtx) + 1;
    const bool withFrames = *getNbOutputArgument(pvApiCtx) >= 2;
    if (createScalarBoolean(pvApiCtx, position, active != 0) != 0 ||
        (withFrames && createScalarDouble(pvApiCtx, position + 1, frames) != 0)) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = position;
    if (withFrames) {
        *assignOutputVariable(pvApiCtx, 2) = position + 1;
    }
    returnArguments(pvApiCtx);
    return 0;
}
