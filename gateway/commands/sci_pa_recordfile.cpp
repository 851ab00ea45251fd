// pa_recordfile(file [, rate [, channels [, device]]] [, options]): starts
// recording in the background straight into a sound file (its format from
// the extension) and returns at once; it runs until pa_stop(), or for the
// "frames" or "seconds" given, and pa_wait() then returns its report. The
// rate, channels and device default as for pa_recordwav.
#include "command_outputs.hpp"
#include "command_start.hpp"
#include "device_argument.hpp"
#include "background_stream.hpp"
#include "call_forms.hpp"
#include "file_stream.hpp"
#include "stream_target.hpp"
#include "host_api.hpp"
#include "sonogate.h"
#include "stream_arguments.hpp"

#include <algorithm>
#include <cmath>

namespace {
constexpr char kSource[] = "sci_pa_recordfile";
}

int sci_pa_recordfile(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall call;
    long long handle = 0;
    if (!sono::readStreamCall(fname, &call)) {
        return 0;
    }
    std::string path;
    sonoFileStreamSetup setup{};
    const char *message = sono::recordArgumentMessage();
    const int given = call.positional;
    if (!sono::readTextArgument(fname, 1, &path) ||
        !sono::readOrDefault(fname, given, 2, message, getDefaultInputSampleRate, &setup.sampleRate) ||
        !sono::readOrDefault(
            fname, given, 3, message, [] { return sono::kDefaultRecordChannels; }, &setup.inChannels) ||
        !sono::readDeviceOrDefault(fname, given, 4, sono::Direction::input, message, getDefaultInputDeviceID,
                                   &setup.inDevice) ||
        !sono::reconcileInputCount(fname, given, 3, call.options, &setup.inChannels) ||
        !sono::checkChannelMaps(fname, call.options, 0, paNoDevice, setup.inChannels, setup.inDevice) ||
        !sono::checkQueueHoldsAFrame(fname, call.options, setup.sampleRate) ||
        !sono::checkBlockSize(fname, call.options, setup.sampleRate)) {
        return 0;
    }
    if ((call.options.frames > 0) && (call.options.seconds > 0)) {
        Scierror(999, _("%s: give the length as \"frames\" or as \"seconds\", not both.\n"), fname);
        return 0;
    }
    setup.recordPath = path.c_str();
    setup.outDevice = paNoDevice;
    // A length given is at least a frame: 0 would mean until pa_stop().
    const long long secondsFrames = std::llround(call.options.seconds * setup.sampleRate);
    setup.frames = call.options.frames > 0    ? static_cast<long long>(call.options.frames)
                   : call.options.seconds > 0 ? std::max(secondsFrames, 1LL)
                                              : 0;
    sono::StreamRequest request;
    request.inDevice = setup.inDevice;
    request.inChannels = setup.inChannels;
    request.rate = setup.sampleRate;
    if (!sono::startFileCommand(fname, kSource, setup, call.options, request, sono::handleSlot(&handle))) {
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
