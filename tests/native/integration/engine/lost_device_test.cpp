// Devices that go away in the middle of a stream, on real PortAudio: the
// engines report the loss instead of success, and never hang the caller.
#include "alsa_fixture.hpp"
#include "engine_calls.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using sonotest::kGenerousLatenessSeconds;

constexpr int kRate = 48000;

TEST(LostAlsaDevice, APlaybackWhoseWritesFailIsAFailure)
{
    sonotest::AlsaFileDevice devices({}, "/dev/full");
    // Ten seconds of sound: the device's first failed write ends the stream
    // long before the callback has delivered the last frame.
    EXPECT_EQ(sonotest::playConstant(441000, 2, getDefaultOutputDeviceID(), 44100, 0.25),
              paDeviceUnavailable);
}

struct Loss {
    const char *name;
    bool recording;
    int signal;
};

void PrintTo(const Loss &l, std::ostream *os) { *os << l.name; }

class LostJackServer : public ::testing::TestWithParam<Loss> {};

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Runs in a child process: once a JACK server is lost, PortAudio stays
// initialized for the rest of the process. Returns 0 when all went as it
// must, otherwise the number of the step that failed.
int loseTheServerMidStream(const Loss &loss)
{
    const sonotest::NoDevices none;
    sonotest::JackDummyServer server(kRate, "lost");
    const int device = sonotest::jackDeviceIndex();
    if (device < 0) {
        std::fprintf(stderr, "no JACK device\n");
        return 2;
    }
    // The server goes once the stream runs (its port is connected), and a
    // little later: never while PortAudio is still starting up, which it does
    // not survive, however slowly a loaded machine gets there.
    Clock::time_point killed;
    bool streamRan = false;
    std::thread killer([&] {
        streamRan = server.waitForPortAudioConnection(loss.recording ? ":in_0" : ":out_0");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        killed = Clock::now();
        server.stop(loss.signal);
    });
    // Far longer than the loss takes to be noticed on any machine: a stream
    // that ran to its end would show.
    const int minute = 60 * kRate;
    const int code = loss.recording ? sonotest::record(minute, 2, device, kRate).code
                                    : sonotest::playConstant(minute, 2, device, kRate, 0.25);
    const auto returned = Clock::now();
    killer.join();
    if (!streamRan) {
        std::fprintf(stderr, "the stream never ran; jackd said:\n%s\n", server.output().c_str());
        return 6;
    }
    const double late = secondsBetween(killed, returned);
    std::fprintf(stderr, "code %d, returned %.3f s after the kill\n", code, late);
    // Noticed at the engine's next check of the stream (once a second when
    // recording), then late only by the machine's load.
    if (code != paDeviceUnavailable || late > 1.0 + kGenerousLatenessSeconds) {
        return 3;
    }
    // The interpreter carries on: queries answer, and the lost JACK device
    // is refused without playing, even once a server runs again.
    if (getdevicecount() < 1) {
        return 4;
    }
    server.start();
    const auto again = Clock::now();
    const int tenSeconds = 10 * kRate;
    const int refused = sonotest::playConstant(tenSeconds, 2, device, kRate);
    const double took = secondsBetween(again, Clock::now());
    std::fprintf(stderr, "again: code %d after %.3f s\n", refused, took);
    if (refused != paDeviceUnavailable || took > kGenerousLatenessSeconds) {
        return 5;
    }
    return 0;
}

TEST_P(LostJackServer, TheEngineReturnsSoonAfterTheLossWithDeviceUnavailable)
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
    sonotest::JackDummyServer server(48000, "stall");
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
    const int code = recording ? sonotest::record(fiveSeconds, 2, device, 48000).code
                               : sonotest::playConstant(fiveSeconds, 2, device, 48000);
    const auto returned = Clock::now();
    stopper.join();
    const double late = std::chrono::duration<double>(returned - stopped).count();
    std::fprintf(stderr, "code %d, returned %.3f s after the server stopped\n", code, late);
    server.stop(SIGKILL);
    // Found out within 3 s of the stall, on an idle machine within about 2.1 s.
    if (code != paDeviceUnavailable || late > 4.5 || late < 1.9) {
        return 3;
    }
    // The ALSA file device in the same process still lands its samples.
    const int played = sonotest::play({0.5, 0.125, -0.25, 1.5}, 2, getDefaultOutputDeviceID(), 48000);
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
