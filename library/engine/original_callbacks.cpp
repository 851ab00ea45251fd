// The original blocking engines' callbacks, as they were first written:
// pa_playwav's (paPlayCallback) interleaves the planar play buffer into
// PortAudio's buffers, pa_recordwav's (paRecordCallback) stores PortAudio's
// buffers into the planar recording buffer. Every other stream runs on the
// duplex core's one callback body (duplex_callback.cpp). Both run on
// PortAudio's audio thread: no allocation, no lock, no system call.
#include "sonocore.h"

#include "frame_copy.hpp"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

int loadChannels(const paPlayData &data) { return __atomic_load_n(&data.channels, __ATOMIC_ACQUIRE); }

} // namespace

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

int paRecordCallback(const void *input, void * /*output*/, unsigned long frameCount,
                     const PaStreamCallbackTimeInfo * /*timeInfo*/, PaStreamCallbackFlags /*statusFlags*/,
                     void *userData)
{
    auto *record = static_cast<paRecordData *>(userData);
    const int channels = __atomic_load_n(&record->channels, __ATOMIC_ACQUIRE);
    // PortAudio opens no stream with fewer than one channel; should one run
    // anyway, there is nothing to store and no division by zero.
    const std::int64_t bound = sono::framesIn(record->sampleCount, channels);
    if (input != nullptr && channels > 0) {
        const std::int64_t index = record->frameIndex;
        // Frames past the bound in this buffer are dropped.
        const std::uint64_t advance = std::min<std::uint64_t>(frameCount, UINT32_MAX);
        const std::int64_t stored = sono::framesLeft(index, bound, static_cast<std::int64_t>(advance));
        const auto width = static_cast<std::size_t>(channels);
        sono::deinterleave(
            static_cast<const float *>(input), sono::identityMap(width), static_cast<std::size_t>(stored),
            {record->samples, static_cast<std::size_t>(bound), width}, static_cast<std::size_t>(index));
        // frameIndex counts dropped frames too; it saturates rather than
        // overflows, whatever frame count a caller passes.
        const std::int64_t next = index + static_cast<std::int64_t>(advance);
        __atomic_store_n(&record->frameIndex, static_cast<int>(std::min<std::int64_t>(next, INT32_MAX)),
                         __ATOMIC_RELEASE);
    }
    return record->frameIndex >= bound ? paComplete : paContinue;
}
