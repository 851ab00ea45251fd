/*
 * Chooses where a stream's output comes from and where its input goes, then moves one buffer at a
 * time between the device's interleaved samples and the record's planar matrices or queues.
 * outputSourceOf and inputSinkOf derive the choice from the record's fields. The functions that
 * move samples take that choice as an argument and do not check it again, so it must come from the
 * same record. The position arrives as a stream frame index; nothing here keeps one between
 * buffers.
 */
#include "stream_sides.hpp"

#include "duplex_callback.hpp"
#include "frame_copy.hpp"
#include "frame_ring.hpp"
#include "queue_transfer.hpp"

#include <algorithm>

namespace sono {

namespace {

ChannelMap outputMap(const DuplexRecord &record)
{
    return ChannelMap{record.outMap, static_cast<std::size_t>(record.outStreamChannels)};
}

// A looping play: the buffer is filled from the matrix again and again,
// starting where the last buffer ended.
void playLooped(const DuplexRecord &record, std::int64_t index, std::size_t buffer, float *out)
{
    const auto frames = static_cast<std::size_t>(record.frames);
    const PlanarBlock<const float> block{record.play, frames, static_cast<std::size_t>(record.outChannels)};
    const ChannelMap map = outputMap(record);
    // With 5 frames, index 13 and a buffer of 8, copying starts at frame 3 and takes chunks of 2,
    // 5 and 1; the next buffer, at index 21, resumes at frame 1.
    std::size_t position = static_cast<std::size_t>(index % record.frames);
    for (std::size_t done = 0; done < buffer;) {
        const std::size_t chunk = std::min(frames - position, buffer - done);
        interleave(block, map, position, chunk, out + done * map.streamWidth);
        done += chunk;
        position = (position + chunk) % frames;
    }
}

} // namespace

OutputSource outputSourceOf(const DuplexRecord &record)
{
    if (record.outQueue != nullptr) {
        return OutputSource::Queue;
    }
    if (record.outChannels == 0 || record.play == nullptr) {
        return OutputSource::None;
    }
    // A loop of zero frames counts as a plain matrix, which keeps playLooped from taking a
    // remainder by zero.
    return record.loop != 0 && record.frames > 0 ? OutputSource::LoopingMatrix : OutputSource::Matrix;
}

InputSink inputSinkOf(const DuplexRecord &record)
{
    if (record.inQueue != nullptr) {
        return InputSink::Queue;
    }
    // A looping play records nothing: it has no capture side.
    return record.inChannels > 0 && record.capture != nullptr && record.loop == 0 ? InputSink::Matrix
                                                                                  : InputSink::None;
}

void fillFromSource(OutputSource source, DuplexRecord &record, std::int64_t index, std::size_t buffer,
                    std::size_t limited, float *out)
{
    const ChannelMap map = outputMap(record);
    switch (source) {
    case OutputSource::None:
        return;
    case OutputSource::Queue:
        (void)playFromQueue(record, index, buffer, out);
        return;
    case OutputSource::LoopingMatrix:
        playLooped(record, index, buffer, out);
        return;
    case OutputSource::Matrix:
        interleave({record.play, static_cast<std::size_t>(record.frames),
                    static_cast<std::size_t>(record.outChannels)},
                   map, static_cast<std::size_t>(index), limited, out);
        // `limited` must not exceed `buffer`, or the unsigned difference wraps. For 256 frames,
        // 100 limited and 2 channels, 312 samples from offset 200 become silence.
        std::fill_n(out + limited * map.streamWidth, (buffer - limited) * map.streamWidth, 0.0f);
        return;
    }
}

bool sourceSpent(OutputSource source, const DuplexRecord &record)
{
    // The flag is read before the queue: the other way round, frames queued between the two reads
    // could be taken for none left.
    return source == OutputSource::Queue && __atomic_load_n(&record.draining, __ATOMIC_ACQUIRE) != 0 &&
           record.outQueue->readable() == 0;
}

void giveToSink(InputSink sink, DuplexRecord &record, std::int64_t index, std::size_t count, const float *in)
{
    if (count == 0) {
        return;
    }
    switch (sink) {
    case InputSink::None:
        return;
    // A null `in` is passed on here; only the matrix case tests for it.
    case InputSink::Queue:
        recordIntoQueue(record, index, count, in);
        return;
    case InputSink::Matrix:
        // The matrix was cleared before the stream started: missing input stays silence.
        if (in != nullptr) {
            deinterleave(in, ChannelMap{record.inMap, static_cast<std::size_t>(record.inStreamChannels)},
                         count,
                         {record.capture, static_cast<std::size_t>(record.frames),
                          static_cast<std::size_t>(record.inChannels)},
                         static_cast<std::size_t>(index));
        }
        return;
    }
}

} // namespace sono
