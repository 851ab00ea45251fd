// Playback on real PortAudio through the ALSA file device: what reaches the
// device, bit for bit, and the devices PortAudio cannot describe.
#include "alsa_fixture.hpp"
#include "engine_calls.hpp"
#include "sonocore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// PortAudio's ALSA layer writes this much silence before the first buffer.
constexpr std::size_t kLeadingFrames = 512;
// The file grows by whole buffers of this many frames, so silence fills up a sound's last buffer.
constexpr std::size_t kBufferFrames = 256;

// Comparing bits tells 0.0f from -0.0f, which == would call equal.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Shape {
    const char *name;
    std::size_t frames;
    std::size_t channels;
};

void PrintTo(const Shape &s, std::ostream *os) { *os << s.name; }

class PlaybackOnFileDevice : public ::testing::TestWithParam<Shape> {};

TEST_P(PlaybackOnFileDevice, LandsInterleavedBitForBitBetweenSilences)
{
    const Shape &shape = GetParam();
    const std::size_t k = shape.channels;
    // Distinct values, none of them a float, none silent; two that are.
    std::vector<double> planar(shape.frames * k);
    for (std::size_t i = 0; i < planar.size(); ++i) {
        planar[i] = 0.000123456789 * static_cast<double>(i + 1) - 0.05;
    }
    // Both values lie outside -1 to 1, so clipping on the way would show. Index 7 is frame 7 of
    // the first channel; size - 3 is the third frame from the end of the last channel.
    planar[7] = 1.5;
    planar[planar.size() - 3] = -2.0;

    sonotest::AlsaFileDevice file;
    ASSERT_EQ(sonotest::play(planar, static_cast<int>(k), getDefaultOutputDeviceID(), 44100), paNoError);
    const std::vector<float> played = file.played();

    // Rounds up to whole buffers: 1000 frames give (1000 + 255) / 256 = 4 buffers, 1024 frames,
    // while 512 frames are exactly 2 buffers and gain none.
    const std::size_t padded = (shape.frames + kBufferFrames - 1) / kBufferFrames * kBufferFrames;
    ASSERT_EQ(played.size(), (kLeadingFrames + padded) * k);
    std::vector<float> expected(played.size(), 0.0f);
    for (std::size_t f = 0; f < shape.frames; ++f) {
        for (std::size_t c = 0; c < k; ++c) {
            // Column-major in, interleaved out: in stereo1000, planar[1003] is frame 3 of channel
            // 1 and lands at (512 + 3) * 2 + 1 = 1031. What this loop leaves untouched stays 0.0f,
            // the silence expected at both ends.
            expected[(kLeadingFrames + f) * k + c] = static_cast<float>(planar[c * shape.frames + f]);
        }
    }
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        // The increment runs for every differing sample, but only the first five are printed.
        if (bitsOf(played[i]) != bitsOf(expected[i]) && ++mismatches <= 5) {
            ADD_FAILURE() << "float " << i << ": " << played[i] << " instead of " << expected[i];
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(played[(kLeadingFrames + 7 % shape.frames) * k + 7 / shape.frames], 1.5f);
}

// 1000 frames end inside a buffer and 512 on a boundary, so both a padded and an unpadded end are
// covered.
INSTANTIATE_TEST_SUITE_P(Shapes, PlaybackOnFileDevice,
                         ::testing::Values(Shape{"stereo1000", 1000, 2}, Shape{"mono1000", 1000, 1},
                                           Shape{"threeChannels1000", 1000, 3}, Shape{"stereo512", 512, 2}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST(PlaybackOnRealPortAudio, DevicesWithoutARecordAreInvalidDevices)
{
    const std::vector<double> tone(200, 0.25);
    {
        sonotest::NoDevices none;
        ASSERT_EQ(getDefaultOutputDeviceID(), paNoDevice);
        EXPECT_EQ(sonotest::play(tone, 2, getDefaultOutputDeviceID(), 44100), paInvalidDevice);
    }
    sonotest::AlsaFileDevice file;
    EXPECT_EQ(sonotest::play(tone, 2, 99, 44100), paInvalidDevice);
    EXPECT_EQ(sonotest::play(tone, 2, INT32_MIN, 44100), paInvalidDevice);
    // The refused calls must not have put even the leading silence into the device's file.
    EXPECT_TRUE(file.played().empty());
}

TEST(PlaybackOnRealPortAudio, RefusalsComeBackAsPortAudiosCodes)
{
    const std::vector<double> tone(200, 0.25);
    sonotest::AlsaFileDevice file;
    const int device = getDefaultOutputDeviceID();
    EXPECT_EQ(sonotest::play(tone, 2, device, INT32_MIN), paInvalidSampleRate);
    EXPECT_EQ(sonotest::play(tone, 0, device, 44100), paInvalidChannelCount);
    // Called directly, because play() passes on a buffer it has converted itself and cannot hand
    // over a null one.
    EXPECT_EQ(pa_playwav(nullptr, 200, 2, device, 44100), paBadBufferPtr);
    // After every refusal PortAudio is left as found: a sound still plays.
    EXPECT_EQ(sonotest::play(tone, 2, device, 44100), paNoError);
    // 200 samples are 100 stereo frames, which fit in one buffer: (512 + 256) * 2 = 1536 floats.
    EXPECT_EQ(file.played().size(), (kLeadingFrames + kBufferFrames) * 2);
}

} // namespace
