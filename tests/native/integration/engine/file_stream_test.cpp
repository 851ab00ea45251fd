// File streams on real PortAudio over a JACK dummy server, where the writer
// and reader threads run beside the audio thread at the server's clock (the
// ThreadSanitizer build runs this test too): a recording of a given length
// holds every frame not dropped, while the caller looks at its latest frames
// (and a look after its end finds nothing, without an error);
// a played file is queued whole and ends the stream by itself.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Destination for readBlockStream: give sizes the vector for the frames on offer and returns its
// storage, so 480 frames of 2 channels get 960 doubles. The pointer holds only until the next give
// or the end of the Block.
struct Block {
    std::vector<double> values;
    static double *give(void *context, int frames, int channels)
    {
        auto &b = *static_cast<Block *>(context);
        b.values.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), 0.0);
        return b.values.data();
    }
};

class FileStreamOnJack : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() / ("sono-files-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        // The stream goes first, while its files and the server still exist; the members are
        // destroyed only after TearDown.
        releaseBackgroundStream();
        std::filesystem::remove_all(folder_);
    }
    static sonoStreamReport waitForIt()
    {
        int frames = 0;
        int channels = 0;
        // Starts at a value other than paNoError, so a call that left it untouched would fail the
        // check.
        int error = -1;
        sonoStreamReport report{};
        double *block = waitBackgroundStream(&frames, &channels, &report, &error);
        EXPECT_EQ(error, paNoError);
        // Samples of a file stream go to or come from disk, so no block is expected back and none
        // is freed here.
        EXPECT_EQ(block, nullptr);
        return report;
    }
    // Declared before the server, so the ALSA configuration is in place first and outlives it.
    sonotest::AlsaFileDevice files_;
    sonotest::JackDummyServer server_{48000, "sonofil"};
    std::filesystem::path folder_;
};

TEST_F(FileStreamOnJack, ARecordingOfAGivenLengthHoldsEveryFrameWhileTheCallerLooksAtTheLatest)
{
    const int device = sonotest::jackDeviceIndex();
    ASSERT_GE(device, 0);
    const std::string path = (folder_ / "take.wav").string();
    sonoFileStreamSetup setup{};
    setup.recordPath = path.c_str();
    setup.inChannels = 2;
    setup.inDevice = device;
    setup.outDevice = paNoDevice;
    setup.sampleRate = 48000;
    setup.frames = 24000;
    char *message = nullptr;
    ASSERT_EQ(startFileStream(&setup, nullptr, &message), paNoError);
    // The loop a user writes: a look while the status says it runs. The
    // stream may end between the status and the read, and after its end a
    // read still succeeds, with nothing.
    int active = 1;
    int looks = 0;
    while (active != 0) {
        Block latest;
        int read = 0;
        ASSERT_EQ(readBlockStream(480, Block::give, &latest, &read), paNoError);
        EXPECT_LE(read, 480);
        ++looks;
        int frames = 0;
        ASSERT_EQ(getBackgroundStreamStatus(&active, &frames), paNoError);
    }
    Block after;
    int read = -1;
    EXPECT_EQ(readBlockStream(480, Block::give, &after, &read), paNoError);
    EXPECT_EQ(read, 0);
    EXPECT_TRUE(after.values.empty());
    const sonoStreamReport report = waitForIt();
    EXPECT_EQ(report.framesMoved, 24000);
    sonoSoundFileInfo info{};
    ASSERT_EQ(describeSoundFile(path.c_str(), &info, &message), paNoError);
    EXPECT_EQ(info.frames, 24000 - report.dropped);
    EXPECT_EQ(info.channels, 2);
    std::printf("a 0.5 s recording on JACK: %d looks at its latest frames, %lld dropped\n", looks,
                report.dropped);
}

TEST_F(FileStreamOnJack, APlayedFileIsQueuedWholeAndEndsTheStream)
{
    const int device = sonotest::jackDeviceIndex();
    ASSERT_GE(device, 0);
    const std::string path = (folder_ / "stimulus.flac").string();
    std::vector<double> samples(2 * 12000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A ramp from 0 to 199/400 = 0.4975, well inside full scale, so nothing clips when the
        // file is written.
        samples[i] = static_cast<double>(i % 200) / 400.0;
    }
    char *message = nullptr;
    ASSERT_EQ(writeSoundFile(path.c_str(), samples.data(), 12000, 2, 48000, SONO_BITS_DEFAULT, &message),
              paNoError);
    // Neither rate nor length is set here; the report's 48000 Hz and 12000 frames can only come
    // from the file.
    sonoFileStreamSetup setup{};
    setup.playPath = path.c_str();
    setup.outDevice = device;
    setup.inDevice = paNoDevice;
    ASSERT_EQ(startFileStream(&setup, nullptr, &message), paNoError);
    const sonoStreamReport report = waitForIt();
    EXPECT_EQ(report.written, 12000);
    // Nothing left in the queue shows that the stream ended after playing the file out, not merely
    // after reading it.
    EXPECT_EQ(report.queued, 0);
    EXPECT_EQ(report.sampleRate, 48000.0);
}

} // namespace
