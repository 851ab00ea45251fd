// r = pa_read([s,] n): the next n recorded frames of the block stream that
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
#include "stream_target.hpp"

#include <climits>
#include <cmath>

namespace {

constexpr char kSource[] = "sci_pa_read";

// Whether the count, which passed the 32-bit range, is a number of frames
// all the same (2^31 and beyond), not a negative or undefined one.
bool askedBeyondTheRange(int position)
{
    int *address = nullptr;
    double asked = 0.0;
    return getVarAddressFromPosition(pvApiCtx, position, &address).iErr == 0 &&
           isDoubleType(pvApiCtx, address) != 0 && getScalarDouble(pvApiCtx, address, &asked) == 0 &&
           std::isfinite(asked) && asked > 0.0;
}

} // namespace

int sci_pa_read(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 2}, {0, 1})) {
        return 0;
    }
    // pa_read(s), pa_read(s, n): a handle first; pa_read(n): the implicit stream.
    const int given = *getNbInputArgument(pvApiCtx);
    long long handle = SONO_IMPLICIT_STREAM;
    const bool addressed = given == 2 || (given == 1 && sono::isStreamHandle(1));
    if (addressed && !sono::readStreamTarget(fname, 1, &handle)) {
        return 0;
    }
    const int countAt = addressed ? 2 : 1;
    int frames = -1;
    if (given == countAt) {
        if (!sono::readScalarArgument(fname, countAt, sono::recordArgumentMessage(), &frames)) {
            return 0;
        }
        if (frames == INT32_MIN && askedBeyondTheRange(countAt)) {
            sono::raiseEngineError(fname, paInsufficientMemory, kSource); // no matrix holds them
            return 0;
        }
        if (frames < 0) {
            Scierror(999, _("%s: Wrong value for input argument #%d: A whole number >= 0 expected.\n"), fname,
                     countAt);
            return 0;
        }
    }
    sono::watchInterrupt();
    sono::RecordingMatrix result(sono::outputPosition(1));
    int read = 0;
    const int code = readBlockStreamByHandle(handle, frames, sono::RecordingMatrix::allocate, &result, &read);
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
