// pa_playwav(y [, rate [, device]]): plays a sample matrix and returns once
// it has been played.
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
    if (checkInputArgument(pvApiCtx, 1, 3) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, 0, 1) == 0) {
        return 0;
    }
    sono::SampleMatrix y;
    sono::PlaySettings settings;
    if (!sono::readPlayArguments(fname, &y, &settings)) {
        return 0;
    }

    float *samples = sono::playedSamples(fname, kSource, y);
    if (samples == nullptr) {
        return 0;
    }
    sono::watchInterrupt();
    const int code = pa_playwav(samples, sono::sampleCountOf(y.rows, y.columns), y.columns, settings.device,
                                settings.rate);
    MyHeapFree(samples, kSource, __LINE__);
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
