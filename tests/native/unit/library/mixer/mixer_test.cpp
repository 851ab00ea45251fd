// The mixer on a stream driven buffer by buffer: exact sums at exact frames
// across buffers and chunks, routing and gains, overs, refusals of late
// and malformed sounds, "now" and "after", cancels, fades, stops, and the
// report of what played when.
#include "doubles_fixture.hpp"
#include "mixer.hpp"
#include "mixer_harness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using mixertest::addExpected;
using mixertest::clockAt;
using mixertest::gridSound;
using mixertest::kRate;
using mixertest::Stream;
using sono::Mixer;
using sono::MixerConfig;
using sono::MixerError;
using sono::SoundOutcome;
using sono::SoundRouting;
using sono::StartAt;

using MixerTest = DoublesTest;

// Capacity is how many sounds the mixer can hold at once. The default of 256 is ample for the
// tests that don't exercise that limit; those that do pass their own value. A block of 0 stands
// for a stream with no configured buffer length, and 0 channels gives a mixer that is not valid.
MixerConfig config(std::size_t channels, std::size_t block, std::size_t capacity = 256)
{
    MixerConfig c;
    c.streamChannels = channels;
    c.sampleRate = kRate;
    c.blockFrames = block;
    c.capacity = capacity;
    return c;
}

// One sound to schedule. The map has one entry per column, each naming the stream channel that
// column is added to, so {1, 0} swaps two columns and {0, 0} adds both onto channel 0. The frame
// in at counts from the start of the stream.
struct SoundCase {
    std::size_t frames;
    std::vector<std::size_t> map; // its width is the sound's column count
    double gain;
    std::int64_t at;
};

// One stream set-up with its sounds. In every case run is a whole number of blocks, for example
// 768 = 3 x 256, so the stream stops at the end of a buffer.
struct SumCase {
    const char *name;
    std::size_t channels;
    std::size_t block;
    bool queued; // the queue holds grid values under the sounds
    std::vector<SoundCase> sounds;
    std::int64_t run; // frames to run
};

TEST_F(MixerTest, EverySoundIsAddedAtItsExactFramesOnItsChannelsWithItsGain)
{
    // The comparison below is exact, so sums must not depend on the order of addition. The gains
    // 0.25, 0.5, 1 and 2 are powers of two and only shift the exponent. The gain 0.3 has no exact
    // binary form, so its case uses one sound over a silent queue, where nothing else is added to
    // the rounded product.
    const SumCase cases[] = {
        {"a sound starting mid-buffer", 2, 256, false, {{100, {0, 1}, 1.0, 100}}, 512},
        {"a sound across a buffer boundary", 2, 256, false, {{300, {0, 1}, 1.0, 250}}, 768},
        {"a sound spanning many buffers", 2, 64, false, {{5000, {0, 1}, 1.0, 37}}, 5120},
        {"a sound at frame 0 that ends at a buffer's end", 1, 128, false, {{256, {0}, 1.0, 0}}, 512},
        {"a sound of one frame at the last frame of a buffer", 1, 128, false, {{1, {0}, 1.0, 127}}, 256},
        {"buffers longer than a chunk", 2, 3000, false, {{2500, {1, 0}, 1.0, 1000}}, 6000},
        {"overlapping sounds summed over the queue's frames",
         2,
         256,
         true,
         {{400, {0, 1}, 1.0, 10}, {100, {1}, 0.5, 300}, {50, {0, 0}, 2.0, 305}},
         1024},
        {"one column on channel 3 of 8", 8, 256, true, {{700, {2}, 1.0, 123}}, 1024},
        {"columns swapped, and two columns onto one channel",
         4,
         100,
         false,
         {{250, {3, 0}, 1.0, 50}, {180, {1, 1}, 0.25, 77}},
         400},
        {"a gain that rounds, alone", 1, 64, false, {{200, {0}, 0.3, 5}}, 256},
        {"sounds at the same frame",
         2,
         32,
         false,
         {{40, {0}, 1.0, 64}, {40, {0}, 1.0, 64}, {8, {1}, 1.0, 64}},
         128},
        {"a sound running past the frames played", 1, 64, false, {{500, {0}, 1.0, 100}}, 256},
    };
    for (const SumCase &c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(config(c.channels, c.block));
        ASSERT_TRUE(mixer.valid());
        Stream stream(mixer, c.channels, c.block);
        // The frames are interleaved, so frame f of channel c sits at f * channels + c. The vector
        // covers just the frames run; in the last case the sound spans 100 to 600 but only the
        // part before frame 256 is compared.
        std::vector<float> expected(static_cast<std::size_t>(c.run) * c.channels, 0.0f);
        if (c.queued) {
            for (std::size_t k = 0; k < expected.size(); ++k) {
                // Seed 99 keeps the queue's values apart from those of the sounds, which use seeds
                // 1 and up.
                expected[k] = static_cast<float>(mixertest::gridValue(99, k, 0));
            }
            // The queue must be set while expected still holds the bare queue values. Further down
            // the sounds are added to expected, and setting it after that would count them twice.
            stream.setQueue(expected);
        }
        std::vector<std::int64_t> ids;
        for (std::size_t s = 0; s < c.sounds.size(); ++s) {
            const SoundCase &sound = c.sounds[s];
            const std::vector<double> y = gridSound(s + 1, sound.frames, sound.map.size());
            const auto r = mixer.schedule(y.data(), sound.frames, sound.map.size(),
                                          SoundRouting{sound.map.data(), sound.map.size(), sound.gain},
                                          StartAt::at(sound.at));
            ASSERT_EQ(r.error, MixerError::None);
            EXPECT_EQ(r.startFrame, sound.at);
            // Each case has a fresh mixer, so ids start again at 1 and follow the order of
            // scheduling, not of start frames.
            EXPECT_EQ(r.id, static_cast<std::int64_t>(s + 1));
            ids.push_back(r.id);
            addExpected(expected, c.channels, y, sound.frames, sound.map, sound.gain, sound.at);
        }
        stream.runTo(c.run);
        // Guards the iterator arithmetic below, which would run past the end if fewer frames had
        // been played.
        ASSERT_GE(stream.out().size(), expected.size());
        const std::vector<float> played(stream.out().begin(),
                                        stream.out().begin() + static_cast<std::ptrdiff_t>(expected.size()));
        EXPECT_EQ(played, expected);
        for (std::size_t s = 0; s < c.sounds.size(); ++s) {
            const sono::SoundReport *report = mixer.report(ids[s]);
            ASSERT_NE(report, nullptr);
            const std::int64_t end = c.sounds[s].at + static_cast<std::int64_t>(c.sounds[s].frames);
            EXPECT_EQ(report->startFrame, c.sounds[s].at);
            EXPECT_NEAR(report->onsetTime, clockAt(c.sounds[s].at), 1e-9);
            // The end frame is exclusive, so a sound is over once the next frame to be played has
            // reached it. The sound at 250 with 300 frames ends at 550, inside the 768 frames run,
            // and is Played; the one at 100 with 500 frames ends at 600, after 256, and is still
            // Playing with no end to check.
            if (end <= stream.next()) {
                EXPECT_EQ(report->outcome, SoundOutcome::Played);
                EXPECT_EQ(report->endFrame, end);
                EXPECT_NEAR(report->endTime, clockAt(end), 1e-9);
            } else {
                EXPECT_EQ(report->outcome, SoundOutcome::Playing);
            }
            EXPECT_FALSE(report->xrun);
        }
    }
}

TEST_F(MixerTest, FloatSoundsAndManySoundsAtShuffledFramesLandExactly)
{
    constexpr std::size_t channels = 4;
    constexpr std::size_t block = 96;
    // All 3000 sounds are scheduled before the first buffer runs, so no slot comes back in between
    // and the capacity must be at least 3000.
    Mixer mixer(config(channels, block, 4096));
    Stream stream(mixer, channels, block);
    const std::int64_t run = 48000;
    std::vector<float> expected(static_cast<std::size_t>(run) * channels, 0.0f);
    // A fixed seed repeats the same sounds on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> start(0, run - 1);
    std::uniform_int_distribution<std::size_t> length(1, 700);
    std::uniform_int_distribution<std::size_t> channel(0, channels - 1);
    for (std::size_t s = 0; s < 3000; ++s) {
        const std::size_t frames = length(random);
        const std::vector<std::size_t> map{channel(random)};
        const std::vector<double> y = gridSound(s, frames, 1);
        // The float copy goes to the mixer for odd sounds, while the expected sums are always
        // built from the doubles. Both element types therefore have to give identical output.
        const std::vector<float> yf(y.begin(), y.end());
        const std::int64_t at = start(random);
        const auto r =
            s % 2 == 0
                ? mixer.schedule(y.data(), frames, 1, SoundRouting{map.data(), 1, 1.0}, StartAt::at(at))
                : mixer.schedule(yf.data(), frames, 1, SoundRouting{map.data(), 1, 1.0}, StartAt::at(at));
        ASSERT_EQ(r.error, MixerError::None);
        addExpected(expected, channels, y, frames, map, 1.0, at);
    }
    // A sound can start as late as frame 47999 and last 700 frames, so the latest possible end is
    // 48699. Running 800 frames more than run lets every sound finish, which the Played checks
    // below need.
    stream.runTo(run + 800);
    const std::vector<float> played(stream.out().begin(),
                                    stream.out().begin() + static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(played, expected);
    ASSERT_TRUE(mixer.playedAllUpTo(mixer.lastId()));
    for (const sono::SoundReport &report : mixer.reports()) {
        EXPECT_EQ(report.outcome, SoundOutcome::Played) << report.id;
        EXPECT_EQ(report.endFrame, report.startFrame + report.frames) << report.id;
    }
}

TEST_F(MixerTest, OversCountTheSummedSamplesBeyondFullScaleThatASoundReachedAndNothingIsClipped)
{
    struct Case {
        const char *name;
        float queued;   // on both channels, every frame
        double sample;  // the sound's every sample
        std::size_t to; // the sound's channel (of 2)
        std::int64_t overs;
        float summed;
    };
    // The sound covers frames 3 to 12, that is 10 samples on one channel. A sum of 0.75 + 0.5 =
    // 1.25 is over in all 10, while 0.5 + 0.5 = 1.0 is over in none. In the fourth case the
    // queue's 1.5 is over full scale everywhere, yet just the 10 samples the sound was added to
    // count, since 1.5 - 0.25 = 1.25 is still over.
    const Case cases[] = {
        {"above +1", 0.75f, 0.5, 0, 10, 1.25f},
        {"below -1", -0.75f, -0.5, 1, 10, -1.25f},
        {"exactly 1 is not beyond", 0.5f, 0.5, 0, 0, 1.0f},
        {"a loud queue where no sound reaches is not counted", 1.5f, -0.25, 0, 10, 1.25f},
        {"nothing over", 0.25f, 0.25, 1, 0, 0.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(config(2, 4));
        Stream stream(mixer, 2, 4);
        // 64 samples are 32 frames of 2 channels, exactly the 8 buffers of 4 frames run below, so
        // the queue never runs dry before the checks.
        stream.setQueue(std::vector<float>(64, c.queued));
        const std::vector<double> y(10, c.sample);
        const std::vector<std::size_t> map{c.to};
        ASSERT_EQ(mixer.schedule(y.data(), 10, 1, SoundRouting{map.data(), 1, 1.0}, StartAt::at(3)).error,
                  MixerError::None);
        stream.buffers(8);
        EXPECT_EQ(mixer.position().overs, c.overs);
        // Frames 3 and 12 are the sound's first and last, and frame 13 is the first after it. The
        // other channel, 1 - c.to, must keep the bare queue value. A sum of 1.25 read back
        // unchanged shows that nothing was clipped. All values are exact in binary, so plain
        // equality works.
        EXPECT_EQ(stream.at(3, c.to), c.summed);
        EXPECT_EQ(stream.at(12, c.to), c.summed);
        EXPECT_EQ(stream.at(13, c.to), c.queued);
        EXPECT_EQ(stream.at(3, 1 - c.to), c.queued);
    }
}

TEST_F(MixerTest, MalformedSoundsAreRefusedByNameAndUseNoId)
{
    // Frames times columns is at most 20 in every case that passes these samples, so each refusal
    // comes from the one fault its case names and not from reading beyond the data.
    const std::vector<double> y(20, 0.25);
    const std::vector<std::size_t> two{0, 1};
    // The mixer below has 3 channels, numbered 0 to 2, so channel 3 is the first one out of range.
    const std::vector<std::size_t> beyond{0, 3};
    struct Case {
        const char *name;
        const double *samples;
        std::size_t frames;
        std::size_t columns;
        SoundRouting routing;
        StartAt at;
        MixerError error;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // An empty routing has no map, and the columns then go to the channels in order, so 4 columns
    // don't fit on 3 channels. For the last case, max - 5 plus 10 frames would overflow a signed
    // 64-bit frame number, so the end has to be checked without computing a sum that wraps.
    const Case cases[] = {
        {"no samples", nullptr, 10, 2, {}, StartAt::at(0), MixerError::InvalidSound},
        {"no frames", y.data(), 0, 2, {}, StartAt::at(0), MixerError::InvalidSound},
        {"no columns", y.data(), 10, 0, {}, StartAt::at(0), MixerError::InvalidSound},
        {"a NaN gain", y.data(), 10, 2, {nullptr, 0, nan}, StartAt::at(0), MixerError::InvalidGain},
        {"an infinite gain", y.data(), 10, 2, {nullptr, 0, -inf}, StartAt::at(0), MixerError::InvalidGain},
        {"a map narrower than the sound",
         y.data(),
         5,
         4,
         {two.data(), 2, 1.0},
         StartAt::at(0),
         MixerError::MapWidth},
        {"a map wider than the sound",
         y.data(),
         20,
         1,
         {two.data(), 2, 1.0},
         StartAt::at(0),
         MixerError::MapWidth},
        {"a mapped channel beyond the stream",
         y.data(),
         10,
         2,
         {beyond.data(), 2, 1.0},
         StartAt::at(0),
         MixerError::ChannelOutOfRange},
        {"more columns than channels, unmapped",
         y.data(),
         5,
         4,
         {},
         StartAt::at(0),
         MixerError::ChannelOutOfRange},
        {"a negative frame", y.data(), 10, 2, {}, StartAt::at(-1), MixerError::InvalidFrame},
        {"an end past 2^63", y.data(), 10, 2, {}, StartAt::at(max - 5), MixerError::InvalidFrame},
    };
    Mixer mixer(config(3, 64));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = mixer.schedule(c.samples, c.frames, c.columns, c.routing, c.at);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.id, 0);
        EXPECT_EQ(r.startFrame, -1);
        // Each refusal must have a text of its own; the compared string is the fallback for a code
        // without one.
        EXPECT_STRNE(sono::mixerErrorText(r.error), "unknown mixer error");
    }
    EXPECT_EQ(mixer.lastId(), 0);
    // The largest accepted end is max itself: max - 10 plus 10 frames. The id is 1 because none of
    // the refusals above used one up.
    EXPECT_EQ(mixer.schedule(y.data(), 10, 2, {}, StartAt::at(max - 10)).id, 1);
    // The count is of all live blocks, so it also shows that the refused sounds left nothing
    // behind. The accepted sound was given no map, yet one is stored for it.
    EXPECT_EQ(emuhost::heap().live, 2) << "its samples and its map";
}

TEST_F(MixerTest, ASoundBeyondTheCapacityOrTheHeapIsRefusedAndTheSlotComesBack)
{
    // Two slots: one sound plays at once and one waits at frame 100, so the third finds no room
    // although the heap still has memory.
    Mixer mixer(config(1, 8, 2));
    Stream stream(mixer, 1, 8);
    const std::vector<double> y(4, 0.5);
    EXPECT_EQ(mixer.schedule(y.data(), 4, 1, {}, StartAt::at(0)).error, MixerError::None);
    EXPECT_EQ(mixer.schedule(y.data(), 4, 1, {}, StartAt::at(100)).error, MixerError::None);
    EXPECT_EQ(mixer.schedule(y.data(), 4, 1, {}, StartAt::at(200)).error, MixerError::Full);
    stream.buffer(); // the first sound plays out and comes back
    EXPECT_EQ(mixer.schedule(y.data(), 4, 1, {}, StartAt::at(200)).error, MixerError::None);

    // With both slots taken by the sounds at 100 and 200, the answer is still Full even though the
    // heap would refuse as well. The slot is claimed before any memory is asked for.
    emuhost::heap().refuseSource = "mixer_sound";
    EXPECT_EQ(mixer.schedule(y.data(), 4, 1, {}, StartAt::at(300)).error, MixerError::Full);
    // This plays out the sound at 100 to 103 and frees its slot, so the next schedule gets as far
    // as the allocation and fails there instead.
    stream.runTo(120);
    const auto refused = mixer.schedule(y.data(), 4, 1, {}, StartAt::at(300));
    EXPECT_EQ(refused.error, MixerError::NoMemory);
    EXPECT_EQ(mixer.lastId(), 3);
    emuhost::heap().refuseSource.clear();
    // The sound at 200 still holds one of the two slots, so this succeeds only if the failed
    // allocation gave the other one back. The id 4 follows 3 directly, so the failure used none.
    EXPECT_EQ(mixer.schedule(y.data(), 4, 1, {}, StartAt::at(300)).id, 4);

    // A mixer without channels is not valid but can still be called; it answers each schedule with
    // NoMemory rather than touching storage it doesn't have.
    Mixer shapeless(config(0, 8));
    EXPECT_FALSE(shapeless.valid());
    EXPECT_EQ(shapeless.schedule(y.data(), 4, 1, {}, StartAt::at(0)).error, MixerError::NoMemory);
}

TEST_F(MixerTest, StartsAreResolvedAndLateOnesRefusedWithTheFrameTheyWouldNeed)
{
    struct Step {
        std::int64_t runTo; // frames run before the schedule
        StartAt at;         // the schedule
        std::size_t frames; // of the sound
        MixerError error;   // its answer
        std::int64_t frame; // the start, or the frame needed when refused
    };
    struct Case {
        const char *name;
        std::size_t block; // of the config; buffers are 64 frames
        std::vector<Step> steps;
    };
    // With blocks of 64, now gives 0 + 2 x 64 = 128 before any buffer and 192 + 128 = 320 after
    // three. With no configured block and no buffer yet there is no length to add, so it gives 0;
    // after one buffer of 64 it gives 64 + 128 = 192. After takes the later of the chain's end and
    // its argument: after(500) waits past the end at 150, and after(20) follows the end at 510.
    const Case cases[] = {
        {"an exact frame, the first free one, and one before it",
         64,
         {{0, StartAt::at(0), 10, MixerError::None, 0},
          {128, StartAt::at(127), 10, MixerError::TooLate, 128},
          {128, StartAt::at(128), 10, MixerError::None, 128}}},
        {"now is the first free frame plus two blocks",
         64,
         {{0, StartAt::now(), 10, MixerError::None, 128}, {192, StartAt::now(), 10, MixerError::None, 320}}},
        {"now without a configured block takes the latest buffer's",
         0,
         {{0, StartAt::now(), 10, MixerError::None, 0}, {64, StartAt::now(), 10, MixerError::None, 192}}},
        {"after chains sounds gaplessly, and waits for a longer queue",
         64,
         {{0, StartAt::after(0), 100, MixerError::None, 0},
          {0, StartAt::after(0), 50, MixerError::None, 100},
          {0, StartAt::after(500), 10, MixerError::None, 500},
          {0, StartAt::after(20), 10, MixerError::None, 510}}},
        {"after a chain that has already been handed over is late",
         64,
         {{0, StartAt::after(0), 30, MixerError::None, 0},
          {128, StartAt::after(40), 10, MixerError::TooLate, 128}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(config(1, c.block));
        Stream stream(mixer, 1, 64);
        std::vector<float> expected;
        // The seed moves on for refused steps too, so every sound has its own samples and a
        // refused one that played anyway would show up.
        std::uint64_t seed = 1;
        for (const Step &step : c.steps) {
            stream.runTo(step.runTo);
            const std::vector<double> y = gridSound(seed++, step.frames, 1);
            const auto r = mixer.schedule(y.data(), step.frames, 1, {}, step.at);
            EXPECT_EQ(r.error, step.error);
            if (step.error == MixerError::None) {
                EXPECT_EQ(r.startFrame, step.frame);
                // Resizing could also shrink the vector, so the accepted sounds of a case must be
                // listed in order of their end frames. One ending earlier than its predecessor
                // would cut off part of what is expected.
                expected.resize(static_cast<std::size_t>(r.startFrame) + step.frames, 0.0f);
                addExpected(expected, 1, y, step.frames, {0}, 1.0, r.startFrame);
            } else {
                EXPECT_EQ(r.neededFrame, step.frame);
            }
        }
        stream.runTo(static_cast<std::int64_t>(expected.size()));
        // The stream plays whole buffers and may already be further on than the last sound's end.
        // In the chaining case 520 expected frames are played as 576, and the rest must be
        // silence.
        expected.resize(stream.out().size(), 0.0f);
        // Everything accepted plays exactly where it was placed, on top of
        // what had already played.
        EXPECT_EQ(stream.out(), expected);
    }
}

class PlayingSounds : public DoublesTest {
protected:
    // Four sounds of constant 1/4 on one channel each of a 4-channel
    // stream: 0 and 1 start at 0, 2 and 3 at frame 1000; each is 600
    // frames long. Buffers of 64 frames; 128 run.
    void SetUp() override
    {
        // The base set-up comes first so that the doubles are in place before the mixer and stream
        // are built on them.
        DoublesTest::SetUp();
        mixer_ = std::make_unique<Mixer>(config(4, 64));
        stream_ = std::make_unique<Stream>(*mixer_, 4, 64);
        const std::vector<double> y(600, 0.25);
        for (std::size_t s = 0; s < 4; ++s) {
            const std::vector<std::size_t> map{s};
            ids_[s] = mixer_
                          ->schedule(y.data(), 600, 1, SoundRouting{map.data(), 1, 1.0},
                                     StartAt::at(s < 2 ? 0 : 1000))
                          .id;
        }
        // Frame 128 leaves sounds 0 and 1 in the middle of playing and 2 and 3 still waiting, and
        // it is the first frame of the next buffer. The tests rely on all three.
        stream_->runTo(128);
    }
    void TearDown() override
    {
        // The stream was built on a reference to the mixer, so it goes first. Both must be gone
        // before the base class takes down the doubles they use.
        stream_.reset();
        mixer_.reset();
        DoublesTest::TearDown();
    }
    // Dereferences without a check, so it is only for the four sounds of the set-up, whose ids the
    // mixer still knows after they end.
    const sono::SoundReport &report(std::size_t s) { return *mixer_->report(ids_[s]); }

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<Stream> stream_;
    std::int64_t ids_[4] = {};
};

TEST_F(PlayingSounds, ACancelRemovesOnlyASoundNotStartedAndFreesItsStorage)
{
    // Taken before the cancel, so that the difference further down is just the storage of the
    // cancelled sound.
    const int live = emuhost::heap().live;
    EXPECT_EQ(mixer_->cancel(ids_[2]), MixerError::None);
    EXPECT_EQ(report(2).outcome, SoundOutcome::Cancelled);
    struct Case {
        const char *name;
        std::int64_t id;
        MixerError error;
    };
    // The set-up handed out ids 1 to 4, so 5 is the first one never returned.
    const Case cases[] = {
        {"a playing sound", ids_[0], MixerError::AlreadyStarted},
        {"a cancelled sound", ids_[2], MixerError::AlreadyEnded},
        {"id 0", 0, MixerError::NoSuchSound},
        {"an id never returned", 5, MixerError::NoSuchSound},
        {"a negative id", -1, MixerError::NoSuchSound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mixer_->cancel(c.id), c.error);
    }
    EXPECT_EQ(mixer_->cancelWithFade(5, 0.1), MixerError::NoSuchSound);
    // The refused fades go to sound 3, which must stay untouched: it is checked below to play at
    // its full 0.25.
    for (const double bad :
         {-0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(mixer_->cancelWithFade(ids_[3], bad), MixerError::InvalidFade) << bad;
    }
    // The next buffer gives the cancelled sound back; the next call frees it.
    stream_->buffer();
    // False because sound 3 is still waiting. This call also has to stand between the buffer and
    // the heap check, since storage is released by a call into the mixer and not by the buffer
    // itself. The two blocks freed are the samples and the map.
    EXPECT_FALSE(mixer_->playedAllUpTo(ids_[3]));
    EXPECT_EQ(emuhost::heap().live, live - 2);
    stream_->runTo(2000);
    for (std::int64_t f = 1000; f < 1600; ++f) {
        ASSERT_EQ(stream_->at(f, 2), 0.0f) << f;
        ASSERT_EQ(stream_->at(f, 3), 0.25f) << f;
    }
    EXPECT_EQ(mixer_->cancel(ids_[0]), MixerError::AlreadyEnded);
    // True although sound 2 was never heard: a cancelled sound counts as settled and doesn't hold
    // up the ones after it.
    EXPECT_TRUE(mixer_->playedAllUpTo(ids_[3]));
    EXPECT_EQ(report(0).outcome, SoundOutcome::Played);
    // A sound that never started has no frames or times to report, so its end is -1 and its onset
    // NaN.
    EXPECT_EQ(report(2).endFrame, -1);
    EXPECT_TRUE(std::isnan(report(2).onsetTime));
}

TEST_F(MixerTest, AFadeRampsLinearlyFromTheNextBufferToSilence)
{
    struct Case {
        const char *name;
        double seconds;        // the fade
        std::int64_t length;   // its frames
        std::int64_t soundEnd; // the sound's end frame (it starts at 0)
    };
    // The fade is given in seconds, so n / kRate asks for n frames. 300 frames from 256 reach 556
    // and cross two buffer boundaries. 2000 frames would last until 2256, but the sound ends at
    // 1000, where its gain is still above one half.
    const Case cases[] = {
        {"within a buffer", 4 / kRate, 4, 1000},
        {"across buffers", 300 / kRate, 300, 1000},
        {"of no frames", 0.0, 0, 1000},
        {"longer than what is left of the sound", 2000 / kRate, 2000, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(config(1, 128));
        Stream stream(mixer, 1, 128);
        const std::vector<double> y(static_cast<std::size_t>(c.soundEnd), 0.5);
        const auto id = mixer.schedule(y.data(), y.size(), 1, {}, StartAt::at(0)).id;
        // Two whole buffers of 128, so the next buffer, where the fade begins, starts at frame
        // 256.
        stream.runTo(256);
        ASSERT_EQ(mixer.cancelWithFade(id, c.seconds), MixerError::None);
        // A second request is accepted but changes nothing. If it replaced the first, its 0
        // seconds would cut the sound at once and the ramp below would fail.
        EXPECT_EQ(mixer.cancelWithFade(id, 0.0), MixerError::None) << "the first fade holds";
        stream.runTo(2048);
        const std::int64_t fadeStart = 256;
        const std::int64_t end = std::min(fadeStart + c.length, c.soundEnd);
        for (std::int64_t f = 0; f < 2048; ++f) {
            float want = 0.0f;
            if (f < fadeStart) {
                want = 0.5f;
            } else if (f < end) {
                // The ramp starts at full gain and would reach 0 on the frame after its last. For
                // 4 frames the gains at 256 to 259 are 1, 0.75, 0.5 and 0.25. With a length of 0
                // the end equals the fade's start, so this branch and its division are not
                // reached.
                const auto gain = static_cast<float>(static_cast<double>(fadeStart + c.length - f) /
                                                     static_cast<double>(c.length));
                want = 0.5f * gain;
            }
            ASSERT_EQ(stream.at(f, 0), want) << "frame " << f;
        }
        const sono::SoundReport &report = *mixer.report(id);
        // The outcome is Faded even when the sound's own end comes before the ramp is done.
        EXPECT_EQ(report.outcome, SoundOutcome::Faded);
        EXPECT_EQ(report.endFrame, end);
        EXPECT_NEAR(report.endTime, clockAt(end), 1e-9);
        EXPECT_EQ(mixer.cancelWithFade(id, 0.1), MixerError::AlreadyEnded);
    }
}

TEST_F(PlayingSounds, AStopCutsThePlayingAtTheNextBufferDropsTheWaitingAndSparesLaterSounds)
{
    const auto counts = mixer_->stop();
    EXPECT_EQ(counts.cut, 2U);
    EXPECT_EQ(counts.dropped, 2U);
    const std::vector<double> y(10, 0.5);
    // Scheduled after the stop but before any buffer has acted on it, so the stop must apply only
    // to sounds that were there when it was called. With one column and no map it plays on channel
    // 0.
    const auto later = mixer_->schedule(y.data(), 10, 1, {}, StartAt::at(1000));
    ASSERT_EQ(later.error, MixerError::None);
    stream_->runTo(2000);
    for (std::int64_t f = 0; f < 2000; ++f) {
        // Channel 1 carries sound 1 alone: 0.25 up to frame 127, then silence from the next buffer
        // on. Channel 0 has the same, plus the later sound at 1000 to 1009.
        const float want = f < 128 ? 0.25f : 0.0f;
        ASSERT_EQ(stream_->at(f, 1), want) << f;
        ASSERT_EQ(stream_->at(f, 0), want + (f >= 1000 && f < 1010 ? 0.5f : 0.0f)) << f;
        ASSERT_EQ(stream_->at(f, 2), 0.0f) << f;
    }
    for (std::size_t s = 0; s < 2; ++s) {
        EXPECT_EQ(report(s).outcome, SoundOutcome::Cut);
        EXPECT_EQ(report(s).endFrame, 128);
        EXPECT_NEAR(report(s).onsetTime, clockAt(0), 1e-9);
        // Sounds 2 and 3 were dropped while waiting, which is reported as NeverReached and not as
        // Cancelled.
        EXPECT_EQ(report(s + 2).outcome, SoundOutcome::NeverReached);
    }
    EXPECT_EQ(mixer_->report(later.id)->outcome, SoundOutcome::Played);
    EXPECT_EQ(mixer_->cancel(ids_[3]), MixerError::AlreadyEnded);
}

TEST_F(MixerTest, AnXrunMarksTheSoundsMixedIntoItsBufferOnly)
{
    struct Case {
        const char *name;
        PaStreamCallbackFlags flags;
        bool marks;
    };
    const Case cases[] = {
        {"output underflow", paOutputUnderflow, true},
        {"output overflow", paOutputOverflow, true},
        {"input overflow", paInputOverflow, true},
        {"input underflow", paInputUnderflow, true},
        {"priming output is no xrun", paPrimingOutput, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Mixer mixer(config(1, 64));
        Stream stream(mixer, 1, 64);
        const std::vector<double> y(100, 0.125);
        // With buffers of 64, this sound covers frames 0 to 99, the next one 150 to 249 and the
        // last 256 to 265. Only the middle one has frames in buffer 3, the one that gets the
        // flags.
        const auto before = mixer.schedule(y.data(), 100, 1, {}, StartAt::at(0)).id;   // ends in buffer 1
        const auto across = mixer.schedule(y.data(), 100, 1, {}, StartAt::at(150)).id; // buffers 2 to 3
        const auto after = mixer.schedule(y.data(), 10, 1, {}, StartAt::at(256)).id;   // buffer 4
        stream.buffers(3);
        stream.buffer(0, c.flags); // buffer 3: frames 192..255
        stream.buffers(2);
        EXPECT_FALSE(mixer.report(before)->xrun);
        EXPECT_EQ(mixer.report(across)->xrun, c.marks);
        EXPECT_FALSE(mixer.report(after)->xrun);
        EXPECT_EQ(mixer.report(across)->outcome, SoundOutcome::Played);
    }
}

TEST_F(MixerTest, OnsetsTakePortAudiosTimesAndTheEndOfTheStreamSettlesEverySound)
{
    Mixer mixer(config(2, 64));
    Stream stream(mixer, 2, 64);
    const std::vector<double> y(200, 0.125);
    // Onset 70 lies 6 frames into the buffer that starts at 64, so its time must be that buffer's
    // time plus 6 frames. The next two sounds both start in the buffer of frames 192 to 255, which
    // arrives without times.
    const auto timed = mixer.schedule(y.data(), 100, 2, {}, StartAt::at(70)).id;
    const auto untimed = mixer.schedule(y.data(), 100, 2, {}, StartAt::at(200)).id;
    const auto playing = mixer.schedule(y.data(), 200, 1, {}, StartAt::at(250)).id;
    const auto waiting = mixer.schedule(y.data(), 10, 1, {}, StartAt::at(1000)).id;
    EXPECT_EQ(mixer.position().bufferFirstFrame, -1);
    stream.buffers(3);
    stream.buffer(0, 0, false); // frames 192..255 without times
    stream.buffer();
    EXPECT_NEAR(mixer.report(timed)->onsetTime, clockAt(70), 1e-9);
    EXPECT_TRUE(std::isnan(mixer.report(untimed)->onsetTime));
    // Still NaN although a later buffer with times has been mixed: an onset is not worked out
    // afterwards.
    EXPECT_TRUE(std::isnan(mixer.report(playing)->onsetTime));
    EXPECT_EQ(mixer.report(playing)->outcome, SoundOutcome::Playing);
    const sono::MixerPosition p = mixer.position();
    EXPECT_EQ(p.handedEnd, 320);
    EXPECT_EQ(p.bufferFirstFrame, 256);
    EXPECT_EQ(p.bufferFrames, 64);
    EXPECT_DOUBLE_EQ(p.bufferDacTime, clockAt(256));
    EXPECT_DOUBLE_EQ(p.callbackTime, clockAt(256) - 0.01);
    // Ids are consecutive, so untimed + 1 is the sound still playing. The two before it ended at
    // 170 and 300, within the 320 frames handed over.
    EXPECT_FALSE(mixer.playedAllUpTo(untimed + 1));
    EXPECT_TRUE(mixer.playedAllUpTo(untimed));

    mixer.streamEnded();
    EXPECT_EQ(mixer.report(playing)->outcome, SoundOutcome::Cut);
    // The cut falls at the end of what was handed over, 5 x 64 = 320, and not at the sound's own
    // end of 450. Its end time is known even though its onset is not, because the last buffer had
    // times.
    EXPECT_EQ(mixer.report(playing)->endFrame, 320);
    EXPECT_NEAR(mixer.report(playing)->endTime, clockAt(320), 1e-9);
    EXPECT_EQ(mixer.report(waiting)->outcome, SoundOutcome::NeverReached);
    EXPECT_TRUE(mixer.playedAllUpTo(mixer.lastId()));
    EXPECT_EQ(mixer.schedule(y.data(), 10, 1, {}, StartAt::now()).error, MixerError::Ended);
}

TEST_F(MixerTest, ABufferOfAnotherWidthOrWithoutSamplesMixesNothingButKeepsThePlace)
{
    // Here mixInto is called directly, without a Stream, to pass buffers of the wrong shape. The
    // 128 frames of the sound are covered by 64 frames of 3 channels, 32 frames with no samples
    // and 32 good ones.
    Mixer mixer(config(2, 64));
    const std::vector<double> y(256, 0.25);
    const auto id = mixer.schedule(y.data(), 128, 2, {}, StartAt::at(0)).id;
    std::vector<float> out(64 * 3, 0.0f);
    mixer.mixInto(out.data(), 64, 3, 0, nullptr, 0);
    EXPECT_EQ(out, std::vector<float>(64 * 3, 0.0f));
    mixer.mixInto(nullptr, 32, 2, 64, nullptr, 0);
    std::vector<float> rest(32 * 2, 0.0f);
    // The first 96 frames were passed over in silence, so this buffer gets the sound's last 32
    // frames and the sound ends at 128 as planned. If the unusable buffers had not counted, it
    // would still be playing.
    mixer.mixInto(rest.data(), 32, 2, 96, nullptr, 0);
    EXPECT_EQ(rest, std::vector<float>(64, 0.25f));
    EXPECT_EQ(mixer.report(id)->outcome, SoundOutcome::Played);
    EXPECT_EQ(mixer.report(id)->endFrame, 128);
}

} // namespace
