// The playback engine over the fake PortAudio: call order, stream
// parameters, the bracket on every path, and which code comes back.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The PortAudio calls in order, with each run of looks at the running stream
// (Pa_IsStreamActive) shown once as "poll".
Calls portAudioCalls()
{
    Calls calls;
    for (const std::string &event : testlog::eventsStartingWith("Pa_")) {
        const bool polling = event == "Pa_IsStreamActive" || event.rfind("Pa_Sleep", 0) == 0;
        const std::string shown = polling ? "poll" : event;
        if (calls.empty() || calls.back() != shown || !polling) {
            calls.push_back(shown);
        }
    }
    return calls;
}

class PlayEngine : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device speaker = device("speaker");
        speaker.defaultLowOutputLatency = 0.0123;
        speaker.defaultHighOutputLatency = 0.456;
        fakepa::script().devices = {device("other"), speaker};
        fakepa::script().defaultOutput = 1;
        planar.resize(2000);
        for (std::size_t i = 0; i < planar.size(); ++i) {
            planar[i] = static_cast<float>(i + 1);
        }
    }
    int play(int device = 1, int rate = 44100)
    {
        return pa_playwav(planar.data(), static_cast<int>(planar.size()), 2, device, rate);
    }
    std::vector<float> planar; // 1000 frames, 2 channels
};

TEST_F(PlayEngine, RunsTheStreamToItsEndInPortAudiosOrder)
{
    EXPECT_EQ(play(), paNoError);
    const Calls expected{"Pa_Initialize",  "Pa_GetDeviceInfo",
                         "Pa_OpenStream",  "Pa_SetStreamFinishedCallback",
                         "Pa_StartStream", "poll",
                         "Pa_StopStream",  "Pa_CloseStream",
                         "Pa_Terminate"};
    EXPECT_EQ(portAudioCalls(), expected);
    // The fake runs one buffer per look, so 1000 frames take four looks; the
    // fifth finds the stream inactive. The engine never sleeps in PortAudio.
    EXPECT_EQ(testlog::countOf("Pa_IsStreamActive"), 5);
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_Sleep").empty());
    EXPECT_EQ(fakepa::callbackCalls(), 4);
    EXPECT_FALSE(fakepa::streamOpen());

    std::vector<float> expectedPlayed(256 * 4 * 2, 0.0f);
    for (std::size_t f = 0; f < 1000; ++f) {
        expectedPlayed[2 * f] = planar[f];
        expectedPlayed[2 * f + 1] = planar[1000 + f];
    }
    EXPECT_EQ(fakepa::played(), expectedPlayed);
}

TEST_F(PlayEngine, OpensAnOutputOnlyFloatStreamAtTheDevicesLowLatency)
{
    ASSERT_EQ(play(1, 22050), paNoError);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_FALSE(s.hasInput);
    ASSERT_TRUE(s.hasOutput);
    EXPECT_EQ(s.output.device, 1);
    EXPECT_EQ(s.output.channelCount, 2);
    EXPECT_EQ(s.output.sampleFormat, paFloat32);
    EXPECT_EQ(s.output.suggestedLatency, 0.0123);
    EXPECT_EQ(s.output.hostApiSpecificStreamInfo, nullptr);
    EXPECT_EQ(s.sampleRate, 22050.0);
    EXPECT_EQ(s.framesPerBuffer, 256u);
    EXPECT_EQ(s.flags, paNoFlag);
    EXPECT_EQ(s.callback, &paPlayCallback);
    EXPECT_NE(s.userData, nullptr);
}

class PlayEngineRate : public PlayEngine, public ::testing::WithParamInterface<int> {};

TEST_P(PlayEngineRate, ReachesPortAudioAsTheEqualDouble)
{
    play(1, GetParam());
    EXPECT_EQ(fakepa::lastStream().sampleRate, static_cast<double>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayEngineRate, ::testing::Values(8000, 0, -1, INT_MIN, INT_MAX));

TEST_F(PlayEngine, NullSamplesAreRefusedWithoutTouchingPortAudio)
{
    EXPECT_EQ(pa_playwav(nullptr, 2000, 2, 1, 44100), paBadBufferPtr);
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
}

// A device PortAudio has no record of has no latency to read: the bracket
// ends without a stream.
TEST_F(PlayEngine, ADeviceWithoutARecordIsAnInvalidDevice)
{
    fakepa::script().devices.push_back(std::nullopt); // index 2: listed, no record
    for (int device : {paNoDevice, 2, 99, INT_MIN}) {
        testlog::clear();
        EXPECT_EQ(play(device), paInvalidDevice) << device;
        const Calls expected{"Pa_Initialize", "Pa_GetDeviceInfo", "Pa_Terminate"};
        EXPECT_EQ(portAudioCalls(), expected) << device;
    }
    EXPECT_EQ(fakepa::callbackCalls(), 0);
}

struct Failure {
    const char *function;
    PaError code;
    int occurrence;
};

struct FailureCase {
    const char *name;
    std::vector<Failure> failures;
    PaError result;
    Calls calls;
};

void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

class PlayEngineFailures : public PlayEngine, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlayEngineFailures, EndTheBracketOnceAndReturnTheFirstFailure)
{
    for (const Failure &f : GetParam().failures) {
        fakepa::failCall(f.function, f.code, f.occurrence);
    }
    EXPECT_EQ(play(), GetParam().result);
    EXPECT_EQ(portAudioCalls(), GetParam().calls);
    const bool opened = GetParam().calls.front() == "Pa_Initialize" && GetParam().calls.size() > 1;
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), opened ? 1 : 0);
}

const Calls kWhole{"Pa_Initialize",  "Pa_GetDeviceInfo",
                   "Pa_OpenStream",  "Pa_SetStreamFinishedCallback",
                   "Pa_StartStream", "poll",
                   "Pa_StopStream",  "Pa_CloseStream",
                   "Pa_Terminate"};
// A stream that ended before its last frame: the engine asks which host API
// the device is on before it stops and closes the stream.
const Calls kLost{"Pa_Initialize",     "Pa_GetDeviceInfo",
                  "Pa_OpenStream",     "Pa_SetStreamFinishedCallback",
                  "Pa_StartStream",    "poll",
                  "Pa_GetHostApiInfo", "Pa_StopStream",
                  "Pa_CloseStream",    "Pa_Terminate"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayEngineFailures,
    ::testing::Values(
        FailureCase{"initialize",
                    {{"Pa_Initialize", paUnanticipatedHostError, 1}},
                    paUnanticipatedHostError,
                    {"Pa_Initialize"}},
        FailureCase{"open",
                    {{"Pa_OpenStream", paInvalidSampleRate, 1}},
                    paInvalidSampleRate,
                    {"Pa_Initialize", "Pa_GetDeviceInfo", "Pa_OpenStream", "Pa_Terminate"}},
        FailureCase{"start",
                    {{"Pa_StartStream", paDeviceUnavailable, 1}},
                    paDeviceUnavailable,
                    {"Pa_Initialize", "Pa_GetDeviceInfo", "Pa_OpenStream", "Pa_SetStreamFinishedCallback",
                     "Pa_StartStream", "Pa_Terminate"}},
        // A failed stop leaves the stream for Pa_Terminate: no close.
        FailureCase{"stop",
                    {{"Pa_StopStream", paInternalError, 1}},
                    paInternalError,
                    {"Pa_Initialize", "Pa_GetDeviceInfo", "Pa_OpenStream", "Pa_SetStreamFinishedCallback",
                     "Pa_StartStream", "poll", "Pa_StopStream", "Pa_Terminate"}},
        FailureCase{"close", {{"Pa_CloseStream", paBadStreamPtr, 1}}, paBadStreamPtr, kWhole},
        // A negative activity answer before the last frame is the failure;
        // after it, the sound has been played and the answer changes nothing.
        FailureCase{"activeFirst", {{"Pa_IsStreamActive", paBadStreamPtr, 1}}, paBadStreamPtr, kLost},
        FailureCase{"activeLater", {{"Pa_IsStreamActive", paInternalError, 3}}, paInternalError, kLost},
        FailureCase{"activeAfterTheEnd", {{"Pa_IsStreamActive", paInternalError, 5}}, paNoError, kWhole},
        FailureCase{"terminate", {{"Pa_Terminate", paInternalError, 1}}, paNoError, kWhole},
        FailureCase{"activeThenClose",
                    {{"Pa_IsStreamActive", paInternalError, 2}, {"Pa_CloseStream", paDeviceUnavailable, 1}},
                    paInternalError,
                    kLost},
        FailureCase{"stopThenTerminate",
                    {{"Pa_StopStream", paTimedOut, 1}, {"Pa_Terminate", paInternalError, 1}},
                    paTimedOut,
                    {"Pa_Initialize", "Pa_GetDeviceInfo", "Pa_OpenStream", "Pa_SetStreamFinishedCallback",
                     "Pa_StartStream", "poll", "Pa_StopStream", "Pa_Terminate"}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(PlayEngine, ARefusedChannelCountNeverRunsTheCallback)
{
    EXPECT_EQ(pa_playwav(planar.data(), 2000, 0, 1, 44100), paInvalidChannelCount);
    EXPECT_EQ(fakepa::callbackCalls(), 0);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

TEST_F(PlayEngine, AStreamThatEndsBeforeItsLastFrameIsAFailure)
{
    fakepa::script().streamDiesAfterBuffers = 2;
    EXPECT_EQ(play(), paDeviceUnavailable);
    EXPECT_EQ(fakepa::callbackCalls(), 2);
    EXPECT_EQ(portAudioCalls(), kLost);
}

// A lost JACK stream changes the library for the rest of the process, so
// each scenario runs in a child process of its own.
class LostJackPlayback : public PlayEngine {
protected:
    void SetUp() override
    {
        PlayEngine::SetUp();
        fakepa::script().devices[1].value().hostApi = paJACK;
    }
};

TEST_F(LostJackPlayback, IsAbandonedAndPortAudioIsKeptInitialized)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fakepa::script().streamDiesAfterBuffers = 2;
            bool ok = play() == paDeviceUnavailable;
            // Stopping or closing would wait ten minutes and then abort.
            ok = ok && testlog::countOf("Pa_StopStream") == 0 && testlog::countOf("Pa_CloseStream") == 0;
            // The bracket was ended, and one reference stays for good.
            ok = ok && testlog::countOf("Pa_Terminate") == 1 && fakepa::openBrackets() == 1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LostJackPlayback, LaterRefusesJackButPlaysElsewhere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fakepa::script().streamDiesAfterBuffers = 2;
            bool ok = play() == paDeviceUnavailable;
            fakepa::script().streamDiesAfterBuffers.reset();
            const int opensBefore = testlog::countOf("Pa_OpenStream");
            ok = ok && play() == paDeviceUnavailable && testlog::countOf("Pa_OpenStream") == opensBefore;
            ok = ok && play(0) == paNoError;        // the device on another host API
            ok = ok && getdevicecount() == 2;       // queries still answer
            ok = ok && fakepa::openBrackets() == 1; // and never end PortAudio's last bracket
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Once PortAudio stays initialized for good, no Pa_Terminate closes a stream
// left open: one whose stop failed keeps a record that outlives the call, so
// that a late callback touches nothing freed (the sanitizer build sees it),
// and one whose start failed is closed by the engine.
TEST_F(LostJackPlayback, LaterStreamsLeftOpenAreSafe)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fakepa::script().streamDiesAfterBuffers = 2;
            bool ok = play() == paDeviceUnavailable;
            fakepa::script().streamDiesAfterBuffers.reset();

            fakepa::failCall("Pa_StopStream", paInternalError, testlog::countOf("Pa_StopStream") + 1);
            auto samples = std::make_unique<float[]>(planar.size());
            std::copy(planar.begin(), planar.end(), samples.get());
            ok = ok &&
                 pa_playwav(samples.get(), static_cast<int>(planar.size()), 2, 0, 44100) == paInternalError;
            samples.reset(); // the caller's buffer goes once the command has returned
            ok = ok && fakepa::streamOpen() && fakepa::runLateCallback();

            fakepa::failCall("Pa_StartStream", paInternalError, testlog::countOf("Pa_StartStream") + 1);
            ok = ok && play(0) == paInternalError && !fakepa::streamOpen();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
