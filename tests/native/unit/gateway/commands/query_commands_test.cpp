// The five query commands on the emulated host over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonogate.h"

#include <string>

namespace {

// Each row runs through the three TEST_P bodies below. A new row also needs its own branch in the
// expected value of the first of them, since a name that matches no branch is expected to answer
// 0.0.
struct NumericQuery {
    const char *name;
    CommandFunction command;
    int minOutputs;
    const char *refusedMessage; // nullptr: the command stays silent
};

const NumericQuery kNumericQueries[] = {
    {"pa_getdevicecount", sci_pa_getdevicecount, 1, nullptr},
    {"pa_getversion", sci_pa_getversion, 0, "pa_getversion: Memory allocation error.\n"},
    {"pa_defaultinputdeviceid", sci_pa_defaultinputdeviceid, 0,
     "pa_defaultinputdeviceid: Memory allocation error.\n"},
    {"pa_defaultoutputdeviceid", sci_pa_defaultoutputdeviceid, 0,
     "pa_defaultoutputdeviceid: Memory allocation error.\n"},
};

class NumericQueryCommand : public DoublesTest, public ::testing::WithParamInterface<NumericQuery> {
protected:
    int run()
    {
        // The command takes a mutable char pointer, so it gets a local copy of the name; the
        // length passed leaves out the terminating null.
        std::string name = GetParam().name;
        return GetParam().command(name.data(), static_cast<int>(name.size()));
    }
};

TEST_P(NumericQueryCommand, ReturnsOneScalarAtPositionAfterTheInputs)
{
    // The fixture makes the answers differ: two devices, default input 1, default output 0. A
    // query that returned another one's number would fail.
    fakepa::script().devices = {device("a"), device("b")};
    fakepa::script().defaultInput = 1;
    fakepa::script().defaultOutput = 0;
    EXPECT_EQ(run(), 0);
    const emuhost::Value *value = emuhost::output(1);
    ASSERT_NE(value, nullptr);
    // A result is created at the position after the last input. With no inputs that is 0 + 1 = 1.
    EXPECT_EQ(emuhost::host().assigned[1], 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    const std::string name = GetParam().name;
    const double expected = name == "pa_getdevicecount"         ? 2.0
                            : name == "pa_getversion"           ? 1246720.0
                            : name == "pa_defaultinputdeviceid" ? 1.0
                                                                : 0.0;
    EXPECT_EQ(value->real, std::vector<double>{expected});
}

TEST_P(NumericQueryCommand, WrongCountsAreTheHostsAndCallNoLibrary)
{
    emuhost::host().inputCount = 1;
    run();
    // Putting the input count back to 0 leaves the output count as the only wrong one in the
    // second run, so the two runs yield 77 and then 78, in that order.
    emuhost::host().inputCount = 0;
    emuhost::host().outputCount = 2;
    run();
    EXPECT_EQ(testlog::eventsStartingWith("Pa_").size(), 0u);
    EXPECT_EQ(emuhost::host().errorNumbers, (std::vector<int>{77, 78}));
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
}

TEST_P(NumericQueryCommand, RefusedScalar)
{
    // The refusal is chosen by variable position, and 1 is where the result goes when there are no
    // inputs.
    emuhost::host().failCreateAt = 1;
    run();
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    EXPECT_EQ(emuhost::output(1), nullptr);
    // A null message marks the command that raises nothing here. Its failure shows only in the
    // missing output and in the return call that was not made, both checked above.
    if (GetParam().refusedMessage == nullptr) {
        EXPECT_TRUE(emuhost::host().errors.empty());
    } else {
        EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{GetParam().refusedMessage});
        EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    }
}

// gtest builds the test names from this string and accepts only letters, digits and underscores in
// it.
INSTANTIATE_TEST_SUITE_P(Each, NumericQueryCommand, ::testing::ValuesIn(kNumericQueries),
                         [](const auto &p) { return std::string(p.param.name); });

using NumericQueryOutputs = DoublesTest;

TEST_F(NumericQueryOutputs, ZeroOutputsAllowedExceptForTheDeviceCount)
{
    // The count stays 0 for both calls. Errors pile up in one list, so it is checked after the
    // first call as well: the 78 at the end can then only come from the device count.
    emuhost::host().outputCount = 0;
    char version[] = "pa_getversion";
    sci_pa_getversion(version, 13);
    EXPECT_TRUE(emuhost::host().errors.empty());
    char count[] = "pa_getdevicecount";
    sci_pa_getdevicecount(count, 17);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{78});
}

class VersionTextCommand : public DoublesTest {
protected:
    void run()
    {
        char name[] = "pa_getversiontext";
        sci_pa_getversiontext(name, 17);
    }
};

TEST_F(VersionTextCommand, ReturnsTheTextAndReleasesIt)
{
    run();
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->strings, std::vector<std::string>{"PortAudio V19.6.0-devel (fake)"});
    // The command owns the copied text and has to free it once the host holds the string. A count
    // of exactly 1 rules out both a leak and a double release.
    EXPECT_EQ(testlog::countOf("MyHeapFree sci_pa_getversiontext"), 1);
}

TEST_F(VersionTextCommand, NoTextGivesTheEmptyMatrix)
{
    // This refuses the allocation that copies the text, not the host's variable. The command
    // treats the missing text as a valid empty answer, so it still returns its output and raises
    // no error.
    emuhost::heap().refuseSource = "strdup_windows";
    run();
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->kind, emuhost::Value::Kind::Empty);
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
}

TEST_F(VersionTextCommand, RefusedStringIsReportedAndTheTextStillReleased)
{
    emuhost::host().failCreateAt = 1;
    run();
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{"pa_getversiontext: Memory allocation error.\n"});
    // By the time the host refuses the string the text has already been copied, so the error path
    // has to free it too.
    EXPECT_EQ(testlog::countOf("MyHeapFree sci_pa_getversiontext"), 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
}

TEST_F(VersionTextCommand, WrongCountsCallNoLibrary)
{
    emuhost::host().inputCount = 1;
    run();
    emuhost::host().inputCount = 0;
    emuhost::host().outputCount = 2;
    run();
    EXPECT_EQ(testlog::countOf("Pa_GetVersionText"), 0);
    EXPECT_EQ(emuhost::host().errorNumbers, (std::vector<int>{77, 78}));
}

} // namespace
