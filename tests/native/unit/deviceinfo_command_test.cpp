// The pa_deviceinfo command on the emulated host over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonogate.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = emuhost::Value::Kind;

// Output k: how it is created, how its array is released, and the column
// that the two scripted devices below give (the second has no record).
struct OutputCase {
    // Output position, counted from 1, and also the number of the enumeration that fills it; row k
    // of the table sits at kOutputs[k - 1].
    int k;
    // Compared as a whole log entry, so the output position at its end has to match too.
    const char *createEvent;
    const char *releaseEvent;
    Kind kind;
    // Only the vector that belongs to `kind` is filled. expectColumn compares all three, so a
    // value that lands in the wrong one is caught as well.
    std::vector<std::string> strings;
    std::vector<double> reals;
    std::vector<int> ints;
};

// Rows stay in the order of k, because the tests index the table by position and build the
// expected log from it. The second entry of a column belongs to the device without a record:
// "error" for the name, -1 for a number. The doubles are compared exactly, so they repeat the
// literals in SetUp.
const OutputCase kOutputs[] = {
    {1, "createMatrixOfString 1", "freeArrayOfString", Kind::String, {"first", "error"}, {}, {}},
    {2, "createMatrixOfDouble 2", "MyHeapFree sci_pa_deviceinfo", Kind::Double, {}, {48000.5, -1.0}, {}},
    {3, "createMatrixOfInteger32 3", "MyHeapFree sci_pa_deviceinfo", Kind::Int32, {}, {}, {3, -1}},
    {4, "createMatrixOfInteger32 4", "MyHeapFree sci_pa_deviceinfo", Kind::Int32, {}, {}, {4, -1}},
    {5, "createMatrixOfDouble 5", "MyHeapFree sci_pa_deviceinfo", Kind::Double, {}, {0.005, -1.0}, {}},
    {6, "createMatrixOfDouble 6", "MyHeapFree sci_pa_deviceinfo", Kind::Double, {}, {0.006, -1.0}, {}},
    {7, "createMatrixOfDouble 7", "MyHeapFree sci_pa_deviceinfo", Kind::Double, {}, {0.07, -1.0}, {}},
    {8, "createMatrixOfDouble 8", "MyHeapFree sci_pa_deviceinfo", Kind::Double, {}, {0.08, -1.0}, {}},
};

// GoogleTest finds this by argument-dependent lookup and shows "output 3" for a failing parameter
// instead of a dump of the struct.
void PrintTo(const OutputCase &c, std::ostream *os) { *os << "output " << c.k; }

class DeviceInfoCommand : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device d;
        d.name = "first";
        // The fraction shows whether the rate is narrowed to an integer on its way. The other
        // numbers all differ, so that two swapped columns cannot agree.
        d.defaultSampleRate = 48000.5;
        d.maxInputChannels = 3;
        d.maxOutputChannels = 4;
        d.defaultLowInputLatency = 0.005;
        d.defaultLowOutputLatency = 0.006;
        d.defaultHighInputLatency = 0.07;
        d.defaultHighOutputLatency = 0.08;
        fakepa::script().devices = {d, std::nullopt};
    }

    static int run(int outputs)
    {
        emuhost::host().outputCount = outputs;
        char name[] = "pa_deviceinfo";
        // 13 counts the characters of the name without its terminating zero.
        return sci_pa_deviceinfo(name, 13);
    }

    static void expectColumn(const OutputCase &c)
    {
        const emuhost::Value *value = emuhost::output(c.k);
        // A missing output ends only this helper, which protects the dereferences below; the
        // calling test goes on.
        ASSERT_NE(value, nullptr) << "output " << c.k;
        EXPECT_EQ(emuhost::host().assigned[c.k], c.k);
        EXPECT_EQ(value->kind, c.kind) << "output " << c.k;
        // One row per scripted device, the one without a record included.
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
    // An output costs one enumeration of its own, so three outputs start PortAudio three times.
    // The two sizes below show that outputs 4 to 8 were neither created nor assigned.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 3);
    EXPECT_EQ(emuhost::host().created.size(), 3u);
    EXPECT_EQ(emuhost::host().assigned.size(), 3u);
}

TEST_F(DeviceInfoCommand, EightOutputsRunEightEnumerationsInTheTablesOrder)
{
    run(8);
    std::vector<std::string> expected;
    for (const OutputCase &c : kOutputs) {
        expectColumn(c);
        // Four events per output, 32 in all: PortAudio is closed before the host is asked for the
        // matrix, and the array is released only after that request.
        for (const char *e : {"Pa_Initialize", "Pa_Terminate", c.createEvent, c.releaseEvent}) {
            expected.emplace_back(e);
        }
    }
    std::vector<std::string> seen;
    for (const std::string &e : testlog::events()) {
        // The log also holds entries such as "MyHeapFree freeArrayOfString" for the single
        // strings; the exact comparisons keep those out of the sequence.
        const bool wanted = e == "Pa_Initialize" || e == "Pa_Terminate" ||
                            e.rfind("create", 0) == 0 || e == "freeArrayOfString" ||
                            e == "MyHeapFree sci_pa_deviceinfo";
        if (wanted) {
            seen.push_back(e);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(testlog::events().back(), "returnArguments");
}

// An enumeration that fails (here, the k-th Pa_Initialize) empties exactly
// output k, which also proves that enumeration k belongs to output k.
class FailedEnumeration : public DeviceInfoCommand, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(FailedEnumeration, GivesTheEmptyMatrixAndNoErrorAndTheOthersAsUsual)
{
    // The last argument picks which call fails: with k = 3 the first two enumerations succeed, the
    // third fails and the remaining five run normally.
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError, GetParam().k);
    run(8);
    for (const OutputCase &c : kOutputs) {
        if (c.k == GetParam().k) {
            ASSERT_NE(emuhost::output(c.k), nullptr);
            EXPECT_EQ(emuhost::output(c.k)->kind, Kind::Empty);
        } else {
            expectColumn(c);
        }
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

// The host refuses output k's matrix: the array is released first, then the
// host's messages are printed and the error raised; nothing after k runs.
class RefusedOutput : public DeviceInfoCommand, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(RefusedOutput, ReleasesThenPrintsThenRaisesAndStops)
{
    const OutputCase &c = GetParam();
    emuhost::host().failCreateAt = c.k;
    EXPECT_EQ(run(8), 0);
    const auto &events = testlog::events();
    // Everything from the refused creation to the end of the log is compared, so one extra event
    // fails the test. For k = 1 the tail has seven entries, for the other outputs four.
    auto at = std::find(events.begin(), events.end(), c.createEvent);
    ASSERT_NE(at, events.end());
    const std::vector<std::string> tail(at, events.end());
    const std::string release = c.releaseEvent;
    std::vector<std::string> expected = {c.createEvent, release};
    if (release == "freeArrayOfString") {
        // Two names, then the array.
        expected.insert(expected.end(), 3, "MyHeapFree freeArrayOfString");
    }
    expected.insert(expected.end(), {"printError", "Scierror"});
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(emuhost::host().printed, "emulated host: no room for the matrix\n");
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"pa_deviceinfo: Memory allocation error.\n"});
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    // Enumeration k had already run when the host refused its matrix, and enumeration k + 1 never
    // starts.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), c.k);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    EXPECT_EQ(emuhost::host().assigned.count(c.k), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachOutput, FailedEnumeration, ::testing::ValuesIn(kOutputs),
                         [](const auto &p) { return std::to_string(p.param.k); });
INSTANTIATE_TEST_SUITE_P(EachOutput, RefusedOutput, ::testing::ValuesIn(kOutputs),
                         [](const auto &p) { return std::to_string(p.param.k); });

TEST_F(DeviceInfoCommand, WrongCountsAreTheHostsAndTouchNoPortAudio)
{
    run(9);
    // Nine or zero outputs raise 78, one input raises 77. The input count goes back to zero
    // afterwards, so that the last run is wrong in its outputs alone; the three error numbers add
    // up in call order.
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
    emuhost::heap().refuseSource = "pa_deviceinfo"; // the first table gets no array
    run(8);
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->kind, Kind::Empty);
    // Only output 1 lost its array. The others keep their kind with zero rows, which stays
    // distinct from a failed enumeration and its Kind::Empty.
    for (int k = 2; k <= 8; ++k) {
        const emuhost::Value *value = emuhost::output(k);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind, kOutputs[k - 1].kind);
        EXPECT_EQ(value->rows, 0);
        EXPECT_EQ(value->cols, 1);
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

TEST_F(DeviceInfoCommand, ANameThatCannotBeCopiedEmptiesTheNamesOnly)
{
    // Output 2 comes from an enumeration of its own, so the failed copy in output 1 does not reach
    // it, and no error is raised.
    emuhost::heap().refuseSource = "strdup_windows";
    run(2);
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->kind, Kind::Empty);
    expectColumn(kOutputs[1]);
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

} // namespace
