// pa_playwav(y [, rate [, device]] [, options]): plays a sample matrix and
// returns once it has been played.
#include "call_forms.hpp"
#include "command_outputs.hpp"
#include "command_start.hpp"
#include "engine_error.hpp"
#include "engine_hints.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"
#include "stream_options.hpp"

namespace {

// Checks the call, turns the matrix into float samples, plays them in the foreground, frees them
// and only then looks at the result; a step that fails ends the command before the next begins.
constexpr char kSource[] = "sci_pa_playwav";

} // namespace

int sci_pa_playwav(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, &stream)) {
        return 0;
    }
    sono::PlayCall call;
    // The order matters: both checks use the columns, device and rate that readPlayCall fills in,
    // and || stops at the first failure. The 0 and paNoDevice stand for the input side, which a
    // play does not have.
    if (!sono::readPlayCall(fname, stream.positional, &call) ||
        !sono::checkChannelMaps(fname, stream.options, call.y.columns, call.settings.device, 0, paNoDevice) ||
        !sono::checkBlockSize(fname, stream.options, call.settings.rate)) {
        return 0;
    }

    sono::warnAboutOrientation(fname, call.y.rows, call.y.columns, sono::MatrixUse::played);
    float *samples = sono::playedSamples(fname, kSource, call.y);
    if (samples == nullptr) {
        return 0;
    }
    sono::watchInterrupt();
    const int code =
        playWithOptions(samples, sono::sampleCountOf(call.y.rows, call.y.columns), call.y.columns,
                        call.settings.device, call.settings.rate, stream.options.forLibrary());
    // Freed before the code is looked at, so a failed play releases the buffer as well; the error
    // request below needs only call and stream.options.
    MyHeapFree(samples, kSource, __LINE__);
    if (code != 0) {
        sono::StreamRequest request;
        request.outDevice = call.settings.device;
        request.outChannels = call.y.columns;
        request.rate = call.settings.rate;
        request.options = stream.options.forLibrary();
        sono::raiseStreamError(fname, code, kSource, request);
        return 0;
    }
    sono::returnNothing();
    return 0;
}
