// pa_play(y [, rate [, device]] [, options]): starts playing a sample matrix
// in the background and returns at once; the arguments are pa_playwav's, and
// option "loop" plays it again and again until pa_stop().
#include "background_stream.hpp"
#include "call_forms.hpp"
#include "stream_target.hpp"
#include "command_outputs.hpp"
#include "command_start.hpp"
#include "host_api.hpp"
#include "sonogate.h"
#include "stream_options.hpp"

namespace {
constexpr char kSource[] = "sci_pa_play";
}

int sci_pa_play(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, &stream)) {
        return 0;
    }
    sono::PlayCall call;
    if (!sono::readPlayCall(fname, stream.positional, &call) ||
        !sono::checkChannelMaps(fname, stream.options, call.y.columns, call.settings.device, 0, paNoDevice) ||
        !sono::checkBlockSize(fname, stream.options, call.settings.rate)) {
        return 0;
    }
    sonoStreamSetup setup{};
    long long handle = 0;
    setup.outDevice = call.settings.device;
    setup.inDevice = paNoDevice;
    setup.sampleRate = call.settings.rate;
    if (!sono::convertPlayedMatrix(fname, kSource, call.y, &setup) ||
        !sono::startStream(fname, kSource, setup, stream.options, &call.y, false,
                           sono::handleSlot(&handle))) {
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
