// The recording callback driven directly, as PortAudio's audio thread would.
#include "sonocore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr float kGuard = -777.0f;

// A recording buffer with guard elements after its end, so that a store past
// the buffer shows up as a changed guard.
struct Recording {
    std::vector<float> storage;
    paRecordData record{};

    Recording(int frames, int channels, int guard = 256)
    {
        const int samples = frames * channels;
        storage.assign(static_cast<std::size_t>(samples + guard), kGuard);
        std::fill(storage.begin(), storage.begin() + samples, 0.0f);
        record = paRecordData{storage.data(), channels, 0, samples};
    }
    int call(const float *input, unsigned long frameCount)
    {
        return paRecordCallback(input, nullptr, frameCount, nullptr, 0, &record);
    }
    bool guardsIntact() const
    {
        for (auto i = static_cast<std::size_t>(record.sampleCount); i < storage.size(); ++i) {
            if (storage[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
};

std::vector<float> ramp(std::size_t count, float start = 1.0f)
{
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = start + static_cast<float>(i);
    }
    return values;
}

TEST(RecordCallback, ThreeThousandFramesInBuffersOf1024)
{
    Recording rec(3000, 1);
    const std::vector<float> input = ramp(3 * 1024);
    struct Call {
        int frameIndexBefore;
        int result;
        int frameIndexAfter;
    };
    const Call expected[] = {{0, paContinue, 1024}, {1024, paContinue, 2048}, {2048, paComplete, 3072}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.record.frameIndex, expected[i].frameIndexBefore);
        EXPECT_EQ(rec.call(input.data() + i * 1024, 1024), expected[i].result);
        EXPECT_EQ(rec.record.frameIndex, expected[i].frameIndexAfter);
    }
    // The third call stored 952 frames and dropped the other 72.
    EXPECT_EQ(std::vector<float>(rec.storage.begin(), rec.storage.begin() + 3000),
              std::vector<float>(input.begin(), input.begin() + 3000));
    EXPECT_TRUE(rec.guardsIntact());
}

TEST(RecordCallback, DeinterleavesIntoChannelPlanarOrderBitForBit)
{
    // L0 R0 L1 R1 L2 R2 -> L0 L1 L2 R0 R1 R2, with values outside -1..1 and a
    // denormal, none of them clipped, scaled or rounded.
    const float denormal = 1e-40f;
    const std::vector<float> input = {1.7f, -3.2f, 0.25f, denormal, -0.0f, 1e30f};
    Recording rec(3, 2);
    EXPECT_EQ(rec.call(input.data(), 3), paComplete);
    const std::vector<float> planar = {1.7f, 0.25f, -0.0f, -3.2f, denormal, 1e30f};
    EXPECT_EQ(std::memcmp(rec.storage.data(), planar.data(), planar.size() * sizeof(float)), 0);
    EXPECT_TRUE(rec.guardsIntact());
}

TEST(RecordCallback, OneChannelKeepsArrivalOrder)
{
    const std::vector<float> input = {1.7f, -3.2f, 0.5f};
    Recording rec(3, 1);
    EXPECT_EQ(rec.call(input.data(), 3), paComplete);
    EXPECT_EQ(std::vector<float>(rec.storage.begin(), rec.storage.begin() + 3), input);
}

TEST(RecordCallback, FramesSpreadOverCallsLandAtTheirFrameInEveryChannel)
{
    // Two calls of two frames into a 3-frame stereo buffer: the second call
    // stores one frame and drops one.
    const std::vector<float> first = {10, 20, 11, 21};
    const std::vector<float> second = {12, 22, 13, 23};
    Recording rec(3, 2);
    EXPECT_EQ(rec.call(first.data(), 2), paContinue);
    EXPECT_EQ(rec.call(second.data(), 2), paComplete);
    EXPECT_EQ(rec.record.frameIndex, 4);
    EXPECT_EQ(std::vector<float>(rec.storage.begin(), rec.storage.begin() + 6),
              (std::vector<float>{10, 11, 12, 20, 21, 22}));
    EXPECT_TRUE(rec.guardsIntact());
}

struct EmptyCall {
    const char *name;
    int frameIndexBefore;
    bool nullInput;
    unsigned long frameCount;
    int result;
};
// Names the case in gtest output.
void PrintTo(const EmptyCall &c, std::ostream *os) { *os << c.name; }

// Bound 10 frames, one channel. Neither a null input nor a call without
// frames stores anything or moves frameIndex.
const EmptyCall kEmptyCalls[] = {
    {"NullInputAtStart", 0, true, 1024, paContinue},     {"NullInputMidway", 4, true, 1024, paContinue},
    {"NullInputAtTheBound", 10, true, 1024, paComplete}, {"NoFramesAtStart", 0, false, 0, paContinue},
    {"NoFramesMidway", 9, false, 0, paContinue},         {"NoFramesAtTheBound", 10, false, 0, paComplete},
    {"NoFramesPastTheBound", 12, false, 0, paComplete},
};

class RecordCallbackEmptyCall : public ::testing::TestWithParam<EmptyCall> {};

TEST_P(RecordCallbackEmptyCall, StoresNothingAndKeepsFrameIndex)
{
    const EmptyCall &c = GetParam();
    Recording rec(10, 1);
    rec.record.frameIndex = c.frameIndexBefore;
    const std::vector<float> input = ramp(1024);
    EXPECT_EQ(rec.call(c.nullInput ? nullptr : input.data(), c.frameCount), c.result);
    EXPECT_EQ(rec.record.frameIndex, c.frameIndexBefore);
    EXPECT_EQ(std::vector<float>(rec.storage.begin(), rec.storage.begin() + 10),
              std::vector<float>(10, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Each, RecordCallbackEmptyCall, ::testing::ValuesIn(kEmptyCalls),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(RecordCallback, NoChannelsNeverDividesAndStoresNothing)
{
    // PortAudio opens no such stream; the callback still must not divide by
    // zero or write through the buffer.
    for (const int channels : {0, -1, -2147483647 - 1}) {
        SCOPED_TRACE(channels);
        std::vector<float> storage(8, kGuard);
        for (const int sampleCount : {0, 5}) {
            paRecordData record{storage.data(), channels, 0, sampleCount};
            const std::vector<float> input = ramp(16);
            EXPECT_EQ(paRecordCallback(input.data(), nullptr, 4, nullptr, 0, &record), paComplete);
            EXPECT_EQ(paRecordCallback(nullptr, nullptr, 4, nullptr, 0, &record), paComplete);
            EXPECT_EQ(storage, std::vector<float>(8, kGuard));
        }
    }
}

TEST(RecordCallback, FrameIndexSaturatesInsteadOfOverflowing)
{
    Recording rec(2, 1);
    rec.record.frameIndex = 2147483647 - 10;
    const std::vector<float> input = ramp(1024);
    EXPECT_EQ(rec.call(input.data(), 1024), paComplete);
    EXPECT_EQ(rec.record.frameIndex, 2147483647);
    EXPECT_TRUE(rec.guardsIntact());
}

} // namespace
