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

// Opens the bracket, runs the input stream to its end and ends the bracket
// before returning, so that no callback can touch `record` afterwards.
PaError recordInBracket(paRecordData &record, int device, int sampleRate)
{
    const sono::StreamBracket bracket;
    if (!bracket.isOpen()) {
        return bracket.status();
    }
    // Without a record there is no latency to suggest; PortAudio would refuse
    // such an index at the open anyway, so the engine answers as it would.
    const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        return paInvalidDevice;
    }
    PaStreamParameters input{};
    input.device = device;
    input.channelCount = record.channels;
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
    request.userData = &record;
    request.pollMilliseconds = kPollMilliseconds;
    return sono::runStreamToEnd(request);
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
    paRecordData record{buffer.get(), channels, 0, size.sampleCount};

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
    const int bound = channels > 0 ? record->sampleCount / channels : 0;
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
        record->frameIndex = static_cast<int>(std::min<std::int64_t>(next, INT32_MAX));
    }
    return record->frameIndex >= bound ? paComplete : paContinue;
}
