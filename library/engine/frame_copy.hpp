// The one copy between the library's channel-planar blocks and PortAudio's
// interleaved buffers, and the frame arithmetic every stream callback does.
// Everything here runs on PortAudio's audio thread: no allocation, no lock,
// no system call.
#ifndef SONO_FRAME_COPY_HPP
#define SONO_FRAME_COPY_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sono {

// The frames of a planar block of `sampleCount` samples over `channels`
// channels; 0 without channels, so that no caller divides by zero.
inline std::int64_t framesIn(std::int64_t sampleCount, int channels)
{
    return channels > 0 ? sampleCount / channels : 0;
}

// How many of a buffer's `bufferFrames` frames, starting at frame `index`,
// still fall before `total`.
inline std::int64_t framesLeft(std::int64_t index, std::int64_t total, std::int64_t bufferFrames)
{
    return std::clamp<std::int64_t>(total - index, 0, bufferFrames);
}

// A planar block as the callbacks see it: channel k's frame f at
// k * stride + f.
template <typename Sample>
struct PlanarBlock {
    Sample *samples;
    std::size_t stride;
    std::size_t width;
};

// Writes frames [start, start + count) of `block` interleaved into `out`,
// then silence over the rest of a buffer of `bufferFrames` frames.
inline void interleave(PlanarBlock<const float> block, std::size_t start, std::size_t count,
                       std::size_t bufferFrames, float *out)
{
    for (std::size_t f = 0; f < count; ++f) {
        std::size_t element = start + f;
        for (std::size_t k = 0; k < block.width; ++k) {
            *out++ = block.samples[element];
            element += block.stride;
        }
    }
    std::fill_n(out, (bufferFrames - count) * block.width, 0.0f);
}

// Stores `count` interleaved frames of `in` as frames [start, start + count)
// of `block`.
inline void deinterleave(const float *in, std::size_t count, PlanarBlock<float> block, std::size_t start)
{
    for (std::size_t f = 0; f < count; ++f) {
        std::size_t element = start + f;
        for (std::size_t k = 0; k < block.width; ++k) {
            block.samples[element] = *in++;
            element += block.stride;
        }
    }
}

} // namespace sono

#endif
