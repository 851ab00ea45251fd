// How the blocking engines wait, over the fake PortAudio: the stream's end
// wakes the waiter, the interrupt check aborts the stream, a stream that
// moves nothing is lost, and a stop or close that does not return is given up.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "stream_timing.hpp"

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One engine run, as the tests see it: the code and nothing else (the
// recording, if any, is released).
struct Engine {
    const char *name;
    int (*run)();
};
void PrintTo(const Engine &e, std::ostream *os) { *os << e.name; }

int playSecond()
{
    const std::vector<float> planar(2 * 44100, 0.5f); // 1 s, 2 channels
    return pa_playwav(planar.data(), 2 * 44100, 2, 0, 44100);
}

int recordSecond()
{
    int code = 0;
    double *samples = pa_recordwav(44100, 2, 0, 44100, &code);
    if (samples != nullptr) {
        MyHeapFree(samples, "test", __LINE__);
    }
    return code;
}

const Engine kEngines[] = {{"Play", playSecond}, {"Record", recordSecond}};

int questions = 0;

int interruptsFromTheThirdQuestion() { return ++questions >= 3 ? 1 : 0; }

class StreamWait : public DoublesTest, public ::testing::WithParamInterface<Engine> {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("card")};
        saved_ = sono::streamTiming();
        questions = 0;
    }
    void TearDown() override
    {
        sono::streamTiming() = saved_;
        setInterruptCheck(nullptr);
        DoublesTest::TearDown();
    }
    static int count(const std::string &event) { return testlog::countOf(event); }
    sono::StreamTiming saved_;
};

TEST_P(StreamWait, TheStreamsEndWakesTheWaiterAtOnce)
{
    // A look a minute apart: only the end's wake-up lets the engine return
    // sooner. The fake runs the whole stream in the first look, whose answer
    // is still "active" as PortAudio's is while it plays its buffers out.
    sono::streamTiming().lookMilliseconds = 60000;
    fakepa::script().buffersPerCheck = 1000;
    const auto started = Clock::now();
    EXPECT_EQ(GetParam().run(), paNoError);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
    EXPECT_TRUE(fakepa::finishedCallbackSet());
    EXPECT_EQ(fakepa::finishedCallbackCalls(), 1);
    EXPECT_EQ(count("Pa_IsStreamActive"), 2);
    EXPECT_EQ(count("Pa_StopStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
}

TEST_P(StreamWait, AnInterruptAbortsTheStreamAndAnswersInterrupted)
{
    setInterruptCheck(interruptsFromTheThirdQuestion);
    EXPECT_EQ(GetParam().run(), SONO_INTERRUPTED);
    // Aborted, not drained; closed; one bracket, ended once.
    EXPECT_EQ(count("Pa_AbortStream"), 1);
    EXPECT_EQ(count("Pa_StopStream"), 0);
    EXPECT_EQ(count("Pa_CloseStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
    EXPECT_EQ(count("Pa_IsStreamActive"), 3);
    EXPECT_LT(fakepa::callbackCalls(), 10);
    EXPECT_FALSE(fakepa::streamOpen());
}

TEST_P(StreamWait, WithoutACheckNothingInterrupts)
{
    setInterruptCheck(nullptr);
    fakepa::script().buffersPerCheck = 50;
    EXPECT_EQ(GetParam().run(), paNoError);
    EXPECT_EQ(count("Pa_AbortStream"), 0);
}

TEST_P(StreamWait, AStreamThatMovesNothingIsALostDevice)
{
    sono::streamTiming().stallMilliseconds = 50;
    fakepa::script().stallAfterBuffers = 2;
    EXPECT_EQ(GetParam().run(), paDeviceUnavailable);
    EXPECT_EQ(fakepa::callbackCalls(), 2);
    // Not drained: the stream has nothing to drain and may never answer.
    EXPECT_EQ(count("Pa_AbortStream"), 1);
    EXPECT_EQ(count("Pa_StopStream"), 0);
    EXPECT_EQ(count("Pa_CloseStream"), 1);
    EXPECT_EQ(count("Pa_Terminate"), 1);
}

TEST_P(StreamWait, ASlowStartIsNoStall)
{
    sono::streamTiming().stallMilliseconds = 50;
    fakepa::script().startMilliseconds = 150;
    fakepa::script().silentLooks = 1;
    EXPECT_EQ(GetParam().run(), paNoError);
    EXPECT_EQ(count("Pa_AbortStream"), 0);
}

// The scenarios that give a stream up change the library for the rest of the
// process, so each runs in a child process of its own.
TEST_P(StreamWait, AStalledJackStreamIsGivenUpWithoutAnyStop)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fakepa::script().devices[0].value().hostApi = paJACK;
            sono::streamTiming().stallMilliseconds = 50;
            fakepa::script().stallAfterBuffers = 2;
            bool ok = GetParam().run() == paDeviceUnavailable;
            ok = ok && count("Pa_AbortStream") == 0 && count("Pa_StopStream") == 0 &&
                 count("Pa_CloseStream") == 0;
            ok = ok && count("Pa_Terminate") == 1 && fakepa::openBrackets() == 1;
            // JACK is refused from now on, without a stream.
            const int opens = count("Pa_OpenStream");
            ok = ok && GetParam().run() == paDeviceUnavailable && count("Pa_OpenStream") == opens;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct Hang {
    const char *name;
    const char *call;
    bool closed; // whether Pa_CloseStream was reached
};

class StreamEndingDeadline : public StreamWait {};

TEST_P(StreamEndingDeadline, ACallThatDoesNotReturnIsGivenUpAsALostDevice)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Hang &hang : {Hang{"Open", "Pa_OpenStream", false}, Hang{"Start", "Pa_StartStream", false},
                             Hang{"Stop", "Pa_StopStream", false}, Hang{"Close", "Pa_CloseStream", true}}) {
        EXPECT_EXIT(
            {
                sono::streamTiming().endingMilliseconds = 50;
                fakepa::script().buffersPerCheck = 1000;
                fakepa::script().hangingCalls = {hang.call};
                const auto started = Clock::now();
                bool ok = GetParam().run() == paDeviceUnavailable;
                ok = ok && Clock::now() - started < std::chrono::seconds(30);
                ok = ok && fakepa::hungCalls() == 1;
                ok = ok && (count("Pa_CloseStream") == 1) == hang.closed;
                // The bracket ended once, and PortAudio stays initialized so
                // that no Pa_Terminate meets the stuck call.
                ok = ok && count("Pa_Terminate") == 1 && fakepa::openBrackets() == 1;
                fakepa::releaseHungCalls();
                std::exit(ok ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << hang.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, StreamWait, ::testing::ValuesIn(kEngines),
                         [](const auto &p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Each, StreamEndingDeadline, ::testing::ValuesIn(kEngines),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
