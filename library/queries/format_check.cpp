// Whether a stream would open, asked of PortAudio without opening one.
#include "sonocore.h"

#include "portaudio_bracket.hpp"
#include "portaudio_stderr.hpp"
#include "stream_session.hpp"

#include <algorithm>

namespace {

// The stream's width for `columns` columns on the channels of `map` (from 1,
// null: channels 1..columns): the highest one; 0 for a map that is not one.
int streamWidth(const int *map, int columns)
{
    if (map == nullptr) {
        return columns;
    }
    int highest = 0;
    for (int k = 0; k < columns; ++k) {
        if (map[k] < 1 || std::find(map, map + k, map[k]) != map + k) {
            return 0;
        }
        highest = std::max(highest, map[k]);
    }
    return highest;
}

const int kStandardRates[SONO_STANDARD_RATE_COUNT] = {8000,  11025, 16000, 22050,  32000, 44100,
                                                      48000, 88200, 96000, 176400, 192000};

// The check itself, inside a bracket that the caller holds, on a device
// that deviceForStream has described as `info`.
PaError checkedInBracket(const PaDeviceInfo *info, int device, int channels, int sampleRate, int input,
                         const sonoStreamOptions *options)
{
    const int *map = options == nullptr ? nullptr
                     : input != 0       ? options->inChannelMap
                                        : options->outChannelMap;
    const int width = streamWidth(map, channels);
    if (map != nullptr && width == 0) {
        return paInvalidChannelCount;
    }
    double latency = input != 0 ? info->defaultLowInputLatency : info->defaultLowOutputLatency;
    if (options != nullptr && options->latency == SONO_LATENCY_HIGH) {
        latency = input != 0 ? info->defaultHighInputLatency : info->defaultHighOutputLatency;
    } else if (options != nullptr && options->latency == SONO_LATENCY_SECONDS) {
        latency = options->latencySeconds;
    }
    const PaStreamParameters parameters = sono::parametersFor({true, device, width}, latency);
    PaError code = paNoError;
    {
        // A refusal prints PortAudio's failed checks on stderr: kept off the console.
        const sono::PortAudioStderrFilter quiet;
        code = Pa_IsFormatSupported(input != 0 ? &parameters : nullptr, input != 0 ? nullptr : &parameters,
                                    sampleRate);
    }
    return code == paFormatIsSupported ? 0 : code;
}

// Runs `check` on `device` as the engines describe it (their own device
// check, so that the answer is theirs), inside a bracket of its own: what
// `check` answers, or the code that refused the bracket or the device.
template <typename Check>
int withStreamDevice(int device, Check check)
{
    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    PaError refusal = paNoError;
    const PaDeviceInfo *info = sono::deviceForStream(device, &refusal);
    if (info == nullptr) {
        return refusal;
    }
    return check(info);
}

} // namespace

int isFormatSupported(int device, int channels, int sampleRate, int input)
{
    return isFormatSupportedWithOptions(device, channels, sampleRate, input, nullptr);
}

int isFormatSupportedWithOptions(int device, int channels, int sampleRate, int input,
                                 const sonoStreamOptions *options)
{
    return withStreamDevice(device, [&](const PaDeviceInfo *info) {
        return checkedInBracket(info, device, channels, sampleRate, input, options);
    });
}

int getAcceptedStandardRates(int device, int channels, int input, const sonoStreamOptions *options,
                             int *accepted, double *defaultRate)
{
    *defaultRate = 0.0;
    return withStreamDevice(device, [&](const PaDeviceInfo *info) {
        *defaultRate = info->defaultSampleRate;
        int count = 0;
        for (const int rate : kStandardRates) {
            if (checkedInBracket(info, device, channels, rate, input, options) == 0) {
                accepted[count++] = rate;
            }
        }
        return count;
    });
}
