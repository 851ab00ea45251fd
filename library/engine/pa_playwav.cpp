// The playback engine: one output stream inside a bracket of its own, and the
// callback that interleaves the planar buffer into PortAudio's buffers.
#include "sonocore.h"

#include "end_signal.hpp"
#include "stream_session.hpp"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

constexpr unsigned long kFramesPerBuffer = 256;

// The callback's record, with the wake-up for the waiting thread. The record
// comes first, so that PortAudio's user-data pointer to it is also a pointer
// to the whole run.
struct PlayRun {
    paPlayData data;
    sono::EndSignal end;
};

std::int64_t frameCountOf(int sampleCount, int channels) { return channels > 0 ? sampleCount / channels : 0; }

// The callback publishes frameIndex with release semantics, so that the
// waiting thread may read it while the stream runs.
int progress(const void *userData)
{
    return __atomic_load_n(&static_cast<const paPlayData *>(userData)->frameIndex, __ATOMIC_ACQUIRE);
}

bool reachedEnd(const void *userData)
{
    const auto *data = static_cast<const paPlayData *>(userData);
    return progress(userData) >= frameCountOf(data->sampleCount, data->channels);
}

// With no channels, a late callback of a stream given up reads nothing from
// the caller's buffer, which is released once the engine has returned.
void neutralise(void *userData)
{
    __atomic_store_n(&static_cast<paPlayData *>(userData)->channels, 0, __ATOMIC_RELEASE);
}

void finished(void *userData) { static_cast<PlayRun *>(userData)->end.notify(); }

} // namespace

int paPlayCallback(const void * /*input*/, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo * /*timeInfo*/, PaStreamCallbackFlags /*statusFlags*/,
                   void *userData)
{
    auto *const data = static_cast<paPlayData *>(userData);
    const int channels = __atomic_load_n(&data->channels, __ATOMIC_ACQUIRE);
    const std::int64_t frames = frameCountOf(data->sampleCount, channels);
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
    __atomic_store_n(&data->frameIndex, next > INT_MAX ? INT_MAX : static_cast<int>(next), __ATOMIC_RELEASE);
    return next >= frames ? paComplete : paContinue;
}

int pa_playwav(const float *samples, int sampleCount, int channels, int device, int sampleRate)
{
    if (samples == nullptr) {
        return paBadBufferPtr;
    }
    const std::shared_ptr<PlayRun> run = sono::newStreamRecord<PlayRun>();
    if (!run) {
        return paInsufficientMemory;
    }
    run->data = paPlayData{samples, 0, sampleCount, channels};

    sono::StreamPlan plan;
    plan.output = {true, device, channels};
    plan.sampleRate = static_cast<double>(sampleRate);
    plan.framesPerBuffer = kFramesPerBuffer;
    plan.flags = paNoFlag;
    plan.callback = paPlayCallback;
    plan.userData = &run->data;
    plan.finished = finished;
    plan.end = &run->end;
    plan.progress = progress;
    plan.reachedEnd = reachedEnd;
    plan.neutralise = neutralise;
    plan.record = run;
    return sono::runToEnd(std::move(plan));
}
