// The duplex core driven directly, as PortAudio's audio thread calls it:
// channel maps on both sides (every channel not named silent), a looping
// play across its seam, and the refusals of a run's preparation.
#include "doubles_fixture.hpp"
#include "duplex_run.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A run over `play` (planar, `columns` wide) and/or a capture of `inColumns`.
struct Prepared {
    PaError code;
    // Owns the record that the callback gets as its user data, so it must outlive the callbacks.
    // Null after a refusal.
    std::shared_ptr<sono::DuplexRun> run;
    // The channels to open on the device. With a map this is the highest channel named, not the
    // number of columns.
    sono::StreamShape shape;
};

Prepared prepare(const std::vector<float> &play, int columns, int inColumns, int frames,
                 const sonoStreamOptions *options)
{
    sonoStreamSetup setup{};
    // The setup's pointer is not const, hence the cast. With no columns it is null, which leaves
    // the play side out.
    setup.playSamples = columns > 0 ? const_cast<float *>(play.data()) : nullptr;
    setup.outChannels = columns;
    setup.inChannels = inColumns;
    setup.frames = frames;
    setup.sampleRate = 48000;
    Prepared p{};
    p.code = sono::prepareDuplexRun(setup, options, {256, paClipOff, "duplex_core_test"}, &p.run, &p.shape);
    return p;
}

class DuplexCore : public DoublesTest {};

// Map entries count channels from 1, and entry i places column i. Frame 0 therefore becomes 0, 10,
// 0, 1: column 1 on channel 2 and column 0 on channel 4. The buffer has room for four frames but
// the play has three, so the last frame is silent and the callback answers paComplete. The -99
// fill exposes any sample left unwritten.
TEST_F(DuplexCore, PlayedColumnsLandOnTheirChannelsAndEveryOtherChannelIsSilent)
{
    // Column 0 (1, 2, 3) on channel 4, column 1 (10, 20, 30) on channel 2.
    const std::vector<float> play{1, 2, 3, 10, 20, 30};
    const int map[] = {4, 2};
    sonoStreamOptions options{};
    options.outChannelMap = map;
    options.blockSize = SONO_BLOCK_SIZE_DEFAULT;
    Prepared p = prepare(play, 2, 0, 3, &options);
    ASSERT_EQ(p.code, paNoError);
    EXPECT_EQ(p.shape.output.channels, 4);
    std::vector<float> out(4 * 4, -99.0f);
    EXPECT_EQ(sono::duplexCallback(nullptr, out.data(), 4, nullptr, 0, &p.run->record), paComplete);
    EXPECT_EQ(out, (std::vector<float>{0, 10, 0, 1, 0, 20, 0, 2, 0, 30, 0, 3, 0, 0, 0, 0}));
}

// Column 0 takes channel 3 (3, then 13) and column 1 takes channel 1 (1, then 11). The input
// arrives interleaved, but the capture is planar, so it reads 3, 13, 1, 11. Three channels are
// opened for two columns because the map names channel 3.
TEST_F(DuplexCore, RecordedColumnsAreTheNamedChannelsInTheirOrder)
{
    const int map[] = {3, 1};
    sonoStreamOptions options{};
    options.inChannelMap = map;
    options.blockSize = SONO_BLOCK_SIZE_DEFAULT;
    Prepared p = prepare({}, 0, 2, 2, &options);
    ASSERT_EQ(p.code, paNoError);
    EXPECT_EQ(p.shape.input.channels, 3);
    // Two frames of three channels: channel c of frame f is 10 f + c.
    const std::vector<float> in{1, 2, 3, 11, 12, 13};
    EXPECT_EQ(sono::duplexCallback(in.data(), nullptr, 2, nullptr, 0, &p.run->record), paComplete);
    const float *capture = p.run->capture;
    EXPECT_EQ(std::vector<float>(capture, capture + 4), (std::vector<float>{3, 13, 1, 11}));
}

// Three buffers of 4 frames take 12 frames from a play of 5. The seams fall inside the second and
// third buffers, so a restart that waited for a buffer's edge would show. Only full passes count:
// 12 / 5 gives 2.
TEST_F(DuplexCore, ALoopingPlayStartsOverSampleExactAcrossBuffers)
{
    const std::vector<float> play{1, 2, 3, 4, 5};
    sonoStreamOptions options{};
    options.loop = 1;
    options.blockSize = SONO_BLOCK_SIZE_DEFAULT;
    Prepared p = prepare(play, 1, 0, 5, &options);
    ASSERT_EQ(p.code, paNoError);
    std::vector<float> out;
    for (int buffer = 0; buffer < 3; ++buffer) {
        std::vector<float> part(4, -99.0f);
        EXPECT_EQ(sono::duplexCallback(nullptr, part.data(), 4, nullptr, 0, &p.run->record), paContinue);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
    EXPECT_EQ(sono::framesMoved(p.run->record), 12);
    EXPECT_EQ(sono::passesPlayed(p.run->record), 2);
    // After this the callback must no longer play: it fills its buffer with silence and answers
    // paAbort.
    sono::neutralise(p.run->record);
    std::vector<float> late(4, -99.0f);
    EXPECT_EQ(sono::duplexCallback(nullptr, late.data(), 4, nullptr, 0, &p.run->record), paAbort);
    EXPECT_EQ(late, std::vector<float>(4, 0.0f));
}

// How fast the callbacks' times advance against the frames tells a device
// with a clock from one without (a null sink takes frames at the machine's
// speed, and PortAudio's times of it mean nothing).
struct Pace {
    const char *name;
    int buffers;
    double secondsPerBuffer; // between two callbacks' currentTime
    bool clocked;
};

// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const Pace &p, std::ostream *os) { *os << p.name; }

class DuplexCorePace : public DuplexCore, public ::testing::WithParamInterface<Pace> {};

// The longest case plays 40 x 256 = 10240 frames, well within the 48000 prepared, so the sound
// does not end during the measurement.
TEST_P(DuplexCorePace, TellsAStreamThatRanAtItsClock)
{
    const Pace &pace = GetParam();
    const std::vector<float> play(48000, 0.25f);
    Prepared p = prepare(play, 1, 0, 48000, nullptr);
    ASSERT_EQ(p.code, paNoError);
    std::vector<float> out(256);
    for (int buffer = 0; buffer < pace.buffers; ++buffer) {
        PaStreamCallbackTimeInfo time{};
        time.currentTime = 100.0 + buffer * pace.secondsPerBuffer;
        time.outputBufferDacTime = time.currentTime + 0.01;
        (void)sono::duplexCallback(nullptr, out.data(), 256, &time, 0, &p.run->record);
    }
    EXPECT_EQ(sono::ranAtItsClock(p.run->record, 48000.0), pace.clocked);
}

// A buffer of 256 frames lasts about 5.33 ms at 48000 Hz. Forty buffers have 39 gaps, about 208 ms
// of sound: times that advance by 80 percent of that still count as a clock, while 39 x 0.1 ms =
// 3.9 ms does not. Two buffers give a single gap, too little to judge, so the answer stays true
// even though the time stood still.
INSTANTIATE_TEST_SUITE_P(Table, DuplexCorePace,
                         ::testing::Values(Pace{"RealTime", 40, 256.0 / 48000, true},
                                           Pace{"AFifthSlow", 40, 0.8 * 256.0 / 48000, true},
                                           Pace{"NoClock", 40, 0.0001, false},
                                           Pace{"TwoBuffersTellNothing", 2, 0.0, true}),
                         [](const auto &p) { return std::string(p.param.name); });

struct Refusal {
    const char *name;
    // One entry for each of the two played columns; empty means that no map is passed.
    std::vector<int> outMap;
    int inColumns;
    int loop;
    PaError code;
};

void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class DuplexCoreRefusal : public DuplexCore, public ::testing::WithParamInterface<Refusal> {};

// Both the code and the absence of traces matter: no run is handed out, and the log holds no
// PortAudio call, so there is nothing for the caller to undo.
TEST_P(DuplexCoreRefusal, ComesBeforePortAudioAndLeavesNothing)
{
    const Refusal &r = GetParam();
    const std::vector<float> play(4, 0.5f);
    sonoStreamOptions options{};
    options.outChannelMap = r.outMap.empty() ? nullptr : r.outMap.data();
    options.loop = r.loop;
    options.blockSize = SONO_BLOCK_SIZE_DEFAULT;
    const Prepared p = prepare(play, 2, r.inColumns, 2, &options);
    EXPECT_EQ(p.code, r.code);
    EXPECT_EQ(p.run, nullptr);
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
}

// Channels count from 1 and may be named only once, so 0, a negative number and a repeat are
// refused alike. A loop is refused as soon as there is an input column, even with a valid play
// side.
INSTANTIATE_TEST_SUITE_P(Table, DuplexCoreRefusal,
                         ::testing::Values(Refusal{"ChannelZero", {0, 1}, 0, 0, paInvalidChannelCount},
                                           Refusal{"ChannelRepeated", {2, 2}, 0, 0, paInvalidChannelCount},
                                           Refusal{"NegativeChannel", {1, -3}, 0, 0, paInvalidChannelCount},
                                           Refusal{"LoopWithInput", {}, 1, 1, paInvalidFlag}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
