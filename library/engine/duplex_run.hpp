// A stream on the duplex core: the callback's record with everything it
// touches (buffers, channel maps, end signal), prepared from a stream setup
// and its options, and what it reports. The background stream and the
// blocking engines' option-shaped streams run one each.
#ifndef SONO_DUPLEX_RUN_HPP
#define SONO_DUPLEX_RUN_HPP

#include "duplex_callback.hpp"
#include "end_signal.hpp"
#include "host_block.hpp"
#include "sonocore.h"
#include "stream_plan.hpp"
#include "stream_mixer.hpp"
#include "stream_session.hpp"

#include <cstddef>
#include <memory>

namespace sono {

// The record first, so that PortAudio's user-data pointer to it is also a
// pointer to the whole run. The buffers are released with the run, which a
// stream given up to PortAudio keeps for good.
struct DuplexRun {
    DuplexRecord record;
    EndSignal end;
    const float *play = nullptr;
    bool ownsPlay = false; // the background stream's is its own; a blocking engine's, its caller's
    float *capture = nullptr;
    const char *source = "duplex_run"; // the heap tag of the buffers
    int outMap[SONO_MAX_MAPPED_CHANNELS] = {};
    int inMap[SONO_MAX_MAPPED_CHANNELS] = {};
    // The start on both clocks, the system's real time (seconds since the
    // epoch) and PortAudio's stream time (0 where PortAudio gave none).
    double startedAt = 0.0;
    double streamTimeAtStart = 0.0;
    // A block run's queue capacity, made once its stream is open
    // (makeQueues); 0 for a run on buffers.
    std::size_t queueFrames = 0;
    // A pa_open stream's mixer (record.mixer), made once its stream is open
    // and deleted with the run, as the queues are (a plain pointer keeps the
    // run of standard layout, which the plan's casts need); null for every
    // other stream.
    StreamMixer *mixer = nullptr;

    DuplexRun() = default;
    // Releases the buffers, the queues (record.outQueue, record.inQueue) and
    // the mixer.
    ~DuplexRun();
    // The queues of a block stream, `capacityFrames` each, for the sides the
    // record has; false without memory for them (the run still releases
    // what it made).
    bool makeQueues(std::size_t capacityFrames);
    DuplexRun(const DuplexRun &) = delete;
    DuplexRun &operator=(const DuplexRun &) = delete;
};

// What an engine's stream is without options.
struct EngineDefaults {
    unsigned long framesPerBuffer;
    PaStreamFlags flags;
    const char *source; // heap tag
};

// Checks `setup` and `options` (null: none) and makes the run, with its
// cleared capture buffer and setup.playSamples as its play buffer (not
// taken over), and the stream's shape: 0, or the code that refuses the
// stream before PortAudio is asked (then `*run` is null). The refusals: frames < 1 or output channels without
// samples (paBadBufferPtr), no channels at all (paInvalidChannelCount), a map that is not one
// (paInvalidChannelCount), a loop with input or without output (paInvalidFlag), buffers beyond the 32-bit
// range or memory (paInsufficientMemory).
PaError prepareDuplexRun(const sonoStreamSetup &setup, const sonoStreamOptions *options,
                         const EngineDefaults &defaults, std::shared_ptr<DuplexRun> *run, StreamShape *shape);

// A block stream's run: checked and shaped as prepareDuplexRun does, with a
// queue of setup.queueSeconds for each side instead of buffers, sized here
// (queueFrames) and made once the device has opened the stream (startRun).
// The refusals: no channels (paInvalidChannelCount), a loop
// (paInvalidFlag), a queue of less than one frame (paBadBufferPtr), queues
// beyond any allocation (paInsufficientMemory), a map that is not one
// (paInvalidChannelCount).
PaError prepareBlockRun(const sonoBlockStreamSetup &setup, const sonoStreamOptions *options,
                        const EngineDefaults &defaults, std::shared_ptr<DuplexRun> *run, StreamShape *shape);

// A blocking engine's whole stream on the duplex core: prepares the run,
// asks `beforeStart` (may refuse with a code, as a recording's destination
// does), then runs the stream to its end (interruptible): 0 or a code.
// `*run` is what ran, for the caller to take its recording from.
template <typename BeforeStart>
PaError runDuplexToEnd(const sonoStreamSetup &setup, const sonoStreamOptions *options,
                       const EngineDefaults &defaults, std::shared_ptr<DuplexRun> *run,
                       BeforeStart beforeStart);

// A zero report, then what `session` tells of its running stream: the host
// API, latencies asked and given, block size, the start (kept in `run` too).
void describeStream(const StreamSession &session, DuplexRun &run, sonoStreamReport *report);

// What the record tells so far, over the description: frames, xruns, the
// channel maps, the onsets, the passes of a loop.
void countStream(const DuplexRun &run, sonoStreamReport *report);

// A zero report: no frames, firstXrun -1, onsets NaN.
sonoStreamReport emptyReport();

template <typename BeforeStart>
PaError runDuplexToEnd(const sonoStreamSetup &setup, const sonoStreamOptions *options,
                       const EngineDefaults &defaults, std::shared_ptr<DuplexRun> *run,
                       BeforeStart beforeStart)
{
    if (options != nullptr && options->loop != 0) {
        return paInvalidFlag; // a blocking play would never end
    }
    StreamShape shape;
    PaError code = prepareDuplexRun(setup, options, defaults, run, &shape);
    if (code == paNoError) {
        code = beforeStart(**run);
    }
    if (code != paNoError) {
        return code;
    }
    return runToEnd(planFor(*run, shape));
}

} // namespace sono

#endif
