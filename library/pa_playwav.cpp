// The playback engine: one output stream inside a bracket of its own, and the
// callback that interleaves the planar buffer into PortAudio's buffers.
#include "sonocore.h"

#include "pa_bracket.hpp"
#include "stream_run.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr unsigned long kFramesPerBuffer = 256;
constexpr long kPollMilliseconds = 50;

std::int64_t frameCountOf(const paPlayData &data)
{
    return data.channels > 0 ? data.sampleCount / data.channels : 0;
}

// The callback publishes frameIndex with release semantics, so that the
// waiting thread may read it before the stream has been stopped.
bool reachedEnd(const void *userData)
{
    const auto *data = static_cast<const paPlayData *>(userData);
    return __atomic_load_n(&data->frameIndex, __ATOMIC_ACQUIRE) >= frameCountOf(*data);
}

// A stream left to PortAudio keeps its user data for the rest of the
// process, reachable from here. There is at most one: once a JACK stream has
// been lost, JACK devices are refused before a stream opens. With no
// channels, a late callback would read no samples from the caller's buffer,
// which is released once the engine has returned.
paPlayData *abandonedRecord = nullptr;

void abandon(paPlayData *data)
{
    data->channels = 0;
    abandonedRecord = data;
}

} // namespace

int paPlayCallback(const void * /*input*/, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo * /*timeInfo*/,
                   PaStreamCallbackFlags /*statusFlags*/, void *userData)
{
    auto *const data = static_cast<paPlayData *>(userData);
    const int channels = data->channels;
    const std::int64_t frames = frameCountOf(*data);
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
    __atomic_store_n(&data->frameIndex, next > INT_MAX ? INT_MAX : static_cast<int>(next),
                     __ATOMIC_RELEASE);
    return next >= frames ? paComplete : paContinue;
}

int pa_playwav(const float *samples, int sampleCount, int channels, int device, int sampleRate)
{
    if (samples == nullptr) {
        return paBadBufferPtr;
    }
    // On the heap, so that it can outlive a stream abandoned on a lost JACK
    // server; declared before the bracket, so that it outlives the bracket.
    std::unique_ptr<paPlayData> data(new (std::nothrow) paPlayData{samples, 0, sampleCount, channels});
    if (!data) {
        return paInsufficientMemory;
    }

    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    PaError refusal = paNoError;
    const PaDeviceInfo *const info = sono::deviceForStream(device, &refusal);
    if (info == nullptr) {
        return refusal;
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
                                      data.get(),
                                      kPollMilliseconds,
                                      reachedEnd,
                                      info->hostApi};
    const sono::StreamOutcome outcome = sono::runStreamToEnd(request);
    if (outcome.abandoned) {
        abandon(data.release());
    }
    return outcome.code;
}
