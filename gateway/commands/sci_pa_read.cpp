// r = pa_read(n): the next n recorded frames of the block stream that
// pa_open started (frames x input channels), waiting until they are in;
// r = pa_read(): every frame recorded and not yet read, at once (possibly
// none). Ctrl-C ends the wait ("pa_read: interrupted.") and loses nothing:
// the frames taken until then come first at the next pa_read.
#include "argument_counts.hpp"
#include "block_stream_errors.hpp"
#include "engine_error.hpp"
#include "command_outputs.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "recording_output.hpp"
#include "scalar_argument.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"

#include <climits>
#include <cmath>

namespace {

constexpr char kSource[] = "sci_pa_read";

// Whether the count, which passed the 32-bit range, is a number of frames
// all the same (2^31 and beyond), not a negative or undefined one.
bool askedBeyondTheRange()
{
    int *address = nullptr;
    double asked = 0.0;
    return getVarAddressFromPosition(pvApiCtx, 1, &address).iErr == 0 &&
           isDoubleType(pvApiCtx, address) != 0 && getScalarDouble(pvApiCtx, address, &asked) == 0 &&
           std::isfinite(asked) && asked > 0.0;
}

} // namespace

int sci_pa_read(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 1}, {0, 1})) {
        return 0;
    }
    int frames = -1;
    if (*getNbInputArgument(pvApiCtx) == 1) {
        if (!sono::readScalarArgument(fname, 1, sono::recordArgumentMessage(), &frames)) {
            return 0;
        }
        if (frames == INT32_MIN && askedBeyondTheRange()) {
            sono::raiseEngineError(fname, paInsufficientMemory, kSource); // no matrix holds them
            return 0;
        }
        if (frames < 0) {
            Scierror(999, _("%s: Wrong value for input argument #%d: A whole number >= 0 expected.\n"), fname,
                     1);
            return 0;
        }
    }
    sono::watchInterrupt();
    sono::RecordingMatrix result(sono::outputPosition(1));
    int read = 0;
    const int code = readBlockStream(frames, sono::RecordingMatrix::allocate, &result, &read);
    if (result.refused()) {
        result.raiseRefusal(fname);
        return 0;
    }
    if (code != 0) {
        sono::raiseBlockStreamError(fname, code, sono::BlockSide::input, kSource);
        return 0;
    }
    result.finish();
    (void)sono::returnOutputs(fname, 1, false);
    return 0;
}
