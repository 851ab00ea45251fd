// The recording engine: one whole recording per call, inside a PortAudio
// bracket of its own, and the callback that de-interleaves PortAudio's input
// into the channel-planar recording buffer.
#include "sonocore.h"

#include "host_block.hpp"
#include "end_signal.hpp"
#include "stream_session.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace {

constexpr char kSource[] = "pa_recordwav";
constexpr unsigned long kFramesPerBuffer = 1024;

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

int frameBoundOf(int sampleCount, int channels) { return channels > 0 ? sampleCount / channels : 0; }

// The callback's record, the wake-up for the waiting thread and the float
// buffer the callback writes, which lives as long as the run: a run given up
// to PortAudio with its stream is kept, buffer included, for good. The
// record comes first, so that PortAudio's user-data pointer to it is also a
// pointer to the whole run.
struct RecordRun {
    paRecordData data;
    sono::EndSignal end;
    float *buffer;

    RecordRun() : data(), end(), buffer(nullptr) {}
    ~RecordRun()
    {
        if (buffer != nullptr) {
            MyHeapFree(buffer, kSource, __LINE__);
        }
    }
    RecordRun(const RecordRun &) = delete;
    RecordRun &operator=(const RecordRun &) = delete;
};

// The callback publishes frameIndex with release semantics, so that the
// waiting thread may read it while the stream runs.
int progress(const void *userData)
{
    return __atomic_load_n(&static_cast<const paRecordData *>(userData)->frameIndex, __ATOMIC_ACQUIRE);
}

bool reachedEnd(const void *userData)
{
    const auto *record = static_cast<const paRecordData *>(userData);
    return progress(userData) >= frameBoundOf(record->sampleCount, record->channels);
}

// With no channels, a late callback of a stream given up stores nothing.
void neutralise(void *userData)
{
    __atomic_store_n(&static_cast<paRecordData *>(userData)->channels, 0, __ATOMIC_RELEASE);
}

void finished(void *userData) { static_cast<RecordRun *>(userData)->end.notify(); }

PaError recordInBracket(const std::shared_ptr<RecordRun> &run, int device, int sampleRate)
{
    sono::StreamPlan plan;
    plan.input = {true, device, run->data.channels};
    plan.sampleRate = static_cast<double>(sampleRate);
    plan.framesPerBuffer = kFramesPerBuffer;
    plan.flags = paClipOff;
    plan.callback = paRecordCallback;
    plan.userData = &run->data;
    plan.finished = finished;
    plan.end = &run->end;
    plan.progress = progress;
    plan.reachedEnd = reachedEnd;
    plan.neutralise = neutralise;
    plan.record = run;
    return sono::runToEnd(std::move(plan));
}

} // namespace

double *pa_recordwav(int frames, int channels, int device, int sampleRate, int *error)
{
    *error = paBadBufferPtr;
    if (frames < 1) {
        return nullptr;
    }
    const BufferSize size = bufferSizeFor(frames, channels);
    if (!size.fits) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    const std::shared_ptr<RecordRun> run = sono::newStreamRecord<RecordRun>();
    if (!run) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    run->buffer = sono::hostAllocArray<float>(size.elements, kSource, __LINE__);
    if (run->buffer == nullptr) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    // The result is taken before the stream starts: a recording too large
    // for memory fails at once, not after it has been made.
    sono::HostBlock<double> result(sono::hostAllocArray<double>(size.elements, kSource, __LINE__), kSource);
    if (!result) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    // Frames that never arrive read 0.0.
    std::fill_n(run->buffer, size.elements, 0.0f);
    run->data = paRecordData{run->buffer, channels, 0, size.sampleCount};
    *error = recordInBracket(run, device, sampleRate);
    if (*error != paNoError) {
        return nullptr;
    }
    std::copy_n(run->buffer, size.sampleCount, result.get());
    return result.release();
}

int paRecordCallback(const void *input, void * /*output*/, unsigned long frameCount,
                     const PaStreamCallbackTimeInfo * /*timeInfo*/, PaStreamCallbackFlags /*statusFlags*/,
                     void *userData)
{
    auto *record = static_cast<paRecordData *>(userData);
    const int channels = __atomic_load_n(&record->channels, __ATOMIC_ACQUIRE);
    // PortAudio opens no stream with fewer than one channel; should one run
    // anyway, there is nothing to store and no division by zero.
    const int bound = frameBoundOf(record->sampleCount, channels);
    if (input != nullptr && channels > 0) {
        const auto *in = static_cast<const float *>(input);
        const std::int64_t index = record->frameIndex;
        const std::int64_t room = std::max<std::int64_t>(0, bound - index);
        // Frames past the bound in this buffer are dropped.
        const std::int64_t stored =
            frameCount < static_cast<std::uint64_t>(room) ? static_cast<std::int64_t>(frameCount) : room;
        for (std::int64_t f = 0; f < stored; ++f) {
            float *frame = record->samples + (index + f);
            for (int j = 0; j < channels; ++j) {
                frame[static_cast<std::ptrdiff_t>(j) * bound] = *in++;
            }
        }
        // frameIndex counts dropped frames too; it saturates rather than
        // overflows, whatever frame count a caller passes.
        const std::uint64_t advance = std::min<std::uint64_t>(frameCount, UINT32_MAX);
        const std::int64_t next = index + static_cast<std::int64_t>(advance);
        __atomic_store_n(&record->frameIndex, static_cast<int>(std::min<std::int64_t>(next, INT32_MAX)),
                         __ATOMIC_RELEASE);
    }
    return record->frameIndex >= bound ? paComplete : paContinue;
}
