// The playback callback driven directly, one 256-frame buffer at a time, as
// PortAudio's audio thread calls it.
#include "sonocore.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr unsigned long kFrames = 256;
constexpr float kUnwritten = -99.0f; // what the callback must overwrite

struct Played {
    std::vector<int> results;  // one per buffer
    std::vector<float> output; // every buffer, in order
};

// Drives `buffers` callbacks of `channels`-wide frames over `data`.
Played drive(paPlayData &data, int buffers, int channels)
{
    Played run;
    const int width = channels > 0 ? channels : 1;
    for (int b = 0; b < buffers; ++b) {
        std::vector<float> buffer(kFrames * static_cast<unsigned long>(width), kUnwritten);
        run.results.push_back(paPlayCallback(nullptr, buffer.data(), kFrames, nullptr, 0, &data));
        run.output.insert(run.output.end(), buffer.begin(), buffer.end());
    }
    return run;
}

// What PortAudio must receive: channel k of frame f at f * K + k, taken from
// planar element k * F + f, then silence.
std::vector<float> interleaved(const std::vector<float> &planar, int channels, std::size_t totalFloats)
{
    std::vector<float> out(totalFloats, 0.0f);
    const std::size_t frames = planar.size() / static_cast<std::size_t>(channels);
    const auto k = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < k; ++c) {
            out[f * k + c] = planar[c * frames + f];
        }
    }
    return out;
}

struct BufferCase {
    const char *name;
    int frames;
    int channels;
    std::vector<int> results;
};

void PrintTo(const BufferCase &c, std::ostream *os) { *os << c.name; }

class PlayCallbackBuffers : public ::testing::TestWithParam<BufferCase> {};

TEST_P(PlayCallbackBuffers, InterleaveThenSilenceAndCompleteOnTheLastRealFrame)
{
    const BufferCase &c = GetParam();
    std::vector<float> planar(static_cast<std::size_t>(c.frames * c.channels));
    for (std::size_t i = 0; i < planar.size(); ++i) {
        planar[i] = static_cast<float>(i + 1); // distinct and never silent
    }
    paPlayData data{planar.data(), 0, static_cast<int>(planar.size()), c.channels};
    const int buffers = static_cast<int>(c.results.size());

    const Played run = drive(data, buffers, c.channels);

    EXPECT_EQ(run.results, c.results);
    EXPECT_EQ(run.output, interleaved(planar, c.channels, run.output.size()));
    EXPECT_EQ(data.frameIndex, buffers * static_cast<int>(kFrames));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayCallbackBuffers,
    ::testing::Values(
        // The fourth buffer carries frames 768..999, then 24 silent frames.
        BufferCase{"frames1000stereo", 1000, 2, {paContinue, paContinue, paContinue, paComplete}},
        // Ends exactly on a buffer: no silence at all.
        BufferCase{"frames512stereo", 512, 2, {paContinue, paComplete}},
        BufferCase{"frames1000mono", 1000, 1, {paContinue, paContinue, paContinue, paComplete}},
        BufferCase{"frames1000threeChannels", 1000, 3, {paContinue, paContinue, paContinue, paComplete}},
        BufferCase{"frames256eightChannels", 256, 8, {paComplete}},
        BufferCase{"oneFrame", 1, 2, {paComplete}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(PlayCallback, FourthBufferOfAThousandFramesHoldsTheirEndThenSilence)
{
    std::vector<float> planar(2000);
    for (std::size_t i = 0; i < planar.size(); ++i) {
        planar[i] = static_cast<float>(i + 1);
    }
    paPlayData data{planar.data(), 0, 2000, 2};
    const Played run = drive(data, 4, 2);
    const std::size_t fourth = 3 * kFrames * 2;
    // Frame 768 is the first of the fourth buffer; frame 999 its last sound.
    EXPECT_EQ(run.output[fourth], planar[768]);
    EXPECT_EQ(run.output[fourth + 1], planar[1000 + 768]);
    EXPECT_EQ(run.output[fourth + 2 * 231], planar[999]);
    EXPECT_EQ(run.output[fourth + 2 * 231 + 1], planar[1999]);
    for (std::size_t i = fourth + 2 * 232; i < run.output.size(); ++i) {
        EXPECT_EQ(run.output[i], 0.0f) << i;
    }
    EXPECT_EQ(run.output.size() - (fourth + 2 * 232), 24u * 2u);
}

TEST(PlayCallback, PlanarChannelsReachPortAudioFrameByFrame)
{
    const float L0 = 0.1f, L1 = 0.2f, L2 = 0.3f, R0 = -0.1f, R1 = -0.2f, R2 = -0.3f;
    const std::vector<float> planar{L0, L1, L2, R0, R1, R2};
    paPlayData data{planar.data(), 0, 6, 2};
    const Played run = drive(data, 1, 2);
    ASSERT_EQ(run.results, std::vector<int>{paComplete});
    std::vector<float> expected{L0, R0, L1, R1, L2, R2};
    expected.resize(kFrames * 2, 0.0f);
    EXPECT_EQ(run.output, expected);
}

// Five samples on two channels are two frames: elements 0..3. The buffer
// holds exactly four floats in a block of its own, so a read of element 4 is
// a heap overflow that AddressSanitizer reports.
TEST(PlayCallback, ALeftoverSampleIsNeverRead)
{
    const auto block = std::make_unique<float[]>(4);
    block[0] = 1.0f;
    block[1] = 2.0f;
    block[2] = 3.0f;
    block[3] = 4.0f;
    paPlayData data{block.get(), 0, 5, 2};
    const Played run = drive(data, 1, 2);
    ASSERT_EQ(run.results, std::vector<int>{paComplete});
    std::vector<float> expected{1.0f, 3.0f, 2.0f, 4.0f};
    expected.resize(kFrames * 2, 0.0f);
    EXPECT_EQ(run.output, expected);
}

TEST(PlayCallback, FewerSamplesThanChannelsGiveOneBufferOfSilence)
{
    const float one = 0.75f;
    paPlayData data{&one, 0, 1, 2};
    const Played run = drive(data, 1, 2);
    EXPECT_EQ(run.results, std::vector<int>{paComplete});
    EXPECT_EQ(run.output, std::vector<float>(kFrames * 2, 0.0f));
    EXPECT_EQ(data.frameIndex, 256);
}

TEST(PlayCallback, NoChannelsWritesNothingAndCompletes)
{
    const float one = 0.75f;
    for (int channels : {0, -3}) {
        paPlayData data{&one, 0, 1, channels};
        const Played run = drive(data, 1, channels);
        EXPECT_EQ(run.results, std::vector<int>{paComplete});
        EXPECT_EQ(run.output, std::vector<float>(kFrames, kUnwritten));
        EXPECT_EQ(data.frameIndex, 256);
    }
}

// Past the end frameIndex keeps counting silent frames; near INT_MAX it
// stops there instead of overflowing, and the sound stays complete.
TEST(PlayCallback, FrameIndexStopsAtTheLargestInt)
{
    const float one = 0.5f;
    paPlayData data{&one, INT_MAX - 10, 1, 1};
    const Played run = drive(data, 1, 1);
    EXPECT_EQ(run.results, std::vector<int>{paComplete});
    EXPECT_EQ(run.output, std::vector<float>(kFrames, 0.0f));
    EXPECT_EQ(data.frameIndex, INT_MAX);
}

} // namespace
