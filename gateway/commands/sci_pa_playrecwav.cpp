// [r, report] = pa_playrecwav(y [, rate [, inchannels [, outdevice [, indevice]]]]):
// plays y and records size(y, 1) frames on one clock, and returns once both
// are done: the blocking form of pa_playrec.
#include "background_stream.hpp"
#include "command_start.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_playrecwav";
}

int sci_pa_playrecwav(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    if (!sono::startPlayRecord(fname, kSource, nullptr)) {
        return 0;
    }
    sono::returnEndedStream(fname, kSource);
    return 0;
}
