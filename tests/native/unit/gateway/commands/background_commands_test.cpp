// The background stream's commands on the emulated host over the fake
// PortAudio, in each state of the stream: idle, running, ended unread,
// stopped and lost; and pa_playrecwav, which runs one to its end.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using emuhost::Value;

// This is the part of the refusal that all four start commands share. The test puts the command's
// own name in front, so pa_record must raise "pa_record: a stream is already running; ...".
constexpr char kBusy[] = ": a stream is already running; pa_wait() or pa_stop() first.\n";

// Fixture with a single 8000 Hz device that is the default in both directions, so a command that
// names no device ends up on it. Tests drive the commands through run() and then read what the
// emulated host collected: outputs, errors, console lines. The background stream outlives a single
// call, which is why a test can start it with one command and look at it, stop it or collect it
// with later ones.
class BackgroundCommands : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("duplex", 8000.0)};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
    }
    void TearDown() override
    {
        // A test that fails halfway leaves no stream behind for the next.
        releaseBackgroundStream();
        DoublesTest::TearDown();
        // Each initialisation of PortAudio must have its termination by now, also in tests about
        // refusals, interrupts and lost devices. This runs after the release above, so a stream
        // that a test left running on purpose is not counted as unbalanced.
        EXPECT_EQ(testlog::countOf("Pa_Initialize"), testlog::countOf("Pa_Terminate"));
    }

    // Runs `command` with `inputs` and `outputs` as a fresh call of the host.
    static void run(int (*command)(char *, int), const std::string &name, std::vector<Value> inputs,
                    int outputs = 1)
    {
        // The command returns 0 even when it raises an error. A failure shows only in the host's
        // error list, so each run() needs one of the expect helpers after it to tell success from
        // refusal.
        EXPECT_EQ(emuhost::call(command, name, std::move(inputs), outputs), 0);
    }
    // Sample f is first + f/1024. Steps of 1/1024 are exact in float, so tests can compare with ==
    // after the trip through the library: frame 999 is 0.5 + 999/1024 = 1.4755859375. Each frame
    // has its own value, so a lost or repeated frame shows up as a wrong sample.
    static Value column(int frames, float first = 0.5f)
    {
        std::vector<double> v;
        for (int f = 0; f < frames; ++f) {
            v.push_back(static_cast<double>(first) + f / 1024.0);
        }
        return Value::matrix(frames, 1, v);
    }
    static void expectNoError() { EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{}); }
    static void expectReturnedNothing()
    {
        expectNoError();
        EXPECT_EQ(emuhost::host().returnArgumentsCalls, 1);
    }
    // Expects exactly one error, with number 999, and no output handed over. The wrong-count
    // errors carry other numbers (77 and 78), so CountChecksComeFirst compares those directly
    // instead of using this helper.
    static void expectError(const std::string &message)
    {
        EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{message});
        EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{999});
        EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
        EXPECT_TRUE(emuhost::host().assigned.empty());
    }
    // pa_status(): whether a stream runs, and the frames it has moved.
    static std::pair<bool, double> status()
    {
        // This helper expects the call to succeed. A test that wants pa_status to fail has to call
        // it through run(), as the lost-device test does.
        run(sci_pa_status, "pa_status", {}, 2);
        expectNoError();
        const Value *active = emuhost::output(1);
        const Value *frames = emuhost::output(2);
        // ASSERT macros cannot be used in a function that returns a value, so the failure is added
        // by hand. The function must then leave before the pointers are followed, and it returns
        // -1 frames, which matches no count the tests expect.
        if (active == nullptr || frames == nullptr || active->kind != Value::Kind::Boolean) {
            ADD_FAILURE() << "pa_status gave no [active, frames]";
            return {false, -1.0};
        }
        return {active->ints.at(0) != 0, frames->real.at(0)};
    }
    // [r, report] = pa_wait().
    static void wait() { run(sci_pa_wait, "pa_wait", {}, 2); }
    // Follows the second output of the last call without a check. It may only be used after a call
    // that asked for two outputs and succeeded, because a command that raised an error has
    // assigned none.
    static const Value &report() { return *emuhost::output(2); }
};

// With no stream ever started, pa_wait, pa_status and pa_stop must all succeed and give neutral
// answers.
TEST_F(BackgroundCommands, IdleWaitReturnsTheEmptyMatrixAndAnEmptyReportWithoutPortAudio)
{
    wait();
    expectNoError();
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->kind, Value::Kind::Empty);
    ASSERT_NE(emuhost::output(2), nullptr);
    ASSERT_EQ(report().kind, Value::Kind::Struct);
    std::vector<std::string> names;
    for (const auto &field : report().fields) {
        names.push_back(field.first);
    }
    // The comparison covers the order of the fields as well as their names, so adding, renaming or
    // moving a field of the report means changing this list too.
    EXPECT_EQ(names,
              (std::vector<std::string>{"frames", "underflows", "overflows", "first_xrun", "input_latency",
                                        "output_latency", "rate", "hostapi", "outchannels", "inchannels",
                                        "blocksize", "requested_output_latency", "requested_input_latency",
                                        "started", "onset", "input_onset"}));
    // An idle report still has all its fields, with values that mean "nothing": 0 frames, empty
    // channel lists, NaN for an onset that never came, and -1 for the first xrun, because 0 would
    // mean an xrun in the very first buffer.
    EXPECT_EQ(report().field("frames").real, std::vector<double>{0});
    EXPECT_TRUE(report().field("outchannels").real.empty());
    EXPECT_TRUE(std::isnan(report().field("onset").real.at(0)));
    EXPECT_EQ(report().field("first_xrun").real, std::vector<double>{-1});
    EXPECT_EQ(report().field("hostapi").strings, std::vector<std::string>{""});
    EXPECT_TRUE(emuhost::host().console.empty());

    EXPECT_EQ(status(), std::make_pair(false, 0.0));
    run(sci_pa_stop, "pa_stop", {});
    expectReturnedNothing();
    // Counted after all three commands, so none of them may start PortAudio just to find out that
    // nothing is running.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 0);
}

// The whole life of a playback: the start returns at once, the status calls see it move, the first
// pa_wait lets it finish and collects the report, and a second pa_wait finds nothing.
TEST_F(BackgroundCommands, PlayRunsInTheBackgroundUntilItsEndAndWaitCollectsItOnce)
{
    run(sci_pa_play, "pa_play", {column(1000), Value::scalar(8000), Value::scalar(0)});
    expectReturnedNothing();
    EXPECT_TRUE(fakepa::streamOpen());
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_TRUE(s.hasOutput);
    EXPECT_FALSE(s.hasInput);
    EXPECT_EQ(s.output.channelCount, 1);
    EXPECT_EQ(s.sampleRate, 8000.0);

    // Each look runs one 256-frame buffer of the fake: frames increase.
    const auto first = status();
    // 1000 frames take four buffers of 256, so after two looks at most about half has been played
    // and the stream must still be active.
    const auto second = status();
    EXPECT_TRUE(first.first);
    EXPECT_TRUE(second.first);
    EXPECT_LT(first.second, second.second);

    wait();
    expectNoError();
    EXPECT_EQ(emuhost::output(1)->kind, Value::Kind::Empty) << "a play records nothing";
    EXPECT_EQ(report().field("frames").real, std::vector<double>{1000});
    EXPECT_EQ(report().field("underflows").real, std::vector<double>{0});
    EXPECT_EQ(report().field("output_latency").real, std::vector<double>{0.022});
    EXPECT_EQ(report().field("rate").real, std::vector<double>{8000});
    EXPECT_EQ(report().field("hostapi").strings, std::vector<std::string>{"ALSA"});
    EXPECT_TRUE(emuhost::host().console.empty()) << "a clean run warns of nothing";
    const std::vector<float> &played = fakepa::played();
    // Four buffers hold 1024 frames, so the fake may have received more than the 1000 that count
    // as played; hence "at least" here and exactly 1000 in the report. It is an ASSERT because the
    // lines below index up to 999.
    ASSERT_GE(played.size(), 1000u);
    EXPECT_EQ(played[0], 0.5f);
    EXPECT_EQ(played[999], 0.5f + 999 / 1024.0f);
    EXPECT_FALSE(fakepa::streamOpen());
    EXPECT_EQ(fakepa::openBrackets(), 0);

    // Collected: the next wait has nothing.
    wait();
    EXPECT_EQ(emuhost::output(1)->kind, Value::Kind::Empty);
    EXPECT_EQ(report().field("frames").real, std::vector<double>{0});
}

// A recording that reaches its end before anyone waits must keep its samples and its frame count
// until pa_wait fetches them.
TEST_F(BackgroundCommands, AStreamThatEndedUnreadKeepsItsRecordingForWait)
{
    std::vector<float> input;
    for (int f = 0; f < 600; ++f) {
        // The fake's input is interleaved: frame f supplies f to the first channel and -f to the
        // second, so both the frame and the channel can be read off a recorded value.
        input.push_back(static_cast<float>(f));
        input.push_back(static_cast<float>(-f));
    }
    fakepa::script().input = input;
    run(sci_pa_record, "pa_record", {Value::scalar(600), Value::scalar(8000), Value::scalar(2)});
    expectReturnedNothing();
    // Each look runs one more buffer of the fake, until the end.
    auto looked = status();
    // 600 frames need three buffers of 256. The limit of ten looks makes a stream that never ends
    // fail the test instead of hanging it.
    for (int i = 0; i < 10 && looked.first; ++i) {
        looked = status();
    }
    // The third buffer reaches 768 frames, but only the 600 asked for are counted. The count also
    // tells this state from an idle one, where pa_status gives false and 0.
    EXPECT_EQ(looked, std::make_pair(false, 600.0));
    EXPECT_EQ(status(), std::make_pair(false, 600.0)) << "ended, and still there";

    wait();
    expectNoError();
    const Value *r = emuhost::output(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, 600);
    EXPECT_EQ(r->cols, 2);
    // The result is stored column by column, unlike the interleaved input. Index 599 is the last
    // frame of the first channel and 600 + 599 the last frame of the second.
    EXPECT_EQ(r->real[599], 599);
    EXPECT_EQ(r->real[600 + 599], -599);
    EXPECT_EQ(report().field("input_latency").real, std::vector<double>{0.011});
    EXPECT_EQ(report().field("output_latency").real, std::vector<double>{0});
}

// Stopping early must keep what was recorded so far and drop only the part that never arrived.
TEST_F(BackgroundCommands, StopEndsTheStreamAndWaitReturnsOnlyTheFramesRecorded)
{
    std::vector<float> input(4096);
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Sample i is i + 1, so in a one-channel recording the last value equals the number of
        // frames. After 512 frames, for example, the last value is 512.
        input[i] = static_cast<float>(i) + 1.0f;
    }
    fakepa::script().input = input;
    // 48000 frames are far more than the few looks below can run, so the stream cannot reach its
    // end by itself before pa_stop.
    run(sci_pa_record, "pa_record", {Value::scalar(48000), Value::scalar(8000), Value::scalar(1)});
    expectReturnedNothing();
    (void)status();
    (void)status();
    run(sci_pa_stop, "pa_stop", {});
    expectReturnedNothing();
    EXPECT_EQ(testlog::countOf("Pa_AbortStream"), 1) << "stopped at once, not drained";
    const auto stopped = status();
    EXPECT_FALSE(stopped.first);
    const auto moved = static_cast<int>(stopped.second);
    // The two looks before the stop ran at least 2 x 256 = 512 frames. Staying below 4096 keeps
    // the recording inside the prepared input, which the check of the last value relies on.
    EXPECT_GE(moved, 512);
    EXPECT_LT(moved, 4096);
    EXPECT_EQ(status(), stopped) << "nothing moves after the stop";

    wait();
    expectNoError();
    const Value *r = emuhost::output(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, moved) << "no padding up to the 48000 frames asked for";
    EXPECT_EQ(r->cols, 1);
    EXPECT_EQ(r->real.front(), 1);
    EXPECT_EQ(r->real.back(), moved);
    EXPECT_EQ(report().field("frames").real, std::vector<double>{stopped.second});
}

// When the server dies, pa_status reports the error but keeps the stream's state, so pa_wait can
// report it again under its own name. Only pa_wait clears it, which is why the order of the three
// calls matters.
TEST_F(BackgroundCommands, ALostDeviceIsReportedByStatusAndWait)
{
    // 8000 frames take more than thirty buffers, so the stream is still playing when the server is
    // killed after one look.
    run(sci_pa_play, "pa_play", {column(8000), Value::scalar(8000)});
    expectReturnedNothing();
    (void)status();
    fakepa::killServer();
    run(sci_pa_status, "pa_status", {}, 2);
    expectError("pa_status: error: \"Device unavailable\".\n");
    wait();
    expectError("pa_wait: error: \"Device unavailable\".\n");
    wait();
    expectNoError();
    EXPECT_EQ(emuhost::output(1)->kind, Value::Kind::Empty) << "the lost stream is forgotten once reported";
}

// Every start while a stream runs: the command's own name in the message,
// nothing started, and the first stream goes on.
struct Starter {
    const char *name;
    int (*command)(char *, int);
    std::vector<Value> inputs;
};

class BusyStart : public BackgroundCommands, public ::testing::WithParamInterface<Starter> {};

TEST_P(BusyStart, IsRefusedWithTheExactMessageAndLeavesTheRunningStreamAlone)
{
    run(sci_pa_play, "pa_play", {column(2000), Value::scalar(8000)});
    expectReturnedNothing();
    (void)status();
    // Counted after the first stream has opened. Comparing with this number, rather than with a
    // fixed one, shows that the refused command opened nothing of its own.
    const int opened = testlog::countOf("Pa_OpenStream");

    run(GetParam().command, GetParam().name, GetParam().inputs, 1);
    expectError(std::string(GetParam().name) + kBusy);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), opened);
    // Whatever the refused command allocated for its arguments must be freed again. A buffer left
    // behind would make this 2.
    EXPECT_EQ(emuhost::heap().live, 1 + 0) << "only the running stream's samples are held";

    wait();
    expectNoError();
    // The full 2000 frames and the right last sample show that the refusal neither stopped the
    // running stream nor replaced its samples.
    EXPECT_EQ(report().field("frames").real, std::vector<double>{2000});
    ASSERT_GE(fakepa::played().size(), 2000u);
    EXPECT_EQ(fakepa::played()[1999], 0.5f + 1999 / 1024.0f);
}

// The inputs are valid for each command, so the running stream is the only ground for refusal. The
// command's name serves as the test's name and must therefore differ from row to row.
INSTANTIATE_TEST_SUITE_P(
    Each, BusyStart,
    ::testing::Values(Starter{"pa_play", sci_pa_play, {Value::scalar(1), Value::scalar(8000)}},
                      Starter{"pa_record", sci_pa_record, {Value::scalar(100), Value::scalar(8000)}},
                      Starter{"pa_playrec", sci_pa_playrec, {Value::scalar(1), Value::scalar(8000)}},
                      Starter{"pa_playrecwav", sci_pa_playrecwav, {Value::scalar(1), Value::scalar(8000)}}),
    [](const ::testing::TestParamInfo<Starter> &param) { return std::string(param.param.name); });

// pa_playrecwav plays and records over one stream and returns only when it has ended, so its
// outputs can be read without a pa_wait.
TEST_F(BackgroundCommands, PlayRecWavRunsOneFullDuplexStreamToItsEnd)
{
    std::vector<float> input;
    for (int f = 0; f < 300; ++f) {
        input.push_back(static_cast<float>(f) / 8);
    }
    fakepa::script().input = input;
    run(sci_pa_playrecwav, "pa_playrecwav",
        {column(300), Value::scalar(8000), Value::scalar(1), Value::scalar(0), Value::scalar(0)}, 2);
    expectNoError();
    const fakepa::OpenedStream &s = fakepa::lastStream();
    EXPECT_TRUE(s.hasInput);
    EXPECT_TRUE(s.hasOutput);
    EXPECT_EQ(s.input.channelCount, 1);
    EXPECT_EQ(s.output.channelCount, 1);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 1) << "one stream for both directions";
    const Value *r = emuhost::output(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rows, 300);
    EXPECT_EQ(r->cols, 1);
    // Eighths are exact in float, so the recorded 299 / 8 = 37.375 can be compared for equality.
    EXPECT_EQ(r->real[299], 299.0 / 8);
    EXPECT_EQ(report().field("frames").real, std::vector<double>{300});
    EXPECT_EQ(fakepa::played()[299], 0.5f + 299 / 1024.0f);
    EXPECT_EQ(fakepa::openBrackets(), 0);

    // Its defaults: the output device's rate, 2 input channels.
    run(sci_pa_playrecwav, "pa_playrecwav", {column(10)}, 1);
    expectNoError();
    EXPECT_EQ(fakepa::lastStream().input.channelCount, 2);
    EXPECT_EQ(emuhost::output(1)->cols, 2);
}

TEST_F(BackgroundCommands, XrunsGiveOneWarningNamingTheCounts)
{
    // The fake reports this flag with each buffer it runs, so the xrun counts below are simply the
    // numbers of buffers.
    fakepa::script().statusFlags = paOutputUnderflow;
    run(sci_pa_playrecwav, "pa_playrecwav", {column(600), Value::scalar(8000), Value::scalar(1)}, 2);
    expectNoError();
    // 600 frames are three buffers of 256, hence 3 underflows. The 300-frame recording further
    // down takes two buffers and gives 2 overflows. The first xrun falls in the first buffer, so
    // its frame is 0 in both.
    EXPECT_EQ(report().field("underflows").real, std::vector<double>{3});
    EXPECT_EQ(report().field("overflows").real, std::vector<double>{0});
    EXPECT_EQ(report().field("first_xrun").real, std::vector<double>{0});
    EXPECT_EQ(
        emuhost::host().console,
        std::vector<std::string>{
            "WARNING: pa_playrecwav: 3 output underflows and 0 input overflows; the first at frame 0.\n"});

    // With the report not asked for, the warning still comes.
    fakepa::script().statusFlags = paInputOverflow;
    run(sci_pa_record, "pa_record", {Value::scalar(300), Value::scalar(8000), Value::scalar(1)});
    run(sci_pa_wait, "pa_wait", {}, 1);
    expectNoError();
    EXPECT_EQ(emuhost::host().console,
              std::vector<std::string>{
                  "WARNING: pa_wait: 0 output underflows and 2 input overflows; the first at frame 0.\n"});

    // Warnings turned off in Scilab: silent, the counts stay in the report.
    emuhost::host().warningMode = 0;
    run(sci_pa_playrecwav, "pa_playrecwav", {column(600), Value::scalar(8000), Value::scalar(1)}, 2);
    EXPECT_TRUE(emuhost::host().console.empty());
    // The overflow flag set for the previous run is still in force, and 600 frames again make
    // three buffers.
    EXPECT_EQ(report().field("overflows").real, std::vector<double>{3});
}

// An interrupt must end the wait, abort the stream and throw away the recording, both in pa_wait
// and in pa_playrecwav, which waits inside its own call.
TEST_F(BackgroundCommands, CtrlCDuringAWaitAbortsTheStreamAndAssignsNothing)
{
    run(sci_pa_record, "pa_record", {Value::scalar(48000), Value::scalar(8000), Value::scalar(1)});
    expectReturnedNothing();
    // The host raises the break after a few of the command's checks, so the wait is already under
    // way when it comes. The setting outlasts the call and has to be reset before the next
    // command.
    emuhost::host().executionBreakAfterChecks = 3;
    wait();
    expectError("pa_wait: interrupted.\n");
    EXPECT_FALSE(emuhost::host().executionBreak) << "Scilab's flag is cleared, no pause level follows";
    EXPECT_FALSE(fakepa::streamOpen());
    EXPECT_EQ(testlog::countOf("Pa_AbortStream"), 1);
    emuhost::host().executionBreakAfterChecks.reset();
    // Unlike a stream that ended or was stopped, an interrupted one leaves no frame count behind:
    // 0, not the frames recorded before the break.
    EXPECT_EQ(status(), std::make_pair(false, 0.0)) << "nothing left to collect";

    // The host's count of checks starts again from zero, so that the break falls inside the second
    // command's wait too.
    emuhost::host().executionBreakChecks = 0;
    emuhost::host().executionBreakAfterChecks = 3;
    run(sci_pa_playrecwav, "pa_playrecwav", {column(48000), Value::scalar(8000), Value::scalar(1)}, 2);
    expectError("pa_playrecwav: interrupted.\n");
    EXPECT_FALSE(emuhost::host().executionBreak);
    EXPECT_FALSE(fakepa::streamOpen());
}

// What the commands refuse before any stream starts.
struct Refusal {
    // Names the test. The command's name would not do here, because several rows use the same
    // command.
    const char *label;
    const char *name;
    int (*command)(char *, int);
    std::vector<Value> inputs;
    std::string message;
};

class RefusedStart : public BackgroundCommands, public ::testing::WithParamInterface<Refusal> {};

// Each refusal must come before a stream is opened, and must leave the background state idle, so
// that a later start is not turned away as busy.
TEST_P(RefusedStart, RaisesItsMessageAndStartsNothing)
{
    run(GetParam().command, GetParam().name, GetParam().inputs, 1);
    expectError(GetParam().message);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
    EXPECT_EQ(status(), std::make_pair(false, 0.0));
}

// The rows cover two kinds of refusal: arguments of a wrong type or size, named by their position,
// and values of the right type that cannot make a stream. An empty matrix is of the second kind:
// it passes the type check and is refused as a bad buffer. An int8 matrix is of the first, since
// it is not taken in place of a matrix of doubles.
INSTANTIATE_TEST_SUITE_P(
    Each, RefusedStart,
    ::testing::Values(Refusal{"PlayText",
                              "pa_play",
                              sci_pa_play,
                              {Value::text("y")},
                              "pa_play: Wrong type for input argument #1: A matrix expected.\n"},
                      Refusal{"PlayEmpty",
                              "pa_play",
                              sci_pa_play,
                              {Value::matrix(0, 0, {})},
                              "pa_play: error: \"Bad buffer pointer\".\n"},
                      Refusal{"PlayRateSize",
                              "pa_play",
                              sci_pa_play,
                              {Value::scalar(0), Value::matrix(1, 2, {1, 2})},
                              "pa_play: Wrong size for input argument #2.\n"},
                      Refusal{"RecordText",
                              "pa_record",
                              sci_pa_record,
                              {Value::text("n")},
                              "pa_record: Wrong type for input argument #1: A scalar expected.\n"},
                      Refusal{
                          "RecordNoFrames",
                          "pa_record",
                          sci_pa_record,
                          {Value::scalar(0), Value::scalar(8000)},
                          "pa_record: error: \"Bad buffer pointer\": 0 frames asked for: the first argument "
                          "counts frames, 1 or more (1 s at 8000 Hz is 8000 frames).\n"},
                      Refusal{"RecordNoChannels",
                              "pa_record",
                              sci_pa_record,
                              {Value::scalar(10), Value::scalar(8000), Value::scalar(0)},
                              "pa_record: error: \"Invalid number of channels\".\n"},
                      Refusal{"PlayRecChannelsText",
                              "pa_playrec",
                              sci_pa_playrec,
                              {Value::scalar(0), Value::scalar(8000), Value::text("2")},
                              "pa_playrec: Wrong type for input argument #3: A scalar expected.\n"},
                      Refusal{"PlayRecComplexRate",
                              "pa_playrec",
                              sci_pa_playrec,
                              {Value::scalar(0), Value::complexScalar(8000, 1)},
                              "pa_playrec: Wrong type for input argument #2: Real scalar expected.\n"},
                      Refusal{"PlayRecWavInt8",
                              "pa_playrecwav",
                              sci_pa_playrecwav,
                              {Value::int8Matrix(2, 2)},
                              "pa_playrecwav: Wrong type for input argument #1: A matrix expected.\n"}),
    [](const ::testing::TestParamInfo<Refusal> &param) { return std::string(param.param.label); });

// Too many inputs give error 77 and too many outputs 78, before any argument is read or PortAudio
// started. In the last call the input itself is fine, so only the three outputs can be the cause.
TEST_F(BackgroundCommands, CountChecksComeFirst)
{
    run(sci_pa_wait, "pa_wait", {Value::scalar(1), Value::scalar(1)});
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{77});
    run(sci_pa_status, "pa_status", {}, 4);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{78});
    run(sci_pa_playrecwav, "pa_playrecwav", {column(4)}, 3);
    EXPECT_EQ(emuhost::host().errorNumbers, std::vector<int>{78});
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 0);
}

TEST_F(BackgroundCommands, NoRoomForTheReportRaisesAMessageAndLeaksNothing)
{
    run(sci_pa_record, "pa_record", {Value::scalar(300), Value::scalar(8000), Value::scalar(1)});
    // The host refuses the variable at position 2. pa_wait has no inputs, so position 1 is the
    // recording and position 2 the report. expectError then checks that the recording, which did
    // get its room, is not handed over alone.
    emuhost::host().failCreateAt = 2;
    wait();
    expectError("pa_wait: Memory allocation error.\n");
    emuhost::host().failCreateAt.reset();
}

} // namespace
