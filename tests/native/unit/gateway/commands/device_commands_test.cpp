// pa_finddevice, pa_hostapiinfo, pa_isformatsupported, and names as the
// device of pa_playwav and pa_recordwav, on the emulated host over the fake
// PortAudio.
#include "doubles_fixture.hpp"
#include "sonogate.h"

#include <string>
#include <vector>

namespace {

using emuhost::Value;
using Kind = emuhost::Value::Kind;
using Strings = std::vector<std::string>;

// Fixture with four devices, whose order sets the numbers in the expected results: 0 "filedev", 1
// "default", 2 "system" on JACK and 3 "Mic". Tests make one call through run() and then look at
// the emulated host and at the log of PortAudio calls.
class DeviceCommands : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device jack = device("system", 48000.0);
        jack.hostApi = paJACK;
        fakepa::Device mic = device("Mic", 44100.0);
        // Without output channels "Mic" is an input device only. The same name therefore matches
        // in one direction and fails in the other, and the lists of output devices in the messages
        // end at number 2.
        mic.maxOutputChannels = 0;
        fakepa::script().devices = {device("filedev"), device("default"), jack, mic};
        fakepa::script().defaultInput = 1;
        fakepa::script().defaultOutput = 1;
    }
    // Fills in the host's inputs and counts and calls the command directly. Nothing here clears
    // the errors or outputs of an earlier call, so each test calls it once.
    template <typename Command>
    static int run(Command command, const char *name, std::vector<Value> inputs, int outputs = 1)
    {
        emuhost::host().inputs = std::move(inputs);
        emuhost::host().inputCount = static_cast<int>(emuhost::host().inputs.size());
        emuhost::host().outputCount = outputs;
        // The command takes a writable char pointer, so it gets a local copy of the name and not
        // the literal.
        std::string fname = name;
        return command(fname.data(), static_cast<int>(fname.size()));
    }
    static const Strings &errors() { return emuhost::host().errors; }
    static void expectNoOutput()
    {
        EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
        EXPECT_TRUE(emuhost::host().assigned.empty());
    }
};

// --- pa_finddevice ----------------------------------------------------------

TEST_F(DeviceCommands, FindDeviceGivesTheNumberAsADouble)
{
    // "JACK:" names only the host API. The device it finds is called "system", so the match cannot
    // come from the device's own name.
    EXPECT_EQ(run(sci_pa_finddevice, "pa_finddevice", {Value::text("JACK:"), Value::text("output")}), 0);
    const Value *id = emuhost::output(1);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->kind, Kind::Double);
    EXPECT_EQ(id->real, std::vector<double>{2});
    // Output 1 is the variable at position 3, because the two inputs take positions 1 and 2.
    EXPECT_EQ(emuhost::host().assigned[1], 3);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

TEST_F(DeviceCommands, FindDeviceWithoutDirectionCountsEitherDirection)
{
    // Lower-case "mic" finds "Mic", so case does not count in names. Without a direction an
    // input-only device is a match as well; the NoMatch row below shows the same name refused for
    // output.
    run(sci_pa_finddevice, "pa_finddevice", {Value::text("mic")});
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->real, std::vector<double>{3});
}

struct RefusedCall {
    const char *label;
    std::vector<Value> inputs;
    const char *message;
    // Tells whether the refusal comes after the device list was read. Wrong arguments must be
    // refused without any PortAudio call; a name that matches nothing can only be known after
    // asking it.
    bool touchesPortAudio;
};

// GoogleTest finds this by the argument's type and prints the label in its messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const RefusedCall &c, std::ostream *os) { *os << c.label; }

class FindDeviceRefused : public DeviceCommands, public ::testing::WithParamInterface<RefusedCall> {};

TEST_P(FindDeviceRefused, RaisesOneMessageAndAssignsNothing)
{
    run(sci_pa_finddevice, "pa_finddevice", GetParam().inputs);
    EXPECT_EQ(errors(), Strings{GetParam().message});
    // Checks both directions: the log must be empty when PortAudio is not to be touched and must
    // not be empty when it is.
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").empty(), !GetParam().touchesPortAudio);
    expectNoOutput();
}

// "Input" with a capital is refused, so the direction is compared exactly although device names
// are not. The NoMatch message lists output devices only, each under its real number.
INSTANTIATE_TEST_SUITE_P(
    Each, FindDeviceRefused,
    ::testing::Values(
        RefusedCall{"Number",
                    {Value::scalar(1)},
                    "pa_finddevice: Wrong type for input argument #1: A string expected.\n",
                    false},
        RefusedCall{"Texts",
                    {Value::texts(1, 2, {"a", "b"})},
                    "pa_finddevice: Wrong size for input argument #1.\n",
                    false},
        RefusedCall{"BadDirection",
                    {Value::text("mic"), Value::text("Input")},
                    "pa_finddevice: Wrong value for input argument #2: \"input\" or \"output\" expected.\n",
                    false},
        RefusedCall{"DirectionNotText",
                    {Value::text("mic"), Value::scalar(1)},
                    "pa_finddevice: Wrong type for input argument #2: A string expected.\n",
                    false},
        RefusedCall{
            "NoMatch",
            {Value::text("mic"), Value::text("output")},
            "pa_finddevice: no output device matches \"mic\"; devices are: 0 \"filedev\", 1 \"default\", "
            "2 \"system\".\n",
            true}),
    [](const auto &p) { return std::string(p.param.label); });

// --- pa_hostapiinfo ---------------------------------------------------------

TEST_F(DeviceCommands, HostApiInfoListsNamesTypesDefaultsAndCountsFromOneEnumeration)
{
    run(sci_pa_hostapiinfo, "pa_hostapiinfo", {}, 5);
    // One inner vector for each of the outputs 2 to 5, with ALSA first and JACK second: the type,
    // the two default devices and the device count. JACK has no default device here, which shows
    // as -1. Three of the four devices belong to ALSA and one to JACK.
    const std::vector<std::vector<double>> columns = {{paALSA, paJACK}, {1, -1}, {1, -1}, {3, 1}};
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->strings, (Strings{"ALSA", "JACK Audio Connection Kit"}));
    for (int k = 2; k <= 5; ++k) {
        const Value *v = emuhost::output(k);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->kind, Kind::Double);
        EXPECT_EQ(v->rows, 2);
        // Output 1 holds the names and is checked above, so output k is found at columns[k - 2].
        EXPECT_EQ(v->real, columns[static_cast<std::size_t>(k - 2)]) << "output " << k;
    }
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// If PortAudio does not start, there are no host APIs to list: each output asked for is an empty
// matrix and no error is raised.
TEST_F(DeviceCommands, HostApiInfoWithoutPortAudioIsEmptyAndNoError)
{
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    run(sci_pa_hostapiinfo, "pa_hostapiinfo", {}, 2);
    for (int k = 1; k <= 2; ++k) {
        ASSERT_NE(emuhost::output(k), nullptr);
        EXPECT_EQ(emuhost::output(k)->kind, Kind::Empty);
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(DeviceCommands, HostApiInfoThatCannotCreateAnOutputReleasesAllAndRaises)
{
    // The command has no inputs, so position 3 is its third output. The first two are created, the
    // third is refused, and the command must raise its error without returning the incomplete set.
    emuhost::host().failCreateAt = 3;
    run(sci_pa_hostapiinfo, "pa_hostapiinfo", {}, 5);
    EXPECT_EQ(errors(), Strings{"pa_hostapiinfo: Memory allocation error.\n"});
    EXPECT_EQ(emuhost::host().printed, "emulated host: no room for the matrix\n");
    EXPECT_EQ(emuhost::host().created.size(), 2u);
    EXPECT_EQ(emuhost::host().assigned.count(3), 0u);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
}

// --- pa_isformatsupported ---------------------------------------------------

struct FormatCall {
    const char *label;
    std::vector<Value> inputs;
    int outputs;
    bool ok;
    // Compared only in rows that ask for two outputs; in a row with one output it has no effect.
    const char *why;
    bool input;
    // The number the name must have been resolved to, as seen in the query that reached PortAudio.
    int device;
};

void PrintTo(const FormatCall &c, std::ostream *os) { *os << c.label; }

class FormatCommand : public DeviceCommands, public ::testing::WithParamInterface<FormatCall> {};

// A format that the device does not support is an answer, not an error: the command returns false,
// with the reason as text, and the host's error list stays empty.
TEST_P(FormatCommand, AnswersPortAudiosVerdictAndItsText)
{
    const FormatCall &c = GetParam();
    EXPECT_EQ(run(sci_pa_isformatsupported, "pa_isformatsupported", c.inputs, c.outputs), 0);
    EXPECT_TRUE(errors().empty());
    const Value *ok = emuhost::output(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->kind, Kind::Boolean);
    EXPECT_EQ(ok->ints, std::vector<int>{c.ok ? 1 : 0});
    if (c.outputs == 2) {
        ASSERT_NE(emuhost::output(2), nullptr);
        EXPECT_EQ(emuhost::output(2)->strings, Strings{c.why});
    } else {
        // With one output asked for, the text must not be created at all.
        EXPECT_EQ(emuhost::host().created.size(), 1u);
    }
    const fakepa::OpenedStream &q = fakepa::lastFormatQuery();
    EXPECT_EQ(q.hasInput, c.input);
    // Looks at the side of the query that the row's direction selects, so a device number placed
    // on the wrong side fails.
    EXPECT_EQ((c.input ? q.input : q.output).device, c.device);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// The JACK device takes its own 48000 Hz and refuses 44100. A call without a direction asks about
// output, so the row for "mic" has to say "input".
INSTANTIATE_TEST_SUITE_P(
    Table, FormatCommand,
    ::testing::Values(
        FormatCall{"ServerRate",
                   {Value::text("JACK: system"), Value::scalar(48000), Value::scalar(2)},
                   2,
                   true,
                   "",
                   false,
                   2},
        FormatCall{"OtherRate",
                   {Value::text("JACK: system"), Value::scalar(44100), Value::scalar(2)},
                   2,
                   false,
                   "Invalid sample rate",
                   false,
                   2},
        FormatCall{
            "OneOutput", {Value::scalar(0), Value::scalar(44100), Value::scalar(9)}, 1, false, "", false, 0},
        FormatCall{"InputByName",
                   {Value::text("mic"), Value::scalar(44100), Value::scalar(2), Value::text("input")},
                   2,
                   true,
                   "",
                   true,
                   3},
        FormatCall{"OutputNamed",
                   {Value::text("default"), Value::scalar(44100.7), Value::scalar(3), Value::text("output")},
                   2,
                   false,
                   "Invalid number of channels",
                   false,
                   1}),
    [](const auto &p) { return std::string(p.param.label); });

// The arguments are checked in their order before any PortAudio call; the
// name is looked up once the direction is known.
class FormatCommandRefused : public DeviceCommands, public ::testing::WithParamInterface<RefusedCall> {};

// Same check as for pa_finddevice, but with two outputs asked for, neither of which may be
// assigned.
TEST_P(FormatCommandRefused, RaisesOneMessageAndAssignsNothing)
{
    run(sci_pa_isformatsupported, "pa_isformatsupported", GetParam().inputs, 2);
    EXPECT_EQ(errors(), Strings{GetParam().message});
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").empty(), !GetParam().touchesPortAudio);
    expectNoOutput();
}

// Two rows combine a name that matches nothing with another bad argument, and expect the message
// about the other one. This pins the order: rate, channels and direction are checked first, and
// only then is the device list read. The last row gives no direction, so "mic" is sought among the
// outputs and not found.
INSTANTIATE_TEST_SUITE_P(
    Each, FormatCommandRefused,
    ::testing::Values(
        RefusedCall{
            "DeviceType",
            {Value::boolean(true), Value::scalar(1), Value::scalar(1)},
            "pa_isformatsupported: Wrong type for input argument #1: A scalar or a string expected.\n",
            false},
        RefusedCall{"RateBeforeTheName",
                    {Value::text("nothing"), Value::text("x"), Value::scalar(1)},
                    "pa_isformatsupported: Wrong type for input argument #2: A scalar expected.\n",
                    false},
        RefusedCall{"ChannelsSize",
                    {Value::scalar(0), Value::scalar(1), Value::matrix(1, 2, {1, 2})},
                    "pa_isformatsupported: Wrong size for input argument #3.\n",
                    false},
        RefusedCall{
            "DirectionBeforeTheName",
            {Value::text("nothing"), Value::scalar(1), Value::scalar(1), Value::text("both")},
            "pa_isformatsupported: Wrong value for input argument #4: \"input\" or \"output\" expected.\n",
            false},
        RefusedCall{"NameInTheDirection",
                    {Value::text("mic"), Value::scalar(1), Value::scalar(1)},
                    "pa_isformatsupported: no output device matches \"mic\"; devices are: 0 \"filedev\", "
                    "1 \"default\", 2 \"system\".\n",
                    true}),
    [](const auto &p) { return std::string(p.param.label); });

// The allocation for the reason's text is refused. The verdict is then not returned without its
// text; the command raises an error and assigns neither output.
TEST_F(DeviceCommands, FormatCommandWithoutTheErrorsTextIsNoMemory)
{
    emuhost::heap().refuseSource = "strdup_windows";
    run(sci_pa_isformatsupported, "pa_isformatsupported",
        {Value::scalar(0), Value::scalar(8000), Value::scalar(2)}, 2);
    EXPECT_EQ(errors(), Strings{"pa_isformatsupported: No more memory.\n"});
    expectNoOutput();
}

// --- Names as the device of the engines -----------------------------------

TEST_F(DeviceCommands, PlayByNameOpensTheMatchedDeviceAfterOneSnapshot)
{
    // The part before the colon picks the host API and the part after it a piece of the device's
    // name, both in any case: "jack: SYS" is "system", number 2.
    run(sci_pa_playwav, "pa_playwav",
        {Value::matrix(2, 1, {0.1, 0.2}), Value::scalar(48000), Value::text("jack: SYS")}, 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(fakepa::lastStream().output.device, 2);
    // The snapshot and the engine's stream in one start.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// pa_recordwav seeks the name among the inputs by itself, so "MIC" needs no direction here.
TEST_F(DeviceCommands, RecordByNameOpensTheMatchedInputDevice)
{
    run(sci_pa_recordwav, "pa_recordwav",
        {Value::scalar(10), Value::scalar(44100), Value::scalar(1), Value::text("MIC")});
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(fakepa::lastStream().input.device, 3);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// "mic" exists but has no output channels. The command must raise an error and not fall back to
// the default device, so no stream may have been opened.
TEST_F(DeviceCommands, PlayOnANameThatMatchesNothingPlaysNothing)
{
    run(sci_pa_playwav, "pa_playwav",
        {Value::matrix(2, 1, {0.1, 0.2}), Value::scalar(48000), Value::text("mic")}, 0);
    EXPECT_EQ(errors(), Strings{"pa_playwav: no output device matches \"mic\"; devices are: 0 \"filedev\", "
                                "1 \"default\", 2 \"system\".\n"});
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
    expectNoOutput();
}

} // namespace
