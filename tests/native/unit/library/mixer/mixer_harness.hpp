// A stream for the mixer's tests: it calls mixInto() buffer after buffer
// as a callback would, over an output that already holds the "queue's"
// frames, with PortAudio's times of a clock at 100 s + frame / rate, and
// keeps every frame it produced. Beside it, a plain reference sum.
#ifndef SONO_MIXER_HARNESS_HPP
#define SONO_MIXER_HARNESS_HPP

#include "mixer.hpp"

#include <portaudio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixertest {

constexpr double kRate = 48000.0;
constexpr double kClockOrigin = 100.0;

inline double clockAt(std::int64_t frame) { return kClockOrigin + static_cast<double>(frame) / kRate; }

// A value on a 2^-12 grid, distinct enough per (seed, frame, column), so
// that sums of a few of them are exact in float whatever their order.
inline double gridValue(std::uint64_t seed, std::size_t frame, std::size_t column)
{
    const std::uint64_t h = (seed * 1000003u + frame * 7919u + column * 104729u) % 2047u;
    return (static_cast<double>(h) - 1023.0) / 4096.0;
}

// frames x columns, column after column, as Scilab hands a matrix.
inline std::vector<double> gridSound(std::uint64_t seed, std::size_t frames, std::size_t columns)
{
    std::vector<double> planar(frames * columns);
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t f = 0; f < frames; ++f) {
            planar[c * frames + f] = gridValue(seed, f, c);
        }
    }
    return planar;
}

class Stream {
public:
    Stream(sono::Mixer &mixer, std::size_t channels, std::size_t block)
        : mixer_(mixer), channels_(channels), block_(block)
    {
    }

    // What the queue holds for frame f, channel c, before any sound.
    void setQueue(std::vector<float> interleaved) { queue_ = std::move(interleaved); }

    // One callback of `frames` frames (the block when 0).
    void buffer(std::size_t frames = 0, PaStreamCallbackFlags flags = 0, bool withTimes = true)
    {
        const std::size_t n = frames == 0 ? block_ : frames;
        const std::size_t begin = out_.size();
        out_.resize(begin + n * channels_, 0.0f);
        for (std::size_t k = begin; k < out_.size(); ++k) {
            out_[k] = k < queue_.size() ? queue_[k] : 0.0f;
        }
        PaStreamCallbackTimeInfo time{};
        time.outputBufferDacTime = clockAt(next_);
        time.currentTime = time.outputBufferDacTime - 0.01;
        mixer_.mixInto(out_.data() + begin, n, channels_, next_, withTimes ? &time : nullptr, flags);
        next_ += static_cast<std::int64_t>(n);
    }

    void buffers(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            buffer();
        }
    }

    // Runs buffers until at least `frame` frames have been produced.
    void runTo(std::int64_t frame)
    {
        while (next_ < frame) {
            buffer();
        }
    }

    std::int64_t next() const { return next_; }
    const std::vector<float> &out() const { return out_; }
    float at(std::int64_t frame, std::size_t channel) const
    {
        return out_[static_cast<std::size_t>(frame) * channels_ + channel];
    }

private:
    sono::Mixer &mixer_;
    std::size_t channels_;
    std::size_t block_;
    std::int64_t next_ = 0;
    std::vector<float> queue_;
    std::vector<float> out_;
};

// Adds a sound into an expected output as the mixer should: column c of
// frame f lands on channel map[c] of frame start + f, scaled by the gain
// and rounded to float once; frames past the output's end are dropped.
inline void addExpected(std::vector<float> &expected, std::size_t channels, const std::vector<double> &planar,
                        std::size_t frames, const std::vector<std::size_t> &map, double gain,
                        std::int64_t start, std::int64_t upTo = -1)
{
    const std::size_t columns = map.size();
    for (std::size_t f = 0; f < frames; ++f) {
        const auto frame = static_cast<std::size_t>(start) + f;
        if (upTo >= 0 && frame >= static_cast<std::size_t>(upTo)) {
            break;
        }
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t k = frame * channels + map[c];
            if (k < expected.size()) {
                expected[k] += static_cast<float>(planar[c * frames + f] * gain);
            }
        }
    }
}

} // namespace mixertest

#endif
