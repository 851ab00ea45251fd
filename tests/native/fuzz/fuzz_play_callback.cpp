// paPlayCallback over a random stream: channel count, sample count and a
// sequence of buffers of random frame counts, from frameIndex 0 on. Every
// buffer is a heap block of exactly the size PortAudio would hand over, so
// AddressSanitizer catches any access outside it or outside the samples.
#include "fuzz_support.hpp"
#include "sonocore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using fuzzing::check;
using fuzzing::kMaxBuffers;
using fuzzing::kMaxFrames;
using fuzzing::kMaxSamples;

namespace {

bool sameBits(float a, float b) { return fuzzing::bitsOf(a) == fuzzing::bitsOf(b); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int channels = in.ConsumeIntegralInRange<int>(-2, 8);
    const int sampleCount = in.ConsumeIntegralInRange<int>(0, kMaxSamples);
    const auto count = static_cast<std::size_t>(sampleCount);
    const std::unique_ptr<float[]> samples(new float[count]);
    for (std::size_t i = 0; i < count; ++i) {
        // Any bit pattern, NaN payloads included, must pass unchanged.
        const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>() ^ static_cast<std::uint32_t>(i);
        samples[i] = fuzzing::fromBits(bits);
    }
    paPlayData play{samples.get(), 0, sampleCount, channels};
    const std::int64_t frames = channels > 0 ? sampleCount / channels : 0;
    const std::size_t width = channels > 0 ? static_cast<std::size_t>(channels) : 0;

    const int buffers = in.ConsumeIntegralInRange<int>(1, kMaxBuffers);
    for (int b = 0; b < buffers; ++b) {
        const unsigned long frameCount = in.ConsumeIntegralInRange<unsigned long>(0, kMaxFrames);
        const std::size_t floats = frameCount * width;
        const std::unique_ptr<float[]> output(new float[floats]);
        for (std::size_t i = 0; i < floats; ++i) {
            output[i] = -7.0f; // must be overwritten
        }
        const std::int64_t index = play.frameIndex;

        const int result = paPlayCallback(nullptr, output.get(), frameCount, nullptr, 0, &play);

        // Frame by frame: the planar sample of each channel while frames
        // remain, then silence (+0.0, bit for bit).
        for (std::size_t f = 0; f < frameCount; ++f) {
            const std::int64_t frame = index + static_cast<std::int64_t>(f);
            for (std::size_t k = 0; k < width; ++k) {
                const float got = output[f * width + k];
                if (frame < frames) {
                    const auto element =
                        k * static_cast<std::size_t>(frames) + static_cast<std::size_t>(frame);
                    check(sameBits(got, samples[element]));
                } else {
                    check(sameBits(got, 0.0f));
                }
            }
        }
        const std::int64_t next = index + static_cast<std::int64_t>(frameCount);
        check(play.frameIndex == (next > INT_MAX ? INT_MAX : next));
        check(result == (play.frameIndex >= frames ? paComplete : paContinue));
        // The record's other fields are the engine's and stay as they were.
        check(play.samples == samples.get() && play.sampleCount == sampleCount && play.channels == channels);
    }
    return 0;
}
