// [r, report] = pa_playrecwav(y [, rate [, inchannels [, outdevice [, indevice]]]]):
// plays y and records size(y, 1) frames on one clock, and returns once both
// are done: the blocking form of pa_playrec.
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"
#include "stream_options.hpp"

namespace {
constexpr char kSource[] = "sci_pa_playrecwav";
}

int sci_pa_playrecwav(char *fname, int /*fnameLength*/)
{
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, {1, 5}, {1, 2},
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
    sono::returnEndedStream(fname, kSource);
    return 0;
}
