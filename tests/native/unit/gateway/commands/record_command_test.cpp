// The recording command on the emulated host over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonogate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

using emuhost::Value;

// Fixture for driving sci_pa_recordwav as the interpreter would. A test puts its call into the
// emulated host with give(), runs the command, then reads results, errors and the PortAudio event
// log back from shared fakes. Failure switches on the host or heap must be set before run().
class RecordCommand : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        // The default input is index 1, so a test can tell a defaulted device from an explicit 0.
        // The fraction in 22050.7 makes truncation visible: a defaulted rate must arrive as 22050.
        fakepa::script().devices = {device("other", 8000.0), device("mic", 22050.7)};
        fakepa::script().defaultInput = 1;
    }
    void give(std::vector<Value> inputs)
    {
        // The host keeps the count apart from the values, so both are set together. The size is
        // read from the host's vector, not from the parameter, which has just been moved from.
        emuhost::host().inputs = std::move(inputs);
        emuhost::host().inputCount = static_cast<int>(emuhost::host().inputs.size());
    }
    static int run()
    {
        // The command takes a mutable char pointer and a length, so the name lives in a local
        // string that lasts for the call.
        std::string name = "pa_recordwav";
        return sci_pa_recordwav(name.data(), static_cast<int>(name.size()));
    }
    static std::vector<std::string> errors() { return emuhost::host().errors; }
    static void expectNoOutput()
    {
        EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
        EXPECT_TRUE(emuhost::host().assigned.empty());
        // Comparing the whole vector also proves that one error was raised and no second one
        // followed. The wrong-count tests can't use this helper, since they expect 77 or 78 here.
        EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    }
    // The PortAudio calls of each bracket, in order.
    static std::vector<std::vector<std::string>> brackets()
    {
        // Each Pa_Initialize opens a new inner list and Pa_Terminate closes it, so Initialize, A,
        // Terminate, Initialize, B, Terminate gives {{A}, {B}}. The outer size is therefore the
        // number of times PortAudio was started.
        std::vector<std::vector<std::string>> result;
        bool open = false;
        for (const std::string &e : testlog::eventsStartingWith("Pa_")) {
            if (e == "Pa_Initialize") {
                result.emplace_back();
                open = true;
            } else if (e == "Pa_Terminate") {
                open = false;
            } else if (open && e != "Pa_IsStreamActive") {
                // Since open is set only after a list was added, back() has an element here.
                // Pa_IsStreamActive is left out so that the expected lists don't depend on how
                // often the stream is polled.
                result.back().push_back(e);
            }
        }
        return result;
    }
};

TEST_F(RecordCommand, RecordsIntoAFramesByChannelsMatrix)
{
    // Inputs in the command's order: frames, rate, channels, device.
    std::vector<float> input;
    // Builds interleaved samples, frame by frame: 0.5, 10.5, 20.5, then 1.5, 11.5, 21.5 and so on.
    // The tens give the channel and the units the frame, so a swapped index shows. Halves are
    // exact in float, which lets the doubles be compared for equality.
    for (int f = 0; f < 4; ++f) {
        for (int c = 0; c < 3; ++c) {
            input.push_back(static_cast<float>(10 * c + f) + 0.5f);
        }
    }
    fakepa::script().input = input;
    // A fractional frame count is truncated, so 4.9 must record 4 frames.
    give({Value::scalar(4.9), Value::scalar(8000), Value::scalar(3), Value::scalar(0)});
    EXPECT_EQ(run(), 0);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_EQ(s.sampleRate, 8000.0);
    EXPECT_EQ(s.input.channelCount, 3);
    EXPECT_EQ(s.input.device, 0);
    const Value *y = emuhost::output(1);
    ASSERT_NE(y, nullptr);
    // Output 1 is assigned to the position after the inputs: four inputs make it 5.
    EXPECT_EQ(emuhost::host().assigned[1], 5);
    EXPECT_EQ(y->rows, 4);
    EXPECT_EQ(y->cols, 3);
    // The matrix is stored by columns, so the interleaved input must come out regrouped: the four
    // frames of the first channel, then those of the second, then the third.
    EXPECT_EQ(y->real,
              (std::vector<double>{0.5, 1.5, 2.5, 3.5, 10.5, 11.5, 12.5, 13.5, 20.5, 21.5, 22.5, 23.5}));
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(brackets().size(), 1u);
}

// The recording is converted straight into the interpreter's matrix, which
// exists before the stream opens: no block of doubles in between.
TEST_F(RecordCommand, RecordingGoesStraightIntoTheResultMatrix)
{
    give({Value::scalar(10)});
    run();
    const auto &events = testlog::events();
    // The number in the event is the position of the result. With one input it is 2, the same
    // position that output 1 is assigned to below.
    const auto created = std::find(events.begin(), events.end(), "allocMatrixOfDouble 2");
    const auto opened = std::find(events.begin(), events.end(), "Pa_OpenStream");
    ASSERT_NE(created, events.end());
    EXPECT_LT(created, opened);
    EXPECT_EQ(testlog::countOf("createMatrixOfDouble 2"), 0);
    EXPECT_EQ(emuhost::host().assigned.at(1), 2);
}

// One row for each accepted number of inputs: the calls expected between PortAudio's start and
// end, and the settings with which the stream must be opened.
struct Defaults {
    const char *name;
    // How many leading inputs of the full call are kept. It also fixes the position of the result,
    // which is this plus one.
    int inputs;
    std::vector<std::vector<std::string>> brackets;
    double rate;
    int channels;
    int device;
};
// Names the case in gtest output.
void PrintTo(const Defaults &c, std::ostream *os) { *os << c.name; }

// These lists must stay above kDefaults. Objects at namespace scope in one file are initialised
// from top to bottom, and kDefaults copies their contents while it is being built.
const std::vector<std::string> kRateQuery = {"Pa_GetDefaultInputDevice", "Pa_GetDeviceInfo"};
const std::vector<std::string> kDeviceQuery = {"Pa_GetDefaultInputDevice"};
const std::vector<std::string> kRecording = {
    "Pa_GetDeviceInfo", "Pa_OpenStream", "Pa_SetStreamFinishedCallback",
    "Pa_StartStream",   "Pa_StopStream", "Pa_CloseStream"};

// The queries in their order, all inside the command's one PortAudio start.
std::vector<std::vector<std::string>> oneStart(std::initializer_list<std::vector<std::string>> queries)
{
    // Joins the queries into one flat list, and the braces on return wrap it as a single bracket.
    // For FramesOnly that is 2 + 1 + 6 = 9 calls in one inner list; a command that started
    // PortAudio twice would yield two lists and fail.
    std::vector<std::string> calls;
    for (const std::vector<std::string> &query : queries) {
        calls.insert(calls.end(), query.begin(), query.end());
    }
    return {calls};
}

// Each further input removes a query or a default. FramesOnly asks for the default device twice,
// once to find its rate and once to choose the device; a given rate drops the first query, and a
// given device drops the second. The channel count defaults to 2 without any query.
const Defaults kDefaults[] = {
    // The default rate is the default device's, truncated.
    {"FramesOnly", 1, oneStart({kRateQuery, kDeviceQuery, kRecording}), 22050.0, 2, 1},
    {"WithRate", 2, oneStart({kDeviceQuery, kRecording}), 16000.0, 2, 1},
    {"WithChannels", 3, oneStart({kDeviceQuery, kRecording}), 16000.0, 1, 1},
    {"WithDevice", 4, oneStart({kRecording}), 16000.0, 1, 0},
};

class RecordCommandDefaults : public RecordCommand, public ::testing::WithParamInterface<Defaults> {};

TEST_P(RecordCommandDefaults, AskedOnlyWhenAbsentAndInOrder)
{
    const Defaults &d = GetParam();
    // The rate, channels and device differ from their defaults (16000 against 22050, 1 against 2,
    // 0 against 1), so a value that was given but ignored would show in the opened stream.
    std::vector<Value> all = {Value::scalar(100), Value::scalar(16000), Value::scalar(1), Value::scalar(0)};
    // Cutting the list from the end mirrors how optional inputs are left out: only trailing ones
    // can be absent.
    all.resize(static_cast<std::size_t>(d.inputs));
    give(all);
    run();
    EXPECT_EQ(brackets(), d.brackets);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_EQ(s.sampleRate, d.rate);
    EXPECT_EQ(s.input.channelCount, d.channels);
    EXPECT_EQ(s.input.device, d.device);
    const Value *y = emuhost::output(1);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(emuhost::host().assigned[1], d.inputs + 1);
    EXPECT_EQ(y->rows, 100);
    EXPECT_EQ(y->cols, d.channels);
}

INSTANTIATE_TEST_SUITE_P(Each, RecordCommandDefaults, ::testing::ValuesIn(kDefaults),
                         [](const auto &p) { return std::string(p.param.name); });

// Here the device is absent and would need a PortAudio query. The empty Pa_ log shows that the
// inputs present are checked before PortAudio is even started.
TEST_F(RecordCommand, BadSecondInputIsReportedBeforeAnyDefaultIsAskedFor)
{
    give({Value::scalar(100), Value::text("fast")});
    run();
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "pa_recordwav: Wrong type for input argument #2: A scalar expected.\n"});
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    expectNoOutput();
}

// One unacceptable value at one position. The message is a printf format whose %d is filled with
// the position by the test.
struct BadInput {
    const char *name;
    int position;
    Value value;
    const char *message;
};
// Names the case in gtest output.
void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name << " at #" << c.position; }

// Each reading failure at each of the four positions (all others valid).
std::vector<BadInput> badInputs()
{
    // Each position gets seven cases, which makes 28 in total.
    std::vector<BadInput> cases;
    for (int k = 1; k <= 4; ++k) {
        // The device (4) takes a name: there a text is refused only for its size.
        if (k < 4) {
            cases.push_back(
                {"Text", k, Value::text("x"), "Wrong type for input argument #%d: A scalar expected."});
        } else {
            cases.push_back(
                {"Texts", k, Value::texts(1, 2, {"a", "b"}), "Wrong size for input argument #%d."});
        }
        cases.push_back(
            {"Int8", k, Value::int8Matrix(1, 1), "Wrong type for input argument #%d: A scalar expected."});
        cases.push_back({"Row", k, Value::matrix(1, 2, {1, 2}), "Wrong size for input argument #%d."});
        cases.push_back({"Empty", k, Value::matrix(0, 0, {}), "Wrong size for input argument #%d."});
        cases.push_back({"TwoPages", k, Value::hypermatrix(1, 1, 2), "Wrong size for input argument #%d."});
        cases.push_back({"Complex", k, Value::complexScalar(1, 2),
                         "Wrong type for input argument #%d: Real scalar expected."});
        // This value is wrong twice, being both complex and not a scalar. The size message is
        // expected, which pins the order of the checks: size comes before the test for a real
        // number.
        Value complexRow = Value::matrix(1, 2, {1, 2});
        complexRow.imag = {1, 1};
        cases.push_back({"ComplexRow", k, complexRow, "Wrong size for input argument #%d."});
    }
    return cases;
}

class RecordCommandBadInput : public RecordCommand, public ::testing::WithParamInterface<BadInput> {};

TEST_P(RecordCommandBadInput, RaisesItsMessageAndRecordsNothing)
{
    const BadInput &b = GetParam();
    std::vector<Value> inputs = {Value::scalar(100), Value::scalar(16000), Value::scalar(1),
                                 Value::scalar(0)};
    // Starts from a valid call and spoils a single input. Positions count from 1 and the vector
    // from 0, hence the subtraction.
    inputs[static_cast<std::size_t>(b.position - 1)] = b.value;
    give(inputs);
    // The command returns 0 even when it fails; the failure is visible only through the error
    // raised in the host.
    EXPECT_EQ(run(), 0);
    char expected[256];
    std::snprintf(expected, sizeof expected, (std::string("pa_recordwav: ") + b.message + "\n").c_str(),
                  b.position);
    EXPECT_EQ(errors(), std::vector<std::string>{expected});
    EXPECT_TRUE(emuhost::host().printed.empty());
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    expectNoOutput();
}

// The same case names recur at the four positions, and gtest requires unique names within a suite,
// so the position is appended.
INSTANTIATE_TEST_SUITE_P(Each, RecordCommandBadInput, ::testing::ValuesIn(badInputs()),
                         [](const auto &p) { return p.param.name + std::to_string(p.param.position); });

class RecordCommandUnreadable : public RecordCommand, public ::testing::WithParamInterface<int> {};

TEST_P(RecordCommandUnreadable, InputIsReportedThenItsStatusPrinted)
{
    const int k = GetParam();
    give({Value::scalar(100), Value::scalar(16000), Value::scalar(1), Value::scalar(0)});
    // Makes the host refuse the address of input k, although the value there is valid.
    emuhost::host().failVarAddressAt = k;
    run();
    EXPECT_EQ(errors(), std::vector<std::string>{"pa_recordwav: Can not read input argument #" +
                                                 std::to_string(k) + ".\n"});
    EXPECT_EQ(emuhost::host().printed, "emulated host: cannot reach the variable\n");
    const auto events = testlog::events();
    const auto raised = std::find(events.begin(), events.end(), "Scierror");
    ASSERT_NE(raised, events.end());
    // Checked before the next line reads the element after the error, which would otherwise be
    // past the end when nothing was logged later.
    ASSERT_NE(raised + 1, events.end());
    EXPECT_EQ(*(raised + 1), "printError");
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    expectNoOutput();
}

// The upper end of Range is excluded, so this gives positions 1 to 4.
INSTANTIATE_TEST_SUITE_P(EachArgument, RecordCommandUnreadable, ::testing::Range(1, 5),
                         [](const auto &p) { return "Argument" + std::to_string(p.param); });

TEST_F(RecordCommand, RefusedScalarRead)
{
    give({Value::scalar(100)});
    // The input is a valid scalar and only fetching its value fails. Unlike a refused address,
    // this prints no host status after the error.
    emuhost::host().failGetScalarDouble = true;
    run();
    EXPECT_EQ(errors(), std::vector<std::string>{"pa_recordwav: No more memory.\n"});
    EXPECT_TRUE(emuhost::host().printed.empty());
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    expectNoOutput();
}

struct Counts {
    const char *name;
    int inputs;
    int outputs;
    int errorNumber;
};

class RecordCommandCounts : public RecordCommand, public ::testing::WithParamInterface<Counts> {};

TEST_P(RecordCommandCounts, WrongOnesAreTheHostsAndRecordNothing)
{
    const Counts &c = GetParam();
    // Fills the call with copies of one valid scalar, so only the number of inputs can be at
    // fault. Zero gives an empty call.
    give(std::vector<Value>(static_cast<std::size_t>(c.inputs), Value::scalar(100)));
    emuhost::host().outputCount = c.outputs;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{c.errorNumber});
    // The counts are checked first: no input has been looked up by the time the error is raised.
    EXPECT_TRUE(testlog::eventsStartingWith("getVarAddressFromPosition").empty());
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
}

// The cases sit just outside the limits of one to four inputs and exactly one output. A wrong
// input count gives 77 and a wrong output count 78.
INSTANTIATE_TEST_SUITE_P(Wrong, RecordCommandCounts,
                         ::testing::Values(Counts{"NoInput", 0, 1, 77}, Counts{"FiveInputs", 5, 1, 77},
                                           Counts{"TwoOutputs", 1, 2, 78}, Counts{"NoOutput", 1, 0, 78}),
                         [](const auto &p) { return std::string(p.param.name); });

struct EngineFailure {
    const char *name;
    double frames;
    double channels;
    // Called without a null check, so a row with nothing to prepare must name noArrangement.
    void (*arrange)();
    const char *message;
};
// Names the case in gtest output.
void PrintTo(const EngineFailure &c, std::ostream *os) { *os << c.name; }

void noArrangement() {}
// Refuses the allocation in which the error text would be copied. The recording fails as with
// FramesZero, but with no text to show the message falls back to "unknown error".
void noErrorText() { emuhost::heap().refuseSource = "strdup_windows"; }
void refusedOpen() { fakepa::failCall("Pa_OpenStream", paInvalidSampleRate); }

// Zero, negative and NaN frame counts share one message. TooManySamples asks for 2147483647 x 2 =
// 4294967294 samples, beyond a 32-bit signed int, and must be refused as lack of memory rather
// than wrap to a small size.
const EngineFailure kEngineFailures[] = {
    {"FramesZero", 0, 2, noArrangement, "pa_recordwav: error: \"Bad buffer pointer\".\n"},
    {"FramesNegative", -3, 2, noArrangement, "pa_recordwav: error: \"Bad buffer pointer\".\n"},
    {"FramesNaN", std::nan(""), 2, noArrangement, "pa_recordwav: error: \"Bad buffer pointer\".\n"},
    {"TooManySamples", 2147483647.0, 2, noArrangement, "pa_recordwav: error: \"Insufficient memory\".\n"},
    {"NoChannels", 100, 0, noArrangement, "pa_recordwav: error: \"Invalid number of channels\".\n"},
    {"RateRefused", 100, 2, refusedOpen, "pa_recordwav: error: \"Invalid sample rate\".\n"},
    {"NoErrorText", 0, 2, noErrorText, "pa_recordwav: unknown error.\n"},
};

class RecordCommandEngineFailure : public RecordCommand,
                                   public ::testing::WithParamInterface<EngineFailure> {};

TEST_P(RecordCommandEngineFailure, RaisesPortAudiosTextAndLeavesNoOutput)
{
    const EngineFailure &f = GetParam();
    f.arrange();
    give({Value::scalar(f.frames), Value::scalar(16000), Value::scalar(f.channels), Value::scalar(1)});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{f.message});
    EXPECT_TRUE(emuhost::host().printed.empty());
    // The result matrix may exist (it is made before the stream opens); the
    // interpreter drops it, since no output names it.
    expectNoOutput();
}

INSTANTIATE_TEST_SUITE_P(Each, RecordCommandEngineFailure, ::testing::ValuesIn(kEngineFailures),
                         [](const auto &p) { return std::string(p.param.name); });

// Before, such a recording came back as [] with no error: data lost and
// reported as success.
// Either refusal comes before the stream opens: the library's float buffer
// as the library's lack of memory, the interpreter's result matrix as the
// command's own allocation error with the host's status, as it always was.
struct NoRoom {
    const char *name;
    int refuseHeapBlock; // the engine's float buffer
    int refuseMatrixAt;  // the interpreter's result matrix
    const char *message;
    const char *printed;
};

class RecordCommandNoRoom : public RecordCommand, public ::testing::WithParamInterface<NoRoom> {};

TEST_P(RecordCommandNoRoom, IsAnErrorBeforeTheStream)
{
    give({Value::scalar(100), Value::scalar(16000)});
    emuhost::heap().refuseNth = GetParam().refuseHeapBlock;
    // Zero in the table means that no matrix is refused; the host's own setting is then left
    // untouched.
    if (GetParam().refuseMatrixAt != 0) {
        emuhost::host().failCreateAt = GetParam().refuseMatrixAt;
    }
    run();
    EXPECT_EQ(errors(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(emuhost::host().printed, GetParam().printed);
    EXPECT_EQ(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
}

// The result is refused at position 3 because the test gives two inputs. Only that refusal comes
// from the interpreter, so only it prints a host status.
INSTANTIATE_TEST_SUITE_P(
    Each, RecordCommandNoRoom,
    ::testing::Values(NoRoom{"ForTheBuffer", 1, 0, "pa_recordwav: error: \"Insufficient memory\".\n", ""},
                      NoRoom{"ForTheResult", 0, 3, "pa_recordwav: Memory allocation error.\n",
                             "emulated host: no room for the matrix\n"}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
