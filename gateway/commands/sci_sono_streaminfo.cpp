// info = sono_streaminfo(s): what the stream of handle s is and does now,
// read without changing anything (the display of a handle and pa_streams()
// show it): a struct of its number, the command that started it, its state,
// devices, channels, rate, frames, host API and, on JACK, PortAudio's port
// names. A handle of a collected stream or of another session reads as such
// instead of an error, so that any handle can be shown.
// [numbers, token] = sono_streaminfo(): the numbers of the streams not yet
// collected (0: the implicit stream, first when it has one) and the
// session's token, from which pa_streams() makes their handles.
#include "argument_counts.hpp"
#include "command_outputs.hpp"
#include "host_api.hpp"
#include "sonocore.h"
#include "sonogate.h"
#include "stream_handle.hpp"
#include "stream_kind.hpp"
#include "struct_output.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr char kSource[] = "sci_sono_streaminfo";

const char *stateName(int state)
{
    static const char *const names[] = {"opened", "starting", "running",  "draining",
                                        "ended",  "failed",   "collected"};
    return state >= 0 && state < 7 ? names[state] : "";
}

std::string token()
{
    char *text = getSessionToken();
    std::string copy = text != nullptr ? text : "";
    if (text != nullptr) {
        MyHeapFree(text, kSource, __LINE__);
    }
    return copy;
}

// PortAudio:out_F, ... for `count` ports from `first`; "" without.
std::string portNames(const char *prefix, int first, int count)
{
    std::string names;
    for (int k = 0; first >= 0 && k < count; ++k) {
        names += (k > 0 ? " " : "") + std::string("PortAudio:") + prefix + std::to_string(first + k);
    }
    return names;
}

void listStreams(const char *fname)
{
    std::vector<long long> handles(SONO_MAX_HANDLED_STREAMS + 1);
    const int count = listStreamHandles(handles.data(), static_cast<int>(handles.size()));
    std::vector<double> numbers;
    for (int k = 0; k < count && k < static_cast<int>(handles.size()); ++k) {
        numbers.push_back(static_cast<double>(handles[static_cast<std::size_t>(k)]));
    }
    const std::string session = token();
    const char *text = session.c_str();
    const int rows = static_cast<int>(numbers.size());
    const bool refused =
        (rows == 0
             ? createEmptyMatrix(pvApiCtx, sono::outputPosition(1)) != 0
             : createMatrixOfDouble(pvApiCtx, sono::outputPosition(1), rows, 1, numbers.data()).iErr != 0) ||
        (sono::outputWanted(2) &&
         createMatrixOfString(pvApiCtx, sono::outputPosition(2), 1, 1, &text).iErr != 0);
    (void)sono::returnOutputs(fname, sono::outputWanted(2) ? 2 : 1, refused);
}

} // namespace

int sci_sono_streaminfo(char *fname, int /*fnameLength*/)
{
    if (!sono::countsAccepted({0, 1}, {0, 2})) {
        return 0;
    }
    if (*getNbInputArgument(pvApiCtx) == 0) {
        listStreams(fname);
        return 0;
    }
    sono::HandleValue value;
    double number = 0.0;
    int *address = nullptr;
    bool ours = true;
    if (sono::readHandle(1, &value)) {
        number = value.number;
        ours = value.token == token();
    } else if (getVarAddressFromPosition(pvApiCtx, 1, &address).iErr != 0 ||
               isDoubleType(pvApiCtx, address) == 0 || getScalarDouble(pvApiCtx, address, &number) != 0) {
        Scierror(999, _("%s: Wrong type for input argument #%d: a stream handle expected.\n"), fname, 1);
        return 0;
    }
    sonoStreamDescription d{};
    const bool whole =
        std::isfinite(number) && number >= 0.0 && number < 9.0e15 && std::floor(number) == number;
    if (!ours || !whole || describeStreamByHandle(static_cast<long long>(number), &d) != 0) {
        d = sonoStreamDescription{};
        d.state = SONO_STATE_COLLECTED;
        d.kind = -1;
        d.outDevice = -1;
        d.inDevice = -1;
        d.firstOutPort = -1;
        d.firstInPort = -1;
    }
    const std::string outPorts = portNames("out_", d.firstOutPort, d.outChannels);
    const std::string inPorts = portNames("in_", d.firstInPort, d.inChannels);
    const bool collected = d.state == SONO_STATE_COLLECTED;
    const sono::StructField fields[] = {
        {"number", number, nullptr},
        {"command", 0.0, collected ? "" : sono::commandOfKind(d.kind)},
        {"state", 0.0, !ours ? "of another session" : stateName(d.state)},
        {"outdevice", static_cast<double>(d.outDevice), nullptr},
        {"indevice", static_cast<double>(d.inDevice), nullptr},
        {"outchannels", static_cast<double>(d.outChannels), nullptr},
        {"inchannels", static_cast<double>(d.inChannels), nullptr},
        {"rate", d.sampleRate, nullptr},
        {"frames", static_cast<double>(d.frames), nullptr},
        {"hostapi", 0.0, d.hostApi},
        {"outports", 0.0, outPorts.c_str()},
        {"inports", 0.0, inPorts.c_str()},
    };
    if (!sono::createStruct(sono::outputPosition(1), fields, static_cast<int>(std::size(fields)))) {
        (void)sono::returnOutputs(fname, 1, true);
        return 0;
    }
    (void)sono::returnOutputs(fname, 1, false);
    return 0;
}
