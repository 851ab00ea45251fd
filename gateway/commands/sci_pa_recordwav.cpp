// The recording command:
// y = pa_recordwav(frames [, rate [, channels [, device]]] [, options]).
#include "call_forms.hpp"
#include "command_outputs.hpp"
#include "command_start.hpp"
#include "engine_error.hpp"
#include "engine_hints.hpp"
#include "host_api.hpp"
#include "interrupt_wiring.hpp"
#include "recording_output.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"
#include "stream_options.hpp"

namespace {

// Records in the foreground: the library gets RecordingMatrix::allocate together with the result
// object and asks for the recording's memory through them, so the result is bound to output 1
// before recording begins.
constexpr char kSource[] = "sci_pa_recordwav";

} // namespace

int sci_pa_recordwav(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, &stream)) {
        return 0;
    }
    sono::RecordCall call;
    // The channel count is settled by reconcileInputCount before checkChannelMaps compares the
    // options with it; the 0 and paNoDevice there stand for the absent output side.
    if (!sono::readRecordCall(fname, stream.positional, &call) ||
        !sono::reconcileInputCount(fname, stream.positional, 3, stream.options, &call.settings.channels) ||
        !sono::checkChannelMaps(fname, stream.options, 0, paNoDevice, call.settings.channels,
                                call.settings.device) ||
        !sono::checkBlockSize(fname, stream.options, call.settings.rate)) {
        return 0;
    }

    sono::watchInterrupt();
    sono::RecordingMatrix result(sono::outputPosition(1));
    const int error =
        recordWithOptions(call.frames, call.settings.channels, call.settings.device, call.settings.rate,
                          stream.options.forLibrary(), sono::RecordingMatrix::allocate, &result);
    // Tested before the error code, so that a refused matrix raises its own message and not the
    // general stream error.
    if (result.refused()) {
        result.raiseRefusal(fname);
        return 0;
    }
    if (error != 0) {
        sono::raiseStreamError(fname, error, kSource,
                               sono::recordingRequest(call, stream.options.forLibrary()));
        return 0;
    }
    // Reached only when the matrix was granted and the recording succeeded; finish() comes before
    // the output is handed back.
    result.finish();
    (void)sono::returnOutputs(fname, 1, false);
    return 0;
}
