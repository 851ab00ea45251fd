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
