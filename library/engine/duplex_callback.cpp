#include "duplex_callback.hpp"

#include "frame_copy.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sono {

namespace {

int load(const int &value) { return __atomic_load_n(&value, __ATOMIC_ACQUIRE); }

void store(int &value, int next) { __atomic_store_n(&value, next, __ATOMIC_RELEASE); }

// Each flag counts only for a direction the stream has: PortAudio's JACK
// layer raises both for any xrun of the server.
void countXruns(DuplexRecord &record, PaStreamCallbackFlags flags, int index)
{
    const bool underflow = record.outChannels > 0 && (flags & paOutputUnderflow) != 0;
    const bool overflow = record.inChannels > 0 && (flags & paInputOverflow) != 0;
    if (underflow) {
        store(record.underflows, record.underflows + 1);
    }
    if (overflow) {
        store(record.overflows, record.overflows + 1);
    }
    if ((underflow || overflow) && record.firstXrun < 0) {
        store(record.firstXrun, index);
    }
}

} // namespace

int duplexCallback(const void *input, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo * /*timeInfo*/, PaStreamCallbackFlags statusFlags,
                   void *userData)
{
    auto &record = *static_cast<DuplexRecord *>(userData);
    const bool live = load(record.live) != 0;
    const std::int64_t index = record.frameIndex;
    const std::int64_t frames = record.frames;
    const auto buffer = static_cast<std::int64_t>(std::min<unsigned long>(frameCount, INT32_MAX));
    const std::int64_t moved = live ? framesLeft(index, frames, buffer) : 0;
    const auto stride = static_cast<std::size_t>(frames);
    const auto start = static_cast<std::size_t>(index);
    const auto count = static_cast<std::size_t>(moved);

    if (output != nullptr && record.outChannels > 0) {
        interleave({record.play, stride, static_cast<std::size_t>(record.outChannels)}, start, count,
                   static_cast<std::size_t>(buffer), static_cast<float *>(output));
    }
    if (input != nullptr && record.inChannels > 0) {
        deinterleave(static_cast<const float *>(input), count,
                     {record.capture, stride, static_cast<std::size_t>(record.inChannels)}, start);
    }
    if (!live) {
        return paAbort;
    }
    countXruns(record, statusFlags, static_cast<int>(index));
    const std::int64_t next = std::min<std::int64_t>(index + buffer, INT32_MAX);
    store(record.frameIndex, static_cast<int>(next));
    return next >= frames ? paComplete : paContinue;
}

int framesMoved(const DuplexRecord &record) { return std::min(load(record.frameIndex), record.frames); }

void neutralise(DuplexRecord &record) { store(record.live, 0); }

} // namespace sono
