// pa_playfile(file [, device] [, options]): starts playing a sound file in
// the background at the file's own rate and channels, and returns at once;
// pa_wait() waits for its end (with "loop", %t it plays until pa_stop()).
// A thread keeps the stream fed from the file, so memory does not grow with
// the file's length.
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
constexpr char kSource[] = "sci_pa_playfile";
}

int sci_pa_playfile(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall call;
    long long handle = 0;
    if (!sono::readStreamCall(fname, &call)) {
        return 0;
    }
    std::string path;
    sonoFileStreamSetup setup{};
    if (!sono::readTextArgument(fname, 1, &path) ||
        !sono::readDeviceOrDefault(fname, call.positional, 2, sono::Direction::output,
                                   sono::playArgumentMessage(), getDefaultOutputDeviceID, &setup.outDevice)) {
        return 0;
    }
    sono::PlayedFileFit fit{fname, &call.options, setup.outDevice, 0, paNoDevice};
    sono::checkPlayedFileOnOpen(&fit, &setup);
    setup.playPath = path.c_str();
    setup.inDevice = paNoDevice;
    sono::StreamRequest request;
    request.outDevice = setup.outDevice;
    if (!sono::startFileCommand(fname, kSource, setup, call.options, request, sono::handleSlot(&handle))) {
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
