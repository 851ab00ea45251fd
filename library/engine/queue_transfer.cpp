/*
 * Copies frames between the queue's channels and the stream's through the channel maps, then
 * updates the record's counts. Playback holds a run of silence as pending and adds it to the
 * starved total once a later frame arrives, while recording counts lost frames at once.
 */
#include "queue_transfer.hpp"

#include "frame_copy.hpp"
#include "frame_ring.hpp"

#include <algorithm>

namespace sono {

namespace {

void publish(std::int64_t &value, std::int64_t next) { __atomic_store_n(&value, next, __ATOMIC_RELEASE); }

// Silence before the first queued frame, and after the last one, is no
// gap: the caller had not begun, or has ended. Silence between two queued
// frames is, and it is counted when the frame after it plays.
void countPlayed(QueueCounts &counts, std::int64_t index, std::size_t taken, std::size_t buffer)
{
    if (taken > 0) {
        if (counts.firstWritten < 0) {
            publish(counts.firstWritten, index);
        }
        // Settled before this buffer's own shortfall is noted. If 100 of 256 frames are taken at
        // index 0, 156 are pending from frame 100; the next buffer that takes a frame adds 156 to
        // starved and, for a first gap, sets firstStarved to 100.
        if (counts.silence > 0) {
            if (counts.firstStarved < 0) {
                publish(counts.firstStarved, counts.silenceFrom);
            }
            // Published after firstStarved, so that a reader that acquires the new total also
            // finds where the first gap began.
            publish(counts.starved, counts.starved + counts.silence);
            counts.silence = 0;
        }
    }
    if (taken < buffer && counts.firstWritten >= 0) {
        // A gap that spans several buffers keeps its first start.
        if (counts.silence == 0) {
            counts.silenceFrom = index + static_cast<std::int64_t>(taken);
        }
        counts.silence += static_cast<std::int64_t>(buffer - taken);
    }
}

} // namespace

std::size_t playFromQueue(DuplexRecord &record, std::int64_t index, std::size_t buffer, float *out)
{
    FrameRing &queue = *record.outQueue;
    const ChannelMap map{record.outMap, static_cast<std::size_t>(record.outStreamChannels)};
    const std::size_t width = queue.channels();
    const std::size_t taken =
        queue.read(buffer, [&](const float *source, std::size_t offset, std::size_t count) {
            spreadColumns(source, width, map, count, out + offset * map.streamWidth);
        });
    std::fill_n(out + taken * map.streamWidth, (buffer - taken) * map.streamWidth, 0.0f);
    countPlayed(record.queues, index, taken, buffer);
    return taken;
}

void recordIntoQueue(DuplexRecord &record, std::int64_t index, std::size_t buffer, const float *in)
{
    FrameRing &queue = *record.inQueue;
    const ChannelMap map{record.inMap, static_cast<std::size_t>(record.inStreamChannels)};
    const std::size_t width = queue.channels();
    const std::size_t kept =
        queue.write(buffer, [&](float *destination, std::size_t offset, std::size_t count) {
            if (in == nullptr) {
                std::fill_n(destination, count * width, 0.0f);
            } else {
                gatherColumns(in + offset * map.streamWidth, map, count, width, destination);
            }
        });
    if (kept < buffer) {
        QueueCounts &counts = record.queues;
        // At index 512 with 200 of 256 frames kept, the first drop is frame 712 and dropped grows
        // by 56; later drops leave that position alone.
        if (counts.firstDropped < 0) {
            publish(counts.firstDropped, index + static_cast<std::int64_t>(kept));
        }
        publish(counts.dropped, counts.dropped + static_cast<std::int64_t>(buffer - kept));
    }
}

} // namespace sono
