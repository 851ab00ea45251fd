// Playback in real time on a JACK server with the dummy backend.
#include "alsa_fixture.hpp"
#include "engine_calls.hpp"
#include "jack_fixture.hpp"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <cstdio>
#include <string>

namespace {

using sonotest::kGenerousLatenessSeconds;

constexpr int kServerRate = 48000;
constexpr int kPeriodFrames = 256;

class PlaybackOnJack : public ::testing::Test {
protected:
    sonotest::NoDevices noAlsa;
    sonotest::JackDummyServer server{kServerRate, "play"};
    int device = sonotest::jackDeviceIndex();
};

// One second of sound returns once it has played: never before its buffers
// have passed through the server, and late only by the machine's load.
TEST_F(PlaybackOnJack, OneSecondOfSoundReturnsOnceItHasPlayed)
{
    ASSERT_NE(device, paNoDevice);
    const sonotest::Stopwatch clock;
    ASSERT_EQ(sonotest::playConstant(kServerRate, 2, device, kServerRate), paNoError);
    const double took = clock.seconds();
    RecordProperty("seconds", std::to_string(took));
    std::printf("48000 frames at 48 kHz on JACK: %.3f s\n", took);
    // All but the last of its 188 buffers have passed a real-time clock.
    EXPECT_GE(took, static_cast<double>(kServerRate - kPeriodFrames) / kServerRate);
    EXPECT_LE(took, 1.0 + kGenerousLatenessSeconds);
}

TEST_F(PlaybackOnJack, ARateTheServerRefusesIsAnInvalidSampleRate)
{
    ASSERT_NE(device, paNoDevice);
    EXPECT_EQ(sonotest::playConstant(4410, 2, device, 44100), paInvalidSampleRate);
    // The refusal left nothing behind: the server's own rate still plays.
    EXPECT_EQ(sonotest::playConstant(4800, 2, device, kServerRate), paNoError);
}

} // namespace
