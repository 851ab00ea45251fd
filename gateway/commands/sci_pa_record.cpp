// pa_record(frames [, rate [, channels [, device]]]): starts recording in the
// background and returns at once; the arguments are pa_recordwav's, and
// pa_wait() returns the recording.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "background_stream.hpp"
#include "host_api.hpp"
#include "sonogate.h"

namespace {
constexpr char kSource[] = "sci_pa_record";
}

int sci_pa_record(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({1, 4}, {0, 1})) {
        return 0;
    }
    sono::RecordCall call;
    if (!sono::readRecordCall(fname, &call)) {
        return 0;
    }
    if (!sono::checkInputChannels(fname, kSource, call.settings.channels)) {
        return 0;
    }
    sonoStreamSetup setup{};
    setup.outDevice = paNoDevice;
    setup.inChannels = call.settings.channels;
    setup.inDevice = call.settings.device;
    setup.frames = call.frames;
    setup.sampleRate = call.settings.rate;
    if (!sono::startStream(fname, kSource, setup)) {
        return 0;
    }
    sono::returnNothing();
    return 0;
}
