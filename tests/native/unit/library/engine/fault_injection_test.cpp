// Every PortAudio call that the engines and the queries make, failing with
// each of a few codes: what comes back, that PortAudio's bracket is ended
// exactly when it was opened, that the heap balances (the fixture checks),
// and that the next call, with nothing injected, succeeds.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <functional>
#include <ostream>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

namespace {

// What an operation gave: the code (engines) or the answer (queries).
using Operation = std::function<int()>;

int play()
{
    const std::vector<float> planar(2000, 0.5f); // 1000 frames, 2 channels
    return pa_playwav(planar.data(), 2000, 2, 0, 44100);
}

int record()
{
    int code = 0;
    double *samples = pa_recordwav(3000, 2, 0, 44100, &code);
    MyHeapFree(samples, "test", __LINE__);
    return code;
}

// A device table's count, or -1 for a null array.
template <typename T>
int table(T *(*function)(int *))
{
    int count = 99;
    T *array = function(&count);
    if (array == nullptr) {
        return count == 0 ? -1 : -2;
    }
    if constexpr (std::is_same_v<T, char *>) {
        for (int i = 0; i < count; ++i) {
            MyHeapFree(array[i], "test", __LINE__);
        }
    }
    MyHeapFree(array, "test", __LINE__);
    return count;
}

// The snapshots: their count, or -1 without a names column.
int deviceTable()
{
    sonoDeviceTable t;
    getDeviceTable(&t);
    const int answer = t.names == nullptr ? -1 : t.count;
    releaseDeviceTable(&t);
    return answer;
}

int hostApiTable()
{
    sonoHostApiTable t;
    getHostApiTable(&t);
    const int answer = t.names == nullptr ? -1 : t.count;
    releaseHostApiTable(&t);
    return answer;
}

int formatCheck() { return isFormatSupported(0, 2, 44100, 0); }

struct Case {
    std::string name;
    Operation run;
    std::string failing; // the PortAudio call that fails
    int occurrence;      // which of its calls
    // The outcome when `failing` answers `code`.
    std::function<int(int code)> expected;
    bool engine; // Pa_Terminate only after a successful Pa_Initialize
    int healthy; // the outcome with nothing injected
};

int same(int code) { return code; }

std::vector<Case> cases()
{
    std::vector<Case> all;
    const auto ignored = [](int) { return 0; };
    for (const auto &[name, run] : {std::pair<std::string, Operation>{"play", play}, {"record", record}}) {
        for (const std::string call :
             {"Pa_Initialize", "Pa_OpenStream", "Pa_StartStream", "Pa_StopStream", "Pa_CloseStream"}) {
            all.push_back({name + "_" + call, run, call, 1, same, true, paNoError});
        }
        // Before the last frame the answer is the failure; after it, it is
        // only the end of the wait. Terminate's own result is ignored.
        all.push_back({name + "_Pa_IsStreamActive", run, "Pa_IsStreamActive", 1, same, true, paNoError});
        all.push_back({name + "_Pa_IsStreamActiveAtTheEnd", run, "Pa_IsStreamActive", name == "play" ? 5 : 4,
                       ignored, true, paNoError});
        all.push_back({name + "_Pa_Terminate", run, "Pa_Terminate", 1, ignored, true, paNoError});
        // Without the end's wake-up the wait still sees the end at its next look.
        all.push_back({name + "_Pa_SetStreamFinishedCallback", run, "Pa_SetStreamFinishedCallback", 1,
                       ignored, true, paNoError});
    }
    for (const std::string call : {"Pa_Initialize", "Pa_IsFormatSupported"}) {
        all.push_back({"isFormatSupported_" + call, formatCheck, call, 1, same, true, paNoError});
    }
    all.push_back(
        {"isFormatSupported_Pa_Terminate", formatCheck, "Pa_Terminate", 1, ignored, true, paNoError});
    // The queries go on after a failed Pa_Initialize and answer what
    // PortAudio answers outside a bracket.
    const auto notInitialized = [](int) { return paNotInitialized; };
    const auto noDevice = [](int) { return paNoDevice; };
    const auto noRate = [](int) { return 0; };
    const auto nullArray = [](int) { return -1; };
    struct Query {
        std::string name;
        Operation run;
        std::function<int(int)> afterFailedInitialize;
        int healthy;
    };
    const std::vector<Query> queries = {
        {"getdevicecount", getdevicecount, notInitialized, 1},
        {"getDefaultInputDeviceID", getDefaultInputDeviceID, noDevice, 0},
        {"getDefaultOutputDeviceID", getDefaultOutputDeviceID, noDevice, 0},
        {"getDefaultInputSampleRate", getDefaultInputSampleRate, noRate, 44100},
        {"getDefaultOutputSampleRate", getDefaultOutputSampleRate, noRate, 44100},
        {"getDeviceInfoName", [] { return table(getDeviceInfoName); }, nullArray, 1},
        {"getDeviceInfoMaxInputChannels", [] { return table(getDeviceInfoMaxInputChannels); }, nullArray, 1},
        {"getDeviceInfoDefaultSampleRate", [] { return table(getDeviceInfoDefaultSampleRate); }, nullArray,
         1},
        {"getDeviceInfoDefaultHighOutputLatency", [] { return table(getDeviceInfoDefaultHighOutputLatency); },
         nullArray, 1},
        {"getDeviceTable", deviceTable, nullArray, 1},
        {"getHostApiTable", hostApiTable, nullArray, 2},
    };
    for (const Query &q : queries) {
        all.push_back({q.name + "_Pa_Initialize", q.run, "Pa_Initialize", 1, q.afterFailedInitialize, false,
                       q.healthy});
        all.push_back({q.name + "_Pa_Terminate", q.run, "Pa_Terminate", 1, [h = q.healthy](int) { return h; },
                       false, q.healthy});
    }
    all.push_back(
        {"getdevicecount_Pa_GetDeviceCount", getdevicecount, "Pa_GetDeviceCount", 1, same, false, 1});
    all.push_back({"getDeviceInfoName_Pa_GetDeviceCount", [] { return table(getDeviceInfoName); },
                   "Pa_GetDeviceCount", 1, nullArray, false, 1});
    all.push_back(
        {"getDeviceTable_Pa_GetDeviceCount", deviceTable, "Pa_GetDeviceCount", 1, nullArray, false, 1});
    all.push_back(
        {"getHostApiTable_Pa_GetHostApiCount", hostApiTable, "Pa_GetHostApiCount", 1, nullArray, false, 2});
    return all;
}

struct Injected {
    Case c;
    int code;
};
void PrintTo(const Injected &i, std::ostream *os) { *os << i.c.name << "_" << -i.code; }

std::vector<Injected> injections()
{
    std::vector<Injected> all;
    for (const Case &c : cases()) {
        for (int code : {paInternalError, paDeviceUnavailable, paInsufficientMemory}) {
            all.push_back({c, code});
        }
    }
    return all;
}

// One device, the default of both sides.
class OneDevice : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("only")};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
    }
};

class FaultInjection : public OneDevice, public ::testing::WithParamInterface<Injected> {};

TEST_P(FaultInjection, GivesTheCodeEndsTheBracketAndLeavesTheNextCallWorking)
{
    const Case &c = GetParam().c;
    const int code = GetParam().code;
    fakepa::failCall(c.failing, code, c.occurrence);
    EXPECT_EQ(c.run(), c.expected(code));
    const bool initialized = !(c.failing == "Pa_Initialize");
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), c.engine && !initialized ? 0 : 1);
    EXPECT_EQ(fakepa::openBrackets(), 0);

    testlog::clear();
    EXPECT_EQ(c.run(), c.healthy);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FaultInjection, ::testing::ValuesIn(injections()),
                         [](const auto &p) { return p.param.c.name + "_" + std::to_string(-p.param.code); });

// PortAudio's WASAPI counts a stream whose callback completed it as stopped,
// so Pa_StopStream answers paStreamIsStopped there (ALSA, JACK and MME stop
// it again and answer paNoError): the play and the recording end well all
// the same, and the stream is closed.
using StreamThatStoppedItself = OneDevice;

TEST_F(StreamThatStoppedItself, EndsWellAndIsClosed)
{
    for (const auto &[name, run] : {std::pair<std::string, Operation>{"play", play}, {"record", record}}) {
        testlog::clear();
        fakepa::failCall("Pa_StopStream", paStreamIsStopped, 1);
        EXPECT_EQ(run(), paNoError) << name;
        EXPECT_EQ(testlog::countOf("Pa_CloseStream"), 1) << name;
        EXPECT_EQ(fakepa::openBrackets(), 0) << name;
    }
}

} // namespace
