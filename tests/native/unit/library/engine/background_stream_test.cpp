// The background stream over the fake PortAudio, state by state: idle,
// running, ended unread, stopped, lost; one stream at a time; the report.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "stream_timing.hpp"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Planar frames x channels from the host heap, as the library takes it over:
// channel k, frame f reads 1000 k + f.
float *planarBlock(int frames, int channels)
{
    // Each factor is widened before the multiplication, so the product is formed in std::size_t
    // and not in int.
    const auto count = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels);
    // The stream that is started with this block takes it over, so no test frees it.
    auto *block = static_cast<float *>(MyHeapAlloc(count * sizeof(float), "test", __LINE__));
    for (int k = 0; k < channels; ++k) {
        for (int f = 0; f < frames; ++f) {
            // With 600 frames, channel 1 starts at index 600 and its frame 5 lies at 605, reading
            // 1005.
            block[static_cast<std::size_t>(k) * static_cast<std::size_t>(frames) +
                  static_cast<std::size_t>(f)] = static_cast<float>(1000 * k + f);
        }
    }
    return block;
}

// Interleaved input for `channels` channels: channel j, frame f reads -(f + 0.5 j).
std::vector<float> interleavedInput(int frames, int channels)
{
    // The sign tells recorded samples from played ones, and the half tells the channels apart:
    // frame 3 reads -3 on channel 0 and -3.5 on channel 1. Halves of this size are exact in float,
    // so the tests can compare with ==.
    std::vector<float> input;
    for (int f = 0; f < frames; ++f) {
        for (int j = 0; j < channels; ++j) {
            input.push_back(-(static_cast<float>(f) + 0.5f * static_cast<float>(j)));
        }
    }
    return input;
}

// What one wait handed back. The starting values are ones no test expects, so an output the call
// left unwritten shows up as a failed comparison.
struct Collected {
    std::vector<double> samples;
    int frames = -1;
    int channels = -1;
    sonoStreamReport report{};
    int error = 12345;
};

// Waits for the stream to end and takes its result. A null block leaves samples empty, while
// frames, channels, report and error still hold what the call wrote, so failures and plain plays
// go through here too.
Collected collect()
{
    Collected c;
    double *block = waitBackgroundStream(&c.frames, &c.channels, &c.report, &c.error);
    if (block != nullptr) {
        // The samples are copied out before the block is freed, and the copy keeps the planar
        // layout: channel 1 begins at index c.frames.
        c.samples.assign(block,
                         block + static_cast<std::size_t>(c.frames) * static_cast<std::size_t>(c.channels));
        MyHeapFree(block, "test", __LINE__);
    }
    return c;
}

// Gives each test one fake device and puts back the state that outlives a test: the running
// stream, the timing and the interrupt check.
class BackgroundStream : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("card")};
        // streamTiming() is changed in place by a test that shortens the stall limit, so the
        // values are kept here for TearDown.
        saved_ = sono::streamTiming();
    }
    void TearDown() override
    {
        // The stream goes first, while the fake and the test's own timing are still in place; a
        // test may therefore end with its stream running.
        releaseBackgroundStream();
        sono::streamTiming() = saved_;
        // An installed check stays until it is replaced, and alwaysInterrupt left behind would
        // break off the waits of later tests.
        setInterruptCheck(nullptr);
        DoublesTest::TearDown();
    }
    // Each call allocates a new block, so a setup made here has to be passed to a start, which
    // takes the block over even when it refuses.
    static sonoStreamSetup playing(int frames, int channels)
    {
        // Value-initialised: inChannels stays 0, which makes this a play without an input side
        // until a test sets it.
        sonoStreamSetup setup{};
        setup.playSamples = planarBlock(frames, channels);
        setup.outChannels = channels;
        setup.outDevice = 0;
        setup.inDevice = 0;
        setup.frames = frames;
        setup.sampleRate = 48000;
        return setup;
    }
    // The counterpart without playSamples: outChannels stays 0, so there is no block to hand over.
    static sonoStreamSetup recording(int frames, int channels)
    {
        sonoStreamSetup setup{};
        setup.inChannels = channels;
        setup.inDevice = 0;
        setup.outDevice = 0;
        setup.frames = frames;
        setup.sampleRate = 48000;
        return setup;
    }
    // Folds the two answers into one number: the error code if there is one, else 1 while the
    // stream runs and 0 when it does not. The call also moves the stream on, since the fake runs a
    // buffer at each look, so adding or removing a status() changes the frame counts that follow.
    static int status(int *frames = nullptr)
    {
        int active = -1;
        int moved = -1;
        const int code = getBackgroundStreamStatus(&active, &moved);
        if (frames != nullptr) {
            *frames = moved;
        }
        // PortAudio's error codes are negative, so they cannot be taken for an active value of 0
        // or 1.
        return code != paNoError ? code : active;
    }
    static int count(const std::string &event) { return testlog::countOf(event); }
    sono::StreamTiming saved_;
};

// With no stream, status, stop and wait all succeed and still write their outputs.
TEST_F(BackgroundStream, IdleAnswersAtOnceWithNothing)
{
    int frames = -1;
    EXPECT_EQ(status(&frames), 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(stopBackgroundStream(), paNoError);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    EXPECT_TRUE(c.samples.empty());
    EXPECT_EQ(c.frames, 0);
    EXPECT_EQ(c.channels, 0);
    EXPECT_EQ(c.report.frames, 0);
    // -1 stands for no xrun, because 0 is a real answer: the first frame can be flagged.
    EXPECT_EQ(c.report.firstXrun, -1);
    EXPECT_STREQ(c.report.hostApi, "");
    // None of the calls above reached PortAudio, not even to initialise it.
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
}

// 1000 frames at 256 a buffer take four buffers, 1024 frames in all, so the last 24 frames are
// padding.
TEST_F(BackgroundStream, APlayRunsUntilCollectedAndPlaysEveryFrameInterleaved)
{
    const sonoStreamSetup setup = playing(1000, 2);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    EXPECT_EQ(fakepa::openBrackets(), 1); // the bracket stays open while it runs
    int frames = -1;
    EXPECT_EQ(status(&frames), 1);
    // One look, one buffer: 256 frames after the first status and 512 after the second.
    EXPECT_EQ(frames, 256);
    EXPECT_EQ(status(&frames), 1);
    EXPECT_EQ(frames, 512);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    EXPECT_TRUE(c.samples.empty());
    EXPECT_EQ(c.report.frames, 1000);
    EXPECT_EQ(c.report.outputLatency, 0.022);
    // A play has no input side, so its input latency is 0 while the output latency is the
    // device's.
    EXPECT_EQ(c.report.inputLatency, 0.0);
    EXPECT_EQ(c.report.sampleRate, 48000.0);
    EXPECT_STREQ(c.report.hostApi, "ALSA");
    const std::vector<float> &played = fakepa::played();
    ASSERT_EQ(played.size(), 4u * 256u * 2u);
    for (std::size_t f = 0; f < 1000; ++f) {
        // The block went in planar and comes out interleaved: frame f of channel 0 is at 2f, and
        // of channel 1 at 2f + 1.
        ASSERT_EQ(played[2 * f], static_cast<float>(f)) << f;
        ASSERT_EQ(played[2 * f + 1], static_cast<float>(1000 + f)) << f;
    }
    // Index 2000 is channel 0 of frame 1000, the first one past the block.
    EXPECT_EQ(played[2000], 0.0f); // silence after the last frame
    // A play that reaches its end is stopped, not aborted, and the bracket opened by the start is
    // closed exactly once.
    EXPECT_EQ(count("Pa_StopStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
    EXPECT_EQ(fakepa::openBrackets(), 0);
}

// Both directions share one Pa_OpenStream, and their channel counts may differ: here one out and
// two in.
TEST_F(BackgroundStream, DuplexMovesTheSameFramesInAndOutOnOneStream)
{
    fakepa::script().input = interleavedInput(600, 2);
    sonoStreamSetup setup = playing(600, 1);
    // Setting inChannels on a play is all that turns it into a duplex stream; the frame count
    // serves both sides.
    setup.inChannels = 2;
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_TRUE(s.hasInput);
    EXPECT_TRUE(s.hasOutput);
    EXPECT_EQ(s.input.channelCount, 2);
    EXPECT_EQ(s.output.channelCount, 1);
    EXPECT_EQ(count("Pa_OpenStream"), 1);
    const Collected c = collect();
    ASSERT_EQ(c.error, paNoError);
    ASSERT_EQ(c.frames, 600);
    ASSERT_EQ(c.channels, 2);
    for (int f = 0; f < 600; ++f) {
        // The recording comes back planar although the device delivered it interleaved: channel 1
        // starts at index 600. The output has a single channel, so there the index is the frame.
        ASSERT_EQ(c.samples[static_cast<std::size_t>(f)], -static_cast<double>(f)) << f;
        ASSERT_EQ(c.samples[static_cast<std::size_t>(600 + f)], -(static_cast<double>(f) + 0.5)) << f;
        ASSERT_EQ(fakepa::played()[static_cast<std::size_t>(f)], static_cast<float>(f)) << f;
    }
    EXPECT_EQ(c.report.inputLatency, 0.011);
    EXPECT_EQ(c.report.outputLatency, 0.022);
}

// The refusal must leave the running stream alone, so the rest of the test follows the first
// stream to its end.
TEST_F(BackgroundStream, ASecondStartWhileOneRunsChangesNothing)
{
    const sonoStreamSetup first = playing(2000, 1);
    ASSERT_EQ(startBackgroundStream(&first), paNoError);
    EXPECT_EQ(status(), 1);
    const sonoStreamSetup second = playing(500, 2); // its block is released
    EXPECT_EQ(startBackgroundStream(&second), SONO_STREAM_BUSY);
    EXPECT_EQ(count("Pa_OpenStream"), 1);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    EXPECT_EQ(c.report.frames, 2000);
    // 2000 frames need eight buffers of 256, the last one partly silent; fewer would mean that the
    // second start had cut the first play short.
    EXPECT_EQ(fakepa::played().size(), 8u * 256u); // the first, whole
}

// 200 frames fit in one buffer. The first look runs it and the second finds the stream over, with
// the recording kept although nobody has collected it.
TEST_F(BackgroundStream, AStreamThatEndedUnreadKeepsItsRecordingUntilTheNextStart)
{
    fakepa::script().input = interleavedInput(200, 1);
    const sonoStreamSetup setup = recording(200, 1);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    EXPECT_EQ(status(), 1); // the look that runs its only buffer
    int frames = -1;
    EXPECT_EQ(status(&frames), 0);
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(fakepa::openBrackets(), 0); // ended: nothing of PortAudio's kept
    EXPECT_EQ(emuhost::heap().live, 2);   // the recording and its result
    // A play, so that whatever the last wait returns cannot be mistaken for the new stream's own
    // recording.
    const sonoStreamSetup next = playing(100, 1);
    ASSERT_EQ(startBackgroundStream(&next), paNoError); // releases the old one
    EXPECT_EQ(takeDiscardedFrames(), 200);              // and tells it, once
    EXPECT_EQ(takeDiscardedFrames(), 0);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    // The old recording went with the start; the wait answers for the play alone, which has no
    // samples to give.
    EXPECT_TRUE(c.samples.empty());
    EXPECT_EQ(c.report.frames, 100);
}

// The result has to be packed to the frames recorded, not left at the 3000 that were asked for.
TEST_F(BackgroundStream, AStoppedRecordingGivesOnlyTheFramesMadeSoFar)
{
    fakepa::script().input = interleavedInput(3000, 2);
    const sonoStreamSetup setup = recording(3000, 2);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(status(), 1);
    // The stop looks at the stream first (a lost one must not be aborted),
    // and the fake runs a third buffer in that look.
    EXPECT_EQ(stopBackgroundStream(), paNoError);
    // A stop from outside aborts the stream, whereas a play that runs to its end goes through
    // Pa_StopStream.
    EXPECT_EQ(count("Pa_AbortStream"), 1);
    EXPECT_EQ(count("Pa_StopStream"), 0);
    EXPECT_EQ(count("Pa_CloseStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
    int frames = -1;
    EXPECT_EQ(status(&frames), 0);
    // Three buffers of 256: two from the status calls and one from the stop.
    EXPECT_EQ(frames, 768);
    const Collected c = collect();
    EXPECT_EQ(c.error, paNoError);
    ASSERT_EQ(c.frames, 768);
    ASSERT_EQ(c.channels, 2);
    EXPECT_EQ(c.report.frames, 768);
    // The last frame of channel 0. Channel 1 follows at once, so its own frame 767 is at 768 + 767
    // = 1535 and reads -767.5.
    EXPECT_EQ(c.samples[767], -767.0);
    EXPECT_EQ(c.samples[768], -0.5); // channel 1 starts right after frame 767
    EXPECT_EQ(c.samples[1535], -767.5);
}

// The device survives one buffer, so the first look still finds the stream running and the second
// finds it gone.
TEST_F(BackgroundStream, ALostDeviceIsReportedByStatusAndWait)
{
    fakepa::script().streamDiesAfterBuffers = 1;
    const sonoStreamSetup setup = recording(3000, 2);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(status(), paDeviceUnavailable);
    // The failure is remembered and repeated at each look; only collecting it clears it.
    EXPECT_EQ(status(), paDeviceUnavailable); // until collected
    const Collected c = collect();
    EXPECT_EQ(c.error, paDeviceUnavailable);
    EXPECT_TRUE(c.samples.empty());
    // PortAudio is shut down once, however often the failure was asked about.
    EXPECT_EQ(count("Pa_Terminate"), 1);
}

// The stream stays open but makes no more progress after its first buffer. The wait has to notice
// that by time, since no call reports an error.
TEST_F(BackgroundStream, AStalledStreamIsALostDevice)
{
    // Short, so that the wait gives up soon; TearDown puts the usual limit back.
    sono::streamTiming().stallMilliseconds = 50;
    fakepa::script().stallAfterBuffers = 1;
    const sonoStreamSetup setup = playing(3000, 1);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const Collected c = collect();
    EXPECT_EQ(c.error, paDeviceUnavailable);
    // Unlike a lost JACK server, a stalled stream is still aborted and PortAudio is still
    // terminated.
    EXPECT_EQ(count("Pa_AbortStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
}

TEST_F(BackgroundStream, ALostJackServerIsGivenUpWithoutWaitingOnIt)
{
    // In this style GoogleTest starts the test binary afresh for the child instead of only forking
    // the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a child process because giving up the server lasts: a bracket stays open and later
    // starts are refused, which would spoil the tests that follow. Failed EXPECTs in the child
    // would not reach the parent, so every condition goes into ok and the exit code carries the
    // result. Each && also skips the next call once a step has failed.
    EXPECT_EXIT(
        {
            fakepa::script().devices[0].value().hostApi = paJACK;
            const sonoStreamSetup setup = playing(3000, 2);
            bool ok = startBackgroundStream(&setup) == paNoError;
            ok = ok && status() == 1;
            fakepa::killServer();
            ok = ok && status() == paDeviceUnavailable;
            ok = ok && count("Pa_StopStream") == 0 && count("Pa_AbortStream") == 0 &&
                 count("Pa_CloseStream") == 0;
            ok = ok && count("Pa_Terminate") == 1 && fakepa::openBrackets() == 1;
            ok = ok && collect().error == paDeviceUnavailable;
            const sonoStreamSetup again = playing(100, 1);
            ok = ok && startBackgroundStream(&again) == paDeviceUnavailable;
            releaseBackgroundStream();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A nonzero answer asks for an interrupt, so a wait is broken off the first time it asks.
int alwaysInterrupt() { return 1; }

TEST_F(BackgroundStream, AnInterruptDuringTheWaitAbortsAndDropsTheRecording)
{
    // Long enough, at 188 buffers, that the recording cannot simply finish first.
    const sonoStreamSetup setup = recording(48000, 2);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    setInterruptCheck(alwaysInterrupt);
    const Collected c = collect();
    EXPECT_EQ(c.error, SONO_INTERRUPTED);
    // An interrupted wait gives up what was recorded, in contrast to a stop, which keeps it for
    // the next wait.
    EXPECT_TRUE(c.samples.empty());
    EXPECT_EQ(count("Pa_AbortStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
    setInterruptCheck(nullptr);
    // The interrupted stream is gone, so a second wait answers as if none had been started.
    EXPECT_EQ(collect().error, paNoError); // forgotten
}

// The fake raises both flags on every buffer, and 1000 frames take four buffers, hence 4 of each.
// The first buffer is already flagged, so the first xrun is at frame 0.
TEST_F(BackgroundStream, XrunFlagsAreCountedFromTheFirstFlaggedFrame)
{
    fakepa::script().statusFlags = paOutputUnderflow | paInputOverflow;
    sonoStreamSetup setup = playing(1000, 1);
    // An input side is needed here, or the overflows would not be counted at all.
    setup.inChannels = 1;
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const Collected c = collect();
    EXPECT_EQ(c.report.underflows, 4);
    EXPECT_EQ(c.report.overflows, 4);
    EXPECT_EQ(c.report.firstXrun, 0);
}

TEST_F(BackgroundStream, EachFlagCountsOnlyForADirectionTheStreamHas)
{
    // PortAudio's JACK layer raises both flags for any xrun of the server.
    fakepa::script().statusFlags = paOutputUnderflow | paInputOverflow;
    // The same flags as before on a stream that only plays: the underflows count and the overflows
    // are ignored.
    const sonoStreamSetup setup = playing(1000, 1);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const Collected c = collect();
    EXPECT_EQ(c.report.underflows, 4);
    EXPECT_EQ(c.report.overflows, 0);
}

TEST_F(BackgroundStream, ACleanRunCountsNoXrun)
{
    const sonoStreamSetup setup = playing(1000, 1);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    const Collected c = collect();
    EXPECT_EQ(c.report.underflows, 0);
    EXPECT_EQ(c.report.overflows, 0);
    // No flag leaves the -1 in place, so a clean run differs from an xrun at frame 0.
    EXPECT_EQ(c.report.firstXrun, -1);
}

// One bad setup and the code that its start must answer.
struct Refusal {
    const char *name;
    int frames;
    int outChannels;
    int inChannels;
    int code;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Refusal;
// failures then print the name instead of raw bytes.
void PrintTo(const Refusal &r, std::ostream *os) { *os << r.name; }

class BackgroundRefusal : public BackgroundStream, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BackgroundRefusal, NothingStartsAndTheBlockIsReleased)
{
    const Refusal &r = GetParam();
    // The setup is built with 10 good frames and the bad values are written over it afterwards.
    // Asking planarBlock for -3 frames would turn into a huge std::size_t before the library saw
    // anything.
    sonoStreamSetup setup = r.outChannels > 0 ? playing(10, r.outChannels) : recording(10, r.inChannels);
    setup.frames = r.frames;
    setup.outChannels = r.outChannels;
    setup.inChannels = r.inChannels;
    EXPECT_EQ(startBackgroundStream(&setup), r.code);
    EXPECT_EQ(status(), 0);
    // No buffer was ever run, whatever stage the refusal came from.
    EXPECT_EQ(fakepa::callbackCalls(), 0);
}

// Frames and channels are refused at zero and below. In the last case 2147483647 frames of 2
// channels are 4294967294 samples, more than an int can count, and that is answered as lack of
// memory.
INSTANTIATE_TEST_SUITE_P(Each, BackgroundRefusal,
                         ::testing::Values(Refusal{"NoFrames", 0, 1, 0, paBadBufferPtr},
                                           Refusal{"NegativeFrames", -3, 1, 0, paBadBufferPtr},
                                           Refusal{"NoChannels", 10, 0, 0, paInvalidChannelCount},
                                           Refusal{"NegativeChannels", 10, 0, -1, paInvalidChannelCount},
                                           Refusal{"BeyondThirtyTwoBits", 2147483647, 0, 2,
                                                   paInsufficientMemory}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(BackgroundStream, NoMemoryForTheRecordingFailsBeforeTheStream)
{
    emuhost::heap().refuseNth = 2; // the result, after the capture buffer
    const sonoStreamSetup setup = recording(1000, 2);
    EXPECT_EQ(startBackgroundStream(&setup), paInsufficientMemory);
    // Both allocations come before any PortAudio call, so a lack of memory never touches the
    // device.
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
}

// A release needs no stop or wait first: it aborts, closes and terminates by itself, and the
// stream is forgotten.
TEST_F(BackgroundStream, ReleaseAbortsARunningStream)
{
    const sonoStreamSetup setup = recording(48000, 2);
    ASSERT_EQ(startBackgroundStream(&setup), paNoError);
    releaseBackgroundStream();
    EXPECT_EQ(count("Pa_AbortStream"), 1);
    EXPECT_EQ(count("Pa_CloseStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
    EXPECT_EQ(status(), 0);
}

} // namespace

namespace {

// What a start tells of the stream it released: the frames of a recording
// that nobody collected, and nothing for a stream collected, a play, a
// failed stream, or a start while another runs.
struct DiscardCase {
    // Also names the generated test, so it must be unique and made of letters and digits.
    const char *name;
    bool record;      // the stream before records 300 frames (else plays them)
    bool collected;   // pa_wait collected it before the start
    bool fails;       // its device is lost after a buffer
    long long frames; // what the start discarded
};

class DiscardedRecording : public BackgroundStream, public ::testing::WithParamInterface<DiscardCase> {};

// Brings the earlier stream to its end, optionally collects it, then starts another and asks how
// many frames that start threw away.
TEST_P(DiscardedRecording, IsToldByTheStartThatReleasedIt)
{
    const DiscardCase &c = GetParam();
    fakepa::script().input = interleavedInput(300, 1);
    if (c.fails) {
        fakepa::script().streamDiesAfterBuffers = 1;
    }
    const sonoStreamSetup before = c.record ? recording(300, 1) : playing(300, 1);
    ASSERT_EQ(startBackgroundStream(&before), paNoError);
    // Looks until the stream has ended or failed. 300 frames take two buffers; the bound keeps a
    // stream that never ends from hanging the test.
    for (int look = 0; look < 10 && status() == 1; ++look) {
    }
    if (c.collected) {
        (void)collect();
    }
    // Without this the next stream would be lost after a buffer as well.
    fakepa::script().streamDiesAfterBuffers.reset();
    const sonoStreamSetup next = playing(10, 1);
    ASSERT_EQ(startBackgroundStream(&next), paNoError);
    EXPECT_EQ(takeDiscardedFrames(), c.frames);
    // Taking the number clears it, so one loss is told once.
    EXPECT_EQ(takeDiscardedFrames(), 0);
    // No status() comes in between: ten frames fit in one buffer, and further looks could end the
    // play and let this start through.
    const sonoStreamSetup busy = recording(10, 1); // refused: the play runs
    EXPECT_EQ(startBackgroundStream(&busy), SONO_STREAM_BUSY);
    EXPECT_EQ(takeDiscardedFrames(), 0);
}

// Only a good recording that nobody collected counts: the other rows change one condition each and
// must give 0.
INSTANTIATE_TEST_SUITE_P(Each, DiscardedRecording,
                         ::testing::Values(DiscardCase{"RecordingUncollected", true, false, false, 300},
                                           DiscardCase{"RecordingCollected", true, true, false, 0},
                                           DiscardCase{"PlayUncollected", false, false, false, 0},
                                           DiscardCase{"FailedRecording", true, false, true, 0}),
                         [](const ::testing::TestParamInfo<DiscardCase> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
