// Ctrl-C in the engine commands on the emulated host: Scilab's break flag,
// read through isExecutionBreak while the stream runs, ends the command with
// "NAME: interrupted.", no result, the flag cleared and the heap balanced.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <string>
#include <vector>

namespace {

using emuhost::Value;

// One engine command with arguments that let it run to its end, so the same entry serves both the
// interrupted and the undisturbed test.
struct Command {
    const char *name;
    int (*function)(char *, int);
    std::vector<Value> inputs;
};
void PrintTo(const Command &c, std::ostream *os) { *os << c.name; }

class InterruptedCommand : public DoublesTest, public ::testing::WithParamInterface<Command> {
protected:
    // The single card at index 0 is the default in both directions, which suits playing as well as
    // recording.
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("card", 48000.0)};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
    }
    void TearDown() override
    {
        // The check is set through a free function without a handle, so it would outlive the test.
        // It is cleared before the base class takes its own state down.
        setInterruptCheck(nullptr);
        DoublesTest::TearDown();
    }
    static void run(const Command &c)
    {
        emuhost::host().inputs = c.inputs;
        emuhost::host().inputCount = static_cast<int>(c.inputs.size());
        std::string name = c.name;
        c.function(name.data(), static_cast<int>(name.size()));
    }
};

TEST_P(InterruptedCommand, EndsWithInterruptedNoResultAndTheFlagCleared)
{
    // The break comes after a few checks, not at the first, so it meets a running stream. That is
    // why exactly one Pa_AbortStream is expected below.
    emuhost::host().executionBreakAfterChecks = 3;
    run(GetParam());
    ASSERT_EQ(emuhost::host().errors.size(), 1u);
    EXPECT_EQ(emuhost::host().errors[0], std::string(GetParam().name) + ": interrupted.\n");
    EXPECT_EQ(emuhost::host().errorNumbers[0], 999);
    EXPECT_FALSE(emuhost::host().executionBreak); // no pause level follows
    EXPECT_EQ(testlog::countOf("resetExecutionBreak"), 1);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
    EXPECT_TRUE(emuhost::host().assigned.empty());
    EXPECT_EQ(testlog::countOf("Pa_AbortStream"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

TEST_P(InterruptedCommand, WithoutABreakTheCommandRunsToItsEnd)
{
    run(GetParam());
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_GT(emuhost::host().executionBreakChecks, 0); // the check is wired
    EXPECT_EQ(testlog::countOf("resetExecutionBreak"), 0);
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    // Only a command that returns samples gets the row check. pa_playwav gives no value, so the
    // conditions let it through; pa_recordwav must deliver the 48000 rows it was asked for.
    if (emuhost::output(1) != nullptr && emuhost::output(1)->kind == Value::Kind::Double) {
        const auto *y = emuhost::output(1);
        if (!y->real.empty()) {
            EXPECT_EQ(y->rows, 48000);
        }
    }
}

// The played matrix holds 48000 frames at 48000 Hz, one second of sound, which leaves room for
// several checks before the stream ends by itself.
INSTANTIATE_TEST_SUITE_P(Each, InterruptedCommand,
                         ::testing::Values(Command{"pa_playwav",
                                                   sci_pa_playwav,
                                                   {Value::matrix(48000, 1, std::vector<double>(48000, 0.25)),
                                                    Value::scalar(48000), Value::scalar(0)}},
                                           Command{"pa_recordwav",
                                                   sci_pa_recordwav,
                                                   {Value::scalar(48000), Value::scalar(48000),
                                                    Value::scalar(1), Value::scalar(0)}}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
