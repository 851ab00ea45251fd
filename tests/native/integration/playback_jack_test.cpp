// Playback in real time on a JACK server with the dummy backend.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kServerRate = 48000;

class PlaybackOnJack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        none_ = std::make_unique<sonotest::NoDevices>();
        server_ = std::make_unique<sonotest::JackDummyServer>(kServerRate, "sonoplay");
    }
    static void TearDownTestSuite()
    {
        server_.reset();
        none_.reset();
    }

    static int play(int frames, int device, int rate)
    {
        const std::vector<double> silence(static_cast<std::size_t>(frames) * 2, 0.0);
        float *samples = convertDoubleToSample(silence.data(), frames * 2);
        const int code = pa_playwav(samples, frames * 2, 2, device, rate);
        MyHeapFree(samples, "test", __LINE__);
        return code;
    }

    static std::unique_ptr<sonotest::NoDevices> none_;
    static std::unique_ptr<sonotest::JackDummyServer> server_;
};

std::unique_ptr<sonotest::NoDevices> PlaybackOnJack::none_;
std::unique_ptr<sonotest::JackDummyServer> PlaybackOnJack::server_;

// One second of sound at the server's rate returns after about a second:
// never before the sound has been played, and at most a poll step and the
// client's set-up later (generous for loaded machines).
TEST_F(PlaybackOnJack, OneSecondOfSoundTakesAboutOneSecond)
{
    const int device = sonotest::jackDeviceIndex();
    ASSERT_NE(device, paNoDevice);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(play(kServerRate, device, kServerRate), paNoError);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    RecordProperty("seconds", std::to_string(took.count()));
    std::printf("48000 frames at 48 kHz on JACK: %.3f s\n", took.count());
    EXPECT_GE(took.count(), 1.0);
    EXPECT_LE(took.count(), 1.3);
}

TEST_F(PlaybackOnJack, ARateTheServerRefusesIsAnInvalidSampleRate)
{
    const int device = sonotest::jackDeviceIndex();
    ASSERT_NE(device, paNoDevice);
    EXPECT_EQ(play(4410, device, 44100), paInvalidSampleRate);
    // The refusal left nothing behind: the server's own rate still plays.
    EXPECT_EQ(play(4800, device, kServerRate), paNoError);
}

} // namespace
