// pa_playrec(y [, rate [, inchannels [, outdevice [, indevice]]]]): starts
// playing y and recording size(y, 1) frames at once, on one clock, and returns
// at once; pa_wait() returns the recording.
#include "command_outputs.hpp"
#include "background_stream.hpp"
#include "stream_target.hpp"
#include "command_start.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_playrec";
}

int sci_pa_playrec(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    long long handle = 0;
    if (!sono::startPlayRecord(fname, kSource, sono::handleSlot(&handle))) {
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
