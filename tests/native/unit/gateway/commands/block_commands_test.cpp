// pa_open, pa_write and pa_read on the emulated host over the fake PortAudio,
// whose stream runs a buffer at each look: what each command hands the
// library, and what a refused result or an interrupt leaves behind.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <string>
#include <vector>

namespace {

using emuhost::Value;

// Fixture with one duplex device and 4000 frames of stereo input. Frame f supplies f + 1 to the
// first channel and -(f + 1) to the second, so a value read back tells which frame and channel it
// came from, and no captured sample is 0. Tests open the stream with one command, then write to it
// or read from it with later ones.
class BlockCommands : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("duplex", 8000.0)};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
        std::vector<float> input;
        for (int f = 0; f < 4000; ++f) {
            input.push_back(static_cast<float>(f + 1));
            input.push_back(static_cast<float>(-(f + 1)));
        }
        fakepa::script().input = input;
    }
    void TearDown() override
    {
        releaseBackgroundStream();
        DoublesTest::TearDown();
    }
    static void run(int (*command)(char *, int), const std::string &name, std::vector<Value> inputs,
                    int outputs = 1)
    {
        EXPECT_EQ(emuhost::call(command, name, std::move(inputs), outputs), 0);
    }
    static void expectNoError() { EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{}); }
    // pa_open(8000, 2, 2, "blocksize", 4, "buffer", 0.01): queues of 80 frames.
    static void openDuplex()
    {
        // 0.01 s at 8000 Hz is 80 frames, or twenty blocks of 4. Tests rely on this small size: a
        // read of 1000 or a write of 500 frames cannot be met from the queue at once and has to
        // wait.
        run(sci_pa_open, "pa_open",
            {Value::scalar(8000), Value::scalar(2), Value::scalar(2), Value::text("blocksize"),
             Value::scalar(4), Value::text("buffer"), Value::scalar(0.01)},
            0);
        expectNoError();
    }
    // Asks the library directly, past the commands. The report starts zeroed, so a failed call
    // reads as zeros and not as leftovers.
    static sonoStreamReport live()
    {
        int active = 0;
        sonoStreamReport report{};
        (void)getBackgroundStreamReport(&active, &report);
        return report;
    }
};

TEST_F(BlockCommands, OpenHandsTheCountsDevicesAndQueuesToTheLibrary)
{
    run(sci_pa_open, "pa_open",
        {Value::scalar(8000), Value::scalar(0), Value::scalar(0), Value::text("inchannels"),
         Value::matrix(1, 2, {2, 1})},
        0);
    // A count given as 0 differs from the channels named.
    EXPECT_EQ(emuhost::host().errors,
              std::vector<std::string>{"pa_open: 0 channels asked for, but \"inchannels\" names 2.\n"});
    // With the input count left out, the channel list supplies it: two entries, so two channels.
    // An explicit 0 in the same place contradicts the list and is refused above. The 0 that
    // remains is the output count, which makes the stream input only.
    run(sci_pa_open, "pa_open",
        {Value::scalar(8000), Value::scalar(0), Value::text("inchannels"), Value::matrix(1, 2, {2, 1})}, 0);
    expectNoError();
    const fakepa::OpenedStream &opened = fakepa::lastStream();
    EXPECT_FALSE(opened.hasOutput);
    EXPECT_TRUE(opened.hasInput);
    EXPECT_EQ(opened.input.channelCount, 2);
    EXPECT_EQ(opened.framesPerBuffer, 256u);
    EXPECT_EQ(live().blockStream, 1);
    EXPECT_EQ(live().untilStopped, 1);
}

// Frames may leave the queue only once the host has room for the result; otherwise a failed
// pa_read would lose them for good.
TEST_F(BlockCommands, AReadWhoseResultTheHostRefusesLosesNoFrame)
{
    openDuplex();
    // Position 1 is the input n, so the result is the variable at position 2.
    emuhost::host().failCreateAt = 2; // pa_read(n)'s result
    run(sci_pa_read, "pa_read", {Value::scalar(6)});
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"pa_read: Memory allocation error.\n"});
    emuhost::host().failCreateAt.reset();
    run(sci_pa_read, "pa_read", {Value::scalar(6)});
    expectNoError();
    const Value *r = emuhost::output(1);
    ASSERT_NE(r, nullptr);
    // The second read starts at frame 1 again and gives the first channel's six values, then the
    // second's. Had the failed read used up its frames, this would start at 7.
    EXPECT_EQ(r->real, (std::vector<double>{1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}));
}

TEST_F(BlockCommands, AnInterruptedReadKeepsWhatItTookForTheNextRead)
{
    openDuplex();
    emuhost::host().executionBreakAfterChecks = 3;
    run(sci_pa_read, "pa_read", {Value::scalar(1000)}); // beyond the queue: it waits
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"pa_read: interrupted.\n"});
    EXPECT_FALSE(emuhost::host().executionBreak); // cleared: no pause level
    emuhost::host().executionBreakAfterChecks.reset();
    run(sci_pa_read, "pa_read", {Value::scalar(3)});
    expectNoError();
    ASSERT_NE(emuhost::output(1), nullptr);
    // The interrupted read had already waited for input, yet the next one starts at the very first
    // frame. Nothing was dropped at the break.
    EXPECT_EQ(emuhost::output(1)->real, (std::vector<double>{1, 2, 3, -1, -2, -3}));
}

// An interrupted pa_write ends only the call, not the stream, in contrast to pa_wait, which aborts
// its stream on a break.
TEST_F(BlockCommands, AnInterruptedWriteLeavesItsLeadingPartQueuedAndTheStreamRunning)
{
    openDuplex();
    emuhost::host().executionBreakAfterChecks = 1;
    std::vector<double> y(2 * 500, 0.25);
    run(sci_pa_write, "pa_write", {Value::matrix(500, 2, y)}, 0);
    EXPECT_EQ(emuhost::host().errors, std::vector<std::string>{"pa_write: interrupted.\n"});
    const sonoStreamReport report = live();
    // Some of the 500 frames were queued before the break but not all, and the report's count
    // tells a caller where the written part ends.
    EXPECT_GT(report.written, 0);
    EXPECT_LT(report.written, 500);
    int active = 0;
    int frames = 0;
    EXPECT_EQ(getBackgroundStreamStatus(&active, &frames), paNoError);
    EXPECT_EQ(active, 1);
}

TEST_F(BlockCommands, AWrongMatrixIsRefusedBeforeAnythingIsQueued)
{
    openDuplex();
    // One row of three columns fits the stream neither as it is nor transposed, so the message
    // gives no advice on transposing.
    run(sci_pa_write, "pa_write", {Value::matrix(1, 3, {1, 2, 3})}, 0);
    ASSERT_EQ(emuhost::host().errors.size(), 1u);
    EXPECT_EQ(emuhost::host().errors[0],
              "pa_write: the matrix has 3 columns, but the stream plays 2 channels.\n");
    // Rows as many as the stream's channels: the message says to transpose.
    run(sci_pa_write, "pa_write", {Value::matrix(2, 3, {1, 2, 3, 4, 5, 6})}, 0);
    ASSERT_EQ(emuhost::host().errors.size(), 1u);
    EXPECT_EQ(emuhost::host().errors[0],
              "pa_write: the matrix has 3 columns, but the stream plays 2 channels: rows are frames and "
              "columns channels; for 3 frames of 2 channels, write its transpose y'.\n");
    // A block as wide as the stream is taken as it is, however short, without a word.
    run(sci_pa_write, "pa_write", {Value::matrix(1, 2, {0.5, -0.5})}, 0);
    EXPECT_TRUE(emuhost::host().errors.empty());
    EXPECT_TRUE(emuhost::host().console.empty());
    // One frame in all: the accepted 1 x 2 block. The two refused matrices before it have added
    // nothing.
    EXPECT_EQ(live().written, 1);
    run(sci_pa_write, "pa_write", {Value::text("x")}, 0);
    EXPECT_EQ(emuhost::host().errors.size(), 1u);
    EXPECT_EQ(live().written, 1);
}

} // namespace
