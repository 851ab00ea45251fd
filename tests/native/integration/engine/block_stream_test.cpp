// The block stream on real PortAudio: on a JACK dummy server with PortAudio's
// outputs connected to its inputs, blocks written while the test thread reads
// come back exactly, in order, while the audio thread runs the queues (the
// ThreadSanitizer build runs this test too); sounds placed while the stream
// runs come back as their exact sum on top of the queue, while the test
// thread schedules, cancels and asks for the report.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Planar frames x 2 of frame numbers: channel 1 counts from `first` + 1 over
// 65536 (exact in 32-bit floats, never 0), channel 2 is its negative.
std::vector<double> numberedFrames(int first, int frames)
{
    std::vector<double> block(static_cast<std::size_t>(2 * frames));
    for (int f = 0; f < frames; ++f) {
        const double value = (first + f + 1) / 65536.0;
        block[static_cast<std::size_t>(f)] = value;
        block[static_cast<std::size_t>(frames + f)] = -value;
    }
    return block;
}

// Appends every frame read to `heard`, interleaved.
struct Heard {
    std::vector<double> block;
    std::vector<double> frames; // interleaved
    static double *give(void *context, int count, int channels)
    {
        auto &h = *static_cast<Heard *>(context);
        h.block.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(channels), 0.0);
        return h.block.data();
    }
    void keep(int count)
    {
        for (int f = 0; f < count; ++f) {
            frames.push_back(block[static_cast<std::size_t>(f)]);
            frames.push_back(block[static_cast<std::size_t>(count + f)]);
        }
    }
    // Waits for the stream's end and keeps the frames it left unread.
    void waitAndKeepTheRest(sonoStreamReport *report)
    {
        int count = 0;
        int channels = 0;
        int error = -1;
        double *rest = waitBackgroundStream(&count, &channels, report, &error);
        ASSERT_EQ(error, paNoError);
        if (rest != nullptr) {
            block.assign(rest, rest + 2 * count);
            keep(count);
            MyHeapFree(rest, "test", __LINE__);
        }
    }
};

class BlockStreamOnJack : public ::testing::Test {
protected:
    void TearDown() override { releaseBackgroundStream(); }
    sonotest::AlsaFileDevice files_;
    sonotest::JackDummyServer server_{48000, "sonoblk"};
};

TEST_F(BlockStreamOnJack, BlocksWrittenWhileTheCallerReadsComeBackExactlyInOrder)
{
    const int device = sonotest::jackDeviceIndex();
    ASSERT_GE(device, 0);
    const sonoBlockStreamSetup setup{2, device, 2, device, 48000, 0.5, 0};
    ASSERT_EQ(openBlockStream(&setup, nullptr), paNoError);
    ASSERT_TRUE(server_.waitForPortAudioConnection(":in_0")) << server_.output();
    for (int n = 0; n < 2; ++n) {
        const std::string connect =
            "jack_connect PortAudio:out_" + std::to_string(n) + " PortAudio:in_" + std::to_string(n);
        ASSERT_EQ(std::system(connect.c_str()), 0) << connect;
    }
    // 40 blocks of 1200 frames, then room for the way round the loop.
    const int blocks = 40;
    const int frames = 1200;
    Heard heard;
    for (int b = 0; b < blocks + 10; ++b) {
        const std::vector<double> block =
            b < blocks ? numberedFrames(b * frames, frames) : std::vector<double>(2 * frames, 0.0);
        int written = 0;
        ASSERT_EQ(writeBlockStream(block.data(), frames, 2, &written), paNoError);
        ASSERT_EQ(written, frames);
        int read = 0;
        ASSERT_EQ(readBlockStream(-1, Heard::give, &heard, &read), paNoError);
        heard.keep(read);
    }
    sonoStreamReport report{};
    ASSERT_NO_FATAL_FAILURE(heard.waitAndKeepTheRest(&report));
    EXPECT_EQ(report.written, (blocks + 10) * frames);
    EXPECT_EQ(report.dropped, 0);
    std::size_t first = 0;
    while (first < heard.frames.size() && heard.frames[first] == 0.0) {
        first += 2;
    }
    ASSERT_LT(first, heard.frames.size());
    if (report.underflows + report.overflows != 0) {
        GTEST_SKIP() << "the server missed deadlines (a loaded machine): no exact comparison";
    }
    ASSERT_GE(heard.frames.size(), first + 2 * blocks * frames);
    for (int f = 0; f < blocks * frames; ++f) {
        const double value = (f + 1) / 65536.0;
        ASSERT_EQ(heard.frames[first + 2 * static_cast<std::size_t>(f)], value) << f;
        ASSERT_EQ(heard.frames[first + 2 * static_cast<std::size_t>(f) + 1], -value) << f;
    }
    EXPECT_EQ(report.starved, 0);
    EXPECT_GT(static_cast<long long>(first / 2), report.firstWritten); // the way round the loop
}

// A sound of `frames` x 2 on a 2^-12 grid, planar: small values whose sums
// are exact in 32-bit floats, never 0.
std::vector<double> gridSound(int seed, int frames)
{
    std::vector<double> sound(static_cast<std::size_t>(2 * frames));
    for (int f = 0; f < frames; ++f) {
        const double value = ((seed * 7 + f) % 31 + 1) / 4096.0;
        sound[static_cast<std::size_t>(f)] = value;
        sound[static_cast<std::size_t>(frames + f)] = -value;
    }
    return sound;
}

TEST_F(BlockStreamOnJack, SoundsPlacedWhileItRunsComeBackAsTheirExactSum)
{
    const int device = sonotest::jackDeviceIndex();
    ASSERT_GE(device, 0);
    const sonoBlockStreamSetup setup{2, device, 2, device, 48000, 0.5, 0};
    ASSERT_EQ(openBlockStream(&setup, nullptr), paNoError);
    ASSERT_TRUE(server_.waitForPortAudioConnection(":in_0")) << server_.output();
    for (int n = 0; n < 2; ++n) {
        const std::string connect =
            "jack_connect PortAudio:out_" + std::to_string(n) + " PortAudio:in_" + std::to_string(n);
        ASSERT_EQ(std::system(connect.c_str()), 0) << connect;
    }
    const int frames = 1200;
    const int length = 3000; // longer than the spacing: they overlap
    std::vector<long long> starts;
    std::vector<int> seeds;
    Heard heard;
    const std::vector<double> silence(2 * frames, 0.0);
    for (int b = 0; b < 60; ++b) {
        int written = 0;
        ASSERT_EQ(writeBlockStream(silence.data(), frames, 2, &written), paNoError);
        if (b % 2 == 0 && b < 50) {
            const std::vector<double> sound = gridSound(b, length);
            sonoSoundPlacement placement{};
            placement.samples = sound.data();
            placement.frames = length;
            placement.columns = 2;
            placement.gain = 1.0;
            placement.at = SONO_AT_NOW;
            long long id = 0;
            long long start = -1;
            long long needed = -1;
            ASSERT_EQ(scheduleSoundByHandle(SONO_IMPLICIT_STREAM, &placement, &id, &start, &needed),
                      paNoError);
            starts.push_back(start);
            seeds.push_back(b);
            // Every fifth time one more is placed far ahead and cancelled: it never plays.
            if (b % 10 == 4) {
                placement.at = SONO_AT_FRAME;
                placement.frame = start + 10 * 48000;
                ASSERT_EQ(scheduleSoundByHandle(SONO_IMPLICIT_STREAM, &placement, &id, &start, &needed),
                          paNoError);
                ASSERT_EQ(cancelSoundByHandle(SONO_IMPLICIT_STREAM, id, -1.0), paNoError);
            }
        }
        sonoMixerStatus status{};
        ASSERT_EQ(getMixerReportByHandle(SONO_IMPLICIT_STREAM, &status, nullptr, 0), paNoError);
        int read = 0;
        ASSERT_EQ(readBlockStream(-1, Heard::give, &heard, &read), paNoError);
        heard.keep(read);
    }
    sonoStreamReport report{};
    ASSERT_NO_FATAL_FAILURE(heard.waitAndKeepTheRest(&report));
    if (report.underflows + report.overflows != 0) {
        GTEST_SKIP() << "the server missed deadlines (a loaded machine): no exact comparison";
    }
    const long long end = *std::max_element(starts.begin(), starts.end()) + length;
    std::vector<double> expected(static_cast<std::size_t>(2 * end), 0.0);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::vector<double> sound = gridSound(seeds[k], length);
        for (int f = 0; f < length; ++f) {
            const auto at = static_cast<std::size_t>(starts[k] + f);
            expected[2 * at] += sound[static_cast<std::size_t>(f)];
            expected[2 * at + 1] += sound[static_cast<std::size_t>(length + f)];
        }
    }
    std::size_t first = 0;
    while (first < heard.frames.size() && heard.frames[first] == 0.0) {
        first += 2;
    }
    const long long delay = static_cast<long long>(first / 2) - starts.front();
    ASSERT_GE(delay, 0);
    ASSERT_GE(heard.frames.size(), static_cast<std::size_t>(2 * (end + delay)));
    for (long long f = 0; f < end; ++f) {
        const auto at = static_cast<std::size_t>(f + delay);
        ASSERT_EQ(heard.frames[2 * at], static_cast<float>(expected[2 * static_cast<std::size_t>(f)])) << f;
        ASSERT_EQ(heard.frames[2 * at + 1], static_cast<float>(expected[2 * static_cast<std::size_t>(f) + 1]))
            << f;
    }
}

} // namespace
