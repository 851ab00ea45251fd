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

// Where a block's columns sit in the stream's interleaved frames of
// `streamWidth` channels: column k on channel channels[k] (counted from 0),
// or, without a map, column k on channel k of a stream as wide as the block.
struct ChannelMap {
    const int *channels;
    std::size_t streamWidth;
};

inline ChannelMap identityMap(std::size_t width) { return ChannelMap{nullptr, width}; }

// Writes frames [start, start + count) of `block` interleaved into `out`:
// each column on its channel of the map, every other channel silent.
inline void interleave(PlanarBlock<const float> block, ChannelMap map, std::size_t start, std::size_t count,
                       float *out)
{
    if (map.channels == nullptr) {
        for (std::size_t f = 0; f < count; ++f) {
            std::size_t element = start + f;
            for (std::size_t k = 0; k < block.width; ++k) {
                *out++ = block.samples[element];
                element += block.stride;
            }
        }
        return;
    }
    std::fill_n(out, count * map.streamWidth, 0.0f);
    for (std::size_t k = 0; k < block.width; ++k) {
        const float *column = block.samples + k * block.stride + start;
        float *channel = out + map.channels[k];
        for (std::size_t f = 0; f < count; ++f) {
            channel[f * map.streamWidth] = column[f];
        }
    }
}

// Stores frames [start, start + count) of `block` from `count` interleaved
// frames of `in`: each column from its channel of the map.
inline void deinterleave(const float *in, ChannelMap map, std::size_t count, PlanarBlock<float> block,
                         std::size_t start)
{
    if (map.channels == nullptr) {
        for (std::size_t f = 0; f < count; ++f) {
            std::size_t element = start + f;
            for (std::size_t k = 0; k < block.width; ++k) {
                block.samples[element] = *in++;
                element += block.stride;
            }
        }
        return;
    }
    for (std::size_t k = 0; k < block.width; ++k) {
        float *column = block.samples + k * block.stride + start;
        const float *channel = in + map.channels[k];
        for (std::size_t f = 0; f < count; ++f) {
            column[f] = channel[f * map.streamWidth];
        }
    }
}

// Copies `count` interleaved frames of `width` columns (a queue's frames)
// into `count` of the stream's interleaved frames: each column on its channel
// of the map, every other channel silent.
inline void spreadColumns(const float *columns, std::size_t width, ChannelMap map, std::size_t count,
                          float *out)
{
    if (map.channels == nullptr) {
        std::copy_n(columns, count * width, out);
        return;
    }
    std::fill_n(out, count * map.streamWidth, 0.0f);
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t k = 0; k < width; ++k) {
            out[static_cast<std::size_t>(map.channels[k])] = columns[k];
        }
        columns += width;
        out += map.streamWidth;
    }
}

// The reverse: `count` of the stream's frames into `count` interleaved
// frames of `width` columns, each column from its channel of the map.
inline void gatherColumns(const float *in, ChannelMap map, std::size_t count, std::size_t width,
                          float *columns)
{
    if (map.channels == nullptr) {
        std::copy_n(in, count * width, columns);
        return;
    }
    for (std::size_t f = 0; f < count; ++f) {
        for (std::size_t k = 0; k < width; ++k) {
            columns[k] = in[static_cast<std::size_t>(map.channels[k])];
        }
        columns += width;
        in += map.streamWidth;
    }
}

} // namespace sono

#endif
