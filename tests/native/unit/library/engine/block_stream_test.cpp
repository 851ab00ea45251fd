// The block stream over the fake PortAudio, whose stream runs a buffer at
// each look: refusals, writes that wait for room, reads that wait for
// frames, what an interrupt keeps, and how the stream ends.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "stream_timing.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Small buffers let a test meet a full or an empty queue after a few looks.
constexpr int kBlock = 4; // frames per buffer of every stream here
constexpr int kRate = 1000;

// The other options stay zero, so looping is off unless a test turns it on.
sonoStreamOptions blockOptions()
{
    sonoStreamOptions options{};
    options.blockSize = kBlock;
    return options;
}

// Zero channels leave that side out: sides(2, 0) only plays and sides(0, 2) only records. The
// queue length holds for each side that is there.
sonoBlockStreamSetup sides(int outChannels, int inChannels, double queueSeconds = 0.016)
{
    sonoBlockStreamSetup setup{};
    setup.outChannels = outChannels;
    setup.outDevice = 0;
    setup.inChannels = inChannels;
    setup.inDevice = 0;
    setup.sampleRate = kRate;
    setup.queueSeconds = queueSeconds; // 16 frames at kRate
    return setup;
}

// Planar doubles, frames x channels: channel k, frame f reads first + f + 1000 k.
std::vector<double> counter(int frames, int channels, int first = 0)
{
    // Starting from first = 1 keeps channel 0 free of zeros, so its samples cannot be mistaken for
    // silence.
    std::vector<double> values;
    for (int k = 0; k < channels; ++k) {
        for (int f = 0; f < frames; ++f) {
            values.push_back(first + f + 1000.0 * k);
        }
    }
    return values;
}

// A destination that keeps the block in a vector.
struct Destination {
    // Owns the block that a read fills. It stays valid until the next give() on the same
    // Destination replaces it.
    std::vector<double> values;
    int frames = -1;
    int channels = -1;
    // Counts the calls of give, which lets a test show that a read with nothing to hand over never
    // asked for memory.
    int asked = 0;
    // Static, so it can be passed as a plain function pointer; the Destination itself travels
    // through context.
    static double *give(void *context, int frames, int channels)
    {
        auto &d = *static_cast<Destination *>(context);
        ++d.asked;
        d.frames = frames;
        d.channels = channels;
        // The block is sized for every channel and filled with -1, so a sample that the read
        // skipped does not pass for a 0 that was delivered.
        d.values.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels), -1.0);
        return d.values.data();
    }
};

// How many checks pass before an interrupt is asked for; a negative number means never.
int interruptAfter = -1;
int interruptChecks = 0;
int interruptLater()
{
    ++interruptChecks;
    // With interruptAfter at 5 the first five checks answer 0 and the sixth answers 1; with 0 the
    // very first one interrupts. Once reached, each later check interrupts too, until the limit is
    // changed or the check removed.
    return interruptAfter >= 0 && interruptChecks > interruptAfter ? 1 : 0;
}

// Opens block streams on one fake device running at kRate, and clears the stream, the timing and
// the interrupt check after each test.
class BlockStream : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("card", kRate)};
        saved_ = sono::streamTiming();
        // These counters are globals shared by the tests, so a count left by one would shift the
        // interrupts of the next.
        interruptAfter = -1;
        interruptChecks = 0;
    }
    void TearDown() override
    {
        // Released before the timing and the check are put back, as a test may end with its stream
        // still running.
        releaseBackgroundStream();
        sono::streamTiming() = saved_;
        setInterruptCheck(nullptr);
        DoublesTest::TearDown();
    }

public:
    // Public and static, like live() and read(), so that free functions and the lambdas in the
    // case tables can call it without a fixture object.
    static int open(const sonoBlockStreamSetup &setup)
    {
        const sonoStreamOptions options = blockOptions();
        return openBlockStream(&setup, &options);
    }
    // Asking for the report is also a look: the fake runs a buffer, so tests use this call to move
    // the stream on as well as to read its numbers.
    static sonoStreamReport live()
    {
        int active = 0;
        sonoStreamReport report{};
        (void)getBackgroundStreamReport(&active, &report);
        return report;
    }
    // For reads that are served in full. A stopped stream may hand over fewer frames than asked
    // for, and then the count check here would fail.
    static int read(int frames, Destination *to)
    {
        int count = -1;
        const int code = readBlockStream(frames, Destination::give, to, &count);
        if (code == 0) {
            // A negative request means every frame at hand, so the count is compared with what the
            // destination was asked to hold.
            EXPECT_EQ(count, frames < 0 ? to->frames : frames);
        }
        return code;
    }

protected:
    sono::StreamTiming saved_;
};

// One open that must be refused, with the loop option apart because it belongs to the options and
// not to the setup.
struct OpenCase {
    const char *name;
    sonoBlockStreamSetup setup;
    int loop;
    int code;
};

class BlockStreamRefusal : public BlockStream, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(BlockStreamRefusal, NothingStartsAndNothingIsLeft)
{
    sonoStreamOptions options = blockOptions();
    options.loop = GetParam().loop;
    EXPECT_EQ(openBlockStream(&GetParam().setup, &options), GetParam().code);
    // All of these are caught from the arguments alone, before a device is opened.
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
    EXPECT_EQ(live().blockStream, 0);
}

// At 1000 frames a second 0.0005 s is half a frame, so the queue would hold none. NaN fails every
// ordered comparison and needs its own case. 1e30 s would be 1e33 frames, beyond any 64-bit count,
// and is answered as lack of memory.
INSTANTIATE_TEST_SUITE_P(
    Each, BlockStreamRefusal,
    ::testing::Values(OpenCase{"NoSide", sides(0, 0), 0, paInvalidChannelCount},
                      OpenCase{"NoRate",
                               [] {
                                   // Called on the spot, because sides() always sets the rate and
                                   // this row needs a setup without one.
                                   auto s = sides(2, 2);
                                   s.sampleRate = 0;
                                   return s;
                               }(),
                               0, paInvalidSampleRate},
                      OpenCase{"NoFrameInTheQueue", sides(2, 2, 0.0005), 0, paBadBufferPtr},
                      OpenCase{"QueueNotANumber", sides(2, 2, std::nan("")), 0, paBadBufferPtr},
                      OpenCase{"QueueBeyondMemory", sides(2, 2, 1e30), 0, paInsufficientMemory},
                      OpenCase{"Loop", sides(2, 0), 1, paInvalidFlag}),
    [](const ::testing::TestParamInfo<OpenCase> &param) { return std::string(param.param.name); });

// Walks through the states in which a call has no stream to work on; each has its own code, so a
// caller can tell them apart.
TEST_F(BlockStream, WritesAndReadsAreRefusedWithoutABlockStreamOrItsSide)
{
    const std::vector<double> y = counter(4, 2);
    int written = -1;
    Destination to;
    EXPECT_EQ(writeBlockStream(y.data(), 4, 2, &written), SONO_NO_STREAM);
    EXPECT_EQ(read(4, &to), SONO_NO_STREAM);

    // A recording that another command started.
    sonoStreamSetup recording{};
    recording.inChannels = 2;
    recording.inDevice = 0;
    recording.outDevice = 0;
    recording.frames = 100;
    recording.sampleRate = kRate;
    // The two kinds share the one stream slot: while this recording runs, block calls are refused
    // for its kind and a block open is refused as busy.
    ASSERT_EQ(startBackgroundStream(&recording), paNoError);
    EXPECT_EQ(writeBlockStream(y.data(), 4, 2, &written), SONO_NOT_BLOCK_STREAM);
    EXPECT_EQ(read(4, &to), SONO_NOT_BLOCK_STREAM);
    EXPECT_EQ(open(sides(2, 2)), SONO_STREAM_BUSY);
    releaseBackgroundStream();

    // A block stream with only an input takes no writes, and below one with only an output gives
    // no reads.
    ASSERT_EQ(open(sides(0, 2)), paNoError);
    EXPECT_EQ(writeBlockStream(y.data(), 4, 2, &written), SONO_NO_SUCH_SIDE);
    releaseBackgroundStream();
    ASSERT_EQ(open(sides(2, 0)), paNoError);
    EXPECT_EQ(read(4, &to), SONO_NO_SUCH_SIDE);
    // The stream has two output channels, so a block of three is refused even though the side
    // exists.
    EXPECT_EQ(writeBlockStream(y.data(), 4, 3, &written), paInvalidChannelCount);
    EXPECT_EQ(writeBlockStream(y.data(), 0, 3, &written), paNoError); // nothing, whatever its width
    EXPECT_EQ(stopBackgroundStream(), paNoError);
    // After a stop a write is refused, while a read of a stopped stream still works, as the
    // ReadAtTheEnd cases show.
    EXPECT_EQ(writeBlockStream(y.data(), 4, 2, &written), SONO_STREAM_ENDED);
    // None of the refused reads got as far as asking for a destination.
    EXPECT_EQ(to.asked, 0);
}

// The queue takes 16 frames, so 34 of the 50 have to wait for room; that is at least nine buffers
// played while the write is still under way.
TEST_F(BlockStream, AWriteLongerThanTheQueueWaitsForRoomAndEveryFramePlaysOnceInOrder)
{
    ASSERT_EQ(open(sides(2, 0)), paNoError);
    const int frames = 50; // the queue holds 16
    // Values start at 1, so a zero in what was played can only be silence.
    const std::vector<double> y = counter(frames, 2, 1);
    int written = -1;
    ASSERT_EQ(writeBlockStream(y.data(), frames, 2, &written), paNoError);
    EXPECT_EQ(written, frames);
    const sonoStreamReport before = live();
    EXPECT_EQ(before.written, frames);
    // The write returns once its last frame is queued, not once it has been heard, so up to a full
    // queue may still be waiting.
    EXPECT_LE(before.queued, 16);

    int collectedFrames = -1;
    int channels = -1;
    int error = -1;
    sonoStreamReport report{};
    // Null because there is no input side. The wait lets the queue play out first, which is why
    // queued is 0 afterwards.
    EXPECT_EQ(waitBackgroundStream(&collectedFrames, &channels, &report, &error), nullptr);
    EXPECT_EQ(error, paNoError);
    EXPECT_EQ(report.queued, 0);
    EXPECT_EQ(report.starved, 0);
    // The played frames, interleaved, from first_written on.
    const std::vector<float> &played = fakepa::played();
    // The stream was already running before the write, so silence may come first; firstWritten is
    // the stream frame at which the written ones begin.
    const auto first = static_cast<std::size_t>(report.firstWritten);
    // Checked with ASSERT because the loops below index up to this size. Two samples a frame make
    // the factor 2.
    ASSERT_GE(played.size(), 2 * (first + frames));
    for (std::size_t f = 0; f < first; ++f) {
        EXPECT_EQ(played[2 * f], 0.0f);
    }
    for (int f = 0; f < frames; ++f) {
        // The frame number is doubled for the interleaved layout. Each value follows the one
        // before it by 1, so a frame lost, repeated or replaced by silence breaks the comparison.
        const std::size_t at = 2 * (first + static_cast<std::size_t>(f));
        EXPECT_EQ(played[at], static_cast<float>(1 + f)) << f;
        EXPECT_EQ(played[at + 1], static_cast<float>(1001 + f)) << f;
    }
    EXPECT_EQ(testlog::countOf("Pa_StopStream"), 1); // played out, not aborted
    EXPECT_EQ(testlog::countOf("Pa_AbortStream"), 0);
}

TEST_F(BlockStream, AnInterruptedWriteKeepsItsLeadingPartQueuedAndTheStreamRunning)
{
    ASSERT_EQ(open(sides(1, 0)), paNoError);
    setInterruptCheck(interruptLater);
    // The first check already interrupts: the write fills the queue, has to wait for room, and is
    // broken off there.
    interruptAfter = 0;
    const std::vector<double> y = counter(40, 1);
    int written = -1;
    EXPECT_EQ(writeBlockStream(y.data(), 40, 1, &written), SONO_INTERRUPTED);
    // The count tells the caller where to go on: frames 0 to 15 are queued, and the next write
    // would start at frame 16.
    EXPECT_EQ(written, 16); // what the queue held
    const sonoStreamReport report = live();
    EXPECT_EQ(report.written, 16);
    int active = 0;
    int frames = 0;
    EXPECT_EQ(getBackgroundStreamStatus(&active, &frames), paNoError);
    // An interrupt ends the write and not the stream, unlike an interrupted pass through the final
    // wait.
    EXPECT_EQ(active, 1);
}

TEST_F(BlockStream, AnInterruptedReadLosesNothingAndTheNextReadStartsWithWhatItTook)
{
    // The device delivers a counter on two channels.
    std::vector<float> input;
    // Interleaved input: the first channel counts up and the second counts down, so swapped
    // channels would be seen.
    for (int f = 0; f < 400; ++f) {
        input.push_back(static_cast<float>(f));
        input.push_back(static_cast<float>(-f));
    }
    fakepa::script().input = input;
    ASSERT_EQ(open(sides(0, 2)), paNoError);
    setInterruptCheck(interruptLater);
    interruptAfter = 5; // after a few buffers have come in
    Destination lost;
    // The read wanted 100 frames and had taken only some when it was broken off. Those are kept
    // for the next read, and the destination of this one gets nothing that counts.
    EXPECT_EQ(read(100, &lost), SONO_INTERRUPTED);
    // Switches the interrupts off while leaving the function installed.
    interruptAfter = -1;

    Destination first;
    ASSERT_EQ(read(30, &first), paNoError);
    Destination rest;
    // A negative request takes what is there now without waiting for more.
    ASSERT_EQ(read(-1, &rest), paNoError);
    // Planar layout: the first 30 values are the whole of the first channel. In the same way only
    // rest.frames values are taken from the second read.
    std::vector<double> left(first.values.begin(), first.values.begin() + 30);
    std::vector<double> whole = left;
    whole.insert(whole.end(), rest.values.begin(), rest.values.begin() + rest.frames);
    for (std::size_t f = 0; f < whole.size(); ++f) {
        // The two reads joined must count from 0 without a gap or a repeat, which holds only if
        // the interrupted read's frames came first.
        EXPECT_EQ(whole[f], static_cast<double>(f)) << f;
    }
    EXPECT_EQ(first.values[30], 0.0); // channel 2, frame 0
    // The second channel starts at index 30, so its frame 29 is at 59.
    EXPECT_EQ(first.values[59], -29.0);
    EXPECT_EQ(live().dropped, 0);
}

TEST_F(BlockStream, ReadsThatFallBehindAreCountedAsDroppedFromTheirFrame)
{
    std::vector<float> input(1000);
    for (std::size_t f = 0; f < input.size(); ++f) {
        input[f] = static_cast<float>(f);
    }
    fakepa::script().input = input;
    ASSERT_EQ(open(sides(0, 1)), paNoError);
    // Nobody reads during these looks, so the input queue fills and then overflows.
    for (int look = 0; look < 10; ++look) { // 40 frames into a queue of 16
        (void)live();
        int active = 0;
        int frames = 0;
        ASSERT_EQ(getBackgroundStreamStatus(&active, &frames), paNoError);
    }
    const sonoStreamReport report = live();
    EXPECT_GT(report.dropped, 0);
    // The queue holds frames 0 to 15, so frame 16 is the first without a place. The oldest frames
    // are the ones kept, and the read below finds exactly those.
    EXPECT_EQ(report.firstDropped, 16);
    Destination to;
    ASSERT_EQ(read(-1, &to), paNoError);
    ASSERT_EQ(to.frames, 16);
    for (int f = 0; f < 16; ++f) {
        EXPECT_EQ(to.values[static_cast<std::size_t>(f)], f);
    }
    // Every frame that came in was either kept or counted as dropped.
    EXPECT_EQ(report.framesMoved, 16 + report.dropped);
}

TEST_F(BlockStream, WaitOnAStoppedStreamHandsOverTheUnreadFramesWithTheCarriedOnesFirst)
{
    std::vector<float> input(400);
    for (std::size_t f = 0; f < input.size(); ++f) {
        input[f] = static_cast<float>(f);
    }
    fakepa::script().input = input;
    ASSERT_EQ(open(sides(0, 1)), paNoError);
    setInterruptCheck(interruptLater);
    // The third check interrupts, after the read has begun to take frames; they are carried over
    // rather than lost.
    interruptAfter = 2;
    Destination lost;
    EXPECT_EQ(read(50, &lost), SONO_INTERRUPTED);
    setInterruptCheck(nullptr);
    // Taken while the stream still runs. The stop may let another buffer in, so the wait is later
    // asked for at least this many frames and not for exactly this many.
    const long long unread = live().unread;
    EXPECT_GT(unread, 0);
    EXPECT_EQ(stopBackgroundStream(), paNoError);
    Destination late;
    EXPECT_EQ(read(0, &late), paNoError); // a stopped stream is read as it is
    // Zero frames need no destination, so none was asked for.
    EXPECT_EQ(late.asked, 0);

    int frames = -1;
    int channels = -1;
    int error = -1;
    sonoStreamReport report{};
    double *block = waitBackgroundStream(&frames, &channels, &report, &error);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(error, paNoError);
    EXPECT_EQ(channels, 1);
    EXPECT_GE(frames, unread);
    for (int f = 0; f < frames; ++f) {
        // Counting from 0 proves the order: the frames carried from the interrupted read, then
        // those still in the queue.
        EXPECT_EQ(block[f], f) << f;
    }
    // The block belongs to the caller once the wait has returned it.
    MyHeapFree(block, "test", __LINE__);
    EXPECT_EQ(report.blockStream, 1);
}

// With an input alone nothing marks an end, so the stream runs until stopped; with an output the
// end is the queue played out, and untilStopped is 0.
TEST_F(BlockStream, AnInputOnlyStreamRunsUntilStoppedAndALostOneEndsItsWaitWithTheFailure)
{
    ASSERT_EQ(open(sides(0, 2)), paNoError);
    EXPECT_EQ(live().untilStopped, 1);
    releaseBackgroundStream();
    ASSERT_EQ(open(sides(2, 0)), paNoError);
    EXPECT_EQ(live().untilStopped, 0);
    releaseBackgroundStream();

    // Three buffers bring 12 frames, so a read of 100 can never be filled and has to end with the
    // failure instead of waiting on.
    fakepa::script().streamDiesAfterBuffers = 3;
    ASSERT_EQ(open(sides(0, 1)), paNoError);
    Destination to;
    EXPECT_EQ(read(100, &to), paDeviceUnavailable);
    // The failure stays the answer until the stream is collected or released.
    EXPECT_EQ(read(100, &to), paDeviceUnavailable);
}

} // namespace

namespace {

TEST_F(BlockStream, WhileAWaitPlaysTheQueueOutTheRecordingIsKeptNotDropped)
{
    std::vector<float> input(2000);
    for (std::size_t f = 0; f < input.size(); ++f) {
        // Counts from 1, so a frame that was never filled would not look like the first one
        // recorded.
        input[f] = static_cast<float>(f + 1);
    }
    fakepa::script().input = input;
    ASSERT_EQ(open(sides(1, 1)), paNoError);
    const std::vector<double> y = counter(16, 1); // a full queue, played out in the wait
    int written = -1;
    ASSERT_EQ(writeBlockStream(y.data(), 16, 1, &written), paNoError);
    int frames = -1;
    int channels = -1;
    int error = -1;
    sonoStreamReport report{};
    double *block = waitBackgroundStream(&frames, &channels, &report, &error);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(error, paNoError);
    // Both queues hold 16 frames. While the wait plays the output queue out, input keeps arriving
    // beside what came in during the write, and the wait has to take it over in time.
    EXPECT_EQ(report.dropped, 0);
    // The block holds every frame the stream moved, from the first, not just the last queueful.
    EXPECT_EQ(frames, report.framesMoved);
    EXPECT_EQ(report.unread, frames);
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(block[f], f + 1) << f;
    }
    MyHeapFree(block, "test", __LINE__);
}

} // namespace

namespace {

// Reading at the end of a stream: a block stream that ended by a stop is
// read until pa_wait collects it, at most what was asked for, and nothing,
// without an error, once empty; a stream collected, never opened or failed
// keeps its answer.
struct EndCase {
    const char *name;
    // Run inside the test body and not when the table is built, since it needs the fixture already
    // set up.
    std::function<void()> arrange; // leaves the stream in the state read
    int ask;                       // frames asked for; -1: every frame left
    int code;                      // the read's answer
    bool leftFrames;               // frames are left to hand over: min(ask, left) of them
};

class ReadAtTheEnd : public BlockStream, public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        // The base fixture comes first and the recording is scripted on top of it; 400 frames are
        // far more than these cases take.
        BlockStream::SetUp();
        std::vector<float> input(400);
        for (std::size_t f = 0; f < input.size(); ++f) {
            input[f] = static_cast<float>(f);
        }
        fakepa::script().input = input;
    }
};

// An input-only block stream that recorded 12 frames (3 buffers), then was
// stopped; the frames of an interrupted read of 50 carried first, when asked.
void stoppedWithFramesLeft(bool interruptedRead)
{
    // In a helper a failed ASSERT returns from the helper only, not from the test that called it.
    ASSERT_EQ(BlockStream::open(sides(0, 1)), paNoError);
    if (interruptedRead) {
        setInterruptCheck(interruptLater);
        // The second check interrupts, so the stream enters the stop with frames already taken
        // from the queue.
        interruptAfter = 1;
        Destination lost;
        int read = -1;
        ASSERT_EQ(readBlockStream(50, Destination::give, &lost, &read), SONO_INTERRUPTED);
        setInterruptCheck(nullptr);
    }
    // Each live() runs one buffer of 4 frames, and the cap of 100 looks keeps a stream that does
    // not move from hanging the test. The stop may add a buffer of its own, so the test measures
    // what is left and does not assume 12.
    for (int look = 0; look < 100 && BlockStream::live().framesMoved < 12; ++look) {
    }
    ASSERT_EQ(stopBackgroundStream(), paNoError);
}

// Collects the stream only for the effect on later reads: the block is freed unseen and the error
// is ignored.
void collect()
{
    int frames = 0;
    int channels = 0;
    int error = 0;
    sonoStreamReport report{};
    MyHeapFree(waitBackgroundStream(&frames, &channels, &report, &error), "test", __LINE__);
}

TEST_P(ReadAtTheEnd, HandsOverWhatIsLeftOrKeepsItsAnswer)
{
    GetParam().arrange();
    // Measured before the read under test, as the read changes it.
    const long long left = BlockStream::live().unread;
    Destination to;
    int read = -1;
    // Calls the library directly, because a stopped stream may give fewer frames than asked for
    // and the fixture's read() would reject that.
    EXPECT_EQ(readBlockStream(GetParam().ask, Destination::give, &to, &read), GetParam().code);
    // With 12 frames left, asking for 2 gives 2, asking for 1000 gives 12 and asking for -1 gives
    // 12.
    const long long expected = !GetParam().leftFrames ? 0
                               : GetParam().ask < 0   ? left
                                                      : std::min<long long>(GetParam().ask, left);
    EXPECT_EQ(read, expected);
    // The destination is asked for once, for the final size, and not at all when there is nothing
    // to hand over.
    EXPECT_EQ(to.asked, expected > 0 ? 1 : 0);
    // What was recorded, in order from its first frame, whatever the read took.
    Destination rest;
    int restRead = 0;
    if (GetParam().leftFrames) {
        EXPECT_GT(left, 0);
        // Takes the remainder, which may be nothing when the first read already emptied the
        // stream; that is no error either.
        ASSERT_EQ(readBlockStream(-1, Destination::give, &rest, &restRead), paNoError);
        EXPECT_EQ(read + restRead, left);
        // read is still -1 if the call never wrote it, and the bound keeps the end iterator from
        // falling before begin().
        std::vector<double> whole(to.values.begin(), to.values.begin() + std::max(read, 0));
        whole.insert(whole.end(), rest.values.begin(), rest.values.begin() + restRead);
        for (std::size_t f = 0; f < whole.size(); ++f) {
            EXPECT_EQ(whole[f], static_cast<double>(f)) << f;
        }
        Destination none;
        int noneRead = -1;
        // An emptied stream that has not been collected answers with success and 0 frames, so a
        // reading loop ends on the count and not on an error.
        EXPECT_EQ(readBlockStream(4, Destination::give, &none, &noneRead), paNoError); // emptied
        EXPECT_EQ(noneRead, 0);
        EXPECT_EQ(none.asked, 0);
    }
}

// leftFrames is about the read and not the stream: StoppedAskingNone has frames waiting but asks
// for none, so it expects 0. Stopped streams hand over their frames, failed ones answer with the
// failure, and after a collect there is no stream to read.
INSTANTIATE_TEST_SUITE_P(
    Each, ReadAtTheEnd,
    ::testing::Values(
        EndCase{"StoppedAskingFewerThanLeft", [] { stoppedWithFramesLeft(false); }, 2, paNoError, true},
        EndCase{"StoppedAskingMoreThanLeft", [] { stoppedWithFramesLeft(false); }, 1000, paNoError, true},
        EndCase{"StoppedAskingEveryFrame", [] { stoppedWithFramesLeft(false); }, -1, paNoError, true},
        EndCase{"StoppedAskingNone", [] { stoppedWithFramesLeft(false); }, 0, paNoError, false},
        EndCase{"StoppedAfterAnInterruptedRead", [] { stoppedWithFramesLeft(true); }, 30, paNoError, true},
        EndCase{"StoppedAndCollected",
                [] {
                    stoppedWithFramesLeft(false);
                    collect();
                },
                4, SONO_NO_STREAM, false},
        EndCase{"NeverOpened", [] {}, 4, SONO_NO_STREAM, false},
        EndCase{"Failed",
                [] {
                    fakepa::script().streamDiesAfterBuffers = 3;
                    ASSERT_EQ(BlockStream::open(sides(0, 1)), paNoError);
                    int active = 1;
                    int frames = 0;
                    // Looks until the failure has been noticed, so that the read meets a stream
                    // already known to be lost.
                    for (int look = 0; look < 100 && active != 0; ++look) {
                        (void)getBackgroundStreamStatus(&active, &frames);
                    }
                },
                4, paDeviceUnavailable, false},
        EndCase{"FailedAndCollected",
                [] {
                    fakepa::script().streamDiesAfterBuffers = 3;
                    ASSERT_EQ(BlockStream::open(sides(0, 1)), paNoError);
                    // The wait itself meets the loss and uses up the failure, so the read finds no
                    // stream instead of the device error.
                    collect();
                },
                4, SONO_NO_STREAM, false}),
    [](const ::testing::TestParamInfo<EndCase> &param) { return std::string(param.param.name); });

} // namespace

namespace {

// The queues are sized by the rate and channels asked for, so they are made
// only once the device has opened the stream: a rate it refuses never
// reaches memory, and queues that memory refuses close the stream unstarted.
TEST_F(BlockStream, QueuesAreMadeOnlyOnceTheDeviceHasTakenTheStream)
{
    // Makes the next open fail as a device would that does not take the rate.
    fakepa::failCall("Pa_OpenStream", paInvalidSampleRate);
    sonoBlockStreamSetup setup = sides(2, 2, 2.0);
    // Each queue would need 2 s x 1000000000 frames x 2 channels x 4 bytes, which is 16 GB.
    setup.sampleRate = 1000000000; // two queues of 2 s would take 32 GB
    EXPECT_EQ(open(setup), paInvalidSampleRate);
    // The fake heap records the tag of each allocation, so a queue made too early would show here
    // under its source name.
    for (const auto &site : emuhost::heap().allocationSites) {
        EXPECT_NE(site.first, "background_stream") << site.second;
    }
    EXPECT_EQ(testlog::countOf("Pa_StartStream"), 0);
    EXPECT_EQ(live().blockStream, 0);

    // Refuses by tag, so only the queues fail and the other allocations of the open go through.
    emuhost::heap().refuseSource = "background_stream";
    EXPECT_EQ(open(sides(2, 2)), paInsufficientMemory);
    // The counts cover the whole test: two opens were tried, but only the second succeeded and had
    // to be closed again.
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 2);
    EXPECT_EQ(testlog::countOf("Pa_CloseStream"), 1);
    EXPECT_EQ(testlog::countOf("Pa_StartStream"), 0);
    EXPECT_EQ(fakepa::openBrackets(), 0);
    emuhost::heap().refuseSource.clear();
    // The same setup opens once memory is back, so neither failure left a stream or a busy state
    // behind.
    EXPECT_EQ(open(sides(2, 2)), paNoError);
}

} // namespace

namespace {

// Every field of the report, by name, address and size: a field that still
// holds the poison its memory was filled with before the call was never
// written (the warning of gaps and drops would print those bytes).
template <typename Check>
void eachReportField(const sonoStreamReport &r, Check &&check)
{
// Passes the field's name, address and size, so one check serves all types. A field added to the
// report needs its own line below, or nothing here will notice that it is left unwritten.
#define SONO_REPORT_FIELD(name) check(#name, static_cast<const void *>(&r.name), sizeof r.name)
    SONO_REPORT_FIELD(frames);
    SONO_REPORT_FIELD(underflows);
    SONO_REPORT_FIELD(overflows);
    SONO_REPORT_FIELD(firstXrun);
    SONO_REPORT_FIELD(inputLatency);
    SONO_REPORT_FIELD(outputLatency);
    SONO_REPORT_FIELD(sampleRate);
    SONO_REPORT_FIELD(framesMoved);
    SONO_REPORT_FIELD(outChannels);
    SONO_REPORT_FIELD(inChannels);
    SONO_REPORT_FIELD(outChannelsMapped);
    SONO_REPORT_FIELD(inChannelsMapped);
    SONO_REPORT_FIELD(blockSize);
    SONO_REPORT_FIELD(requestedInputLatency);
    SONO_REPORT_FIELD(requestedOutputLatency);
    SONO_REPORT_FIELD(started);
    SONO_REPORT_FIELD(onset);
    SONO_REPORT_FIELD(inputOnset);
    SONO_REPORT_FIELD(passes);
    SONO_REPORT_FIELD(loop);
    SONO_REPORT_FIELD(firstXrunFrame);
    SONO_REPORT_FIELD(untilStopped);
    SONO_REPORT_FIELD(blockStream);
    SONO_REPORT_FIELD(written);
    SONO_REPORT_FIELD(firstWritten);
    SONO_REPORT_FIELD(queued);
    SONO_REPORT_FIELD(starved);
    SONO_REPORT_FIELD(firstStarved);
    SONO_REPORT_FIELD(dropped);
    SONO_REPORT_FIELD(firstDropped);
    SONO_REPORT_FIELD(unread);
#undef SONO_REPORT_FIELD
    // Byte by byte, so the part of the array after the terminating zero has to be written as well.
    for (std::size_t k = 0; k < sizeof r.hostApi; ++k) {
        check("hostApi", static_cast<const void *>(&r.hostApi[k]), 1);
    }
    // Every entry of the maps counts, including those beyond the channels the stream uses.
    for (int k = 0; k < SONO_MAX_MAPPED_CHANNELS; ++k) {
        check("outChannelMap", static_cast<const void *>(&r.outChannelMap[k]), sizeof r.outChannelMap[k]);
        check("inChannelMap", static_cast<const void *>(&r.inChannelMap[k]), sizeof r.inChannelMap[k]);
    }
}

// The names of the fields of `r` that hold nothing but `poison` bytes.
std::vector<std::string> poisonedFields(const sonoStreamReport &r, unsigned char poison)
{
    std::vector<std::string> names;
    eachReportField(r, [&](const char *name, const void *at, std::size_t size) {
        const auto *bytes = static_cast<const unsigned char *>(at);
        // A field is reported only if all its bytes still hold the poison; one changed byte counts
        // as written. Repeats that follow each other, as from the bytes of hostApi, are listed
        // once.
        if (std::all_of(bytes, bytes + size, [poison](unsigned char b) { return b == poison; }) &&
            (names.empty() || names.back() != name)) {
            names.emplace_back(name);
        }
    });
    return names;
}

// Each value is the bitwise complement of the other, so a field that truly holds one pattern
// cannot pass for unwritten in both rounds.
constexpr unsigned char kPoisons[] = {0xa5, 0x5a};

// The live report, into memory filled with each poison in turn.
void expectLiveReportWhole(const char *state)
{
    for (const unsigned char poison : kPoisons) {
        sonoStreamReport report;
        // Fills the memory in place of an initialiser; with report{} an unwritten field would read
        // 0 and look like a proper answer.
        std::memset(&report, poison, sizeof report);
        int active = -1;
        (void)getBackgroundStreamReport(&active, &report);
        // Compared with an empty list instead of a count, so that a failure prints the names of
        // the fields.
        EXPECT_EQ(poisonedFields(report, poison), std::vector<std::string>{}) << state;
    }
}

TEST_F(BlockStream, EveryFieldOfEveryReportIsWrittenWhateverItsMemoryHeld)
{
    // No stream at all.
    expectLiveReportWhole("no stream");
    for (const unsigned char poison : kPoisons) {
        sonoStreamReport report;
        std::memset(&report, poison, sizeof report);
        int frames = -1;
        int channels = -1;
        int error = -1;
        // A wait without a stream returns no block, but it still has to fill in the whole report.
        EXPECT_EQ(waitBackgroundStream(&frames, &channels, &report, &error), nullptr);
        EXPECT_EQ(poisonedFields(report, poison), std::vector<std::string>{}) << "wait without a stream";
    }

    // A block stream whose output ran dry between two writes and whose input
    // queue dropped frames: the report of the warning, live and final.
    std::vector<float> input(4000, 0.25f);
    fakepa::script().input = input;
    ASSERT_EQ(open(sides(1, 1)), paNoError);
    // Eight frames are two buffers, so the output runs dry early in the twelve looks below.
    const std::vector<double> y = counter(8, 1, 1);
    int written = -1;
    ASSERT_EQ(writeBlockStream(y.data(), 8, 1, &written), paNoError);
    for (int look = 0; look < 12; ++look) { // past the 8 frames, and 48 frames into an input queue of 16
        (void)live();
    }
    // Ends the gap: silence between two writes is what counts as starved, and this gives the gap
    // its second write.
    ASSERT_EQ(writeBlockStream(y.data(), 8, 1, &written), paNoError);
    (void)live();
    expectLiveReportWhole("a block stream with a gap and drops");
    const sonoStreamReport seen = live();
    EXPECT_GT(seen.starved, 0);
    EXPECT_GT(seen.dropped, 0);
    // One poison only, because the wait collects the stream and its final report cannot be asked
    // for twice.
    const unsigned char poison = kPoisons[0];
    sonoStreamReport report;
    std::memset(&report, poison, sizeof report);
    int frames = -1;
    int channels = -1;
    int error = -1;
    double *block = waitBackgroundStream(&frames, &channels, &report, &error);
    if (block != nullptr) {
        MyHeapFree(block, "test", __LINE__);
    }
    EXPECT_EQ(error, paNoError);
    EXPECT_EQ(poisonedFields(report, poison), std::vector<std::string>{}) << "the final report";
    EXPECT_GT(report.starved, 0);
    // The eight frames written first have to play before the output can starve, so the gap cannot
    // begin earlier in the stream.
    EXPECT_GE(report.firstStarved, 8);
    EXPECT_GT(report.dropped, 0);
    // The input queue holds frames 0 to 15 and nobody read from it, so the first loss is at frame
    // 16 here as well.
    EXPECT_EQ(report.firstDropped, 16);

    // A stream that ended unread (stopped), looked at again.
    ASSERT_EQ(open(sides(0, 1)), paNoError);
    (void)live();
    ASSERT_EQ(stopBackgroundStream(), paNoError);
    // Asked once per poison, which also shows that looking at a stopped stream does not use up its
    // report.
    expectLiveReportWhole("a stopped block stream");
}

} // namespace
