#include "duplex_callback.hpp"

#include "frame_copy.hpp"
#include "frame_ring.hpp"
#include "queue_transfer.hpp"
#include "stream_sides.hpp"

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

// The frame at which the stream ends by itself, or 0 for none: a matrix's
// last frame (not for a loop), a recording's length on queues.
std::int64_t limitOf(const DuplexRecord &record, OutputSource source)
{
    if (fedByQueues(record)) {
        return record.queueLimit;
    }
    return source == OutputSource::LoopingMatrix ? 0 : record.frames;
}

} // namespace

// One body for every stream on the core: the output side's source fills
// the buffer (and a mixer adds to it), the input side's sink takes the
// device's frames up to the stream's limit; times and xruns are counted
// once. Every frame number is a stream frame, so that the k-th frame
// recorded is the stream's k-th frame played.
int duplexCallback(const void *input, void *output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo *timeInfo, PaStreamCallbackFlags statusFlags,
                   void *userData)
{
    auto &record = *static_cast<DuplexRecord *>(userData);
    const auto buffer = static_cast<std::int64_t>(std::min<unsigned long>(frameCount, INT32_MAX));
    const auto count = static_cast<std::size_t>(buffer);
    auto *const out = static_cast<float *>(output);
    const auto outWidth = static_cast<std::size_t>(record.outStreamChannels);
    if (load(record.live) == 0) {
        // Given up: neither buffer is touched, and the device gets silence.
        if (out != nullptr && record.outChannels > 0) {
            std::fill_n(out, count * outWidth, 0.0f);
        }
        return paAbort;
    }
    const OutputSource source = outputSourceOf(record);
    const std::int64_t index = record.frameIndex;
    const std::int64_t limit = limitOf(record, source);
    const auto limited = static_cast<std::size_t>(limit > 0 ? framesLeft(index, limit, buffer) : buffer);
    if (out != nullptr && record.outChannels > 0) {
        fillFromSource(source, record, index, count, limited, out);
        if (record.mixer != nullptr) {
            record.mixer->mixInto(out, count, outWidth, index, timeInfo, statusFlags);
        }
    }
    giveToSink(inputSinkOf(record), record, index, limited, static_cast<const float *>(input));
    noteTimes(record, timeInfo, index, buffer);
    countXruns(record, statusFlags, index);
    const bool last = limit > 0 && index + buffer >= limit;
    const bool ending = last || load(record.halted) != 0 || sourceSpent(source, record);
    const bool queued = fedByQueues(record);
    if (ending && queued) {
        store(record.drained, 1);
    }
    // A recording of a given length on queues ends at its length exactly.
    store(record.frameIndex, last && queued ? limit : index + buffer);
    return ending ? paComplete : paContinue;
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
