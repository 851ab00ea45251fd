// What the callback fuzz targets share: the bounds of a fuzzed stream, and
// bit-exact float handling.
#ifndef SONO_FUZZ_SUPPORT_HPP
#define SONO_FUZZ_SUPPORT_HPP

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzzing {

// Small enough that every input runs fast.
constexpr int kMaxSamples = 4096;
constexpr unsigned long kMaxFrames = 1024;
constexpr int kMaxBuffers = 24;

inline std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float fromBits(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A broken invariant is a crash, which is what libFuzzer reports.
inline void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace fuzzing

#endif
