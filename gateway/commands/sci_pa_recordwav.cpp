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
    sono::RecordingMatrix result(*getNbInputArgument(pvApiCtx) + 1);
    const int error = recordIntoBlock(frames, settings.channels, settings.device, settings.rate,
                                      sono::RecordingMatrix::allocate, &result);
    if (error != 0) {
        sono::raiseEngineError(fname, error, kSource);
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = result.finish();
    returnArguments(pvApiCtx);
    return 0;
}
