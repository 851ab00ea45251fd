// The recording command: y = pa_recordwav(frames [, rate [, channels [, device]]]).
#include "argument_counts.hpp"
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
    if (!sono::countsAccepted({1, 4}, {1, 1})) {
        return 0;
    }
    sono::RecordCall call;
    if (!sono::readRecordCall(fname, &call)) {
        return 0;
    }

    sono::watchInterrupt();
    sono::RecordingMatrix result(sono::outputPosition(1));
    const int error = recordIntoBlock(call.frames, call.settings.channels, call.settings.device,
                                      call.settings.rate, sono::RecordingMatrix::allocate, &result);
    if (error != 0) {
        sono::raiseEngineError(fname, error, kSource);
        return 0;
    }
    result.finish();
    (void)sono::returnOutputs(fname, 1, false);
    return 0;
}
