// The numbered dispatcher and the Scilab 6 registration entry on the emulated host.
#include "dispatch.hpp"
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <array>
#include <cstring>
#include <string>

namespace {

std::vector<std::string> ran;

int recordingRoutine(char *fname, CommandFunction)
{
    ran.emplace_back(fname);
    return 0;
}

int noCommand(char *, int) { return 0; }

class Dispatcher : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        ran.clear();
    }
    void TearDown() override
    {
        // The context record lives as long as the process; release it here so
        // that the heap of each test balances.
        if (pvApiCtx != nullptr) {
            MyHeapFree(pvApiCtx, "test", __LINE__);
            pvApiCtx = nullptr;
        }
        DoublesTest::TearDown();
    }
};

TEST_F(Dispatcher, RunsTheNumberedEntryWithItsNameAndFunction)
{
    const std::array<CommandEntry, 2> table = {
        {{recordingRoutine, noCommand, "first"}, {recordingRoutine, noCommand, "second"}}};
    sono::dispatchCommand(table.data(), 2, 2);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    ASSERT_NE(pvApiCtx, nullptr);
    EXPECT_STREQ(pvApiCtx->pstName, "second");
}

TEST_F(Dispatcher, ClampsANegativeInputCountToZero)
{
    emuhost::host().inputCount = -3;
    com_.fin = 6;
    EXPECT_EQ(sonogate_(), 0);
    EXPECT_EQ(emuhost::host().inputCount, 0);
    EXPECT_EQ(emuhost::host().errors.size(), 0u) << "pa_getversion ran with 0 inputs";
    ASSERT_NE(emuhost::output(1), nullptr);
}

TEST_F(Dispatcher, CreatesTheContextOnceAndRenamesItAtEveryDispatch)
{
    com_.fin = 6;
    sonogate_();
    StrCtx *first = pvApiCtx;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->pstName, "pa_getversion");
    com_.fin = 3;
    sonogate_();
    EXPECT_EQ(pvApiCtx, first);
    EXPECT_STREQ(pvApiCtx->pstName, "pa_defaultinputdeviceid");
    EXPECT_EQ(testlog::countOf("MyHeapAlloc sonogate"), 1);
}

TEST_F(Dispatcher, ReusesAContextTheHostAlreadyHas)
{
    StrCtx hostContext{nullptr};
    pvApiCtx = &hostContext;
    com_.fin = 6;
    sonogate_();
    EXPECT_EQ(pvApiCtx, &hostContext);
    EXPECT_STREQ(hostContext.pstName, "pa_getversion");
    EXPECT_EQ(testlog::countOf("MyHeapAlloc sonogate"), 0);
    pvApiCtx = nullptr;
}

TEST_F(Dispatcher, NullRoutineDoesNothing)
{
    const std::array<CommandEntry, 1> table = {{{nullptr, noCommand, "unbuilt"}}};
    EXPECT_EQ(sono::dispatchCommand(table.data(), 1, 1), 0);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(pvApiCtx, nullptr);
}

TEST_F(Dispatcher, NumbersOutsideTheTableRunNothing)
{
    for (int number : {0, 9, -1, 1000}) {
        com_.fin = number;
        EXPECT_EQ(sonogate_(), 0);
    }
    EXPECT_EQ(testlog::eventsStartingWith("sci_gateway_without_putlhsvar").size(), 0u);
    EXPECT_EQ(pvApiCtx, nullptr);
}

TEST_F(Dispatcher, RefusedContextRecordIsReportedAndRunsNothing)
{
    emuhost::heap().refuseNth = 1;
    com_.fin = 6;
    EXPECT_EQ(sonogate_(), 0);
    EXPECT_EQ(pvApiCtx, nullptr);
    ASSERT_EQ(emuhost::host().errors.size(), 1u);
    EXPECT_EQ(emuhost::host().errors[0], "pa_getversion: Memory allocation error.\n");
    EXPECT_EQ(testlog::countOf("Pa_GetVersion"), 0);
}

TEST_F(Dispatcher, TableHoldsTheEightCommandsInOrder)
{
    // The numbered dispatch keeps the classic numbering, whatever commands
    // are added after these eight.
    const char *names[] = {"pa_deviceinfo",
                           "pa_playwav",
                           "pa_defaultinputdeviceid",
                           "pa_defaultoutputdeviceid",
                           "pa_getversiontext",
                           "pa_getversion",
                           "pa_recordwav",
                           "pa_getdevicecount"};
    static_assert(sizeof names / sizeof names[0] == SONOGATE_COMMAND_COUNT);
    for (int i = 0; i < SONOGATE_COMMAND_COUNT; ++i) {
        EXPECT_STREQ(commandTable[i].name, names[i]);
        EXPECT_STREQ(sono::everyCommand[i].name, names[i]);
    }
}

// --- Scilab 6 registration ----------------------------------------------------

class ScilabSixEntry : public DoublesTest {};

TEST_F(ScilabSixEntry, RegistersEachKnownNameAndIgnoresOthers)
{
    sonogate(const_cast<wchar_t *>(L"pa_getversion"));
    sonogate(const_cast<wchar_t *>(L"pa_getdevicecount"));
    sonogate(const_cast<wchar_t *>(L"not_ours"));
    EXPECT_EQ(emuhost::host().registered.size(), 2u);
    EXPECT_EQ(emuhost::host().registered.count("pa_getversion"), 1u);
    // Registered as a reference module, so that Scilab hands the commands
    // their inputs without copying them first.
    EXPECT_EQ(emuhost::host().referenceModules, std::set<std::wstring>{L"sonogate"});
}

// Scilab 6 passes each call a context of its own that carries the counts:
// the command must reach them through that context, not the host's globals.
class ScilabSixCall : public DoublesTest {
protected:
    static void call(const char *command, emuhost::StackContext &context)
    {
        sonogate(const_cast<wchar_t *>(std::wstring(command, command + std::strlen(command)).c_str()));
        emuhost::host().stackContexts.push_back(&context);
        std::string name = command;
        emuhost::host().registered[command](name.data(), &context);
    }
};

TEST_F(ScilabSixCall, RunsWithScilabsContextAndLeavesNothingBehind)
{
    emuhost::StackContext context;
    context.outputs = 1;
    emuhost::host().outputCount = 5; // the classic host's count: never consulted here
    call("pa_getversion", context);
    ASSERT_FALSE(emuhost::host().contextsSeen.empty());
    for (const void *seen : emuhost::host().contextsSeen) {
        EXPECT_EQ(seen, &context);
    }
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_EQ(context.inputs, 0);
    EXPECT_EQ(context.outputs, 1);
    EXPECT_EQ(emuhost::host().outputCount, 5);
    EXPECT_EQ(pvApiCtx, nullptr) << "the context outlives the call";
    EXPECT_EQ(testlog::countOf("MyHeapAlloc sonogate"), 0);
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->real[0], 1246720.0);
}

// A statement call asks for 0 outputs; the entry raises that count, in
// Scilab's context, to 1.
TEST_F(ScilabSixCall, AStatementCallCountsAsOneOutput)
{
    emuhost::StackContext context;
    call("pa_getdevicecount", context);
    EXPECT_EQ(context.outputs, 1);
    EXPECT_TRUE(emuhost::host().errors.empty());
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->real[0], 0.0);
}

TEST_F(ScilabSixCall, TwoOutputsAskedInTheContextAreRefused)
{
    emuhost::StackContext context;
    context.outputs = 2;
    call("pa_getversion", context);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{78});
    EXPECT_EQ(emuhost::output(1), nullptr);
}

// A context without an output count: nothing is written through the null
// count, and the host's own check refuses the call.
TEST_F(ScilabSixCall, AContextWithoutAnOutputCountIsNotWrittenThrough)
{
    emuhost::StackContext context;
    context.hasOutputCount = false;
    call("pa_getversion", context);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{78});
    EXPECT_EQ(testlog::countOf("Pa_GetVersion"), 0);
    EXPECT_EQ(emuhost::output(1), nullptr);
}

// A command that returns nothing refuses an assignment (`o = pa_open(...)`,
// one output asked for) with the host's own count check, before it starts,
// plays, queues or writes anything; as a statement (0 outputs) it runs.
struct AssignedCase {
    const char *command;
    std::vector<emuhost::Value> inputs;
};

class AssignedNothing : public ScilabSixCall, public ::testing::WithParamInterface<AssignedCase> {};

TEST_P(AssignedNothing, IsRefusedBeforeAnythingRuns)
{
    fakepa::script().devices = {device("card", 44100.0)};
    emuhost::host().inputs = GetParam().inputs;
    emuhost::StackContext context;
    context.inputs = static_cast<int>(GetParam().inputs.size());
    context.outputs = 1;
    call(GetParam().command, context);
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{std::string(GetParam().command) +
                                       ": Wrong number of output argument(s): 0 expected.\n"});
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 0);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
    EXPECT_EQ(context.outputs, 1);
    releaseBackgroundStream();
}

INSTANTIATE_TEST_SUITE_P(
    Each, AssignedNothing,
    ::testing::Values(AssignedCase{"pa_playwav", {emuhost::Value::matrix(2, 1, {0.0, 0.0})}},
                      AssignedCase{"pa_write", {emuhost::Value::matrix(2, 1, {0.0, 0.0})}},
                      AssignedCase{"pa_stop", {}},
                      AssignedCase{"sono_audiowrite",
                                   {emuhost::Value::text("take.wav"),
                                    emuhost::Value::matrix(2, 1, {0.0, 0.0}),
                                    emuhost::Value::scalar(44100)}}),
    [](const ::testing::TestParamInfo<AssignedCase> &param) { return std::string(param.param.command); });

// A start command whose result is assigned starts a handled stream and
// returns its handle; as a statement it starts the implicit stream, as
// always, and returns nothing. The handle names the stream pa_status reads.
class AssignedStart : public ScilabSixCall, public ::testing::WithParamInterface<AssignedCase> {};

TEST_P(AssignedStart, ReturnsTheHandleOfAHandledStream)
{
    fakepa::script().devices = {device("card", 44100.0)};
    fakepa::script().defaultOutput = 0;
    fakepa::script().defaultInput = 0;
    emuhost::host().inputs = GetParam().inputs;
    emuhost::StackContext context;
    context.inputs = static_cast<int>(GetParam().inputs.size());
    context.outputs = 1;
    call(GetParam().command, context);
    ASSERT_TRUE(emuhost::host().errors.empty()) << emuhost::host().errors.front();
    const emuhost::Value *handle = emuhost::output(1);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->kind, emuhost::Value::Kind::Handle);
    const auto number = static_cast<long long>(handle->real[0]);
    EXPECT_GE(number, 1);
    EXPECT_NE(getStreamState(number), SONO_STATE_COLLECTED);
    EXPECT_EQ(getStreamState(SONO_IMPLICIT_STREAM), SONO_STATE_COLLECTED) << "the implicit stream stays free";
    char *token = getSessionToken();
    EXPECT_EQ(handle->strings[0], token);
    MyHeapFree(token, "test", __LINE__);
    EXPECT_EQ(stopAllStreams(), paNoError);
    int frames = 0;
    int channels = 0;
    int error = 0;
    sonoStreamReport report{};
    double *rest = waitStreamByHandle(number, &frames, &channels, &report, &error);
    if (rest != nullptr) {
        MyHeapFree(rest, "test", __LINE__);
    }
    EXPECT_EQ(getStreamState(number), SONO_STATE_COLLECTED);
    EXPECT_EQ(listStreamHandles(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Each, AssignedStart,
    ::testing::Values(AssignedCase{"pa_play", {emuhost::Value::matrix(2, 1, {0.0, 0.0})}},
                      AssignedCase{"pa_record", {emuhost::Value::scalar(100)}},
                      AssignedCase{"pa_playrec", {emuhost::Value::matrix(2, 1, {0.0, 0.0})}},
                      AssignedCase{"pa_open", {emuhost::Value::scalar(44100)}}),
    [](const ::testing::TestParamInfo<AssignedCase> &param) { return std::string(param.param.command); });

TEST_F(ScilabSixCall, AStatementOfACommandThatReturnsNothingRuns)
{
    fakepa::script().devices = {device("card", 44100.0)};
    fakepa::script().defaultOutput = 0;
    emuhost::host().inputs = {emuhost::Value::matrix(2, 1, {0.0, 0.0})};
    emuhost::StackContext context;
    context.inputs = 1;
    context.outputs = 0;
    call("pa_playwav", context);
    EXPECT_TRUE(emuhost::host().errors.empty()) << emuhost::host().errors.front();
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 1);
    EXPECT_EQ(context.outputs, 1); // raised for the command, as for every statement
}

} // namespace
