// paRecordCallback over a random stream: channel count, sample count and a
// sequence of input buffers of random frame counts (some of them null, as
// PortAudio may hand over), from frameIndex 0 on. The recording buffer and
// every input buffer are heap blocks of exactly their size, so
// AddressSanitizer catches any access outside them; a model of the
// recording buffer proves every element is written where it belongs, bit for
// bit, and nowhere else.
#include "fuzz_support.hpp"
#include "sonocore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using fuzzing::bitsOf;
using fuzzing::check;
using fuzzing::fromBits;
using fuzzing::kMaxBuffers;
using fuzzing::kMaxFrames;
using fuzzing::kMaxSamples;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int channels = in.ConsumeIntegralInRange<int>(-2, 8);
    const int sampleCount = in.ConsumeIntegralInRange<int>(0, kMaxSamples);
    const auto count = static_cast<std::size_t>(sampleCount);
    // What the engine hands over: a cleared buffer. A marker instead of 0.0
    // tells an element that was never written from one that received 0.0.
    const std::uint32_t unwritten = 0x7fc0dead; // a NaN no input here carries
    const std::unique_ptr<float[]> samples(new float[count]);
    std::vector<std::uint32_t> model(count, unwritten);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = fromBits(unwritten);
    }
    paRecordData record{samples.get(), channels, 0, sampleCount};
    const std::int64_t bound = channels > 0 ? sampleCount / channels : 0;
    const std::size_t width = channels > 0 ? static_cast<std::size_t>(channels) : 0;

    std::uint32_t serial = in.ConsumeIntegral<std::uint32_t>() & 0x3fffffffu;
    const int buffers = in.ConsumeIntegralInRange<int>(1, kMaxBuffers);
    for (int b = 0; b < buffers; ++b) {
        const unsigned long frameCount = in.ConsumeIntegralInRange<unsigned long>(0, kMaxFrames);
        const bool nullInput = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        const std::size_t floats = frameCount * width;
        const std::unique_ptr<float[]> input(new float[floats]);
        for (std::size_t i = 0; i < floats; ++i) {
            input[i] = fromBits(serial++); // distinct, never the marker
        }
        const std::int64_t index = record.frameIndex;

        const int result =
            paRecordCallback(nullInput ? nullptr : input.get(), nullptr, frameCount, nullptr, 0, &record);

        std::int64_t expectedIndex = index;
        if (!nullInput && channels > 0) {
            for (std::size_t f = 0; f < frameCount; ++f) {
                const std::int64_t frame = index + static_cast<std::int64_t>(f);
                for (std::size_t j = 0; j < width && frame < bound; ++j) {
                    model[j * static_cast<std::size_t>(bound) + static_cast<std::size_t>(frame)] =
                        bitsOf(input[f * width + j]);
                }
            }
            expectedIndex = index + static_cast<std::int64_t>(frameCount);
        }
        for (std::size_t i = 0; i < count; ++i) {
            check(bitsOf(samples[i]) == model[i]);
        }
        check(record.frameIndex == expectedIndex);
        check(result == (record.frameIndex >= bound ? paComplete : paContinue));
        check(record.samples == samples.get() && record.sampleCount == sampleCount &&
              record.channels == channels);
    }
    return 0;
}
