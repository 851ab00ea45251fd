// pa_open(rate [, outchannels [, inchannels [, outdevice [, indevice]]]] [, options]):
// opens and starts the background stream as a block stream, which plays what
// pa_write queues (silence while nothing is) and records into a queue that
// pa_read empties, both on one clock, until pa_stop() (or pa_wait(), once
// its output has played). A channel count of 0 leaves that side out; the
// device of a side left out is not read.
#include "background_stream.hpp"
#include "call_forms.hpp"
#include "command_outputs.hpp"
#include "stream_target.hpp"
#include "command_start.hpp"
#include "discarded_recording.hpp"
#include "engine_error.hpp"
#include "engine_hints.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_arguments.hpp"
#include "stream_options.hpp"

#include <cmath>

namespace {

constexpr char kSource[] = "sci_pa_open";
constexpr int kDefaultChannels = 2;

bool readCounts(const char *fname, const sono::StreamCall &call, sonoBlockStreamSetup *setup)
{
    const char *message = sono::recordArgumentMessage();
    const int given = call.positional;
    const auto two = [] { return kDefaultChannels; };
    if (!sono::readScalarArgument(fname, 1, message, &setup->sampleRate) ||
        !sono::readOrDefault(fname, given, 2, message, two, &setup->outChannels) ||
        !sono::readOrDefault(fname, given, 3, message, two, &setup->inChannels) ||
        !sono::reconcileOutputCount(fname, given, 2, call.options, &setup->outChannels) ||
        !sono::reconcileInputCount(fname, given, 3, call.options, &setup->inChannels)) {
        return false;
    }
    if (setup->outChannels < 0 || setup->inChannels < 0) {
        sono::raiseEngineError(fname, paInvalidChannelCount, kSource);
        return false;
    }
    if (setup->outChannels == 0 && setup->inChannels == 0) {
        Scierror(999, _("%s: no side to open: the output and the input channel counts are both 0.\n"), fname);
        return false;
    }
    return true;
}

bool readDevices(const char *fname, const sono::StreamCall &call, sonoBlockStreamSetup *setup)
{
    const char *message = sono::recordArgumentMessage();
    const int given = call.positional;
    setup->outDevice = paNoDevice;
    setup->inDevice = paNoDevice;
    return (setup->outChannels == 0 ||
            sono::readDeviceOrDefault(fname, given, 4, sono::Direction::output, message,
                                      getDefaultOutputDeviceID, &setup->outDevice)) &&
           (setup->inChannels == 0 ||
            sono::readDeviceOrDefault(fname, given, 5, sono::Direction::input, message,
                                      getDefaultInputDeviceID, &setup->inDevice));
}

} // namespace

int sci_pa_open(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall call;
    if (!sono::readStreamCall(fname, &call)) {
        return 0;
    }
    sonoBlockStreamSetup setup{};
    if (!readCounts(fname, call, &setup) || !readDevices(fname, call, &setup) ||
        !sono::checkChannelMaps(fname, call.options, setup.outChannels, setup.outDevice, setup.inChannels,
                                setup.inDevice) ||
        !sono::checkQueueHoldsAFrame(fname, call.options, setup.sampleRate) ||
        !sono::checkBlockSize(fname, call.options, setup.sampleRate)) {
        return 0;
    }
    setup.queueSeconds = call.options.bufferSeconds;
    setup.startPaused = call.options.start ? 0 : 1;
    long long handle = 0;
    const int code = openBlockStreamWithHandle(&setup, call.options.forLibrary(), sono::handleSlot(&handle));
    sono::warnAboutDiscardedRecording(fname);
    if (code != 0) {
        sono::StreamRequest request;
        request.outDevice = setup.outDevice;
        request.outChannels = setup.outChannels;
        request.inDevice = setup.inDevice;
        request.inChannels = setup.inChannels;
        request.rate = setup.sampleRate;
        request.options = call.options.forLibrary();
        sono::raiseStreamError(fname, code, kSource, request);
        return 0;
    }
    (void)sono::returnStarted(fname, handle);
    return 0;
}
