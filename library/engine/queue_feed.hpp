// The interpreter's side of a block stream's queues: the played doubles
// converted into the output queue, recorded floats converted out of the
// input queue, waiting (in short sleeps) while a queue is full or has too
// few frames. The audio thread is never waited on: the queues are lock-free,
// and the waits only look at them.
#ifndef SONO_QUEUE_FEED_HPP
#define SONO_QUEUE_FEED_HPP

#include "frame_ring.hpp"

#include <portaudio.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace sono {

// Planar doubles as the host keeps a matrix: column k, row f at k * rows + f.
struct PlanarDoubles {
    double *values;
    std::size_t rows;
    std::size_t columns;
};

// Frames taken from the input queue but not handed over, because the read
// that took them was interrupted: interleaved, the next read's first frames.
class CarriedFrames {
public:
    std::size_t frames() const { return width_ == 0 ? 0 : (samples_.size() - next_) / width_; }
    // Moves up to `count` of them into rows [row, row + count) of `block`;
    // returns how many.
    std::size_t moveInto(PlanarDoubles block, std::size_t row, std::size_t count);
    // Keeps rows [0, rows) of `block`; false without memory for them (they are lost).
    bool keep(PlanarDoubles block, std::size_t rows);
    // Takes every frame `queue` holds, after the frames carried already, so
    // that a queue nobody reads does not drop; without memory for them they
    // stay in the queue.
    void takeAll(FrameRing &queue);
    void clear();

private:
    std::vector<float> samples_;
    std::size_t next_ = 0;
    std::size_t width_ = 0;
};

// How long a wait sleeps before it looks again: about half the time the
// stream takes to play (or record) `frames` frames, between 1 and 10 ms,
// so that an interrupt is seen at once and a loaded machine is not spun on.
std::chrono::microseconds pauseFor(std::size_t frames, double sampleRate);

// Queues the rows of `block` (its columns are the queue's), waiting while
// the queue is full; `stop()` is asked before every wait and ends it with its
// code (0: wait on). `*written` receives the frames queued. 0 or stop's code.
template <typename Stop>
PaError writeFrames(FrameRing &queue, PlanarDoubles block, double sampleRate, Stop &&stop,
                    std::size_t *written);

// Fills the rows of `block` from the carried frames, then from the queue,
// waiting while it has too few. A stop (interrupt, failure) carries what was
// taken over to the next read. 0 or stop's code.
template <typename Stop>
PaError readFrames(FrameRing &queue, CarriedFrames &carried, PlanarDoubles block, double sampleRate,
                   Stop &&stop);

template <typename Stop>
PaError writeFrames(FrameRing &queue, PlanarDoubles block, double sampleRate, Stop &&stop,
                    std::size_t *written)
{
    std::size_t done = 0;
    while (true) {
        const std::size_t start = done;
        done +=
            queue.write(block.rows - start, [&](float *destination, std::size_t offset, std::size_t count) {
                const double *row = block.values + start + offset;
                for (std::size_t f = 0; f < count; ++f) {
                    for (std::size_t k = 0; k < block.columns; ++k) {
                        *destination++ = static_cast<float>(row[k * block.rows + f]);
                    }
                }
            });
        *written = done;
        if (done == block.rows) {
            return paNoError;
        }
        if (const PaError code = stop(); code != paNoError) {
            return code;
        }
        std::this_thread::sleep_for(pauseFor(block.rows - done, sampleRate));
    }
}

template <typename Stop>
PaError readFrames(FrameRing &queue, CarriedFrames &carried, PlanarDoubles block, double sampleRate,
                   Stop &&stop)
{
    std::size_t done = carried.moveInto(block, 0, block.rows);
    while (true) {
        const std::size_t start = done;
        done +=
            queue.read(block.rows - start, [&](const float *source, std::size_t offset, std::size_t count) {
                double *row = block.values + start + offset;
                for (std::size_t f = 0; f < count; ++f) {
                    for (std::size_t k = 0; k < block.columns; ++k) {
                        row[k * block.rows + f] = static_cast<double>(*source++);
                    }
                }
            });
        if (done == block.rows) {
            return paNoError;
        }
        if (const PaError code = stop(); code != paNoError) {
            // Nothing was carried still: the carried frames came first.
            return carried.keep(block, done) ? code : paInsufficientMemory;
        }
        std::this_thread::sleep_for(pauseFor(block.rows - done, sampleRate));
    }
}

} // namespace sono

#endif
