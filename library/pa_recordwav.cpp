// The recording engine: one whole recording per call, inside a PortAudio
// bracket of its own, and the callback that de-interleaves PortAudio's input
// into the channel-planar recording buffer.
#include "sonocore.h"

#include "host_block.hpp"
#include "pa_bracket.hpp"
#include "stream_run.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr char kSource[] = "pa_recordwav";
constexpr unsigned long kFramesPerBuffer = 1024;
constexpr long kPollMilliseconds = 1000;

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

int frameBoundOf(const paRecordData &record)
{
    return record.channels > 0 ? record.sampleCount / record.channels : 0;
}

// The callback publishes frameIndex with release semantics, so that the
// waiting thread may read it before the stream has been stopped.
bool reachedEnd(const void *userData)
{
    const auto *record = static_cast<const paRecordData *>(userData);
    return __atomic_load_n(&record->frameIndex, __ATOMIC_ACQUIRE) >= frameBoundOf(*record);
}

// A stream left to PortAudio keeps its user data for the rest of the
// process, reachable from here. There is at most one: once a JACK stream has
// been lost, JACK devices are refused before a stream opens. With no
// channels, a late callback would store nothing into the buffer, which is
// released once the engine returns.
paRecordData *abandonedRecord = nullptr;

void abandon(paRecordData *record)
{
    record->channels = 0;
    abandonedRecord = record;
}

// Opens the bracket, runs the input stream to its end and ends the bracket
// before returning, so that no callback can touch `record` afterwards (a
// record abandoned with a lost JACK stream is neutralised and kept instead).
PaError recordInBracket(std::unique_ptr<paRecordData> &record, int device, int sampleRate)
{
    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    PaError refusal = paNoError;
    const PaDeviceInfo *const info = sono::deviceForStream(device, &refusal);
    if (info == nullptr) {
        return refusal;
    }
    PaStreamParameters input{};
    input.device = device;
    input.channelCount = record->channels;
    input.sampleFormat = paFloat32;
    input.suggestedLatency = info->defaultLowInputLatency;
    input.hostApiSpecificStreamInfo = nullptr;

    sono::StreamRequest request{};
    request.input = &input;
    request.output = nullptr;
    request.sampleRate = static_cast<double>(sampleRate);
    request.framesPerBuffer = kFramesPerBuffer;
    request.flags = paClipOff;
    request.callback = paRecordCallback;
    request.userData = record.get();
    request.pollMilliseconds = kPollMilliseconds;
    request.reachedEnd = reachedEnd;
    request.hostApi = info->hostApi;
    const sono::StreamOutcome outcome = sono::runStreamToEnd(request);
    if (outcome.abandoned) {
        abandon(record.release());
    }
    return outcome.code;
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
    // Declared before the bracket opens and released after it has ended: a
    // stream whose stop failed may still be running its callback into the
    // buffer until Pa_Terminate has disposed of it.
    const sono::HostBlock<float> buffer(sono::hostAllocArray<float>(size.elements, kSource, __LINE__),
                                        kSource);
    if (!buffer) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    // Frames that never arrive read 0.0.
    std::fill_n(buffer.get(), size.elements, 0.0f);
    // On the heap, so that it can outlive a stream abandoned on a lost JACK
    // server.
    std::unique_ptr<paRecordData> record(
        new (std::nothrow) paRecordData{buffer.get(), channels, 0, size.sampleCount});
    if (!record) {
        *error = paInsufficientMemory;
        return nullptr;
    }
    *error = recordInBracket(record, device, sampleRate);
    if (*error != paNoError) {
        return nullptr;
    }
    return convertSampleToDouble(buffer.get(), size.sampleCount);
}

int paRecordCallback(const void *input, void * /*output*/, unsigned long frameCount,
                     const PaStreamCallbackTimeInfo * /*timeInfo*/,
                     PaStreamCallbackFlags /*statusFlags*/, void *userData)
{
    auto *record = static_cast<paRecordData *>(userData);
    const int channels = record->channels;
    // PortAudio opens no stream with fewer than one channel; should one run
    // anyway, there is nothing to store and no division by zero.
    const int bound = frameBoundOf(*record);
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
