// pa_playwav(y [, rate [, device]]): plays a sample matrix and returns once
// it has been played.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"

namespace {

constexpr char kSource[] = "sci_pa_playwav";

} // namespace

int sci_pa_playwav(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({1, 3}, {0, 1})) {
        return 0;
    }
    sono::PlayCall call;
    if (!sono::readPlayCall(fname, &call)) {
        return 0;
    }

    float *samples = sono::playedSamples(fname, kSource, call.y);
    if (samples == nullptr) {
        return 0;
    }
    sono::watchInterrupt();
    const int code = pa_playwav(samples, sono::sampleCountOf(call.y.rows, call.y.columns), call.y.columns,
                                call.settings.device, call.settings.rate);
    MyHeapFree(samples, kSource, __LINE__);
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
