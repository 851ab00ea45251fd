// The recording engine over the fake PortAudio and the counting heap.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

class RecordEngine : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device mic = device("mic", 48000.0);
        mic.defaultLowInputLatency = 0.0123;
        fakepa::script().devices = {device("other"), mic};
        fakepa::script().defaultInput = 1;
        emuhost::heap().poison = true;
    }
    // Records and hands back the doubles as a vector, releasing the block.
    double *record(int frames, int channels, int device = 1, int rate = 22050)
    {
        error_ = 12345;
        return pa_recordwav(frames, channels, device, rate, &error_);
    }
    static std::vector<double> take(double *block, std::size_t count)
    {
        std::vector<double> values(block, block + count);
        MyHeapFree(block, "test", __LINE__);
        return values;
    }
    static int count(const std::string &event) { return testlog::countOf(event); }
    int error_ = 0;
};

// Interleaved stereo frames: channel 0 reads 1.7 + f, channel 1 reads -3.2 - f.
std::vector<float> stereoInput(int frames)
{
    std::vector<float> input;
    for (int f = 0; f < frames; ++f) {
        input.push_back(1.7f + static_cast<float>(f));
        input.push_back(-3.2f - static_cast<float>(f));
    }
    return input;
}

TEST_F(RecordEngine, DeinterleavesIntoPlanarDoublesWithTheFloatsExactValues)
{
    fakepa::script().input = stereoInput(3000);
    const std::vector<double> y = take(record(3000, 2), 6000);
    EXPECT_EQ(error_, 0);
    for (int f = 0; f < 3000; ++f) {
        ASSERT_EQ(y[static_cast<std::size_t>(f)], static_cast<double>(1.7f + static_cast<float>(f))) << f;
        ASSERT_EQ(y[static_cast<std::size_t>(3000 + f)], static_cast<double>(-3.2f - static_cast<float>(f)))
            << f;
    }
    EXPECT_EQ(fakepa::callbackCalls(), 3);
}

TEST_F(RecordEngine, CallOrderOfOneRecording)
{
    fakepa::script().input = stereoInput(3000);
    take(record(3000, 2), 6000);
    const std::vector<std::string> expected = {"MyHeapAlloc pa_recordwav",
                                               "MyHeapAlloc pa_recordwav",
                                               "Pa_Initialize",
                                               "Pa_GetDeviceInfo",
                                               "Pa_OpenStream",
                                               "Pa_SetStreamFinishedCallback",
                                               "Pa_StartStream",
                                               "Pa_IsStreamActive",
                                               "Pa_IsStreamActive",
                                               "Pa_IsStreamActive",
                                               "Pa_IsStreamActive",
                                               "Pa_StopStream",
                                               "Pa_CloseStream",
                                               "Pa_Terminate",
                                               "MyHeapFree pa_recordwav",
                                               "MyHeapFree test"};
    EXPECT_EQ(testlog::events(), expected);
}

TEST_F(RecordEngine, OpensAnInputOnlyFloatStream)
{
    take(record(10, 3, 1, 22050), 30);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_TRUE(s.hasInput);
    EXPECT_FALSE(s.hasOutput);
    EXPECT_EQ(s.input.device, 1);
    EXPECT_EQ(s.input.channelCount, 3);
    EXPECT_EQ(s.input.sampleFormat, paFloat32);
    EXPECT_EQ(s.input.suggestedLatency, 0.0123);
    EXPECT_EQ(s.input.hostApiSpecificStreamInfo, nullptr);
    EXPECT_EQ(s.sampleRate, 22050.0);
    EXPECT_EQ(s.framesPerBuffer, 1024u);
    EXPECT_EQ(s.flags, paClipOff);
    EXPECT_EQ(s.callback, &paRecordCallback);
    EXPECT_NE(s.userData, nullptr);
}

TEST_F(RecordEngine, BufferIsClearedBeforeTheStreamOpens)
{
    // The heap hands out blocks full of NaN bytes; the stream must see zeros.
    std::vector<float> seen;
    fakepa::script().onOpenStream = [&seen](const fakepa::OpenedStream &s) {
        const auto *r = static_cast<const paRecordData *>(s.userData);
        EXPECT_EQ(r->frameIndex, 0);
        EXPECT_EQ(r->channels, 2);
        EXPECT_EQ(r->sampleCount, 5000);
        seen.assign(r->samples, r->samples + r->sampleCount);
    };
    take(record(2500, 2), 5000);
    EXPECT_EQ(seen, std::vector<float>(5000, 0.0f));
}

// One row per way a recording can end.
struct Ending {
    const char *name;
    void (*arrange)();
    int frames;
    int device;
    int code;
    int blocks;      // taken from the heap: the float buffer, then the result
    bool terminated; // Pa_Terminate called
    bool result;     // a block of doubles came back
};
// Names the case in gtest output.
void PrintTo(const Ending &c, std::ostream *os) { *os << c.name; }

void nothing() {}
void failInitialize() { fakepa::failCall("Pa_Initialize", paDeviceUnavailable); }
void failOpen() { fakepa::failCall("Pa_OpenStream", paInvalidSampleRate); }
void failStart() { fakepa::failCall("Pa_StartStream", paDeviceUnavailable); }
void failStop() { fakepa::failCall("Pa_StopStream", paInternalError, 1); }
void failClose() { fakepa::failCall("Pa_CloseStream", paInternalError, 1); }
void failActivity() { fakepa::failCall("Pa_IsStreamActive", paInternalError, 2); }
// 3000 frames take three callbacks; the fourth question comes after the end.
void failActivityAfterTheEnd() { fakepa::failCall("Pa_IsStreamActive", paInternalError, 4); }
void refuseBuffer() { emuhost::heap().refuseSource = "pa_recordwav"; }
// The result comes second, before PortAudio is touched.
void refuseDoubles() { emuhost::heap().refuseNth = 2; }
void dieEarly()
{
    fakepa::script().input = stereoInput(3000);
    fakepa::script().streamDiesAfterBuffers = 1;
}

const Ending kEndings[] = {
    {"FramesZero", nothing, 0, 1, paBadBufferPtr, 0, false, false},
    {"FramesNegative", nothing, -5, 1, paBadBufferPtr, 0, false, false},
    {"BufferRefused", refuseBuffer, 3000, 1, paInsufficientMemory, 0, false, false},
    // A recording too large for memory fails at once, never after it has
    // been made (and never as an empty success).
    {"DoublesRefused", refuseDoubles, 3000, 1, paInsufficientMemory, 1, false, false},
    {"InitializeFails", failInitialize, 3000, 1, paDeviceUnavailable, 2, false, false},
    {"DeviceWithoutRecord", nothing, 3000, 7, paInvalidDevice, 2, true, false},
    {"NoDefaultDevice", nothing, 3000, paNoDevice, paInvalidDevice, 2, true, false},
    {"OpenFails", failOpen, 3000, 1, paInvalidSampleRate, 2, true, false},
    {"StartFails", failStart, 3000, 1, paDeviceUnavailable, 2, true, false},
    // A negative activity answer before the last frame is the failure.
    {"ActivityCheckFails", failActivity, 3000, 1, paInternalError, 2, true, false},
    {"ActivityCheckFailsAfterTheEnd", failActivityAfterTheEnd, 3000, 1, paNoError, 2, true, true},
    {"StopFails", failStop, 3000, 1, paInternalError, 2, true, false},
    {"CloseFails", failClose, 3000, 1, paInternalError, 2, true, false},
    // A stream that goes inactive early, even with a clean stop and close,
    // has lost frames: a failure, not a recording padded with zeros.
    {"StreamEndsEarly", dieEarly, 3000, 1, paDeviceUnavailable, 2, true, false},
};

class RecordEngineEnding : public RecordEngine, public ::testing::WithParamInterface<Ending> {};

TEST_P(RecordEngineEnding, CodeBufferBracketAndResult)
{
    const Ending &e = GetParam();
    e.arrange();
    double *y = record(e.frames, 2, e.device);
    EXPECT_EQ(error_, e.code);
    EXPECT_EQ(y != nullptr, e.result);
    EXPECT_EQ(count("MyHeapAlloc pa_recordwav") - count("MyHeapAlloc refused pa_recordwav"), e.blocks);
    // The result, when there is one, is the caller's to release.
    EXPECT_EQ(count("MyHeapFree pa_recordwav"), e.blocks - (e.result ? 1 : 0));
    EXPECT_EQ(count("Pa_Terminate"), e.terminated ? 1 : 0);
    if (e.blocks < 2) {
        EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    }
    if (e.code == paInvalidDevice) {
        EXPECT_EQ(count("Pa_OpenStream"), 0);
    }
    if (e.code == paDeviceUnavailable && count("Pa_StartStream") == 1 && count("Pa_IsStreamActive") == 0) {
        EXPECT_EQ(count("Pa_CloseStream"), 0); // Pa_Terminate disposes of it
    }
    if (y != nullptr) {
        take(y, static_cast<std::size_t>(e.frames) * 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, RecordEngineEnding, ::testing::ValuesIn(kEndings),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(RecordEngine, FailedRecordingsEndTheBracketBeforeReleasingTheBuffer)
{
    // After a failed stop the stream may still be running its callback into
    // the buffer until Pa_Terminate has disposed of it.
    failStop();
    EXPECT_EQ(record(3000, 2), nullptr);
    const auto tail = testlog::events();
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(tail[tail.size() - 3], "Pa_Terminate");
    EXPECT_EQ(tail[tail.size() - 2], "MyHeapFree pa_recordwav");
    EXPECT_EQ(tail.back(), "MyHeapFree pa_recordwav");
}

TEST_F(RecordEngine, TheResultIsTakenBeforeTheStreamAndFilledAfterTheBracket)
{
    fakepa::script().input = stereoInput(3000);
    double *y = record(3000, 2);
    ASSERT_NE(y, nullptr);
    const auto &events = testlog::events();
    const auto at = [&events](const std::string &e) {
        return std::find(events.begin(), events.end(), e) - events.begin();
    };
    EXPECT_EQ(count("MyHeapAlloc pa_recordwav"), 2);
    EXPECT_LT(at("MyHeapAlloc pa_recordwav"), at("Pa_Initialize"));
    EXPECT_EQ(count("MyHeapAlloc convertSAMPLE"), 0);
    take(y, 6000);
}

// A lost JACK stream changes the library for the rest of the process, so the
// scenario runs in a child process of its own.
TEST_F(RecordEngine, ALostJackStreamIsAbandonedAndReportedUnavailable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fakepa::script().devices[1].value().hostApi = paJACK;
            dieEarly();
            bool ok = record(3000, 2) == nullptr && error_ == paDeviceUnavailable;
            ok = ok && count("Pa_StopStream") == 0 && count("Pa_CloseStream") == 0;
            // The result is released; the float buffer stays with the run
            // given up to PortAudio, where a late callback may still reach it.
            ok = ok && count("MyHeapFree pa_recordwav") == 1 && fakepa::openBrackets() == 1;
            fakepa::script().streamDiesAfterBuffers.reset();
            ok = ok && record(3000, 2) == nullptr && error_ == paDeviceUnavailable;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Requests whose size the engine cannot or must not honour.
struct Size {
    const char *name;
    int frames;
    int channels;
    int code;
    int blocks; // taken from the heap and released again
};
// Names the case in gtest output.
void PrintTo(const Size &c, std::ostream *os) { *os << c.name; }

const Size kSizes[] = {
    // Products beyond the 32-bit range: refused before any allocation.
    {"MaxFramesTwoChannels", 2147483647, 2, paInsufficientMemory, 0},
    {"BillionFramesEightChannels", 1000000000, 8, paInsufficientMemory, 0},
    {"MaxFramesMaxChannels", 2147483647, 2147483647, paInsufficientMemory, 0},
    // No channels: PortAudio's open judges them.
    {"ZeroChannels", 1000, 0, paInvalidChannelCount, 2},
    {"NegativeChannels", 1000, -1, paInvalidChannelCount, 2},
    {"MinChannels", 2147483647, -2147483647 - 1, paInvalidChannelCount, 2},
};

class RecordEngineSize : public RecordEngine, public ::testing::WithParamInterface<Size> {};

TEST_P(RecordEngineSize, EndsInAClearErrorWithoutWritingOutsideTheBuffer)
{
    const Size &s = GetParam();
    fakepa::script().input = stereoInput(3000);
    EXPECT_EQ(record(s.frames, s.channels), nullptr);
    EXPECT_EQ(error_, s.code);
    EXPECT_EQ(count("MyHeapFree pa_recordwav"), s.blocks);
    EXPECT_EQ(count("Pa_Initialize"), s.blocks > 0 ? 1 : 0);
    EXPECT_EQ(fakepa::callbackCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Each, RecordEngineSize, ::testing::ValuesIn(kSizes),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
