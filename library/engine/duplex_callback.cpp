#include "duplex_callback.hpp"

#include "frame_copy.hpp"
#include "frame_ring.hpp"
#include "queue_transfer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace sono {

namespace {

template <typename T>
T load(const T &value)
{
    return __atomic_load_n(&value, __ATOMIC_ACQUIRE);
}

template <typename T>
void store(T &value, T next)
{
    __atomic_store_n(&value, next, __ATOMIC_RELEASE);
}

// Each flag counts only for a direction the stream has: PortAudio's JACK
// layer raises both for any xrun of the server.
void countXruns(DuplexRecord &record, PaStreamCallbackFlags flags, std::int64_t index)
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

ChannelMap outputMap(const DuplexRecord &record)
{
    return ChannelMap{record.outMap, static_cast<std::size_t>(record.outStreamChannels)};
}

ChannelMap inputMap(const DuplexRecord &record)
{
    return ChannelMap{record.inMap, static_cast<std::size_t>(record.inStreamChannels)};
}

// A looping play: the buffer is filled from the matrix again and again,
// starting where the last buffer ended.
void playLooped(const DuplexRecord &record, std::int64_t index, std::size_t buffer, float *out)
{
    const auto frames = static_cast<std::size_t>(record.frames);
    const PlanarBlock<const float> block{record.play, frames, static_cast<std::size_t>(record.outChannels)};
    const ChannelMap map = outputMap(record);
    std::size_t position = static_cast<std::size_t>(index % record.frames);
    for (std::size_t done = 0; done < buffer;) {
        const std::size_t chunk = std::min(frames - position, buffer - done);
        interleave(block, map, position, chunk, out + done * map.streamWidth);
        done += chunk;
        position = (position + chunk) % frames;
    }
}

// The times of the first buffer, and of the latest callback.
void noteTimes(DuplexRecord &record, const PaStreamCallbackTimeInfo *timeInfo, std::int64_t index,
               std::int64_t buffer)
{
    if (timeInfo == nullptr) {
        return;
    }
    if (index == 0) {
        record.firstOutputTime = timeInfo->outputBufferDacTime;
        record.firstInputTime = timeInfo->inputBufferAdcTime;
        record.firstCallbackTime = timeInfo->currentTime;
        record.firstBufferFrames = buffer;
    }
    // Rewritten at every callback while the interpreter's thread may
    // read it: an atomic store of the value alone.
    double now = timeInfo->currentTime;
    __atomic_store(&record.latestCallbackTime, &now, __ATOMIC_RELAXED);
}

// A block stream's buffer: every frame of the stream goes through the
// queues, so that the k-th frame recorded is the stream's k-th frame. It
// ends once draining has emptied the output queue.
int queuedCallback(DuplexRecord &record, const void *input, void *output, std::int64_t buffer,
                   const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags)
{
    const auto count = static_cast<std::size_t>(buffer);
    if (load(record.live) == 0) {
        if (output != nullptr && record.outQueue != nullptr) {
            std::fill_n(static_cast<float *>(output),
                        count * static_cast<std::size_t>(record.outStreamChannels), 0.0f);
        }
        return paAbort;
    }
    const std::int64_t index = record.frameIndex;
    // A stream of a given length records its last buffer only up to it.
    const bool last = record.queueLimit > 0 && index + buffer >= record.queueLimit;
    const auto recorded =
        last ? static_cast<std::size_t>(std::max<std::int64_t>(record.queueLimit - index, 0)) : count;
    bool emptied = record.outQueue == nullptr;
    if (record.outQueue != nullptr) {
        if (output != nullptr) {
            (void)playFromQueue(record, index, count, static_cast<float *>(output));
        }
        emptied = record.outQueue->readable() == 0;
    }
    if (record.inQueue != nullptr && recorded > 0) {
        recordIntoQueue(record, index, recorded, static_cast<const float *>(input));
    }
    noteTimes(record, timeInfo, index, buffer);
    countXruns(record, statusFlags, index);
    const bool ending = last || load(record.halted) != 0 ||
                        (load(record.draining) != 0 && emptied && record.outQueue != nullptr);
    if (ending) {
        store(record.drained, 1);
    }
    store(record.frameIndex, last ? record.queueLimit : index + buffer);
    return ending ? paComplete : paContinue;
}

} // namespace

int duplexCallback(const void *input, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags,
                   void *userData)
{
    auto &record = *static_cast<DuplexRecord *>(userData);
    if (fedByQueues(record)) {
        return queuedCallback(record, input, output,
                              static_cast<std::int64_t>(std::min<unsigned long>(frameCount, INT32_MAX)),
                              timeInfo, statusFlags);
    }
    const bool live = load(record.live) != 0;
    const std::int64_t index = record.frameIndex;
    const std::int64_t frames = record.frames;
    const auto buffer = static_cast<std::int64_t>(std::min<unsigned long>(frameCount, INT32_MAX));
    const bool looping = live && record.loop != 0 && frames > 0;
    const std::int64_t moved = !live ? 0 : looping ? buffer : framesLeft(index, frames, buffer);
    const auto stride = static_cast<std::size_t>(frames);
    const auto count = static_cast<std::size_t>(moved);

    if (output != nullptr && record.outChannels > 0) {
        auto *const out = static_cast<float *>(output);
        const ChannelMap map = outputMap(record);
        if (looping) {
            playLooped(record, index, count, out);
        } else {
            interleave({record.play, stride, static_cast<std::size_t>(record.outChannels)}, map,
                       static_cast<std::size_t>(index), count, out);
        }
        std::fill_n(out + count * map.streamWidth,
                    (static_cast<std::size_t>(buffer) - count) * map.streamWidth, 0.0f);
    }
    // A looping play records nothing: it has no capture side.
    if (input != nullptr && record.inChannels > 0 && !looping) {
        deinterleave(static_cast<const float *>(input), inputMap(record), count,
                     {record.capture, stride, static_cast<std::size_t>(record.inChannels)},
                     static_cast<std::size_t>(index));
    }
    if (!live) {
        return paAbort;
    }
    noteTimes(record, timeInfo, index, buffer);
    countXruns(record, statusFlags, index);
    const std::int64_t next = index + buffer;
    store(record.frameIndex, next);
    return looping || next < frames ? paContinue : paComplete;
}

std::int64_t framesMoved(const DuplexRecord &record)
{
    const std::int64_t index = load(record.frameIndex);
    return record.loop != 0 || fedByQueues(record) ? index : std::min<std::int64_t>(index, record.frames);
}

std::int64_t framesToMove(const DuplexRecord &record)
{
    if (fedByQueues(record)) {
        // Its end is the buffer that found the queue drained.
        return load(record.drained) != 0 ? framesMoved(record) : std::numeric_limits<std::int64_t>::max();
    }
    return record.loop != 0 ? std::numeric_limits<std::int64_t>::max() : record.frames;
}

void neutralise(DuplexRecord &record) { store(record.live, 0); }

bool ranAtItsClock(const DuplexRecord &record, double sampleRate)
{
    // The latest callback started this many frames after the first one, at
    // the least (its buffers as long as the first, or longer).
    const std::int64_t later = load(record.frameIndex) - 2 * record.firstBufferFrames;
    if (later <= 0 || sampleRate <= 0.0) {
        return true;
    }
    double latest = 0.0;
    __atomic_load(&record.latestCallbackTime, &latest, __ATOMIC_RELAXED);
    const double elapsed = latest - record.firstCallbackTime;
    return elapsed >= 0.5 * static_cast<double>(later) / sampleRate;
}

std::int64_t passesPlayed(const DuplexRecord &record)
{
    return record.loop != 0 && record.frames > 0 ? load(record.frameIndex) / record.frames : 0;
}

} // namespace sono
