// The recording engine: one whole recording per call, inside a PortAudio
// bracket of its own, and the callback that de-interleaves PortAudio's input
// into the channel-planar recording buffer.
#include "sonocore.h"

#include "duplex_run.hpp"
#include "end_signal.hpp"
#include "frame_copy.hpp"
#include "host_block.hpp"
#include "stream_plan.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

constexpr char kSource[] = "pa_recordwav";
const sono::StreamShape kRecording{{}, {}, 0.0, 1024, paClipOff, paRecordCallback};
// The same stream shaped by options, on the duplex core.
const sono::EngineDefaults kOptionRecording{1024, paClipOff, kSource};

// Buffer sizes. The product is formed in 64 bits, so that a request beyond
// the 32-bit range is refused instead of wrapping into a small buffer that
// the callback would overrun. A channel count below 1 gives a sample count of
// 0: PortAudio then refuses the stream ("Invalid number of channels"), which
// is the clearest answer the user can get. The buffer always has at least one
// element, so that its allocation never depends on what malloc(0) does.
struct BufferSize {
    bool fits;
    int sampleCount;       // what the callback and the conversion see
    std::int64_t elements; // what is allocated and cleared
};

BufferSize bufferSizeFor(int frames, int channels)
{
    if (channels < 1) {
        return {true, 0, 1};
    }
    const std::int64_t product = static_cast<std::int64_t>(frames) * channels;
    if (product > INT32_MAX) {
        return {false, 0, 0};
    }
    return {true, static_cast<int>(product), product};
}

// The callback's record, the wake-up for the waiting thread and the float
// buffer the callback writes, which lives as long as the run: a run given up
// to PortAudio with its stream is kept, buffer included, for good.
struct RecordRun {
    paRecordData record;
    sono::EndSignal end;
    float *buffer;

    RecordRun() : record(), end(), buffer(nullptr) {}
    ~RecordRun()
    {
        if (buffer != nullptr) {
            MyHeapFree(buffer, kSource, __LINE__);
        }
    }
    RecordRun(const RecordRun &) = delete;
    RecordRun &operator=(const RecordRun &) = delete;
};

// A run with its cleared float buffer, or null with the code that refuses
// the recording before PortAudio is touched.
std::shared_ptr<RecordRun> prepareRun(int frames, int channels, int *error)
{
    *error = paBadBufferPtr;
    if (frames < 1) {
        return nullptr;
    }
    const BufferSize size = bufferSizeFor(frames, channels);
    *error = paInsufficientMemory;
    if (!size.fits) {
        return nullptr;
    }
    std::shared_ptr<RecordRun> run = sono::newStreamRecord<RecordRun>();
    if (!run) {
        return nullptr;
    }
    run->buffer = sono::hostAllocArray<float>(size.elements, kSource, __LINE__);
    if (run->buffer == nullptr) {
        return nullptr;
    }
    // Frames that never arrive read 0.0.
    std::fill_n(run->buffer, size.elements, 0.0f);
    run->record = paRecordData{run->buffer, channels, 0, size.sampleCount};
    *error = paNoError;
    return run;
}

PaError recordInBracket(const std::shared_ptr<RecordRun> &run, int device, int sampleRate)
{
    sono::StreamShape shape = kRecording;
    shape.input = {true, device, run->record.channels};
    shape.sampleRate = static_cast<double>(sampleRate);
    return sono::runToEnd(sono::planFor(run, shape));
}

// The recording, planar, converted into `destination`.
void convertInto(const RecordRun &run, double *destination)
{
    const auto count = static_cast<std::size_t>(run.record.sampleCount);
    sono::adviseHugePages(destination, count * sizeof(double));
    std::copy_n(run.buffer, count, destination);
}

} // namespace

// What the session asks of the record (stream_plan.hpp), beside the record's
// own type so that the plan builder finds it. The callback publishes
// frameIndex with release semantics, so that the waiting thread may read it
// while the stream runs.
static int framesMoved(const paRecordData &record)
{
    return __atomic_load_n(&record.frameIndex, __ATOMIC_ACQUIRE);
}

static std::int64_t framesToMove(const paRecordData &record)
{
    return sono::framesIn(record.sampleCount, record.channels);
}

// With no channels, a late callback of a stream given up stores nothing.
static void neutralise(paRecordData &record) { __atomic_store_n(&record.channels, 0, __ATOMIC_RELEASE); }

double *pa_recordwav(int frames, int channels, int device, int sampleRate, int *error)
{
    const std::shared_ptr<RecordRun> run = prepareRun(frames, channels, error);
    if (!run) {
        return nullptr;
    }
    // The result is taken before the stream starts: a recording too large
    // for memory fails at once, not after it has been made.
    const BufferSize size = bufferSizeFor(frames, channels);
    sono::HostBlock<double> result(sono::hostAllocArray<double>(size.elements, kSource, __LINE__), kSource);
    if (!result) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    *error = recordInBracket(run, device, sampleRate);
    if (*error != paNoError) {
        return nullptr;
    }
    convertInto(*run, result.get());
    return result.release();
}

int recordIntoBlock(int frames, int channels, int device, int sampleRate,
                    sonoRecordingDestination destination, void *context)
{
    if (destination == nullptr) {
        return paBadBufferPtr;
    }
    int error = paNoError;
    const std::shared_ptr<RecordRun> run = prepareRun(frames, channels, &error);
    if (!run) {
        return error;
    }
    // Asked before the stream starts, as pa_recordwav takes its result: a
    // recording too large for memory fails at once, not after it was made.
    // Without channels there is nothing to convert (and PortAudio refuses
    // the stream).
    double *block = nullptr;
    if (run->record.sampleCount > 0) {
        block = destination(context, frames, channels);
        if (block == nullptr) {
            return paInsufficientMemory;
        }
    }
    error = recordInBracket(run, device, sampleRate);
    if (error != paNoError) {
        return error;
    }
    if (block != nullptr) {
        convertInto(*run, block);
    }
    return paNoError;
}

int recordWithOptions(int frames, int channels, int device, int sampleRate, const sonoStreamOptions *options,
                      sonoRecordingDestination destination, void *context)
{
    if (options == nullptr) {
        return recordIntoBlock(frames, channels, device, sampleRate, destination, context);
    }
    if (destination == nullptr) {
        return paBadBufferPtr;
    }
    sonoStreamSetup setup{};
    setup.outDevice = paNoDevice;
    setup.inChannels = channels;
    setup.inDevice = device;
    setup.frames = frames;
    setup.sampleRate = sampleRate;
    double *block = nullptr;
    std::shared_ptr<sono::DuplexRun> run;
    // The destination is asked before the stream starts, as recordIntoBlock
    // asks it.
    const PaError code = sono::runDuplexToEnd(setup, options, kOptionRecording, &run, [&](sono::DuplexRun &) {
        block = destination(context, frames, channels);
        return block != nullptr ? paNoError : paInsufficientMemory;
    });
    if (code != paNoError) {
        return code;
    }
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    sono::adviseHugePages(block, count * sizeof(double));
    std::copy_n(run->capture, count, block);
    return paNoError;
}
