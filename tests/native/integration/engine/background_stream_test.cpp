// The background stream on real PortAudio: full duplex on the ALSA file
// device (what is played and what is recorded, bit for bit), and on a JACK
// dummy server (it runs while the caller goes on, stops at once, keeps what it
// recorded, and is reported lost when the server dies).
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Planar frames x channels from the host heap: channel k, frame f reads
// (f + 1) / 1024 + k (exact in 32-bit floats).
float *planarBlock(int frames, int channels)
{
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    auto *block = static_cast<float *>(MyHeapAlloc(count * sizeof(float), "test", __LINE__));
    for (int k = 0; k < channels; ++k) {
        for (int f = 0; f < frames; ++f) {
            block[static_cast<std::size_t>(k) * static_cast<std::size_t>(frames) +
                  static_cast<std::size_t>(f)] = static_cast<float>(f + 1) / 1024.0f + static_cast<float>(k);
        }
    }
    return block;
}

struct Collected {
    std::vector<double> samples;
    int frames = 0;
    int channels = 0;
    sonoStreamReport report{};
    int error = 12345;
};

Collected collect()
{
    Collected c;
    double *block = waitBackgroundStream(&c.frames, &c.channels, &c.report, &c.error);
    if (block != nullptr) {
        c.samples.assign(block,
                         block + static_cast<std::size_t>(c.frames) * static_cast<std::size_t>(c.channels));
        MyHeapFree(block, "test", __LINE__);
    }
    return c;
}

// The process ends with a background stream still running, on a live server
// and on one killed under it: the library's release at exit ends the first
// and leaves the second alone, and neither exit hangs or aborts. The child is
// forked from the test, so that the server stays the test's to end.
[[noreturn]] void exitWithARunningStream(sonotest::JackDummyServer &server, bool killTheServer)
{
    sonoStreamSetup setup{};
    setup.frames = 10 * 48000;
    setup.playSamples = planarBlock(setup.frames, 2);
    setup.outChannels = 2;
    setup.outDevice = sonotest::jackDeviceIndex();
    setup.sampleRate = 48000;
    if (setup.outDevice < 0 || startBackgroundStream(&setup) != paNoError) {
        std::_Exit(2);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (killTheServer) {
        server.stop(SIGKILL);
    }
    std::exit(0);
}

TEST(BackgroundAtExit, AnExitWithARunningStreamEndsPromptly)
{
    // Forked, not re-run: the server stays the test's. The exit runs
    // LeakSanitizer over everything the process holds, so this test comes
    // first and every test of this file names an ALSA configuration of its
    // own: blocks that the machine's ALSA plugins leave are not the library's.
    GTEST_FLAG_SET(death_test_style, "fast");
    const sonotest::AlsaFileDevice files;
    for (const bool kill : {false, true}) {
        sonotest::JackDummyServer server(48000, "bgexit");
        const auto start = Clock::now();
        EXPECT_EXIT(exitWithARunningStream(server, kill), ::testing::ExitedWithCode(0), "") << kill;
        if (kill) {
            // The child killed it: ended here as a killed server, so that the
            // fixture clears what such a server leaves in JACK's registry.
            server.stop(SIGKILL);
        }
        std::printf("exit with a running stream (server %s): %.3f s\n", kill ? "killed" : "alive",
                    secondsSince(start));
    }
}

// alsa-lib's file plugin writes what a stream moves into its `file` in both
// directions, so a capture on the fixture's one device would write the
// recorded samples over the played ones. This device plays through one file
// plugin and records through another, whose output goes nowhere.
class DuplexFileDevice {
public:
    explicit DuplexFileDevice(const std::vector<float> &recordable)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "sono-duplex-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory");
        }
        directory_ = pattern;
        sonotest::writeFloats(directory_ + "/in.raw", recordable);
        std::ofstream conf(directory_ + "/asound.conf");
        conf << "pcm.playfile { type file slave.pcm { type null } file \"" << directory_
             << "/out.raw\" format \"raw\" }\n"
             << "pcm.capturefile { type file slave.pcm { type null } file \"/dev/null\" infile \""
             << directory_ << "/in.raw\" format \"raw\" }\n"
             << "pcm.!default { type asym playback.pcm { type plug slave { pcm \"playfile\" format FLOAT_LE "
                "} }"
             << " capture.pcm { type plug slave { pcm \"capturefile\" format FLOAT_LE } } }\n";
        conf.close();
        setenv("ALSA_CONFIG_PATH", (directory_ + "/asound.conf").c_str(), 1);
    }
    ~DuplexFileDevice()
    {
        unsetenv("ALSA_CONFIG_PATH");
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    DuplexFileDevice(const DuplexFileDevice &) = delete;
    DuplexFileDevice &operator=(const DuplexFileDevice &) = delete;
    std::vector<float> played() const { return sonotest::readFloats(directory_ + "/out.raw"); }

private:
    std::string directory_;
};

TEST(BackgroundOnAlsa, DuplexPlaysExactlyTheSoundAndRecordsTheHeadOfTheInput)
{
    constexpr int kFrames = 3000;
    std::vector<float> input;
    for (int f = 0; f < 2 * kFrames + 4096; ++f) {
        input.push_back(-static_cast<float>(f) / 8.0f);
    }
    const DuplexFileDevice files(input);
    const int device = getDefaultOutputDeviceID();
    ASSERT_GE(device, 0);
    sonoStreamSetup setup{};
    setup.playSamples = planarBlock(kFrames, 2);
    setup.outChannels = 2;
    setup.outDevice = device;
    setup.inChannels = 2;
    setup.inDevice = device;
    setup.frames = kFrames;
    setup.sampleRate = 44100;
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const Collected c = collect();
    ASSERT_EQ(c.error, paNoError);
    ASSERT_EQ(c.frames, kFrames);
    ASSERT_EQ(c.channels, 2);
    EXPECT_EQ(c.report.frames, kFrames);
    EXPECT_STREQ(c.report.hostApi, "ALSA");
    EXPECT_EQ(c.report.sampleRate, 44100.0);
    EXPECT_GT(c.report.outputLatency, 0.0);
    EXPECT_GT(c.report.inputLatency, 0.0);
    // Recorded: the head of the input file, de-interleaved.
    for (int f = 0; f < kFrames; ++f) {
        ASSERT_EQ(c.samples[static_cast<std::size_t>(f)],
                  static_cast<double>(input[2 * static_cast<std::size_t>(f)]))
            << f;
        ASSERT_EQ(c.samples[static_cast<std::size_t>(kFrames + f)],
                  static_cast<double>(input[2 * static_cast<std::size_t>(f) + 1]))
            << f;
    }
    // Played: leading silence, then exactly the sound, then silence.
    const std::vector<float> out = files.played();
    std::size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) {
        ++first;
    }
    ASSERT_EQ(first % 2, 0u);
    ASSERT_GE(out.size(), first + 2 * kFrames);
    for (std::size_t f = 0; f < kFrames; ++f) {
        ASSERT_EQ(out[first + 2 * f], static_cast<float>(f + 1) / 1024.0f) << f;
        ASSERT_EQ(out[first + 2 * f + 1], static_cast<float>(f + 1) / 1024.0f + 1.0f) << f;
    }
    for (std::size_t i = first + 2 * kFrames; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0.0f) << i;
    }
}

TEST(BackgroundOnAlsa, DevicesOfTwoHostApisArePortAudiosBadCombination)
{
    const sonotest::AlsaFileDevice files;
    sonotest::JackDummyServer server(48000, "bgmix");
    const int jack = sonotest::jackDeviceIndex();
    ASSERT_GE(jack, 0);
    sonoStreamSetup setup{};
    setup.playSamples = planarBlock(4800, 1);
    setup.outChannels = 1;
    setup.outDevice = jack;
    setup.inChannels = 1;
    setup.inDevice = getDefaultInputDeviceID();
    setup.frames = 4800;
    setup.sampleRate = 48000;
    EXPECT_EQ(startBackgroundStream(&setup), paBadIODeviceCombination);
    int active = -1;
    int frames = -1;
    EXPECT_EQ(getBackgroundStreamStatus(&active, &frames), paNoError);
    EXPECT_EQ(active, 0);
}

class BackgroundOnJack : public ::testing::Test {
protected:
    void SetUp() override { device_ = sonotest::jackDeviceIndex(); }
    void TearDown() override { releaseBackgroundStream(); }
    sonoStreamSetup setupFor(int frames, int outChannels, int inChannels) const
    {
        sonoStreamSetup setup{};
        setup.playSamples = outChannels > 0 ? planarBlock(frames, outChannels) : nullptr;
        setup.outChannels = outChannels;
        setup.outDevice = device_;
        setup.inChannels = inChannels;
        setup.inDevice = device_;
        setup.frames = frames;
        setup.sampleRate = 48000;
        return setup;
    }
    sonotest::AlsaFileDevice files_;
    sonotest::JackDummyServer server_{48000, "sonobg"};
    int device_ = paNoDevice;
};

TEST_F(BackgroundOnJack, APlayRunsWhileTheCallerGoesOnAndStopsAtOnce)
{
    ASSERT_GE(device_, 0);
    const sonoStreamSetup setup = setupFor(3 * 48000, 2, 0);
    const auto start = Clock::now();
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const double started = secondsSince(start);
    int active = 0;
    int first = 0;
    int later = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(getBackgroundStreamStatus(&active, &first), paNoError);
    EXPECT_EQ(active, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(getBackgroundStreamStatus(&active, &later), paNoError);
    EXPECT_GT(later, first);
    EXPECT_LT(later, 3 * 48000);
    const auto stopping = Clock::now();
    EXPECT_EQ(stopBackgroundStream(), paNoError);
    const double stopped = secondsSince(stopping);
    EXPECT_EQ(getBackgroundStreamStatus(&active, &later), paNoError);
    EXPECT_EQ(active, 0);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    EXPECT_TRUE(c.samples.empty());
    EXPECT_EQ(c.report.frames, later);
    EXPECT_STREQ(c.report.hostApi, "JACK Audio Connection Kit");
    std::printf("background play on JACK: started in %.3f s, stopped in %.3f s\n", started, stopped);
    EXPECT_LT(started, 1.0); // a 3 s play returns long before its end
    EXPECT_LT(stopped, 1.0);
}

TEST_F(BackgroundOnJack, AStoppedRecordingKeepsTheFramesRecordedSoFar)
{
    ASSERT_GE(device_, 0);
    const sonoStreamSetup setup = setupFor(3 * 48000, 0, 2);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_EQ(stopBackgroundStream(), paNoError);
    int active = -1;
    int frames = -1;
    EXPECT_EQ(getBackgroundStreamStatus(&active, &frames), paNoError);
    const Collected c = collect();
    ASSERT_EQ(c.error, paNoError);
    EXPECT_EQ(c.frames, frames);
    EXPECT_EQ(c.channels, 2);
    EXPECT_EQ(c.report.frames, frames);
    std::printf("stopped after 1 s: %d frames\n", frames);
    EXPECT_GT(frames, 48000 / 2);
    EXPECT_LT(frames, 3 * 48000);
}

TEST_F(BackgroundOnJack, ASecondStartWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    ASSERT_GE(device_, 0);
    const sonoStreamSetup first = setupFor(48000 / 2, 1, 0);
    ASSERT_EQ(startBackgroundStream(&first), paNoError);
    const sonoStreamSetup second = setupFor(4800, 1, 0);
    EXPECT_EQ(startBackgroundStream(&second), SONO_STREAM_BUSY);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    EXPECT_EQ(c.report.frames, 48000 / 2);
    // A play has no input to overflow (whether the loaded server had an
    // xrun is not for a test to decide).
    EXPECT_EQ(c.report.overflows, 0);
}

// Runs in a child process: a lost JACK server changes the library for good.
int loseTheServerUnderABackgroundPlay()
{
    const sonotest::AlsaFileDevice files;
    sonotest::JackDummyServer server(48000, "bglost");
    sonoStreamSetup setup{};
    setup.frames = 5 * 48000;
    setup.playSamples = planarBlock(setup.frames, 2);
    setup.outChannels = 2;
    setup.outDevice = sonotest::jackDeviceIndex();
    setup.sampleRate = 48000;
    if (setup.outDevice < 0 || startBackgroundStream(&setup) != paNoError) {
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    server.stop(SIGKILL);
    const auto killed = Clock::now();
    int active = 1;
    int frames = 0;
    int code = paNoError;
    while ((code = getBackgroundStreamStatus(&active, &frames)) == paNoError && active == 1 &&
           secondsSince(killed) < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double late = secondsSince(killed);
    std::fprintf(stderr, "status %d %.3f s after the kill\n", code, late);
    if (code != paDeviceUnavailable || late > 3.0 || collect().error != paDeviceUnavailable) {
        return 3;
    }
    releaseBackgroundStream();
    return getdevicecount() >= 1 ? 0 : 4;
}

TEST(BackgroundLostJack, StatusReportsTheLossWithinThreeSeconds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(loseTheServerUnderABackgroundPlay()), ::testing::ExitedWithCode(0), "");
}

} // namespace
