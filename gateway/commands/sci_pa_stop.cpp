// pa_stop(): stops the background stream; what it recorded until then stays
// for pa_wait().
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_stop";
}

int sci_pa_stop(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 0}, sono::kNoOutputs)) {
        return 0;
    }
    const int code = stopBackgroundStream();
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
