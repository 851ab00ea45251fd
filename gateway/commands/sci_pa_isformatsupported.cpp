// [ok, why] = pa_isformatsupported(device, rate, channels [, "input" | "output"]):
// whether a stream of that many channels at that rate would open on the
// device (output unless told), asked of PortAudio without opening one; `why`
// is PortAudio's text for a refusal, "" otherwise.
#include "call_forms.hpp"
#include "command_outputs.hpp"
#include "command_start.hpp"
#include "device_argument.hpp"
#include "host_api.hpp"
#include "scalar_argument.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_options.hpp"

#include <vector>

namespace {

constexpr char kSource[] = "sci_pa_isformatsupported";

// The arguments in their order; the device's name is looked up only once
// the direction is known.
bool readArguments(const char *fname, int given, int *device, int *rate, int *channels, int *input)
{
    const char *wrongType = _("%s: Wrong type for input argument #%d: A scalar expected.\n");
    sono::DeviceChoice choice;
    sono::Direction direction = sono::Direction::output;
    if (!sono::readDeviceChoice(fname, 1,
                                _("%s: Wrong type for input argument #%d: A scalar or a string expected.\n"),
                                &choice) ||
        !sono::readScalarArgument(fname, 2, wrongType, rate) ||
        !sono::readScalarArgument(fname, 3, wrongType, channels)) {
        return false;
    }
    if (given >= 4 && !sono::readDirectionArgument(fname, 4, &direction)) {
        return false;
    }
    *input = direction == sono::Direction::input ? 1 : 0;
    return sono::resolveDevice(fname, choice, direction, device);
}

} // namespace

int sci_pa_isformatsupported(char *fname, int /*fnameLength*/)
{
    const sono::CommandStart start;
    sono::StreamCall stream;
    if (!sono::readStreamCall(fname, &stream)) {
        return 0;
    }
    int device = 0;
    int rate = 0;
    int channels = 0;
    int input = 0;
    if (!readArguments(fname, stream.positional, &device, &rate, &channels, &input)) {
        return 0;
    }
    // Only the map of the direction asked about shapes the stream.
    const std::vector<int> &map = input != 0 ? stream.options.inChannels : stream.options.outChannels;
    if (!(input != 0 ? stream.options.outChannels : stream.options.inChannels).empty()) {
        Scierror(999, _("%s: option \"%s\" does not apply to a stream of %s.\n"), fname,
                 input != 0 ? "outchannels" : "inchannels", input != 0 ? "input" : "output");
        return 0;
    }
    if (!map.empty() && static_cast<int>(map.size()) != channels) {
        Scierror(999, _("%s: %d channels asked for, but \"%s\" names %d.\n"), fname, channels,
                 input != 0 ? "inchannels" : "outchannels", static_cast<int>(map.size()));
        return 0;
    }
    const int code = isFormatSupportedWithOptions(device, channels, rate, input, stream.options.forLibrary());
    char *why = code == 0 ? nullptr : pa_geterror(code);
    if (code != 0 && why == nullptr) {
        Scierror(999, _("%s: No more memory.\n"), fname);
        return 0;
    }
    const int outputs = sono::outputWanted(2) ? 2 : 1;
    int failed = createScalarBoolean(pvApiCtx, sono::outputPosition(1), code == 0 ? 1 : 0);
    if (failed == 0 && outputs == 2) {
        failed = createSingleString(pvApiCtx, sono::outputPosition(2), why != nullptr ? why : "");
    }
    if (why != nullptr) {
        MyHeapFree(why, kSource, __LINE__);
    }
    (void)sono::returnOutputs(fname, outputs, failed != 0);
    return 0;
}
