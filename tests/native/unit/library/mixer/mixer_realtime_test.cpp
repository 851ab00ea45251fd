// The mixer's promises to the audio thread: mixInto() allocates nothing
// (neither from the host's heap nor through operator new) whatever it
// starts, ends, cuts or fades; and with a real audio thread mixing while
// the interpreter's thread schedules and cancels, every sound either plays
// whole at its exact frame or is refused or cancelled, never half.
#include "doubles_fixture.hpp"
#include "mixer.hpp"
#include "mixer_harness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <vector>

// The sanitizers bring operator new of their own, which this file must not
// replace (it would hide their checks from every other test).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SONO_COUNTS_NEW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SONO_COUNTS_NEW 0
#endif
#endif
#ifndef SONO_COUNTS_NEW
#define SONO_COUNTS_NEW 1
#endif

namespace {
std::atomic<long> newCalls{0};
} // namespace

#if SONO_COUNTS_NEW
// Every form of operator new reaches one of these two (libstdc++'s array
// and nothrow forms call them); the matching deletes free what they took.
void *operator new(std::size_t size)
{
    newCalls.fetch_add(1, std::memory_order_relaxed);
    if (void *block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void *operator new(std::size_t size, std::align_val_t align)
{
    newCalls.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    if (void *block = std::aligned_alloc(a, (size + a - 1) / a * a)) {
        return block;
    }
    throw std::bad_alloc();
}
// GCC takes the free() of a block from operator new for a mismatch; here
// operator new is this file's, which took it from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete(void *block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void *block, std::size_t, std::align_val_t) noexcept { std::free(block); }
#pragma GCC diagnostic pop
#endif

namespace {

using mixertest::gridSound;
using sono::Mixer;
using sono::MixerConfig;
using sono::MixerError;
using sono::SoundOutcome;
using sono::SoundRouting;
using sono::StartAt;

using MixerRealtime = DoublesTest;

MixerConfig config(std::size_t channels, std::size_t block, std::size_t capacity)
{
    MixerConfig c;
    c.streamChannels = channels;
    c.sampleRate = mixertest::kRate;
    c.blockFrames = block;
    c.capacity = capacity;
    return c;
}

TEST_F(MixerRealtime, MixIntoAllocatesNothingWhileSoundsStartEndAreCutFadedAndDropped)
{
    if (!SONO_COUNTS_NEW) {
        GTEST_SKIP() << "operator new is the sanitizer's in this build; the plain build counts it";
    }
    Mixer mixer(config(2, 64, 20000));
    const std::vector<double> y = gridSound(1, 300, 2);
    std::vector<std::int64_t> ids;
    for (std::int64_t s = 0; s < 40; ++s) {
        ids.push_back(mixer.schedule(y.data(), 300, 2, {}, StartAt::at(s * 37)).id);
    }
    for (std::int64_t s = 0; s < 10000; ++s) {
        (void)mixer.schedule(y.data(), 1, 1, {}, StartAt::at(1000000 + s));
    }
    std::vector<float> out(4096 * 2, 0.0f);
    PaStreamCallbackTimeInfo time{};
    std::int64_t frame = 0;
    long allocations = 0;
    int heapAllocations = 0;
    auto buffer = [&](std::size_t frames) {
        const long before = newCalls.load();
        const int heapBefore = emuhost::heap().allocations;
        mixer.mixInto(out.data(), frames, 2, frame, &time, frame == 640 ? paOutputUnderflow : 0);
        allocations += newCalls.load() - before;
        heapAllocations += emuhost::heap().allocations - heapBefore;
        frame += static_cast<std::int64_t>(frames);
    };
    for (int i = 0; i < 10; ++i) {
        buffer(64);
    }
    ASSERT_EQ(mixer.cancelWithFade(ids[15], 0.001), MixerError::None);
    ASSERT_EQ(mixer.cancel(ids[39]), MixerError::None);
    buffer(64);
    buffer(4096); // several chunks
    (void)mixer.stop();
    buffer(64);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(heapAllocations, 0);
    EXPECT_EQ(mixer.report(ids[15])->outcome, SoundOutcome::Faded);
    EXPECT_EQ(mixer.report(ids[39])->outcome, SoundOutcome::Cancelled);
}

// The audio thread runs buffers of 64 frames into one long output, never
// more than a few buffers ahead of the schedules made so far, nor behind
// them (so that the two threads overlap however the machine schedules
// them); the test's
// thread schedules short sounds close to the frame being played (many of
// them too late), cancels some, and checks the output against the sum of
// exactly the sounds reported as played.
TEST_F(MixerRealtime, WithARealAudioThreadEverySoundPlaysWholeAtItsFrameOrNotAtAll)
{
    constexpr std::size_t channels = 2;
    constexpr std::size_t block = 64;
    constexpr std::size_t sounds = 3000;
    constexpr std::size_t framesPerSchedule = 24;
    constexpr std::size_t lead = 512;
    constexpr std::size_t totalFrames = sounds * framesPerSchedule + 4 * lead;
    Mixer mixer(config(channels, block, 4096));
    std::vector<float> out(totalFrames * channels, 0.0f);
    std::atomic<std::size_t> attempts{0};
    std::atomic<bool> done{false};
    std::thread audio([&] {
        PaStreamCallbackTimeInfo time{};
        for (std::size_t first = 0; first + block <= totalFrames; first += block) {
            while (!done.load() && first > attempts.load() * framesPerSchedule + lead) {
                std::this_thread::yield();
            }
            time.outputBufferDacTime = mixertest::clockAt(static_cast<std::int64_t>(first));
            mixer.mixInto(out.data() + first * channels, block, channels, static_cast<std::int64_t>(first),
                          &time, 0);
        }
    });

    struct Placed {
        std::int64_t id;
        std::vector<double> samples;
        std::size_t channel;
    };
    std::vector<Placed> placed;
    std::mt19937 random(11);
    std::uniform_int_distribution<std::int64_t> ahead(-64, 256);
    std::size_t tooLate = 0;
    std::size_t cancelled = 0;
    for (std::size_t s = 0; s < sounds; ++s) {
        attempts.store(s);
        // And never far ahead of the audio thread either.
        while (mixer.position().handedEnd < static_cast<std::int64_t>(s * framesPerSchedule)) {
            std::this_thread::yield();
        }
        const std::size_t frames = 1 + s % 40;
        std::vector<double> y = gridSound(s, frames, 1);
        const std::vector<std::size_t> map{s % channels};
        const StartAt at =
            s % 5 == 0 ? StartAt::now()
                       : StartAt::at(std::max<std::int64_t>(0, mixer.position().handedEnd + ahead(random)));
        const auto r = mixer.schedule(y.data(), frames, 1, SoundRouting{map.data(), 1, 1.0}, at);
        if (r.error == MixerError::TooLate) {
            EXPECT_GT(r.neededFrame, at.frame);
            ++tooLate;
            continue;
        }
        ASSERT_EQ(r.error, MixerError::None);
        placed.push_back({r.id, std::move(y), map[0]});
        if (s % 7 == 0) {
            const MixerError e = mixer.cancel(r.id);
            ASSERT_TRUE(e == MixerError::None || e == MixerError::AlreadyStarted ||
                        e == MixerError::AlreadyEnded)
                << sono::mixerErrorText(e);
            cancelled += e == MixerError::None ? 1 : 0;
        }
    }
    done.store(true);
    audio.join();
    mixer.streamEnded();

    const sono::MixerPosition end = mixer.position();
    std::vector<float> expected(totalFrames * channels, 0.0f);
    std::size_t played = 0;
    std::size_t cancelledReports = 0;
    for (const Placed &p : placed) {
        const sono::SoundReport &report = *mixer.report(p.id);
        switch (report.outcome) {
        case SoundOutcome::Played:
            ++played;
            EXPECT_EQ(report.endFrame, report.startFrame + report.frames);
            mixertest::addExpected(expected, channels, p.samples, p.samples.size(), {p.channel}, 1.0,
                                   report.startFrame);
            break;
        case SoundOutcome::Cut: // the stream ended inside it: the frames before its end played
            EXPECT_EQ(report.endFrame, end.handedEnd);
            mixertest::addExpected(expected, channels, p.samples, p.samples.size(), {p.channel}, 1.0,
                                   report.startFrame, end.handedEnd);
            break;
        case SoundOutcome::Cancelled:
            ++cancelledReports;
            break;
        case SoundOutcome::NeverReached:
            EXPECT_GE(report.startFrame, end.handedEnd);
            break;
        default:
            ADD_FAILURE() << "sound " << p.id << " ends " << sono::soundOutcomeName(report.outcome);
        }
    }
    EXPECT_EQ(cancelledReports, cancelled);
    RecordProperty("played", static_cast<int>(played));
    RecordProperty("refused_as_too_late", static_cast<int>(tooLate));
    EXPECT_EQ(out, expected) << played << " played, " << tooLate << " refused as too late";
}

} // namespace
