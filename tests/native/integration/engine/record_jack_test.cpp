// Recording in real time on a JACK server with the dummy backend: the engine
// returns once the last frame is in, never before. How soon after is for
// scripts/engine-timing to say; these bounds hold on a loaded machine, under
// ThreadSanitizer too.
#include "alsa_fixture.hpp"
#include "engine_calls.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

using sonotest::kGenerousLatenessSeconds;

constexpr int kServerRate = 48000;

class RecordOnJack : public ::testing::Test {
protected:
    sonotest::NoDevices noAlsa;
    sonotest::JackDummyServer server{kServerRate, "rec"};
};

TEST_F(RecordOnJack, JacksDeviceIsTheOnlyOneAndTheDefaultInput)
{
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(getDefaultInputDeviceID(), 0);
    EXPECT_EQ(getDefaultInputSampleRate(), kServerRate);
}

TEST_F(RecordOnJack, ARateTheServerRefusesFailsToOpen)
{
    const sonotest::Recording r = sonotest::record(4800, 2, 0, 44100);
    EXPECT_EQ(r.code, paInvalidSampleRate);
    EXPECT_FALSE(r.gotBlock);
}

struct Length {
    const char *name;
    int frames;
    // The recording is done once its last frame is in: never before this.
    double earliestSeconds;
};

void PrintTo(const Length &l, std::ostream *os) { *os << l.name; }

class RecordingOnJack : public RecordOnJack, public ::testing::WithParamInterface<Length> {};

TEST_P(RecordingOnJack, ReturnsEveryFrameOnceItsLastFrameIsIn)
{
    const Length &length = GetParam();
    const sonotest::Stopwatch clock;
    const sonotest::Recording r = sonotest::record(length.frames, 2, 0, kServerRate);
    const double took = clock.seconds();
    std::printf("%d frames at 48 kHz from JACK: %.3f s\n", length.frames, took);
    EXPECT_EQ(r.code, paNoError);
    ASSERT_TRUE(r.gotBlock);
    EXPECT_EQ(r.samples.size(), static_cast<std::size_t>(length.frames) * 2);
    EXPECT_GE(took, length.earliestSeconds);
    EXPECT_LE(took, length.earliestSeconds + kGenerousLatenessSeconds);
}

INSTANTIATE_TEST_SUITE_P(Lengths, RecordingOnJack,
                         ::testing::Values(Length{"TenthOfASecond", 4800, 0.1},
                                           Length{"TwoSeconds", 96000, 2.0}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
