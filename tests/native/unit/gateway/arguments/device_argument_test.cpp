// Devices by name: the matching rules over one snapshot of the fake
// PortAudio's devices, and the device argument that reads a number or a name.
#include "device_argument.hpp"
#include "doubles_fixture.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using emuhost::Value;
using sono::Direction;

// A device's index is its place in the list it is put into, not a field of its own. The fields not
// set here keep the defaults of the fake's Device.
fakepa::Device scripted(const std::string &name, int in, int out, PaHostApiTypeId api = paALSA)
{
    fakepa::Device d;
    d.name = name;
    d.maxInputChannels = in;
    d.maxOutputChannels = out;
    d.hostApi = api;
    return d;
}

class DeviceByName : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        // The expected indices in the tests below are positions in this list, so inserting or
        // reordering entries changes them. The empty entry keeps index 5 without a record, which
        // is why the listed devices go from 4 to 6. Some names overlap on purpose: "default" is
        // contained in "sysdefault", and "sys" begins both "sysdefault" and "system".
        fakepa::script().devices = {
            scripted("filedev", 0, 2),
            scripted("default", 2, 2),
            scripted("sysdefault", 2, 2),
            scripted("Mic Array", 4, 0),
            scripted("system", 2, 2, paJACK),
            std::nullopt,
            scripted("HDA Intel: ALC892 (hw:0,0)", 2, 2),
            scripted("PortAudio", 2, 2, paJACK),
        };
    }
};

// One lookup and its single outcome: either a device index with an empty message, or -1 with the
// text of the error.
struct MatchCase {
    const char *label;
    const char *text;
    // Without a value the lookup accepts inputs and outputs alike, and the message then says
    // "device" with no direction before it.
    std::optional<Direction> direction;
    int device;          // -1: no device, `message` is raised
    const char *message; // after "fn: "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MatchCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MatchCase &c, std::ostream *os) { *os << c.label; }

// "DEF" is contained in names 1 and 2 and is refused as ambiguous, while "Default" equals name 1
// apart from case and so beats "sysdefault". A prefix before a colon narrows the search to one
// host API: "JACK:" with nothing after it leaves both JACK devices, 4 and 7. The list in a
// no-match message depends on the direction alone, so "ALSA: system" still lists the JACK devices,
// and "Mic Array", without output channels, is missing for outputs.
const MatchCase kMatchCases[] = {
    {"CaseIgnored", "FILEDEV", Direction::output, 0, ""},
    {"Substring", "ile", Direction::output, 0, ""},
    {"ExactNameWinsOverContainingNames", "Default", Direction::output, 1, ""},
    {"SeveralOutputs", "DEF", Direction::output, -1,
     "\"DEF\" matches several output devices: 1 \"default\", 2 \"sysdefault\"."},
    {"HostApiPrefix", "JACK: system", Direction::output, 4, ""},
    {"HostApiPrefixAnyCaseNoSpace", "jack:SYSTEM", Direction::input, 4, ""},
    {"HostApiPrefixIsPartOfItsName", "audio connection: port", Direction::output, 7, ""},
    {"HostApiPrefixAlone", "JACK:", Direction::input, -1,
     "\"JACK:\" matches several input devices: 4 \"system\", 7 \"PortAudio\"."},
    {"HostApiPrefixExcludesOthers", "ALSA: system", Direction::output, -1,
     "no output device matches \"ALSA: system\"; devices are: 0 \"filedev\", 1 \"default\", "
     "2 \"sysdefault\", 4 \"system\", 6 \"HDA Intel: ALC892 (hw:0,0)\", 7 \"PortAudio\"."},
    {"ColonInADeviceName", "hda intel: alc892", Direction::output, 6, ""},
    {"SpacesAround", "  system ", Direction::output, 4, ""},
    {"InputOnlyDeviceForInput", "mic", Direction::input, 3, ""},
    {"InputOnlyDeviceNotForOutput", "mic", Direction::output, -1,
     "no output device matches \"mic\"; devices are: 0 \"filedev\", 1 \"default\", 2 \"sysdefault\", "
     "4 \"system\", 6 \"HDA Intel: ALC892 (hw:0,0)\", 7 \"PortAudio\"."},
    {"OutputOnlyDeviceNotForInput", "filedev", Direction::input, -1,
     "no input device matches \"filedev\"; devices are: 1 \"default\", 2 \"sysdefault\", 3 \"Mic Array\", "
     "4 \"system\", 6 \"HDA Intel: ALC892 (hw:0,0)\", 7 \"PortAudio\"."},
    {"Nothing", "nothing", Direction::output, -1,
     "no output device matches \"nothing\"; devices are: 0 \"filedev\", 1 \"default\", 2 \"sysdefault\", "
     "4 \"system\", 6 \"HDA Intel: ALC892 (hw:0,0)\", 7 \"PortAudio\"."},
    {"EitherDirection", "MIC", std::nullopt, 3, ""},
    {"EitherDirectionNone", "error", std::nullopt, -1,
     "no device matches \"error\"; devices are: 0 \"filedev\", 1 \"default\", 2 \"sysdefault\", "
     "3 \"Mic Array\", 4 \"system\", 6 \"HDA Intel: ALC892 (hw:0,0)\", 7 \"PortAudio\"."},
    {"EitherDirectionSeveral", "SYS", std::nullopt, -1,
     "\"SYS\" matches several devices: 2 \"sysdefault\", 4 \"system\"."},
};

// The parameter comes in through WithParamInterface because DeviceByName is already a test
// fixture; TestWithParam would add a second Test base.
class MatchingRules : public DeviceByName, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchingRules, PickExactlyOneDeviceOrSayWhichOnesInOneBracket)
{
    const MatchCase &c = GetParam();
    // -99 is neither a device index nor paNoDevice (-1), so a refused lookup that wrote to the
    // result would show.
    int device = -99;
    const bool found = sono::findDeviceByName("fn", c.text, c.direction, &device);
    if (c.device >= 0) {
        EXPECT_TRUE(found);
        EXPECT_EQ(device, c.device);
        EXPECT_TRUE(emuhost::host().errors.empty());
    } else {
        EXPECT_FALSE(found);
        EXPECT_EQ(device, -99);
        // Comparing the whole vector also proves that exactly one error was raised.
        EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{std::string("fn: ") + c.message + "\n"});
        EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    }
    // Checked for both outcomes: a refusal too must build its list of devices from the snapshot
    // already taken, not by starting PortAudio again.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

// The label becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Table, MatchingRules, ::testing::ValuesIn(kMatchCases),
                         [](const auto &p) { return std::string(p.param.label); });

// Scilab's error buffer holds about 4 KB: a long text is echoed cut short,
// so that the message keeps its closing quote and its list of devices, and
// the cut never splits a UTF-8 character.
TEST_F(DeviceByName, ALongTextIsEchoedShortSoTheMessageStaysWhole)
{
    struct Case {
        std::string text;
        std::string echoed;
    };
    // Exactly 200 bytes is the longest text echoed whole. In the third case the two-byte character
    // takes bytes 200 and 201, so the echo falls back to 199 bytes; the ellipsis is added on top
    // of the limit.
    const std::string a200(200, 'a');
    const std::vector<Case> cases = {
        {a200, a200},                                               // short enough: whole
        {std::string(5000, 'x'), std::string(200, 'x') + "\u2026"}, // cut at 200 bytes
        // A two-byte character across the cut is left out whole.
        {std::string(199, 'a') + "\u00e9" + std::string(4000, 'b'), std::string(199, 'a') + "\u2026"},
    };
    for (const Case &c : cases) {
        // Errors pile up in the host across the loop; without clearing them the size check would
        // fail from the second case on.
        emuhost::host().errors.clear();
        int device = -99;
        EXPECT_FALSE(sono::findDeviceByName("fn", c.text, Direction::output, &device));
        ASSERT_EQ(emuhost::host().errors.size(), 1u);
        const std::string &message = emuhost::host().errors.front();
        // If the device list were missing, find would give npos, substr would return the whole
        // message and the comparison would fail.
        EXPECT_EQ(message.substr(0, message.find("; devices are: ")),
                  "fn: no output device matches \"" + c.echoed + "\"");
        EXPECT_NE(message.find("; devices are: 0 \"filedev\""), std::string::npos);
    }
}

TEST_F(DeviceByName, WithoutPortAudioNoDeviceMatches)
{
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    // The count is scripted to fail as well, as PortAudio answers when it is not started. That
    // negative number has to read as an empty list, hence "none".
    fakepa::failCall("Pa_GetDeviceCount", paNotInitialized);
    int device = -99;
    EXPECT_FALSE(sono::findDeviceByName("fn", "default", Direction::output, &device));
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{"fn: no output device matches \"default\"; devices are: none.\n"});
}

TEST_F(DeviceByName, ASnapshotWithoutMemoryForItsNamesIsNoMemory)
{
    // Refusing the allocations of this source makes copying the device names fail. The lookup must
    // then report the memory, not claim that nothing matched.
    emuhost::heap().refuseSource = "strdup_windows";
    int device = -99;
    EXPECT_FALSE(sono::findDeviceByName("fn", "default", Direction::output, &device));
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"fn: No more memory.\n"});
}

// --- The device argument: a number as before, or a name --------------------

class DeviceArgument : public DeviceByName {
protected:
    // Makes `value` the host's only input and reads it as argument 1, for output. The format
    // receives the function name and the position, giving "fn: wrong type #1." in the Boolean case
    // below.
    static bool read(Value value, int *device)
    {
        emuhost::host().inputs = {std::move(value)};
        emuhost::host().inputCount = 1;
        return sono::readDeviceArgument("fn", 1, Direction::output, "%s: wrong type #%d.\n", device);
    }
};

TEST_F(DeviceArgument, ANumberIsReadAsAScalarWithoutPortAudio)
{
    // 6.9 becomes 6: the fraction is dropped, not rounded. The number is not checked against the
    // devices here, as the absence of any PortAudio call shows.
    int device = -99;
    EXPECT_TRUE(read(Value::scalar(6.9), &device));
    EXPECT_EQ(device, 6);
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    EXPECT_EQ(testlog::countOf("getVarAddressFromPosition 1"), 1);
}

TEST_F(DeviceArgument, ANameIsMatchedAndItsCopyReleased)
{
    int device = -99;
    // The prefix leaves devices 4 and 7, and "port" is contained only in "PortAudio", so 7 is
    // picked.
    EXPECT_TRUE(read(Value::text("jack: port"), &device));
    EXPECT_EQ(device, 7);
    EXPECT_EQ(testlog::countOf("freeAllocatedSingleString"), 1);
}

// cat(3, "a", "b"): one row and one column, two pages.
Value textPages()
{
    // With one row and one column, a check of those two alone would take this for a single text;
    // the page count is what gives it away.
    Value value = Value::texts(1, 1, {"a", "b"});
    value.pages = 2;
    return value;
}

struct RefusedArgument {
    const char *label;
    Value value;
    // The complete message, with "fn: " and the line end, unlike the one in MatchCase.
    const char *message;
};

void PrintTo(const RefusedArgument &c, std::ostream *os) { *os << c.label; }

class DeviceArgumentRefused : public DeviceArgument, public ::testing::WithParamInterface<RefusedArgument> {};

// Type and size are settled before any device is looked up, so a bad argument never starts
// PortAudio and leaves the result untouched.
TEST_P(DeviceArgumentRefused, RaisesTheScalarsOrTheTextsMessageBeforeAnyPortAudio)
{
    int device = -99;
    EXPECT_FALSE(read(GetParam().value, &device));
    EXPECT_EQ(device, -99);
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{GetParam().message});
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
}

// Only the Boolean gets the caller's own format. Both numeric rows are refused for their size, the
// int8 one included, and a complex number for not being real.
INSTANTIATE_TEST_SUITE_P(
    Each, DeviceArgumentRefused,
    ::testing::Values(
        RefusedArgument{"Boolean", Value::boolean(true), "fn: wrong type #1.\n"},
        RefusedArgument{"Int8Row", Value::int8Matrix(1, 2), "fn: Wrong size for input argument #1.\n"},
        RefusedArgument{"Row", Value::matrix(1, 2, {0, 1}), "fn: Wrong size for input argument #1.\n"},
        RefusedArgument{"Complex", Value::complexScalar(1, 1),
                        "fn: Wrong type for input argument #1: Real scalar expected.\n"},
        RefusedArgument{"Texts", Value::texts(2, 1, {"a", "b"}), "fn: Wrong size for input argument #1.\n"},
        RefusedArgument{"TextPages", textPages(), "fn: Wrong size for input argument #1.\n"}),
    [](const auto &p) { return std::string(p.param.label); });

TEST_F(DeviceArgument, ATextThatCannotBeCopiedIsNoMemory)
{
    // The argument is a valid text naming an existing device, so the failed copy is the only
    // reason left for a refusal.
    emuhost::host().failGetSingleString = true;
    int device = -99;
    EXPECT_FALSE(read(Value::text("default"), &device));
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"fn: No more memory.\n"});
}

TEST_F(DeviceArgument, AnUnreachableArgumentIsReportedWithTheHostsMessages)
{
    // The position must be the one that read() passes, 1. Two channels are checked: the error
    // raised for the caller, and the host's own message, which arrives as printed output.
    emuhost::host().failVarAddressAt = 1;
    int device = -99;
    EXPECT_FALSE(read(Value::text("default"), &device));
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"fn: Can not read input argument #1.\n"});
    EXPECT_EQ(emuhost::host().printed, "emulated host: cannot reach the variable\n");
}

} // namespace
