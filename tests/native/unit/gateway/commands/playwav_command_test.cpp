// The pa_playwav command on the emulated host over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <algorithm>
#include <climits>
#include <map>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using emuhost::Value;
using Strings = std::vector<std::string>;

// Together with kInf, stands for values that have no integer truncation, used for both the rate
// and the device argument.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Columns (a b c) and (d e f): two channels of three frames.
Value stereo() { return Value::matrix(3, 2, {0.5, -2.0, 1.5, 0.1, 0.2, 0.3}); }

// Fixture for calls to sci_pa_playwav with two output devices. Tests fill the host through run()
// and then read what happened from three places: the host's errors and assignments, the fake's
// last stream, and the ordered event log.
class PlayCommand : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        // The fractional rate of the second device is deliberate for the default-rate case:
        // 22050.7 must reach the stream as 22050.
        fakepa::script().devices = {device("first", 48000.0), device("second", 22050.7)};
        // Device 1 is the default, so tests that pass 0 can tell a given device from the default
        // one.
        fakepa::script().defaultOutput = 1;
    }
    // Sets the host's inputs and calls the command directly. It leaves the output count alone, so
    // a test that needs another count sets it before calling run().
    static int run(std::vector<Value> inputs)
    {
        emuhost::host().inputs = std::move(inputs);
        // Counted from the host's own vector, because the parameter has already been moved from.
        emuhost::host().inputCount = static_cast<int>(emuhost::host().inputs.size());
        // A writable array, since the command takes a plain char pointer; the 10 passed with it is
        // the length of the name without its terminator.
        char name[] = "pa_playwav";
        return sci_pa_playwav(name, 10);
    }
    // Reduces the log to heap events and "Scierror", in their original order. Tests compare the
    // whole list, so an extra allocation, a missing free or a wrong order shows up as a
    // difference.
    static Strings heapAndErrors()
    {
        Strings out;
        for (const std::string &e : testlog::events()) {
            // rfind with start position 0 can match only at the beginning, which makes it a prefix
            // test.
            if (e.rfind("MyHeap", 0) == 0 || e == "Scierror") {
                out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(PlayCommand, PlaysTheMatrixColumnsAsChannelsAndReturnsNoValue)
{
    // The device is given as 1.9 to show that it is truncated to 1, not rounded to 2.
    EXPECT_EQ(run({stereo(), Value::scalar(8000), Value::scalar(1.9)}), 0);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_EQ(s.output.device, 1);
    EXPECT_EQ(s.output.channelCount, 2);
    EXPECT_EQ(s.sampleRate, 8000.0);
    // The matrix is stored column by column, the stream frame by frame: columns (0.5, -2, 1.5) and
    // (0.1, 0.2, 0.3) become frames (0.5, 0.1), (-2, 0.2), (1.5, 0.3). The -2 also shows that
    // samples outside -1 to 1 reach the stream unclipped.
    std::vector<float> expected{0.5f, 0.1f, -2.0f, 0.2f, 1.5f, 0.3f};
    // Three frames do not fill the 256-frame buffer, so the remaining 253 frames of both channels
    // must be silence.
    expected.resize(256 * 2, 0.0f);
    EXPECT_EQ(fakepa::played(), expected);
    EXPECT_TRUE(emuhost::host().errors.empty());
    // Returning no value means that output position 1 is assigned 0 and no variable is created,
    // while the arguments are still returned once.
    EXPECT_EQ(emuhost::host().assigned, (std::map<int, int>{{1, 0}}));
    EXPECT_TRUE(emuhost::host().created.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    // One allocation for the float copy and one matching free; nothing else may touch the heap on
    // success.
    const Strings heap{"MyHeapAlloc convertSAMPLE", "MyHeapFree sci_pa_playwav"};
    EXPECT_EQ(heapAndErrors(), heap);
}

struct VectorShape {
    const char *name;
    int rows;
    int columns;
};

// Runs the shapes 1 x 3 and 3 x 1 with the same three numbers.
class PlayCommandVector : public PlayCommand, public ::testing::WithParamInterface<VectorShape> {};

TEST_P(PlayCommandVector, PlaysAsManyChannelsAsColumns)
{
    const VectorShape &v = GetParam();
    run({Value::matrix(v.rows, v.columns, {1, 2, 3}), Value::scalar(8000), Value::scalar(0)});
    // This is the check that tells the shapes apart. A row is one frame on three channels and a
    // column is three frames on one, yet both put 1, 2, 3 first in the stream, so the samples
    // alone would not show a mix-up.
    EXPECT_EQ(fakepa::lastStream().output.channelCount, v.columns);
    EXPECT_EQ(std::vector<float>(fakepa::played().begin(), fakepa::played().begin() + 3),
              (std::vector<float>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(RowAndColumnVectors, PlayCommandVector,
                         ::testing::Values(VectorShape{"Row", 1, 3}, VectorShape{"Column", 3, 1}),
                         [](const auto &p) { return std::string(p.param.name); });

// Each default is asked for only when its argument is absent, at that
// argument's place in the order of reading, and inside the one PortAudio
// start that the engine's stream opens in too.
struct DefaultsCase {
    // How many of the three arguments (samples, rate, device) are kept, counted from the front.
    int arguments;
    Strings order; // argument reads and default brackets, in order
    // 16000 when the rate is given; 22050 when it comes from the default device's 22050.7.
    double rate;
    int device;
};

void PrintTo(const DefaultsCase &c, std::ostream *os) { *os << c.arguments << " arguments"; }

class PlayCommandDefaults : public PlayCommand, public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(PlayCommandDefaults, AreAskedOnlyWhenAbsentAndInOrder)
{
    const DefaultsCase &c = GetParam();
    std::vector<Value> inputs{stereo(), Value::scalar(16000), Value::scalar(0)};
    // Cuts from the end: 1 leaves only the samples, 2 adds the rate, 3 adds device 0. The vector
    // never grows, so no empty value is added.
    inputs.resize(static_cast<std::size_t>(c.arguments));
    EXPECT_EQ(run(inputs), 0);
    // Name each query by what it asks PortAudio: the default rate reads the
    // default device's record, the default device does not, and the engine
    // reads its device's record and opens the stream.
    Strings order;
    const Strings &events = testlog::events();
    // Gives an empty string past the end, so the look-ahead of two events below needs no bounds
    // check.
    const auto at = [&](std::size_t i) { return i < events.size() ? events[i] : std::string(); };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string &e = events[i];
        if (e.rfind("getVarAddressFromPosition ", 0) == 0) {
            // The position is the last character of the event, which is enough because the command
            // takes at most three arguments.
            order.push_back("arg " + e.substr(e.size() - 1));
        } else if (e == "Pa_GetDefaultOutputDevice") {
            // The engine reads a device record just before it opens the stream, so a record read
            // alone does not prove a rate query. Default device, record, then open means that the
            // record was the engine's: "default device". Default device, record, then anything
            // else means that the rate was wanted: "default rate".
            const bool readsRecord = at(i + 1) == "Pa_GetDeviceInfo" && at(i + 2) != "Pa_OpenStream";
            order.push_back(readsRecord ? "default rate" : "default device");
        } else if (e == "Pa_OpenStream") {
            order.push_back("engine");
        }
    }
    EXPECT_EQ(order, c.order);
    // One start and one end for the whole call, however many defaults were asked for inside it.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
    EXPECT_EQ(fakepa::lastStream().sampleRate, c.rate);
    EXPECT_EQ(fakepa::lastStream().output.device, c.device);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(
    ByArgumentCount, PlayCommandDefaults,
    ::testing::Values(DefaultsCase{1, {"arg 1", "default rate", "default device", "engine"}, 22050.0, 1},
                      DefaultsCase{2, {"arg 1", "arg 2", "default device", "engine"}, 16000.0, 1},
                      DefaultsCase{3, {"arg 1", "arg 2", "arg 3", "engine"}, 16000.0, 0}),
    [](const auto &p) { return std::to_string(p.param.arguments) + "Arguments"; });

// Truncation toward zero; anything without a 32-bit truncation becomes
// INT_MIN, which PortAudio then judges.
class PlayCommandRate : public PlayCommand,
                        public ::testing::WithParamInterface<std::pair<double, double>> {};

// Passes device 0 explicitly and reads the rate from the opened stream, so even a rate of -1 has
// to get as far as Pa_OpenStream unjudged by the command.
TEST_P(PlayCommandRate, IsTruncatedTowardZero)
{
    const auto &[given, reached] = GetParam();
    run({stereo(), Value::scalar(given), Value::scalar(0)});
    EXPECT_EQ(fakepa::lastStream().sampleRate, reached);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayCommandRate,
                         ::testing::Values(std::pair{44100.9, 44100.0}, std::pair{8000.0, 8000.0},
                                           std::pair{-1.9, -1.0}, std::pair{kNan, double{INT_MIN}},
                                           std::pair{kInf, double{INT_MIN}},
                                           std::pair{-kInf, double{INT_MIN}}, std::pair{3e9, double{INT_MIN}},
                                           std::pair{2147483647.5, 2147483647.0}));

class PlayCommandDevice : public PlayCommand, public ::testing::WithParamInterface<double> {};

// Two different causes end in one message: NaN, the infinities and 1e10 have no 32-bit truncation,
// while 99 is a proper number for which the fake, with its two devices, has no record.
TEST_P(PlayCommandDevice, WithoutATruncationOrARecordIsAnInvalidDevice)
{
    run({stereo(), Value::scalar(8000), Value::scalar(GetParam())});
    EXPECT_EQ(emuhost::host().errors, Strings{"pa_playwav: error: \"Invalid device\".\n"});
}

INSTANTIATE_TEST_SUITE_P(Devices, PlayCommandDevice, ::testing::Values(kNan, kInf, -kInf, 1e10, 99.0));

TEST_F(PlayCommand, NoDefaultDeviceIsAnInvalidDevice)
{
    // With only the samples given, both the rate and the device depend on the default, so its
    // absence must end in this error and not in an attempt to open a stream.
    fakepa::script().defaultOutput = paNoDevice;
    run({stereo()});
    EXPECT_EQ(emuhost::host().errors, Strings{"pa_playwav: error: \"Invalid device\".\n"});
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
}

// One failing call with everything the user then sees. The inputs and the injected fault are
// functions, so they run inside the test body, after SetUp() has prepared the host, and not while
// the table is being built.
struct MessageCase {
    const char *name;
    std::function<std::vector<Value>()> inputs;
    // May be empty, for inputs that are wrong by themselves; calling an empty std::function would
    // throw, hence the check before use.
    std::function<void()> inject;
    std::string message;
    // Empty where the command raises only its message, as for wrong types and sizes.
    std::string printed; // printError's lines after the message
    // Whether PortAudio was started at all before the failure, not whether a stream was opened.
    bool reachesPortAudio;
};

void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.name; }

Value complexScalar() { return Value::complexScalar(1, 2); }
Value emptyMatrix() { return Value::matrix(0, 0, {}); }

class PlayCommandMessages : public PlayCommand, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PlayCommandMessages, RaiseExactlyOneMessageAndLeaveNothingAllocated)
{
    const MessageCase &c = GetParam();
    // The fault is set before run(), since the command both reads its arguments and plays within
    // that one call.
    if (c.inject) {
        c.inject();
    }
    EXPECT_EQ(run(c.inputs()), 0);
    EXPECT_EQ(emuhost::host().errors, Strings{c.message});
    // The command's own messages carry 999 and there is exactly one of them; the host's count
    // checks, tested further down, use 77 and 78.
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    EXPECT_EQ(emuhost::host().printed, c.printed);
    // When lines were printed as well, they must follow the message. The search therefore starts
    // at "Scierror" and not at the beginning of the log, where an earlier printError would also be
    // found.
    if (!c.printed.empty()) {
        const Strings &events = testlog::events();
        const auto message = std::find(events.begin(), events.end(), "Scierror");
        // Fatal, because the next search would otherwise start at the end and report a missing
        // printError instead of the missing message.
        ASSERT_NE(message, events.end());
        EXPECT_NE(std::find(message, events.end(), "printError"), events.end());
    }
    // A failed call leaves the outputs unassigned and does not return its arguments.
    EXPECT_TRUE(emuhost::host().assigned.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    EXPECT_EQ(testlog::countOf("Pa_Initialize") > 0, c.reachesPortAudio);
}

// What the emulated host prints when an argument's address cannot be had; shared by the three
// unreadable cases.
const char kUnreachable[] = "emulated host: cannot reach the variable\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayCommandMessages,
    ::testing::Values(
        MessageCase{"unreadable1", [] { return std::vector<Value>{stereo()}; },
                    [] { emuhost::host().failVarAddressAt = 1; },
                    "pa_playwav: Can not read input argument #1.\n", kUnreachable, false},
        MessageCase{"matrixUnreadable", [] { return std::vector<Value>{stereo()}; },
                    [] { emuhost::host().failGetMatrixOfDouble = true; },
                    "pa_playwav: Can not read input argument #1.\n",
                    "emulated host: cannot read the matrix\n", false},
        MessageCase{"unreadable2",
                    [] {
                        // The second argument has to be present, because an absent one would not
                        // be read and the injected fault would never be met.
                        return std::vector<Value>{stereo(), Value::scalar(8000)};
                    },
                    [] { emuhost::host().failVarAddressAt = 2; },
                    "pa_playwav: Can not read input argument #2.\n", kUnreachable, false},
        MessageCase{"unreadable3",
                    [] {
                        // All three are present so that reading gets as far as position 3.
                        return std::vector<Value>{stereo(), Value::scalar(8000), Value::scalar(0)};
                    },
                    [] { emuhost::host().failVarAddressAt = 3; },
                    "pa_playwav: Can not read input argument #3.\n", kUnreachable, false},
        MessageCase{"text1", [] { return std::vector<Value>{Value::text("y")}; }, nullptr,
                    "pa_playwav: Wrong type for input argument #1: A matrix expected.\n", "", false},
        MessageCase{"int8First", [] { return std::vector<Value>{Value::int8Matrix(2, 2)}; }, nullptr,
                    "pa_playwav: Wrong type for input argument #1: A matrix expected.\n", "", false},
        MessageCase{"text2",
                    [] {
                        // Text that spells a number is still text: it is refused by type, not
                        // parsed.
                        return std::vector<Value>{stereo(), Value::text("8000")};
                    },
                    nullptr, "pa_playwav: Wrong type for input argument #2: A matrix expected.\n", "", false},
        MessageCase{"rowOfRates",
                    [] {
                        // A matrix of the right type but with two elements fails on size, so its
                        // first element is not silently taken as the rate.
                        return std::vector<Value>{stereo(), Value::matrix(1, 2, {8000, 16000})};
                    },
                    nullptr, "pa_playwav: Wrong size for input argument #2.\n", "", false},
        MessageCase{"complex3",
                    [] {
                        return std::vector<Value>{stereo(), Value::scalar(8000), complexScalar()};
                    },
                    nullptr, "pa_playwav: Wrong type for input argument #3: Real scalar expected.\n", "",
                    false},
        MessageCase{"bad2And3",
                    [] {
                        // Arguments 2 and 3 are both wrong, but only 2 is reported: checking goes
                        // in order and stops at the first fault.
                        return std::vector<Value>{stereo(), Value::text("x"), complexScalar()};
                    },
                    nullptr, "pa_playwav: Wrong type for input argument #2: A matrix expected.\n", "", false},
        MessageCase{"scalarRefused",
                    [] {
                        // The argument itself is valid here; the host refuses to hand over its
                        // value, which the command reports as lack of memory.
                        return std::vector<Value>{stereo(), Value::scalar(8000)};
                    },
                    [] { emuhost::host().failGetScalarDouble = true; }, "pa_playwav: No more memory.\n", "",
                    false},
        MessageCase{"emptyMatrix",
                    [] {
                        // PortAudio is reached although there is nothing to play: the device is
                        // left out, so the default one is asked for inside a start. The oversized
                        // matrix at the end of the file gives the same message with all arguments
                        // present and never starts PortAudio.
                        return std::vector<Value>{emptyMatrix(), Value::scalar(8000)};
                    },
                    nullptr, "pa_playwav: error: \"Bad buffer pointer\".\n", "", true},
        // No memory for the float copy: said so, and no stream is tried.
        MessageCase{"bufferRefused",
                    [] {
                        // The rate and the device are both given, so no default is asked for and
                        // PortAudio must stay untouched.
                        return std::vector<Value>{stereo(), Value::scalar(8000), Value::scalar(0)};
                    },
                    [] { emuhost::heap().refuseSource = "convertSAMPLE"; },
                    "pa_playwav: error: \"Insufficient memory\".\n", "", false},
        // The host would hand over only the real part, or only the first page.
        MessageCase{
            "complexSamples",
            [] {
                return std::vector<Value>{Value::complexMatrix(3, 2, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1})};
            },
            nullptr, "pa_playwav: Wrong type for input argument #1: A real matrix expected.\n", "", false},
        MessageCase{"threeDimensionalSamples", [] { return std::vector<Value>{Value::hypermatrix(3, 2, 2)}; },
                    nullptr, "pa_playwav: Wrong size for input argument #1: A 2-D matrix expected.\n", "",
                    false},
        MessageCase{"rateOfTwoPages",
                    [] {
                        // A 1 x 1 x 2 value looks like a scalar by its rows and columns alone; the
                        // third dimension must be noticed for it to be refused.
                        return std::vector<Value>{stereo(), Value::hypermatrix(1, 1, 2)};
                    },
                    nullptr, "pa_playwav: Wrong size for input argument #2.\n", "", false},
        MessageCase{"deviceOfTwoPages",
                    [] {
                        return std::vector<Value>{stereo(), Value::scalar(8000), Value::hypermatrix(1, 1, 2)};
                    },
                    nullptr, "pa_playwav: Wrong size for input argument #3.\n", "", false},
        MessageCase{"rateRefused",
                    [] {
                        // The arguments pass the command's own checks, and the refusal comes from
                        // PortAudio when the stream is opened.
                        return std::vector<Value>{stereo(), Value::scalar(44100)};
                    },
                    [] { fakepa::failCall("Pa_OpenStream", paInvalidSampleRate); },
                    "pa_playwav: error: \"Invalid sample rate\".\n", "", true},
        MessageCase{"noErrorText", [] { return std::vector<Value>{stereo()}; },
                    [] {
                        // A code with no hint, whose building would copy names first.
                        fakepa::failCall("Pa_OpenStream", paDeviceUnavailable);
                        // With the copy of the error text refused, the command has no text to show
                        // and must fall back to "unknown error" without failing further.
                        emuhost::heap().refuseSource = "strdup_windows";
                    },
                    "pa_playwav: unknown error.\n", "", true}),
    [](const auto &p) { return std::string(p.param.name); });

// The float buffer goes before the message is raised, the error text right
// after it.
TEST_F(PlayCommand, ReleasesTheBufferBeforeTheMessageAndTheTextAfterIt)
{
    // The failure comes at the start of the stream, after it was opened, so by then the float copy
    // has been made and has to be released on the error path.
    fakepa::failCall("Pa_StartStream", paDeviceUnavailable);
    run({stereo(), Value::scalar(8000), Value::scalar(0)});
    // Read in pairs: the float copy is allocated and freed before the error text is even
    // allocated, and that text outlives "Scierror", which still needs it.
    const Strings expected{"MyHeapAlloc convertSAMPLE", "MyHeapFree sci_pa_playwav",
                           "MyHeapAlloc strdup_windows", "Scierror", "MyHeapFree sci_pa_playwav"};
    EXPECT_EQ(heapAndErrors(), expected);
    EXPECT_EQ(emuhost::host().errors, Strings{"pa_playwav: error: \"Device unavailable\".\n"});
}

// A call with a wrong number of inputs or outputs, and the error number the host gives for it: 77
// for inputs, 78 for outputs.
struct Counts {
    const char *name;
    int inputs;
    int outputs;
    int number;
};

class PlayCommandCounts : public PlayCommand, public ::testing::WithParamInterface<Counts> {};

TEST_P(PlayCommandCounts, WrongOnesAreTheHostsOwnAndReadNothing)
{
    const Counts &c = GetParam();
    // The values are plain scalars because they must not be read at all; only how many there are
    // counts.
    std::vector<Value> inputs(static_cast<std::size_t>(c.inputs), Value::scalar(1));
    emuhost::host().outputCount = c.outputs;
    EXPECT_EQ(run(inputs), 0);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{c.number});
    // The error was recorded by the host's own check, so the command's way of raising messages
    // must not appear in the log.
    EXPECT_EQ(testlog::countOf("Scierror"), 0);
    EXPECT_TRUE(testlog::eventsStartingWith("getVarAddressFromPosition").empty());
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
}

// The limits these rows mark: at least one input, no more than three, and at most one output.
INSTANTIATE_TEST_SUITE_P(Wrong, PlayCommandCounts,
                         ::testing::Values(Counts{"NoInput", 0, 1, 77}, Counts{"FourInputs", 4, 1, 77},
                                           Counts{"TwoOutputs", 1, 2, 78}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(PlayCommand, NoOutputIsAccepted)
{
    // Zero outputs must work like one: the sound plays without an error and the arguments are
    // still returned once.
    emuhost::host().outputCount = 0;
    run({stereo(), Value::scalar(8000), Value::scalar(0)});
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// 65537 x 65537 does not fit a 32-bit count (as a wrapped int product it
// would read 131073 elements of a one-element matrix): the conversion is
// given 0, and the user sees the bad-buffer error.
TEST_F(PlayCommand, ASampleCountBeyondIntIsABadBuffer)
{
    // The value claims 65537 rows and columns but holds a single number. 65537 squared is
    // 4295098369, which is 131073 above 2 to the power 32; hence the wrapped count named above.
    Value huge = Value::matrix(65537, 65537, {1.0});
    run({huge, Value::scalar(8000), Value::scalar(0)});
    EXPECT_EQ(emuhost::host().errors, Strings{"pa_playwav: error: \"Bad buffer pointer\".\n"});
    // The refusal comes before any memory is taken for the float copy and, with rate and device
    // both given, before PortAudio is started.
    EXPECT_EQ(testlog::countOf("MyHeapAlloc convertSAMPLE"), 0);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 0);
}

} // namespace
