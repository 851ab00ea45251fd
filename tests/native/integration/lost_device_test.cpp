// Devices that go away in the middle of a stream, on real PortAudio: the
// engines report the loss instead of success, and never hang the caller.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int playSilence(int frames, int channels, int device, int rate)
{
    const std::vector<double> silence(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), 0.25);
    float *samples = convertDoubleToSample(silence.data(), frames * channels);
    const int code = pa_playwav(samples, frames * channels, channels, device, rate);
    MyHeapFree(samples, "test", __LINE__);
    return code;
}

int record(int frames, int channels, int device, int rate)
{
    int code = 0;
    double *samples = pa_recordwav(frames, channels, device, rate, &code);
    MyHeapFree(samples, "test", __LINE__);
    return code;
}

TEST(LostAlsaDevice, APlaybackWhoseWritesFailIsAFailure)
{
    sonotest::AlsaFileDevice devices({}, "/dev/full");
    // Ten seconds of sound: the device's first failed write ends the stream
    // long before the callback has delivered the last frame.
    EXPECT_EQ(playSilence(441000, 2, getDefaultOutputDeviceID(), 44100), paDeviceUnavailable);
}

struct Loss {
    const char *name;
    bool recording;
    int signal;
};

class LostJackServer : public ::testing::TestWithParam<Loss> {};

// Runs in a child process: once a JACK server is lost, PortAudio stays
// initialized for the rest of the process.
int loseTheServerMidStream(const Loss &loss)
{
    const sonotest::NoDevices none;
    sonotest::JackDummyServer server(48000, "sonolost");
    const int device = sonotest::jackDeviceIndex();
    if (device < 0) {
        std::fprintf(stderr, "no JACK device\n");
        return 2;
    }
    Clock::time_point killed;
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        killed = Clock::now();
        server.stop(loss.signal);
    });
    const int fiveSeconds = 5 * 48000;
    const int code = loss.recording ? record(fiveSeconds, 2, device, 48000)
                                    : playSilence(fiveSeconds, 2, device, 48000);
    const auto returned = Clock::now();
    killer.join();
    const double late = std::chrono::duration<double>(returned - killed).count();
    std::fprintf(stderr, "code %d, returned %.3f s after the kill\n", code, late);
    if (code != paDeviceUnavailable || late > 3.0) {
        return 3;
    }
    // The interpreter carries on: queries answer, and the lost JACK device
    // is refused at once, even once a server runs again.
    if (getdevicecount() < 1) {
        return 4;
    }
    server.start();
    const auto again = Clock::now();
    if (playSilence(48000, 2, device, 48000) != paDeviceUnavailable ||
        Clock::now() - again > std::chrono::milliseconds(500)) {
        return 5;
    }
    return 0;
}

TEST_P(LostJackServer, TheEngineReturnsSoonAfterTheKillWithDeviceUnavailable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(loseTheServerMidStream(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Each, LostJackServer,
                         ::testing::Values(Loss{"PlayKilled", false, SIGKILL},
                                           Loss{"PlayTerminated", false, SIGTERM},
                                           Loss{"RecordKilled", true, SIGKILL},
                                           Loss{"RecordTerminated", true, SIGTERM}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace

namespace {

// Runs in a child process, as above. The server is stopped, not killed: the
// stream stays active and its callback is called no more.
int stallTheServerMidStream(bool recording)
{
    const std::vector<float> none;
    sonotest::AlsaFileDevice files(none);
    sonotest::JackDummyServer server(48000, "sonostall");
    const int device = sonotest::jackDeviceIndex();
    if (device < 0) {
        std::fprintf(stderr, "no JACK device\n");
        return 2;
    }
    Clock::time_point stopped;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        stopped = Clock::now();
        server.suspend();
    });
    const int fiveSeconds = 5 * 48000;
    const int code = recording ? record(fiveSeconds, 2, device, 48000) : playSilence(fiveSeconds, 2, device, 48000);
    const auto returned = Clock::now();
    stopper.join();
    const double late = std::chrono::duration<double>(returned - stopped).count();
    std::fprintf(stderr, "code %d, returned %.3f s after the server stopped\n", code, late);
    server.stop(SIGKILL);
    if (code != paDeviceUnavailable || late > 3.0 || late < 1.9) {
        return 3;
    }
    // The ALSA file device in the same process still lands its samples.
    const std::vector<double> planar = {0.5, 0.125, -0.25, 1.5};
    float *samples = convertDoubleToSample(planar.data(), 4);
    const int played = pa_playwav(samples, 4, 2, getDefaultOutputDeviceID(), 48000);
    MyHeapFree(samples, "test", __LINE__);
    const std::vector<float> out = files.played();
    const std::vector<float> expected = {0.5f, -0.25f, 0.125f, 1.5f};
    if (played != paNoError || out.size() < 768 * 2 + 4 ||
        !std::equal(expected.begin(), expected.end(), out.begin() + 768 * 2)) {
        std::fprintf(stderr, "ALSA play after the stall: code %d, %zu floats\n", played, out.size());
        return 4;
    }
    return 0;
}

class StalledJackServer : public ::testing::TestWithParam<bool> {};

TEST_P(StalledJackServer, IsALostDeviceWithinThreeSecondsAndOtherDevicesStillPlay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(stallTheServerMidStream(GetParam())), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Each, StalledJackServer, ::testing::Values(false, true),
                         [](const auto &p) { return std::string(p.param ? "Record" : "Play"); });

} // namespace
