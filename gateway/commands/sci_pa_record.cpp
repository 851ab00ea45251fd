// pa_record(frames [, rate [, channels [, device]]]): starts recording in the
// background and returns at once; the arguments are pa_recordwav's, and
// pa_wait() returns the recording.
#include "command_outputs.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_record";
}

int sci_pa_record(char *fname, int /*fnameLength*/)
{
    if (checkInputArgument(pvApiCtx, 1, 4) == 0 || checkOutputArgument(pvApiCtx, 0, 1) == 0) {
        return 0;
    }
    int frames = 0;
    sono::RecordSettings settings;
    if (!sono::readRecordArguments(fname, &frames, &settings)) {
        return 0;
    }
    if (!sono::checkInputChannels(fname, kSource, settings.channels)) {
        return 0;
    }
    sonoStreamSetup setup{};
    setup.outDevice = paNoDevice;
    setup.inChannels = settings.channels;
    setup.inDevice = settings.device;
    setup.frames = frames;
    setup.sampleRate = settings.rate;
    if (!sono::startStream(fname, kSource, setup)) {
        return 0;
    }
    sono::returnNothing();
    return 0;
}
