// pa_playwav(y [, rate [, device]]): plays a sample matrix and returns once
// it has been played.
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
    // Each default runs a bracket of its own, so it is asked for only when
    // its argument is absent, at that argument's place in the order.
    if (!sono::readSampleMatrix(fname, 1, &y) || !sono::readPlaySettings(fname, 2, &settings)) {
        return 0;
    }

    const int sampleCount = sono::sampleCountOf(y.rows, y.columns);
    float *samples = convertDoubleToSample(y.values, sampleCount);
    if (samples == nullptr && sampleCount > 0) {
        // A count of 0 stays the engine's bad buffer; a copy that could not
        // be allocated is a lack of memory.
        sono::raiseEngineError(fname, paInsufficientMemory, kSource);
        return 0;
    }
    sono::watchInterrupt();
    const int code = pa_playwav(samples, sampleCount, y.columns, settings.device, settings.rate);
    if (samples != nullptr) {
        MyHeapFree(samples, kSource, __LINE__);
    }
    if (code != 0) {
        sono::raiseEngineError(fname, code, kSource);
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = 0;
    returnArguments(pvApiCtx);
    return 0;
}
