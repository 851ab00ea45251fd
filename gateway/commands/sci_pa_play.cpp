// pa_play(y [, rate [, device]]): starts playing a sample matrix in the
// background and returns at once; the arguments are pa_playwav's.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_play";
}

int sci_pa_play(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({1, 3}, {0, 1})) {
        return 0;
    }
    sono::PlayCall call;
    if (!sono::readPlayCall(fname, &call)) {
        return 0;
    }
    sonoStreamSetup setup{};
    setup.outDevice = call.settings.device;
    setup.inDevice = paNoDevice;
    setup.sampleRate = call.settings.rate;
    if (!sono::convertPlayedMatrix(fname, kSource, call.y, &setup) ||
        !sono::startStream(fname, kSource, setup)) {
        return 0;
    }
    sono::returnNothing();
    return 0;
}
