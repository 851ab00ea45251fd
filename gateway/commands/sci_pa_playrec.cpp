// pa_playrec(y [, rate [, inchannels [, outdevice [, indevice]]]]): starts
// playing y and recording size(y, 1) frames at once, on one clock, and returns
// at once; pa_wait() returns the recording.
#include "command_outputs.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"
#include "stream_options.hpp"

namespace {
constexpr char kSource[] = "sci_pa_playrec";
}

int sci_pa_playrec(char *fname, int /*fnameLength*/)
{
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, {1, 5}, {0, 1},
                              sono::kOutChannels | sono::kInChannels | sono::kLatency | sono::kBlockSize,
                              true, &stream)) {
        return 0;
    }
    sonoStreamSetup setup{};
    sono::SampleMatrix y;
    if (!sono::readPlayRecordSetup(fname, kSource, stream.positional, stream.options, &y, &setup) ||
        !sono::startStream(fname, kSource, setup, stream.options, &y)) {
        return 0;
    }
    sono::returnNothing();
    return 0;
}
