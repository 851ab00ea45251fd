// The recording command: y = pa_recordwav(frames [, rate [, channels [, device]]]).
#include "device_argument.hpp"
#include "engine_error.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "scalar_argument.hpp"
#include "sonocore.h"
#include "sonogate.h"

namespace {

constexpr char kSource[] = "sci_pa_recordwav";
constexpr int kDefaultChannels = 2;

// Reads input `position` when it is given; otherwise takes the default, which
// is asked for only then, so that a missing argument's default (a PortAudio
// bracket of its own) is never computed for a call that fails earlier.
template <typename Default>
bool readOrDefault(const char *fname, int position, Default fallback, int *value)
{
    if (*getNbInputArgument(pvApiCtx) >= position) {
        return sono::readScalarArgument(
            fname, position, _("%s: Wrong type for input argument #%d: A scalar expected.\n"), value);
    }
    *value = fallback();
    return true;
}

// The device, a number or a name, or the default input device when absent.
bool readDeviceOrDefault(const char *fname, int position, int *device)
{
    if (*getNbInputArgument(pvApiCtx) >= position) {
        return sono::readDeviceArgument(fname, position, sono::Direction::input,
                                        _("%s: Wrong type for input argument #%d: A scalar expected.\n"),
                                        device);
    }
    *device = getDefaultInputDeviceID();
    return true;
}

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
    int rate = 0;
    int channels = 0;
    int device = 0;
    if (!sono::readScalarArgument(fname, 1, _("%s: Wrong type for input argument #%d: A scalar expected.\n"),
                                  &frames) ||
        !readOrDefault(fname, 2, getDefaultInputSampleRate, &rate) ||
        !readOrDefault(fname, 3, [] { return kDefaultChannels; }, &channels) ||
        !readDeviceOrDefault(fname, 4, &device)) {
        return 0;
    }

    sono::watchInterrupt();
    int error = 0;
    double *block = pa_recordwav(frames, channels, device, rate, &error);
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
    // A copy into the interpreter: the block is released whatever the
    // outcome, before the status is looked at.
    SciErr status = createMatrixOfDouble(pvApiCtx, position, frames, channels, block);
    MyHeapFree(block, kSource, __LINE__);
    if (status.iErr != 0) {
        Scierror(999, _("%s: Memory allocation error.\n"), fname);
        printError(&status, 0);
        return 0;
    }
    *assignOutputVariable(pvApiCtx, 1) = position;
    returnArguments(pvApiCtx);
    return 0;
}
