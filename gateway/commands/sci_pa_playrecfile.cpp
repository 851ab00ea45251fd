// pa_playrecfile(playfile, recordfile [, inchannels [, outdevice [, indevice]]] [, options]):
// plays a sound file and records into another on one clock, in the
// background, for as many frames as the played file has (and "tail"
// seconds more), at the played file's rate; pa_wait() waits for the end and
// returns the report. Neither needs a matrix in memory.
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

namespace {
constexpr char kSource[] = "sci_pa_playrecfile";
}

int sci_pa_playrecfile(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall call;
    long long handle = 0;
    if (!sono::readStreamCall(fname, &call)) {
        return 0;
    }
    std::string played;
    std::string recorded;
    sonoFileStreamSetup setup{};
    const int given = call.positional;
    if (!sono::readTextArgument(fname, 1, &played) || !sono::readTextArgument(fname, 2, &recorded) ||
        !sono::readOrDefault(
            fname, given, 3, sono::recordArgumentMessage(), [] { return sono::kDefaultRecordChannels; },
            &setup.inChannels) ||
        !sono::readDeviceOrDefault(fname, given, 4, sono::Direction::output, sono::playArgumentMessage(),
                                   getDefaultOutputDeviceID, &setup.outDevice) ||
        !sono::readDeviceOrDefault(fname, given, 5, sono::Direction::input, sono::recordArgumentMessage(),
                                   getDefaultInputDeviceID, &setup.inDevice) ||
        !sono::reconcileInputCount(fname, given, 3, call.options, &setup.inChannels)) {
        return 0;
    }
    sono::PlayedFileFit fit{fname, &call.options, setup.outDevice, setup.inChannels, setup.inDevice};
    sono::checkPlayedFileOnOpen(&fit, &setup);
    setup.playPath = played.c_str();
    setup.recordPath = recorded.c_str();
    setup.tailSeconds = call.options.tailSeconds;
    sono::StreamRequest request;
    request.outDevice = setup.outDevice;
    request.inDevice = setup.inDevice;
    request.inChannels = setup.inChannels;
    if (!sono::startFileCommand(fname, kSource, setup, call.options, request, sono::handleSlot(&handle))) {
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
