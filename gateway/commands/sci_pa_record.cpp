// pa_record(frames [, rate [, channels [, device]]] [, options]): starts
// recording in the background and returns at once; the arguments are
// pa_recordwav's, and pa_wait() returns the recording.
#include "background_stream.hpp"
#include "call_forms.hpp"
#include "stream_target.hpp"
#include "command_outputs.hpp"
#include "command_start.hpp"
#include "host_api.hpp"
#include "sonogate.h"
#include "stream_options.hpp"

namespace {
// Reads and checks the call, copies it into a stream setup with no output side, and hands that to
// startStream, whose handle slot supplies the value returned to the user.
constexpr char kSource[] = "sci_pa_record";
}

int sci_pa_record(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, &stream)) {
        return 0;
    }
    sono::RecordCall call;
    // reconcileInputCount gets a pointer to the channel count and may change it, so it must come
    // after readRecordCall and before the checks that use the count.
    if (!sono::readRecordCall(fname, stream.positional, &call) ||
        !sono::reconcileInputCount(fname, stream.positional, 3, stream.options, &call.settings.channels) ||
        !sono::checkInputChannels(fname, kSource, call.settings.channels) ||
        !sono::checkChannelMaps(fname, stream.options, 0, paNoDevice, call.settings.channels,
                                call.settings.device) ||
        !sono::checkBlockSize(fname, stream.options, call.settings.rate)) {
        return 0;
    }
    // The braces zero every field not set below. The output device still needs paNoDevice, because
    // 0 is a valid PortAudio device index.
    sonoStreamSetup setup{};
    setup.outDevice = paNoDevice;
    setup.inChannels = call.settings.channels;
    setup.inDevice = call.settings.device;
    setup.frames = call.frames;
    setup.sampleRate = call.settings.rate;
    long long handle = 0;
    if (!sono::startStream(fname, kSource, setup, stream.options, nullptr, true, sono::handleSlot(&handle))) {
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
