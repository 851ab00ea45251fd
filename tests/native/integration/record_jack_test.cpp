// Recording in real time on a JACK server with the dummy backend: the engine
// returns once the last frame is in, never before. How soon after is for
// scripts/engine-timing to say; these bounds hold on a loaded machine, under
// ThreadSanitizer too.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <chrono>

namespace {

struct Timed {
    int error;
    bool block;
    double seconds;
};

Timed timedRecording(int frames, int rate)
{
    const auto start = std::chrono::steady_clock::now();
    int error = 12345;
    double *y = pa_recordwav(frames, 2, 0, rate, &error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool block = y != nullptr;
    MyHeapFree(y, "test", __LINE__);
    return {error, block, seconds};
}

class RecordOnJack : public ::testing::Test {
protected:
    sonotest::NoDevices noAlsa;
    sonotest::JackDummyServer server{48000, "sonorec"};
};

TEST_F(RecordOnJack, JacksDeviceIsTheOnlyOneAndTheDefaultInput)
{
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(getDefaultInputDeviceID(), 0);
    EXPECT_EQ(getDefaultInputSampleRate(), 48000);
}

TEST_F(RecordOnJack, AShortRecordingReturnsOnceItsFramesAreIn)
{
    const Timed t = timedRecording(4800, 48000); // 0.1 s
    EXPECT_EQ(t.error, 0);
    EXPECT_TRUE(t.block);
    EXPECT_GE(t.seconds, 0.1);
    EXPECT_LE(t.seconds, 3.0);
}

TEST_F(RecordOnJack, ATwoSecondRecordingTakesItsTime)
{
    const Timed t = timedRecording(96000, 48000);
    EXPECT_EQ(t.error, 0);
    EXPECT_TRUE(t.block);
    EXPECT_GE(t.seconds, 2.0);
    EXPECT_LE(t.seconds, 5.0);
}

TEST_F(RecordOnJack, ARateTheServerRefusesFailsToOpen)
{
    const Timed t = timedRecording(4800, 44100);
    EXPECT_EQ(t.error, paInvalidSampleRate);
    EXPECT_FALSE(t.block);
    EXPECT_LT(t.seconds, 0.9); // no stream, no wait
}

} // namespace
