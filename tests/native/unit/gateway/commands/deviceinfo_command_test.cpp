// The pa_deviceinfo command on the emulated host over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonogate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = emuhost::Value::Kind;

// Output k: how it is created, and the column that the two scripted devices
// below give (the second has no record).
struct OutputCase {
    // One-based output position, so the case sits at kOutputs[k - 1]. expectColumn also expects
    // the command to assign this same number to the output.
    int k;
    // Whole log line for the host's matrix request. It is compared as text, so the number at its
    // end matters as much as the function name.
    const char *createEvent;
    Kind kind;
    // The vector that fits kind holds the column and the other two stay empty. expectColumn
    // compares all three, so values stored under another type fail too.
    std::vector<std::string> strings;
    std::vector<double> reals;
    std::vector<int> ints;
};

// Row 1 comes from the described device, row 2 from the missing record: "error" for text, -1 for
// numbers. Entries must stay in ascending k, because the tests index by k - 1 and build the
// expected creation order from the table.
const OutputCase kOutputs[] = {
    {1, "createMatrixOfString 1", Kind::String, {"first", "error"}, {}, {}},
    {2, "createMatrixOfDouble 2", Kind::Double, {}, {48000.5, -1.0}, {}},
    {3, "createMatrixOfInteger32 3", Kind::Int32, {}, {}, {3, -1}},
    {4, "createMatrixOfInteger32 4", Kind::Int32, {}, {}, {4, -1}},
    {5, "createMatrixOfDouble 5", Kind::Double, {}, {0.005, -1.0}, {}},
    {6, "createMatrixOfDouble 6", Kind::Double, {}, {0.006, -1.0}, {}},
    {7, "createMatrixOfDouble 7", Kind::Double, {}, {0.07, -1.0}, {}},
    {8, "createMatrixOfDouble 8", Kind::Double, {}, {0.08, -1.0}, {}},
    {9, "createMatrixOfString 9", Kind::String, {"JACK Audio Connection Kit", "error"}, {}, {}},
};

// GoogleTest finds this by argument-dependent lookup and prints, say, "output 4" instead of the
// struct's bytes.
void PrintTo(const OutputCase &c, std::ostream *os) { *os << "output " << c.k; }

class DeviceInfoCommand : public DoublesTest {
protected:
    // The values differ from field to field, so a column filled from the wrong one shows up: low
    // input latency 0.005 belongs to output 5, low output latency 0.006 to output 6. The base
    // set-up runs first and the device script is written after it.
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device d;
        d.name = "first";
        d.defaultSampleRate = 48000.5;
        d.maxInputChannels = 3;
        d.maxOutputChannels = 4;
        d.defaultLowInputLatency = 0.005;
        d.defaultLowOutputLatency = 0.006;
        d.defaultHighInputLatency = 0.07;
        d.defaultHighOutputLatency = 0.08;
        d.hostApi = paJACK;
        fakepa::script().devices = {d, std::nullopt};
    }

    // 13 is the length of "pa_deviceinfo" without its terminator. The name is a local array
    // because the gateway takes a writable char pointer. The input count is left alone, so a test
    // that needs another one sets it first.
    static int run(int outputs)
    {
        emuhost::host().outputCount = outputs;
        char name[] = "pa_deviceinfo";
        return sci_pa_deviceinfo(name, 13);
    }

    // ASSERT_NE leaves this helper only, and the calling test goes on with its next column.
    // Doubles are compared exactly, which works because the expected literals are the ones put
    // into the device.
    static void expectColumn(const OutputCase &c)
    {
        const emuhost::Value *value = emuhost::output(c.k);
        ASSERT_NE(value, nullptr) << "output " << c.k;
        // Indexing the map adds a 0 for an absent key, and since k starts at 1 that 0 fails the
        // comparison.
        EXPECT_EQ(emuhost::host().assigned[c.k], c.k);
        EXPECT_EQ(value->kind, c.kind) << "output " << c.k;
        EXPECT_EQ(value->rows, 2);
        EXPECT_EQ(value->cols, 1);
        EXPECT_EQ(value->strings, c.strings) << "output " << c.k;
        EXPECT_EQ(value->real, c.reals) << "output " << c.k;
        EXPECT_EQ(value->ints, c.ints) << "output " << c.k;
    }
};

TEST_F(DeviceInfoCommand, OneOutputEnumeratesOnce)
{
    EXPECT_EQ(run(1), 0);
    expectColumn(kOutputs[0]);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    EXPECT_TRUE(emuhost::host().errors.empty());
}

TEST_F(DeviceInfoCommand, ThreeOutputsComputeOnlyTheFirstThree)
{
    run(3);
    for (int k = 0; k < 3; ++k) {
        expectColumn(kOutputs[k]);
    }
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    // The sizes show that outputs 4 to 9 were neither created nor assigned, which the loop above
    // cannot tell.
    EXPECT_EQ(emuhost::host().created.size(), 3u);
    EXPECT_EQ(emuhost::host().assigned.size(), 3u);
}

// One bracket and one device count for all nine columns, so that every
// column describes the same devices; the columns are created after the
// bracket has ended, in the outputs' order.
TEST_F(DeviceInfoCommand, NineOutputsComeFromOneEnumerationInTheOutputsOrder)
{
    run(9);
    std::vector<std::string> expected = {"Pa_Initialize", "Pa_GetDeviceCount", "Pa_Terminate"};
    for (const OutputCase &c : kOutputs) {
        expectColumn(c);
        expected.emplace_back(c.createEvent);
    }
    std::vector<std::string> seen;
    for (const std::string &e : testlog::events()) {
        // rfind with position 0 is a prefix test. Other events drop out, so the comparison covers
        // just the bracket and the creations.
        if (e == "Pa_Initialize" || e == "Pa_GetDeviceCount" || e == "Pa_Terminate" ||
            e.rfind("create", 0) == 0) {
            seen.push_back(e);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(testlog::events().back(), "returnArguments");
}

TEST_F(DeviceInfoCommand, WithoutPortAudioEveryOutputIsTheEmptyMatrixAndNoError)
{
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    run(9);
    for (int k = 1; k <= 9; ++k) {
        ASSERT_NE(emuhost::output(k), nullptr);
        EXPECT_EQ(emuhost::output(k)->kind, Kind::Empty) << "output " << k;
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    // The bracket is closed once even though its opening call reported an error.
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

// A column the library has no memory for empties exactly its output. The
// snapshot allocates its columns in this order: names, host API names, then
// outputs 2 to 8.
struct MissingColumn {
    // One-based count of the heap request to refuse. Requests 3 to 9 serve outputs 2 to 8, while
    // request 2 serves output 9, so the two numbers agree only for the names.
    int allocation;
    int output;
};

// WithParamInterface adds the parameter without a second testing::Test base, which
// DeviceInfoCommand already brings.
class MissingColumnCase : public DeviceInfoCommand, public ::testing::WithParamInterface<MissingColumn> {};

TEST_P(MissingColumnCase, EmptiesItsOutputOnlyAndRaisesNothing)
{
    emuhost::heap().refuseNth = GetParam().allocation;
    run(9);
    for (const OutputCase &c : kOutputs) {
        if (c.k == GetParam().output) {
            ASSERT_NE(emuhost::output(c.k), nullptr);
            EXPECT_EQ(emuhost::output(c.k)->kind, Kind::Empty);
        } else {
            expectColumn(c);
        }
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(EachColumn, MissingColumnCase,
                         ::testing::Values(MissingColumn{1, 1}, MissingColumn{2, 9}, MissingColumn{3, 2},
                                           MissingColumn{4, 3}, MissingColumn{5, 4}, MissingColumn{6, 5},
                                           MissingColumn{7, 6}, MissingColumn{8, 7}, MissingColumn{9, 8}),
                         [](const auto &p) { return "output" + std::to_string(p.param.output); });

// The host refuses output k's matrix: the whole table is released first,
// then the host's messages are printed and the error raised; nothing after k
// runs.
class RefusedOutput : public DeviceInfoCommand, public ::testing::WithParamInterface<OutputCase> {};

// The refused request is still logged, and its event marks where the tail is cut. For k = 1 no
// matrix was created before it, for k = 9 eight were. The command returns 0 all the same, so the
// failure shows in the host's error state, not in the return value.
TEST_P(RefusedOutput, ReleasesThenPrintsThenRaisesAndStops)
{
    const OutputCase &c = GetParam();
    emuhost::host().failCreateAt = c.k;
    EXPECT_EQ(run(9), 0);
    const auto &events = testlog::events();
    auto at = std::find(events.begin(), events.end(), c.createEvent);
    ASSERT_NE(at, events.end());
    std::vector<std::string> tail(at + 1, events.end());
    // 2 names, 2 host API names, their two arrays and the seven numeric columns.
    const std::vector<std::string> releases(13, "MyHeapFree device_table");
    const std::vector<std::string> expected = {"printError", "Scierror"};
    // This has to be fatal: the iterators at begin() + 13 below are valid only if the tail is long
    // enough.
    ASSERT_EQ(tail.size(), releases.size() + expected.size());
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 13), releases);
    EXPECT_EQ(std::vector<std::string>(tail.begin() + 13, tail.end()), expected);
    EXPECT_EQ(emuhost::host().printed, "emulated host: no room for the matrix\n");
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"pa_deviceinfo: Memory allocation error.\n"});
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    EXPECT_EQ(emuhost::host().created.size(), static_cast<std::size_t>(c.k - 1)); // none after k
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    // count looks the key up without inserting it, unlike the index operator.
    EXPECT_EQ(emuhost::host().assigned.count(c.k), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachOutput, RefusedOutput, ::testing::ValuesIn(kOutputs),
                         [](const auto &p) { return std::to_string(p.param.k); });

// The three runs share one host, so errorNumbers collects 78 for ten outputs, 77 for one input and
// 78 for no output. The input count goes back to 0 so that the last run is wrong in its outputs
// alone.
TEST_F(DeviceInfoCommand, WrongCountsAreTheHostsAndTouchNoPortAudio)
{
    run(10);
    emuhost::host().inputCount = 1;
    run(1);
    emuhost::host().inputCount = 0;
    run(0);
    EXPECT_TRUE(testlog::eventsStartingWith("Pa_").empty());
    EXPECT_EQ(emuhost::host().errorNumbers, (std::vector<int>{78, 77, 78}));
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
}

TEST_F(DeviceInfoCommand, NoDevicesGiveZeroByOneColumnsOrTheEmptyMatrix)
{
    fakepa::script().devices.clear();
    emuhost::heap().refuseNth = 3; // the rates' column gets no array
    run(9);
    // Outputs 1 and 9 are the text columns, which are empty without any refusal. Output 2 is
    // numeric and is empty because its array was refused; the other numeric columns keep their
    // type with 0 rows.
    for (int k : {1, 2, 9}) {
        ASSERT_NE(emuhost::output(k), nullptr);
        EXPECT_EQ(emuhost::output(k)->kind, Kind::Empty) << "output " << k;
    }
    for (int k = 3; k <= 8; ++k) {
        const emuhost::Value *value = emuhost::output(k);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind, kOutputs[k - 1].kind);
        EXPECT_EQ(value->rows, 0);
        EXPECT_EQ(value->cols, 1);
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// A failed copy empties the whole name column instead of leaving a gap in it. Output 9 is text as
// well and must still arrive complete.
TEST_F(DeviceInfoCommand, ANameThatCannotBeCopiedEmptiesTheNamesOnly)
{
    emuhost::heap().refuseSource = "strdup_windows";
    run(9);
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->kind, Kind::Empty);
    for (int k = 2; k <= 9; ++k) {
        expectColumn(kOutputs[k - 1]);
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

} // namespace
