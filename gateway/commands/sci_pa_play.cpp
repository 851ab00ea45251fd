// pa_play(y [, rate [, device]]): starts playing a sample matrix in the
// background and returns at once; the arguments are pa_playwav's.
#include "command_outputs.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_play";
}

int sci_pa_play(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 1, 3) == 0 || checkOutputArgument(pvApiCtx, 0, 1) == 0) {
        return 0;
    }
    sono::SampleMatrix y;
    sono::PlaySettings settings;
    if (!sono::readPlayArguments(fname, &y, &settings)) {
        return 0;
    }
    sonoStreamSetup setup{};
    setup.outDevice = settings.device;
    setup.inDevice = paNoDevice;
    setup.sampleRate = settings.rate;
    if (!sono::convertPlayedMatrix(fname, kSource, y, &setup) || !sono::startStream(fname, kSource, setup)) {
        return 0;
    }
    sono::returnNothing();
    return 0;
}
