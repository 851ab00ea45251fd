// pa_schedule, pa_cancel and pa_start on the emulated host over the fake
// PortAudio, whose stream runs a buffer at each look: how each reads its
// call, what it answers, and how each refusal reads. The sums themselves are
// proven on real PortAudio (mixer_schedules.tst, mixer_jack.tst).
#include "doubles_fixture.hpp"
#include "event_log.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <limits>
#include <string>
#include <vector>

namespace {

using emuhost::Value;

// Shared by the five bad starts below: an unknown word, a negative, a fraction, NaN and a vector.
constexpr char kFrameExpected[] =
    "pa_schedule: Wrong value for input argument #2: a frame number (a whole number >= 0), \"now\" or "
    "\"after\" expected.\n";

// Fixture for commands that act on the implicit stream. That stream outlives the call that opened
// it, so a test can open it with one command, schedule on it with another and read its state with
// pa_status.
class ScheduleCommands : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        // A single card serves as default for both directions, so streams can be opened without
        // naming a device.
        fakepa::script().devices = {device("card", 8000.0)};
        fakepa::script().defaultOutput = 0;
        fakepa::script().defaultInput = 0;
    }
    void TearDown() override
    {
        (void)stopAllStreams();
        // Whatever stream a test leaves behind is stopped and then released before the base
        // fixture is torn down, so that it can't carry over into the next test.
        releaseBackgroundStream();
        DoublesTest::TearDown();
    }
    static void run(int (*command)(char *, int), const std::string &name, std::vector<Value> inputs,
                    int outputs = 1)
    {
        // The return value is 0 for refusals too, so a test must look at errors() to know the
        // outcome. The errors are those of the latest call: the loops below expect exactly one
        // message after each run.
        EXPECT_EQ(emuhost::call(command, name, std::move(inputs), outputs), 0);
    }
    static std::vector<std::string> errors() { return emuhost::host().errors; }
    // Comparing with an empty vector, instead of calling empty(), makes gtest print the unexpected
    // messages.
    static void expectNoError() { EXPECT_EQ(errors(), std::vector<std::string>{}); }
    // pa_open(8000, 2, 0, "blocksize", 4 [, "start", %f]): the implicit stream.
    static void open(bool started)
    {
        // The block size of 4 frames matters to the tests: the start chosen for "now" is counted
        // in these blocks.
        std::vector<Value> inputs = {Value::scalar(8000), Value::scalar(2), Value::scalar(0),
                                     Value::text("blocksize"), Value::scalar(4)};
        // When started is true the option is left out, which relies on pa_open starting the stream
        // by default.
        if (!started) {
            inputs.push_back(Value::text("start"));
            inputs.push_back(Value::boolean(false));
        }
        run(sci_pa_open, "pa_open", inputs, 0);
        expectNoError();
    }
    static Value sound(int frames, int columns)
    {
        return Value::matrix(frames, columns,
                             std::vector<double>(static_cast<std::size_t>(frames * columns), 0.25));
    }
    // [id, at] of a schedule that must be taken.
    static std::vector<double> scheduled(std::vector<Value> inputs)
    {
        run(sci_pa_schedule, "pa_schedule", std::move(inputs), 2);
        expectNoError();
        const Value *id = emuhost::output(1);
        const Value *at = emuhost::output(2);
        // gtest's ASSERT macros need a void function, so this helper records the failure itself
        // and returns an empty vector, which then fails the caller's comparison as well.
        if (id == nullptr || at == nullptr) {
            ADD_FAILURE() << "pa_schedule gave no [id, at]";
            return {};
        }
        return {id->real.at(0), at->real.at(0)};
    }
    // Runs pa_status and returns its third output. On a running stream this look also moves the
    // fake on by a buffer, and it replaces the errors and outputs of the command before it, so
    // check those first.
    static const Value &report()
    {
        run(sci_pa_status, "pa_status", {}, 3);
        expectNoError();
        static Value kept;
        // The static copy outlives the host's outputs, but each call overwrites it. A reference
        // taken from an earlier report therefore shows the newest one.
        kept = *emuhost::output(3);
        return kept;
    }
};

// A call that must fail and the complete text of its error; used for both pa_schedule and
// pa_cancel.
struct Refusal {
    std::vector<Value> inputs;
    std::string message;
};

TEST_F(ScheduleCommands, EveryWrongStartOrOptionIsRefusedByNameAndPlacesNothing)
{
    // On a stream that has not started no frame has been handed over, so a start of 0 is valid and
    // each refusal comes from the input under test.
    open(false);
    const Value y = sound(10, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An option without its value reads like one with a bad value. "GAIN" after "gain" counts as a
    // repeat, so case is ignored. The maps fail in different ways: {1, 2, 2} has three channels
    // for two columns, while {1, 3} has the right length but names a third channel on a stream of
    // two.
    const std::vector<Refusal> refusals = {
        {{y, Value::text("soon")}, kFrameExpected},
        {{y, Value::scalar(-1)}, kFrameExpected},
        {{y, Value::scalar(1.5)}, kFrameExpected},
        {{y, Value::scalar(nan)}, kFrameExpected},
        {{y, Value::matrix(1, 2, {1, 2})}, kFrameExpected},
        {{y, Value::scalar(0), Value::text("gains"), Value::scalar(2)},
         "pa_schedule: unknown option \"gains\"; the options are \"outchannels\" and \"gain\".\n"},
        {{y, Value::scalar(0), Value::scalar(3), Value::scalar(2)},
         "pa_schedule: Wrong type for input argument #3: an option name expected; the options are "
         "\"outchannels\" and \"gain\".\n"},
        {{y, Value::scalar(0), Value::text("gain"), Value::scalar(nan)},
         "pa_schedule: option \"gain\": a finite real number expected.\n"},
        {{y, Value::scalar(0), Value::text("gain")},
         "pa_schedule: option \"gain\": a finite real number expected.\n"},
        {{y, Value::scalar(0), Value::text("gain"), Value::scalar(1), Value::text("GAIN"), Value::scalar(2)},
         "pa_schedule: option \"gain\" is given twice.\n"},
        {{y, Value::scalar(0), Value::text("outchannels"), Value::scalar(0.5)},
         "pa_schedule: option \"outchannels\": a vector of stream channels (whole numbers from 1) expected, "
         "one for each column of the sound.\n"},
        {{y, Value::scalar(0), Value::text("outchannels"), Value::matrix(1, 3, {1, 2, 2})},
         "pa_schedule: the outchannels map must have one channel for each column of the sound.\n"},
        {{y, Value::scalar(0), Value::text("outchannels"), Value::matrix(1, 2, {1, 3})},
         "pa_schedule: a channel of the outchannels map is not a channel of the stream.\n"},
        {{Value::matrix(0, 0, {}), Value::scalar(0)}, "pa_schedule: the sound has no samples.\n"},
    };
    for (const Refusal &refusal : refusals) {
        run(sci_pa_schedule, "pa_schedule", refusal.inputs, 2);
        EXPECT_EQ(errors(), std::vector<std::string>{refusal.message});
    }
    // No id in the report means that none of the refused calls left a sound behind.
    EXPECT_EQ(report().field("sounds").field("id").real, std::vector<double>{});
}

TEST_F(ScheduleCommands, ASchedulesAnswerIsItsIdAndItsExactStart)
{
    open(false);
    // The ids count up from 1. This sound fills frames 100 to 109, so the next one, placed
    // "after", starts at 110.
    EXPECT_EQ(scheduled({sound(10, 2), Value::scalar(100)}), (std::vector<double>{1, 100}));
    // "after": the end of the latest sound (the queue holds nothing).
    EXPECT_EQ(scheduled({sound(10, 1), Value::text("after"), Value::text("outchannels"), Value::scalar(2)}),
              (std::vector<double>{2, 110}));
    // "now" on a stream not started: two blocks of 4 frames past frame 0.
    EXPECT_EQ(scheduled({sound(10, 2), Value::text("NOW"), Value::text("gain"), Value::scalar(0.5)}),
              (std::vector<double>{3, 8}));
    // Sounds are listed in the order they were scheduled, not by start: the one at frame 8 comes
    // last. The reference points into report()'s static copy, so no further report may be made
    // while it is in use.
    const Value &sounds = report().field("sounds");
    EXPECT_EQ(sounds.field("start").real, (std::vector<double>{100, 110, 8}));
    EXPECT_EQ(sounds.field("frames").real, (std::vector<double>{10, 10, 10}));
    EXPECT_EQ(sounds.field("outcome").strings, (std::vector<std::string>{"pending", "pending", "pending"}));
}

TEST_F(ScheduleCommands, AStartTooLateNamesTheFrameItWouldNeed)
{
    open(true);
    for (int look = 0; look < 5; ++look) {
        (void)report(); // each look runs a buffer
    }
    // Read before the late schedule, so it is a lower bound for the frame that the refusal names.
    const double handed = report().field("output_frame").real.at(0);
    EXPECT_GT(handed, 0.0);
    run(sci_pa_schedule, "pa_schedule", {sound(10, 2), Value::scalar(0)}, 2);
    ASSERT_EQ(errors().size(), 1u);
    const std::string prefix =
        "pa_schedule: the start frame has already been handed to PortAudio; the earliest "
        "start now is frame ";
    EXPECT_EQ(errors()[0].substr(0, prefix.size()), prefix);
    // The exact frame isn't fixed here, so only the bound is tested. std::stod reads the number
    // after the prefix and stops at the end of the digits.
    EXPECT_GE(std::stod(errors()[0].substr(prefix.size())), handed);
}

// Goes through the streams that can't take sounds: none at all, one of pa_play, and one of pa_open
// that only records. pa_cancel gives the same reason as pa_schedule, under its own name.
TEST_F(ScheduleCommands, StreamsThatTakeNoSoundsAreRefusedByTheirCommand)
{
    run(sci_pa_schedule, "pa_schedule", {sound(10, 2), Value::scalar(0)}, 2);
    EXPECT_EQ(errors(), std::vector<std::string>{"pa_schedule: no stream is open; pa_open() opens one.\n"});
    run(sci_pa_play, "pa_play", {sound(4000, 2), Value::scalar(8000)}, 0);
    expectNoError();
    run(sci_pa_schedule, "pa_schedule", {sound(10, 2), Value::text("now")}, 2);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"pa_schedule: the stream is one of pa_play; sounds are scheduled "
                                       "on a stream of pa_open with an output side only.\n"});
    run(sci_pa_cancel, "pa_cancel", {Value::scalar(1)}, 0);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"pa_cancel: the stream is one of pa_play; sounds are scheduled "
                                       "on a stream of pa_open with an output side only.\n"});
    run(sci_pa_stop, "pa_stop", {}, 0);
    // The stopped pa_play stream is released so that the next pa_open provides the implicit
    // stream.
    releaseBackgroundStream();
    // Zero output channels and one input channel make a stream with an input side only.
    run(sci_pa_open, "pa_open", {Value::scalar(8000), Value::scalar(0), Value::scalar(1)}, 0);
    expectNoError();
    run(sci_pa_schedule, "pa_schedule", {sound(10, 1), Value::text("now")}, 2);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"pa_schedule: the stream is one of pa_open without an output "
                                       "side; sounds are scheduled on a stream of pa_open with an "
                                       "output side only.\n"});
}

TEST_F(ScheduleCommands, CancelReadsItsIdAndFadeAndEndsTheSound)
{
    open(false);
    (void)scheduled({sound(10, 2), Value::scalar(100)});
    (void)scheduled({sound(10, 2), Value::scalar(200)});
    // Malformed ids (0, 1.5 and the text "1") get one message, while 99 is well formed but unknown
    // and gets another. The sounds scheduled above must survive these refusals, since they are
    // cancelled afterwards.
    const std::vector<Refusal> refusals = {
        {{Value::scalar(0)},
         "pa_cancel: Wrong value for input argument #1: a sound id of pa_schedule expected.\n"},
        {{Value::scalar(1.5)},
         "pa_cancel: Wrong value for input argument #1: a sound id of pa_schedule expected.\n"},
        {{Value::text("1")},
         "pa_cancel: Wrong value for input argument #1: a sound id of pa_schedule expected.\n"},
        {{Value::scalar(1), Value::text("fade")},
         "pa_cancel: Wrong number of input arguments: pa_cancel([s,] id [, \"fade\", t]) expected.\n"},
        {{Value::scalar(1), Value::text("fades"), Value::scalar(1)},
         "pa_cancel: Wrong value for input argument #2: \"fade\" expected.\n"},
        {{Value::scalar(1), Value::text("fade"), Value::scalar(-1)},
         "pa_cancel: option \"fade\": a number of seconds >= 0 expected.\n"},
        {{Value::scalar(99)}, "pa_cancel: no sound of this stream has this id.\n"},
    };
    for (const Refusal &refusal : refusals) {
        run(sci_pa_cancel, "pa_cancel", refusal.inputs, 0);
        EXPECT_EQ(errors(), std::vector<std::string>{refusal.message});
    }
    run(sci_pa_cancel, "pa_cancel", {Value::scalar(1)}, 0);
    expectNoError();
    // A fade of a sound that has not started removes it too.
    run(sci_pa_cancel, "pa_cancel", {Value::scalar(2), Value::text("fade"), Value::scalar(0.1)}, 0);
    expectNoError();
    // An ended sound stays on record, so cancelling it again is reported as already ended and not
    // as an unknown id.
    run(sci_pa_cancel, "pa_cancel", {Value::scalar(1)}, 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"pa_cancel: the sound has already ended.\n"});
    EXPECT_EQ(report().field("sounds").field("outcome").strings,
              (std::vector<std::string>{"cancelled", "cancelled"}));
}

// Follows the implicit stream from opened to running to stopped, and checks what each command
// answers in the states where it doesn't apply.
TEST_F(ScheduleCommands, AStreamOpenedUnstartedRunsOnlyOnceStarted)
{
    open(false);
    EXPECT_EQ(getStreamState(SONO_IMPLICIT_STREAM), SONO_STATE_OPENED);
    EXPECT_EQ(testlog::countOf("Pa_StartStream"), 0);
    run(sci_pa_status, "pa_status", {}, 1);
    ASSERT_NE(emuhost::output(1), nullptr);
    EXPECT_EQ(emuhost::output(1)->ints, std::vector<int>{0}); // not active: nothing runs yet
    // Waiting on a stream that has not started is refused with a hint to pa_start.
    run(sci_pa_wait, "pa_wait", {}, 1);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"pa_wait: the stream was opened with \"start\", %f and has not "
                                       "started; pa_start(s) starts it.\n"});
    (void)scheduled({sound(10, 2), Value::scalar(0)});
    run(sci_pa_start, "pa_start", {}, 0);
    expectNoError();
    // Pa_StartStream was not called by pa_open or pa_schedule, so this one call belongs to
    // pa_start.
    EXPECT_EQ(testlog::countOf("Pa_StartStream"), 1);
    EXPECT_EQ(getStreamState(SONO_IMPLICIT_STREAM), SONO_STATE_RUNNING);
    run(sci_pa_start, "pa_start", {}, 0);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"pa_start: the stream has already started (pa_start starts a "
                                       "stream opened with \"start\", %f).\n"});
    // A plain number is not a stream. Only the presence of one error is checked, not its wording.
    run(sci_pa_start, "pa_start", {Value::scalar(1)}, 0);
    ASSERT_EQ(errors().size(), 1u);
    // pa_stop ends it; what was waiting never played.
    (void)scheduled({sound(10, 2), Value::scalar(1000000)});
    // The sound waits at frame 1000000. With blocks of 4 frames that is 250000 buffers away, far
    // more than the few looks of this test can run.
    run(sci_pa_stop, "pa_stop", {}, 0);
    expectNoError();
    // The sound just scheduled is the last in the list; the one played from frame 0 stands before
    // it and is not checked.
    EXPECT_EQ(report().field("sounds").field("outcome").strings.back(), "never reached");
}

TEST_F(ScheduleCommands, AStreamStoppedBeforeItsStartEndsAndIsCollected)
{
    open(false);
    (void)scheduled({sound(10, 2), Value::scalar(0)});
    run(sci_pa_stop, "pa_stop", {}, 0);
    expectNoError();
    // Stopping must not start the stream on the way, so PortAudio sees no start at all.
    EXPECT_EQ(testlog::countOf("Pa_StartStream"), 0);
    EXPECT_EQ(report().field("sounds").field("outcome").strings, std::vector<std::string>{"never reached"});
    // The stop has ended the stream, so pa_wait now succeeds where it is refused on a stream still
    // waiting for its start. This wait moves the stream to the collected state.
    run(sci_pa_wait, "pa_wait", {}, 1);
    expectNoError();
    EXPECT_EQ(getStreamState(SONO_IMPLICIT_STREAM), SONO_STATE_COLLECTED);
}

} // namespace
