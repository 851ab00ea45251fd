/*
 * Holds recorded samples that an interrupted read had already taken, and computes the sleep
 * between looks at a queue. readFrames drains the carried samples through moveInto before it reads
 * the queue, and on a stop hands its partly filled block to keep. takeAll appends the queue's
 * frames behind those already carried. Carried samples are interleaved floats and blocks are
 * planar doubles, so moveInto and keep transpose as they convert.
 */
#include "queue_feed.hpp"

#include <algorithm>
#include <new>

namespace sono {

std::size_t CarriedFrames::moveInto(PlanarDoubles block, std::size_t row, std::size_t count)
{
    const std::size_t moved = std::min(count, frames());
    const float *source = samples_.data() + next_;
    for (std::size_t f = 0; f < moved; ++f) {
        for (std::size_t k = 0; k < width_; ++k) {
            block.values[k * block.rows + row + f] = static_cast<double>(*source++);
        }
    }
    next_ += moved * width_;
    if (frames() == 0) {
        clear();
    }
    return moved;
}

bool CarriedFrames::keep(PlanarDoubles block, std::size_t rows)
{
    // Replaces what was carried. In readFrames this loses nothing, because a read that goes on to
    // wait has already emptied it through moveInto.
    clear();
    try {
        samples_.reserve(rows * block.columns);
    } catch (const std::bad_alloc &) {
        return false;
    }
    // The doubles came from floats, so they convert back exactly.
    for (std::size_t f = 0; f < rows; ++f) {
        for (std::size_t k = 0; k < block.columns; ++k) {
            samples_.push_back(static_cast<float>(block.values[k * block.rows + f]));
        }
    }
    width_ = block.columns;
    return true;
}

void CarriedFrames::takeAll(FrameRing &queue)
{
    const std::size_t count = queue.readable();
    if (count == 0) {
        return;
    }
    // Grown by doubling, so that a caller who takes a little at each look
    // does not copy what it holds each time.
    const std::size_t needed = samples_.size() + count * queue.channels();
    // Room is made before the read, so the insert below cannot run out of memory after frames have
    // left the queue.
    try {
        if (needed > samples_.capacity()) {
            samples_.reserve(std::max(needed, 2 * samples_.capacity()));
        }
    } catch (const std::bad_alloc &) {
        try {
            samples_.reserve(needed);
        } catch (const std::bad_alloc &) {
            return;
        }
    }
    width_ = queue.channels();
    (void)queue.read(count, [&](const float *source, std::size_t, std::size_t frames) {
        samples_.insert(samples_.end(), source, source + frames * width_);
    });
}

void CarriedFrames::clear()
{
    samples_.clear();
    samples_.shrink_to_fit();
    next_ = 0;
    width_ = 0;
}

std::chrono::microseconds pauseFor(std::size_t frames, double sampleRate)
{
    // Half the playing time: 480 frames at 48000 Hz last 10 ms and give 5000 microseconds, while
    // 48 frames give 500, raised to 1000.
    const double seconds = sampleRate > 0.0 ? 0.5 * static_cast<double>(frames) / sampleRate : 0.0;
    const auto micros = static_cast<long long>(seconds * 1e6);
    return std::chrono::microseconds(std::clamp<long long>(micros, 1000, 10000));
}

} // namespace sono
