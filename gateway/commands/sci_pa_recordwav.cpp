// The recording command: y = pa_recordwav(frames [, rate [, channels [, device]]]).
#include "command_outputs.hpp"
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
    if (!sono::readRecordArguments(fname, &frames, &settings)) {
        return 0;
    }

    sono::watchInterrupt();
    sono::RecordingMatrix result(sono::outputPosition(1));
    const int error = recordIntoBlock(frames, settings.channels, settings.device, settings.rate,
                                      sono::RecordingMatrix::allocate, &result);
    if (error != 0) {
        sono::raiseEngineError(fname, error, kSource);
        return 0;
    }
    result.finish();
    (void)sono::returnOutputs(fname, 1, false);
    return 0;
}
