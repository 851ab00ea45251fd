// The recording command: y = pa_recordwav(frames [, rate [, channels [, device]]]).
#include "engine_error.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "recording_output.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"

namespace {

constexpr char kSource[] = "sci_pa_recordwav";

} // namespace

int sci_pa_recordwav(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 1, 4) == 0) {
        return 0;
    }
    if (checkOutputArgument(pvApiCtx, 1, 1) == 0) {
        return 0;
    }
    int frames = 0;
    sono::RecordSettings settings;
    if (!sono::readScalarArgument(fname, 1, sono::recordArgumentMessage(), &frames) ||
        !sono::readRecordSettings(fname, 2, &settings)) {
        return 0;
    }

    sono::watchInterrupt();
    int error = 0;
    double *block = pa_recordwav(frames, settings.channels, settings.device, settings.rate, &error);
    const int position = *getNbInputArgument(pvApiCtx) + 1;
    if (error == 0 && block == nullptr) {
        // The library hands back every recording it made; without one there
        // is no result to give, and an empty matrix would pass for success.
        error = paInsufficientMemory;
    }
    if (error != 0) {
        if (block != nullptr) {
            MyHeapFree(block, kSource, __LINE__);
        }
        sono::raiseEngineError(fname, error, kSource);
        return 0;
    }
    if (!sono::createRecording(fname, position, block, frames, settings.channels, kSource)) {
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = position;
    returnArguments(pvApiCtx);
    return 0;
}
