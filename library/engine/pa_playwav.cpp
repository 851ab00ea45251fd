// The playback engine: one output stream inside a bracket of its own, and the
// callback that interleaves the planar buffer into PortAudio's buffers.
#include "sonocore.h"

#include "duplex_run.hpp"
#include "end_signal.hpp"
#include "frame_copy.hpp"
#include "stream_plan.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

const sono::StreamShape kPlayback{{}, {}, 0.0, 256, paNoFlag, paPlayCallback};
// The same stream shaped by options, on the duplex core.
const sono::EngineDefaults kOptionPlayback{256, paNoFlag, "pa_playwav"};

struct PlayRun {
    paPlayData record;
    sono::EndSignal end;
};

int loadChannels(const paPlayData &data) { return __atomic_load_n(&data.channels, __ATOMIC_ACQUIRE); }

} // namespace

// What the session asks of the record (stream_plan.hpp), beside the record's
// own type so that the plan builder finds it. The callback publishes
// frameIndex with release semantics, so that the waiting thread may read it
// while the stream runs.
static int framesMoved(const paPlayData &data) { return __atomic_load_n(&data.frameIndex, __ATOMIC_ACQUIRE); }

static std::int64_t framesToMove(const paPlayData &data)
{
    return sono::framesIn(data.sampleCount, data.channels);
}

// With no channels, a late callback of a stream given up reads nothing from
// the caller's buffer, which is released once the engine has returned.
static void neutralise(paPlayData &data) { __atomic_store_n(&data.channels, 0, __ATOMIC_RELEASE); }

int paPlayCallback(const void * /*input*/, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo * /*timeInfo*/, PaStreamCallbackFlags /*statusFlags*/,
                   void *userData)
{
    auto *const data = static_cast<paPlayData *>(userData);
    const int channels = loadChannels(*data);
    const std::int64_t frames = sono::framesIn(data->sampleCount, channels);
    const std::int64_t index = data->frameIndex;
    const auto bufferFrames = static_cast<std::int64_t>(frameCount);

    if (channels > 0) {
        // The frames of this buffer that still carry sound; the rest is silence.
        const auto sound = static_cast<std::size_t>(sono::framesLeft(index, frames, bufferFrames));
        const auto width = static_cast<std::size_t>(channels);
        auto *const out = static_cast<float *>(output);
        sono::interleave({data->samples, static_cast<std::size_t>(frames), width}, sono::identityMap(width),
                         static_cast<std::size_t>(index), sound, out);
        std::fill_n(out + sound * width, (static_cast<std::size_t>(bufferFrames) - sound) * width, 0.0f);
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
    run->record = paPlayData{samples, 0, sampleCount, channels};
    sono::StreamShape shape = kPlayback;
    shape.output = {true, device, channels};
    shape.sampleRate = static_cast<double>(sampleRate);
    return sono::runToEnd(sono::planFor(run, shape));
}

int playWithOptions(const float *samples, int sampleCount, int channels, int device, int sampleRate,
                    const sonoStreamOptions *options)
{
    if (options == nullptr) {
        return pa_playwav(samples, sampleCount, channels, device, sampleRate);
    }
    if (samples == nullptr) {
        return paBadBufferPtr;
    }
    sonoStreamSetup setup{};
    setup.playSamples = const_cast<float *>(samples); // read only; the caller keeps it
    setup.outChannels = channels;
    setup.outDevice = device;
    setup.inDevice = paNoDevice;
    setup.frames = static_cast<int>(sono::framesIn(sampleCount, channels));
    setup.sampleRate = sampleRate;
    std::shared_ptr<sono::DuplexRun> run;
    return sono::runDuplexToEnd(setup, options, kOptionPlayback, &run,
                                [](sono::DuplexRun &) { return paNoError; });
}
