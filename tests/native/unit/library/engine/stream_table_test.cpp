// The table of streams over the fake PortAudio: the moves a stream's state
// may make, handles never given twice and refused once collected, the
// limit of handled streams that count until collected, and the implicit
// stream beside them. The fake runs one PortAudio stream at a time, so the
// handled streams here end before the next one starts; streams that run at
// once are the integration's and the Scilab tests' (real PortAudio).
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "stream_table.hpp"

#include <vector>

namespace {

using sono::StreamState;

struct Move {
    StreamState from;
    StreamState to;
    bool allowed;
};

TEST(StreamStates, MoveOnlyAsTheStateMachineAllows)
{
    const std::vector<Move> moves = {
        {StreamState::Collected, StreamState::Starting, true},
        {StreamState::Collected, StreamState::Running, false},
        {StreamState::Starting, StreamState::Running, true},
        {StreamState::Starting, StreamState::Opened, true},
        {StreamState::Opened, StreamState::Running, true},
        {StreamState::Starting, StreamState::Collected, true}, // the start failed
        {StreamState::Running, StreamState::Draining, true},
        {StreamState::Running, StreamState::Ended, true},
        {StreamState::Draining, StreamState::Failed, true},
        {StreamState::Ended, StreamState::Running, false}, // an ended stream never runs again
        {StreamState::Ended, StreamState::Draining, false},
        {StreamState::Failed, StreamState::Ended, false},
        {StreamState::Ended, StreamState::Collected, true},
        {StreamState::Running, StreamState::Starting, false},
    };
    for (const Move &move : moves) {
        EXPECT_EQ(sono::mayFollow(move.from, move.to), move.allowed)
            << static_cast<int>(move.from) << " -> " << static_cast<int>(move.to);
    }
}

class StreamTable : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("card")};
    }
    void TearDown() override
    {
        (void)stopAllStreams();
        for (long long handle : handles()) {
            collect(handle);
        }
        releaseBackgroundStream();
        DoublesTest::TearDown();
    }
    static sonoStreamSetup recording(int frames)
    {
        sonoStreamSetup setup{};
        setup.inChannels = 1;
        setup.inDevice = 0;
        setup.outDevice = 0;
        setup.frames = frames;
        setup.sampleRate = 48000;
        return setup;
    }
    // A handled recording of 100 frames, run to its end and not collected.
    static long long endedRecording()
    {
        const sonoStreamSetup setup = recording(100);
        long long handle = -1;
        EXPECT_EQ(startStreamWithHandle(&setup, nullptr, &handle), paNoError);
        int active = 1;
        sonoStreamReport report{};
        while (active != 0) {
            EXPECT_EQ(getStreamReportByHandle(handle, &active, &report), paNoError);
        }
        EXPECT_EQ(getStreamState(handle), SONO_STATE_ENDED);
        return handle;
    }
    static int collect(long long handle, int *frames = nullptr)
    {
        int rows = 0;
        int channels = 0;
        int error = 0;
        sonoStreamReport report{};
        double *block = waitStreamByHandle(handle, &rows, &channels, &report, &error);
        if (block != nullptr) {
            MyHeapFree(block, "test", __LINE__);
        }
        if (frames != nullptr) {
            *frames = rows;
        }
        return error;
    }
    static std::vector<long long> handles()
    {
        std::vector<long long> listed(SONO_MAX_HANDLED_STREAMS + 1);
        listed.resize(
            static_cast<std::size_t>(listStreamHandles(listed.data(), static_cast<int>(listed.size()))));
        return listed;
    }
};

TEST_F(StreamTable, AHandleIsNeverGivenTwiceAndACollectedOneIsRefusedByEveryCall)
{
    const long long first = endedRecording();
    int frames = 0;
    EXPECT_EQ(collect(first, &frames), paNoError);
    EXPECT_EQ(frames, 100);
    EXPECT_EQ(getStreamState(first), SONO_STATE_COLLECTED);
    int active = 0;
    sonoStreamReport report{};
    int moved = 0;
    EXPECT_EQ(getStreamReportByHandle(first, &active, &report), SONO_UNKNOWN_STREAM);
    EXPECT_EQ(stopStreamByHandle(first), SONO_UNKNOWN_STREAM);
    EXPECT_EQ(collect(first), SONO_UNKNOWN_STREAM);
    const double y[2] = {0.0, 0.0};
    EXPECT_EQ(writeBlockStreamByHandle(first, y, 2, 1, &moved), SONO_UNKNOWN_STREAM);
    EXPECT_EQ(readBlockStreamByHandle(first, 10, nullptr, nullptr, &moved), SONO_UNKNOWN_STREAM);
    sonoStreamDescription description{};
    EXPECT_EQ(describeStreamByHandle(first, &description), SONO_UNKNOWN_STREAM);
    EXPECT_EQ(description.handle, -1);
    const long long second = endedRecording();
    EXPECT_GT(second, first);
    EXPECT_EQ(collect(second), paNoError);
}

TEST_F(StreamTable, SixteenHandledStreamsCountUntilCollectedAndTheSeventeenthOpensNothing)
{
    std::vector<long long> made;
    for (int k = 0; k < SONO_MAX_HANDLED_STREAMS; ++k) {
        made.push_back(endedRecording());
    }
    EXPECT_EQ(handles(), made);
    const int opened = testlog::countOf("Pa_OpenStream");
    const sonoStreamSetup setup = recording(100);
    long long refused = -1;
    EXPECT_EQ(startStreamWithHandle(&setup, nullptr, &refused), SONO_TOO_MANY_STREAMS);
    EXPECT_EQ(refused, 0);
    sonoBlockStreamSetup block{0, paNoDevice, 1, 0, 48000, 1.0, 0};
    EXPECT_EQ(openBlockStreamWithHandle(&block, nullptr, &refused), SONO_TOO_MANY_STREAMS);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), opened);
    // The implicit stream is no handled one: it still starts.
    EXPECT_EQ(startBackgroundStream(&setup), paNoError);
    int frames = 0;
    EXPECT_EQ(collect(SONO_IMPLICIT_STREAM, &frames), paNoError);
    EXPECT_EQ(frames, 100);
    // One collected makes room for one more, whose handle is new.
    EXPECT_EQ(collect(made.front()), paNoError);
    const long long next = endedRecording();
    EXPECT_GT(next, made.back());
}

TEST_F(StreamTable, AFailedStartLeavesNoHandleAndNoStream)
{
    fakepa::failCall("Pa_OpenStream", paInvalidDevice);
    const sonoStreamSetup setup = recording(100);
    long long handle = -1;
    EXPECT_NE(startStreamWithHandle(&setup, nullptr, &handle), paNoError);
    EXPECT_EQ(handle, 0);
    EXPECT_TRUE(handles().empty());
}

TEST_F(StreamTable, TheStateIsReadWithoutConcludingTheStream)
{
    const sonoStreamSetup setup = recording(100);
    long long handle = -1;
    ASSERT_EQ(startStreamWithHandle(&setup, nullptr, &handle), paNoError);
    fakepa::script().buffersPerCheck = 0; // looks run no buffer
    EXPECT_EQ(getStreamState(handle), SONO_STATE_RUNNING);
    EXPECT_EQ(testlog::countOf("Pa_StopStream"), 0);
    sonoStreamDescription description{};
    ASSERT_EQ(describeStreamByHandle(handle, &description), paNoError);
    EXPECT_EQ(description.kind, SONO_KIND_RECORD);
    EXPECT_EQ(description.inDevice, 0);
    EXPECT_EQ(description.outDevice, paNoDevice);
    EXPECT_EQ(description.inChannels, 1);
    EXPECT_EQ(description.firstInPort, -1); // not on JACK
    EXPECT_EQ(testlog::countOf("Pa_StopStream"), 0);
    EXPECT_EQ(getStreamState(SONO_IMPLICIT_STREAM), SONO_STATE_COLLECTED);
    // Once it has ended by itself it reads ended, and is still not stopped
    // in PortAudio: only a command on it concludes it.
    fakepa::script().buffersPerCheck = 1;
    EXPECT_EQ(getStreamState(handle), SONO_STATE_RUNNING); // this look runs its one buffer
    EXPECT_EQ(getStreamState(handle), SONO_STATE_ENDED);
    EXPECT_EQ(getStreamState(handle), SONO_STATE_ENDED);
    EXPECT_EQ(testlog::countOf("Pa_StopStream"), 0);
    int active = 1;
    sonoStreamReport report{};
    EXPECT_EQ(getStreamReportByHandle(handle, &active, &report), paNoError);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(testlog::countOf("Pa_StopStream"), 1);
}

} // namespace
