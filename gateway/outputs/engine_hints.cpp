/*
 * Builds advice for a refused stream from the request that failed. raiseStreamError asks hintFor,
 * which picks a builder by code, and passes the result to raiseEngineErrorWithHint. The rate and
 * memory builders also consult the devices, through getAcceptedStandardRates and DeviceTable. An
 * empty string means no advice, and finished hints carry no final period because the formats that
 * print them add it.
 */
#include "engine_hints.hpp"

#include "device_table.hpp"
#include "hint_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace sono {

namespace {

// Up to 15 significant digits without trailing zeros: 48000.0 reads 48000 and 0.25 reads 0.25,
// where std::to_string would give 48000.000000.
std::string number(double value)
{
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// "8000, 16000 and 48000"
std::string listed(const std::vector<int> &values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += i == 0 ? "" : i + 1 == values.size() ? " and " : ", ";
        text += std::to_string(values[i]);
    }
    return text;
}

// A device outside the table, or a table without names, gives an empty name. The name is copied
// into the result before snapshot goes out of scope.
std::string deviceName(int device)
{
    const DeviceTable snapshot;
    const sonoDeviceTable &table = snapshot.get();
    if (device < 0 || device >= table.count || table.names == nullptr) {
        return "";
    }
    return table.names[device];
}

// One side of the stream as the rate hint sees it.
struct Side {
    int device;
    int channels;
    bool input;
};

// "output device 3 ("system"): its default rate is 48000 Hz, and of the
// standard rates (8000 to 192000 Hz) it takes 48000 Hz", or "" when the
// side takes the rate (or PortAudio does not describe its device).
std::string sideRates(const Side &side, int rate, const sonoStreamOptions *options, bool evenIfTaken)
{
    int accepted[SONO_STANDARD_RATE_COUNT] = {};
    double defaultRate = 0.0;
    const int count = getAcceptedStandardRates(side.device, side.channels, side.input ? 1 : 0, options,
                                               accepted, &defaultRate);
    if (count < 0) {
        return "";
    }
    const std::vector<int> rates(accepted, accepted + count);
    // On the first pass a side that takes the rate stays silent, so that the hint does not blame
    // it: at 44100 Hz, a side whose list holds 44100 returns nothing.
    if (!evenIfTaken && std::find(rates.begin(), rates.end(), rate) != rates.end()) {
        return "";
    }
    std::string text = std::string(side.input ? "input" : "output") + " device " +
                       std::to_string(side.device) + " (\"" + deviceName(side.device) +
                       "\"): its default rate is " + number(defaultRate) +
                       " Hz, and of the standard rates (8000 to 192000 Hz) it takes ";
    text += rates.empty() ? "none" : listed(rates) + " Hz";
    return text;
}

std::string rateHint(const StreamRequest &request)
{
    std::vector<Side> sides;
    if (request.outChannels > 0 && request.outDevice >= 0) {
        sides.push_back({request.outDevice, request.outChannels, false});
    }
    if (request.inChannels > 0 && request.inDevice >= 0) {
        sides.push_back({request.inDevice, request.inChannels, true});
    }
    std::vector<std::string> told;
    for (const Side &side : sides) {
        std::string text = sideRates(side, request.rate, request.options, false);
        if (!text.empty()) {
            told.push_back(text);
        }
    }
    // Each side alone takes the rate, but not the two together: both told.
    if (told.empty()) {
        // Two devices that each list 44100 Hz leave told empty after the first pass at that rate,
        // so both lists are given and a common rate can be picked from them.
        for (const Side &side : sides) {
            std::string text = sideRates(side, request.rate, request.options, true);
            if (!text.empty()) {
                told.push_back(text);
            }
        }
    }
    if (told.empty()) {
        return "";
    }
    std::string text = std::to_string(request.rate) + " Hz is refused by ";
    for (std::size_t i = 0; i < told.size(); ++i) {
        text += (i == 0 ? "" : "; and by ") + told[i];
    }
    return text + "; give one of those as the rate";
}

std::string framesHint(const char *fname, const StreamRequest &request)
{
    // 48000 Hz serves for the worked figures when the request has no positive rate.
    const int rate = request.rate > 0 ? request.rate : 48000;
    const double asked = request.framesAsGiven;
    if (asked > 0.0 && asked < 1.0) {
        // 0.25 at 44100 Hz rounds to 11025 frames, and the hint spells out the call with 11025,
        // 44100 as its first arguments.
        const auto frames = static_cast<long long>(std::llround(asked * rate));
        return number(asked) + " frames asked for: the first argument counts frames, not seconds (" +
               number(asked) + " s at " + std::to_string(rate) + " Hz is " + std::to_string(frames) +
               " frames: " + fname + "(" + std::to_string(frames) + ", " + std::to_string(rate) + ", ...))";
    }
    // hintFor sends only values below 1, so what is left here is zero or negative and makes no
    // sense as seconds either.
    return number(asked) + " frames asked for: the first argument counts frames, 1 or more (1 s at " +
           std::to_string(rate) + " Hz is " + std::to_string(rate) + " frames)";
}

std::string memoryHint(const char *fname, const StreamRequest &request)
{
    // The conversion to double comes first, so that the product cannot overflow an integer:
    // 480000000 frames of 2 channels are 7680000000 bytes, told as 7.68 GB.
    const double bytes = static_cast<double>(request.frames) * request.inChannels * 8.0;
    std::string text = std::to_string(request.frames) + " frames of " + std::to_string(request.inChannels) +
                       (request.inChannels == 1 ? " channel" : " channels") + " asked for, " +
                       memorySize(bytes) + " as doubles";
    const DeviceTable snapshot;
    const sonoDeviceTable &table = snapshot.get();
    const int device = request.inDevice;
    // The device's channel count is added only when the table has it; paNoDevice or a missing
    // column just leaves this clause out.
    if (device >= 0 && device < table.count && table.names != nullptr && table.maxInputChannels != nullptr &&
        table.maxInputChannels[device] >= 0) {
        text += ", where input device " + std::to_string(device) + " (\"" + table.names[device] + "\") has " +
                std::to_string(table.maxInputChannels[device]) + " input channels";
    }
    return text + ": the arguments are " + fname + "(frames, rate, channels, device)";
}

} // namespace

std::string memorySize(double bytes)
{
    // Decimal units, largest first, because the first one reached wins: 230000000 is below 1e9 but
    // at least 1e6, which gives 230 MB.
    const struct {
        double size;
        const char *unit;
    } units[] = {{1e9, "GB"}, {1e6, "MB"}, {1e3, "kB"}};
    for (const auto &unit : units) {
        if (bytes >= unit.size) {
            char text[64];
            (void)std::snprintf(text, sizeof text, "%.3g %s", bytes / unit.size, unit.unit);
            return text;
        }
    }
    return number(bytes) + " bytes";
}

std::string hintFor(const char *fname, int code, const StreamRequest &request)
{
    switch (code) {
    case paInvalidSampleRate:
        return rateHint(request);
    case paInvalidDevice:
        // Only a count of exactly 0 gives advice; any other result, a negative one included,
        // leaves the plain error.
        if (getdevicecount() == 0) {
            return "PortAudio sees no device at all on this machine; sono_virtualdevice(\"on\") gives one to "
                   "try "
                   "the toolbox with";
        }
        return "";
    case paBadBufferPtr:
        // A count beyond the 32-bit range reads as less than a frame too;
        // only one given below a frame is told.
        return request.framesGiven && request.frames < 1 && request.framesAsGiven < 1.0
                   ? framesHint(fname, request)
                   : "";
    // The size is worked out from frames and input channels, so a request without both gets no
    // hint.
    case paInsufficientMemory:
        return request.framesGiven && request.inChannels > 0 ? memoryHint(fname, request) : "";
    default:
        return "";
    }
}

void raiseStreamError(const char *fname, int code, const char *source, const StreamRequest &request)
{
    raiseEngineErrorWithHint(fname, code, source, hintFor(fname, code, request));
}

} // namespace sono
