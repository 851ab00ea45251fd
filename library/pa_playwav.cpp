// The playback engine: one output stream inside a bracket of its own, and the
// callback that interleaves the planar buffer into PortAudio's buffers.
#include "sonocore.h"

#include "pa_bracket.hpp"
#include "stream_run.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

constexpr unsigned long kFramesPerBuffer = 256;
constexpr long kPollMilliseconds = 50;

} // namespace

int paPlayCallback(const void * /*input*/, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo * /*timeInfo*/,
                   PaStreamCallbackFlags /*statusFlags*/, void *userData)
{
    auto *const data = static_cast<paPlayData *>(userData);
    const int channels = data->channels;
    const std::int64_t frames = channels > 0 ? data->sampleCount / channels : 0;
    const std::int64_t index = data->frameIndex;
    const auto bufferFrames = static_cast<std::int64_t>(frameCount);

    // How many frames of this buffer still carry sound; the rest is silence.
    std::int64_t soundFrames = frames - index;
    if (soundFrames < 0) {
        soundFrames = 0;
    } else if (soundFrames > bufferFrames) {
        soundFrames = bufferFrames;
    }

    float *out = static_cast<float *>(output);
    if (channels > 0) {
        const float *const samples = data->samples;
        const auto width = static_cast<std::size_t>(channels);
        const auto stride = static_cast<std::size_t>(frames);
        const auto start = static_cast<std::size_t>(index);
        const auto sound = static_cast<std::size_t>(soundFrames);
        for (std::size_t f = 0; f < sound; ++f) {
            std::size_t element = start + f;
            for (std::size_t k = 0; k < width; ++k) {
                *out++ = samples[element];
                element += stride;
            }
        }
        const auto silent = static_cast<std::size_t>(bufferFrames - soundFrames) * width;
        for (std::size_t i = 0; i < silent; ++i) {
            *out++ = 0.0f;
        }
    }

    // Saturating keeps the count past the end (so the sound stays complete)
    // without a signed overflow on the silent frames after a very long sound.
    const std::int64_t next = index + bufferFrames;
    data->frameIndex = next > INT_MAX ? INT_MAX : static_cast<int>(next);
    return next >= frames ? paComplete : paContinue;
}

int pa_playwav(const float *samples, int sampleCount, int channels, int device, int sampleRate)
{
    if (samples == nullptr) {
        return paBadBufferPtr;
    }
    paPlayData data{samples, 0, sampleCount, channels};

    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    // Without PortAudio's record of the device there is no latency to ask
    // for, and PortAudio would refuse the device anyway.
    const PaDeviceInfo *const info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        return paInvalidDevice;
    }
    PaStreamParameters output{};
    output.device = device;
    output.channelCount = channels;
    output.sampleFormat = paFloat32;
    output.suggestedLatency = info->defaultLowOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;

    const sono::StreamRequest request{nullptr,
                                      &output,
                                      static_cast<double>(sampleRate),
                                      kFramesPerBuffer,
                                      paNoFlag,
                                      paPlayCallback,
                                      &data,
                                      kPollMilliseconds};
    return sono::runStreamToEnd(request);
}
