// How often each command that reads a device (a number, a name or a default)
// or a channel map starts PortAudio, on the emulated host over the fake
// PortAudio. On a JACK server a start costs about 0.1 s, so every call
// starts it once: the names it looks up, the maps it checks, the defaults it
// asks for and the stream it opens all share that start, as a call by
// number without options does. The stream opens on the device the name
// matched, with the map asked for.
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using emuhost::Value;
using Strings = std::vector<std::string>;

using Command = int (*)(char *, int);

// Paths in a case's inputs: replaced by the fixture's files.
constexpr char kPlayedFile[] = "@played";
// Both marks are swapped for real paths by withPaths(), because the case table is built before
// SetUp() has named the folder they live in.
constexpr char kRecordedFile[] = "@recorded";

// One row of the table: a call to make and the stream it must open. A side with device -1 has
// width 0, and the test skips both its device and width checks.
struct StartCase {
    const char *label;
    Command command;
    const char *name;
    std::vector<Value> inputs;
    // Output values asked of the host: 1 for the pa_recordwav and pa_playrecwav rows, 0 for the
    // rest.
    int outputs;
    int outDevice; // the device the stream opens on; -1: no output side
    int inDevice;  // -1: no input side
    // With no map this is the number of columns played (1 for mono()), the channels of the played
    // file, or the count asked for. A map replaces it: outchannels 3 opens 3 channels even for
    // mono(), and {4, 1} opens 4.
    int outWidth;  // the channels the stream opens (the highest mapped one)
    // The same rule for input: inchannels {3, 1} opens 3 channels, and a map of 2 opens 2 although
    // the call also asks for 1 channel. pa_recordwav given only a length expects 2.
    int inWidth;
};

// GoogleTest finds this overload through the argument's type and prints the label in failure
// messages instead of the bytes of the struct.
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.label; }

// Four frames in one column, so a play call without a map opens one output channel.
Value mono() { return Value::matrix(4, 1, {0.1, 0.2, 0.3, 0.4}); }
// Builds the 1 x n matrix in which channel maps are passed; {3, 1} becomes a 1 x 2 value.
Value row(std::vector<double> values)
{
    // The size is taken before the vector is moved from; read inside the call below, it could
    // already be 0, since the order in which arguments are evaluated is not fixed.
    const int n = static_cast<int>(values.size());
    return Value::matrix(1, n, std::move(values));
}
Value text(const char *s) { return Value::text(s); }
Value number(double v) { return Value::scalar(v); }

// Devices: 0 "filedev" and 1 "default" (ALSA, the defaults), 2 "system"
// (JACK), 3 "Mic" (ALSA, input only); 4 channels each way but the Mic's 2.
const StartCase kCases[] = {
    {"PlayWavByNumber", sci_pa_playwav, "pa_playwav", {mono(), number(48000), number(2)}, 0, 2, -1, 1, 0},
    {"PlayWavByName",
     sci_pa_playwav,
     "pa_playwav",
     {mono(), number(48000), text("jack: system")},
     0,
     2,
     -1,
     1,
     0},
    {"PlayWavWithAMap",
     sci_pa_playwav,
     "pa_playwav",
     {mono(), number(48000), number(2), text("outchannels"), number(3)},
     0,
     2,
     -1,
     3,
     0},
    {"PlayWavByNameWithAMap",
     sci_pa_playwav,
     "pa_playwav",
     {mono(), number(48000), text("SYSTEM"), text("outchannels"), number(4)},
     0,
     2,
     -1,
     4,
     0},
    {"PlayWavWithDefaults", sci_pa_playwav, "pa_playwav", {mono()}, 0, 1, -1, 1, 0},
    {"RecordWavByNumber",
     sci_pa_recordwav,
     "pa_recordwav",
     {number(4), number(48000), number(2), number(3)},
     1,
     -1,
     3,
     0,
     2},
    {"RecordWavByName",
     sci_pa_recordwav,
     "pa_recordwav",
     {number(4), number(48000), number(2), text("mic")},
     1,
     -1,
     3,
     0,
     2},
    {"RecordWavWithInchannels",
     sci_pa_recordwav,
     "pa_recordwav",
     {number(4), number(48000), text("inchannels"), row({3, 1})},
     1,
     -1,
     1,
     0,
     3},
    {"RecordWavByNameWithInchannels",
     sci_pa_recordwav,
     "pa_recordwav",
     {number(4), number(48000), number(1), text("mic"), text("inchannels"), number(2)},
     1,
     -1,
     3,
     0,
     2},
    {"RecordWavWithDefaults", sci_pa_recordwav, "pa_recordwav", {number(4)}, 1, -1, 1, 0, 2},
    {"PlayByNumber", sci_pa_play, "pa_play", {mono(), number(48000), number(2)}, 0, 2, -1, 1, 0},
    {"PlayByNameWithAMap",
     sci_pa_play,
     "pa_play",
     {mono(), number(48000), text("system"), text("outchannels"), number(2)},
     0,
     2,
     -1,
     2,
     0},
    {"RecordByNumber",
     sci_pa_record,
     "pa_record",
     {number(4), number(48000), number(2), number(3)},
     0,
     -1,
     3,
     0,
     2},
    {"RecordByNameWithInchannels",
     sci_pa_record,
     "pa_record",
     {number(4), number(48000), number(1), text("Mic"), text("inchannels"), number(2)},
     0,
     -1,
     3,
     0,
     2},
    {"PlayRecByNumbers",
     sci_pa_playrec,
     "pa_playrec",
     {mono(), number(48000), number(2), number(2), number(2)},
     0,
     2,
     2,
     1,
     2},
    {"PlayRecByNames",
     sci_pa_playrec,
     "pa_playrec",
     {mono(), number(48000), number(2), text("JACK: system"), text("jack:")},
     0,
     2,
     2,
     1,
     2},
    {"PlayRecByNamesWithMaps",
     sci_pa_playrec,
     "pa_playrec",
     {mono(), number(48000), number(1), text("system"), text("system"), text("outchannels"), number(4),
      text("inchannels"), number(3)},
     0,
     2,
     2,
     4,
     3},
    {"PlayRecWavByNumbers",
     sci_pa_playrecwav,
     "pa_playrecwav",
     {mono(), number(48000), number(2), number(0), number(0)},
     1,
     0,
     0,
     1,
     2},
    {"PlayRecWavByNamesWithMaps",
     sci_pa_playrecwav,
     "pa_playrecwav",
     {mono(), number(48000), number(1), text("filedev"), text("filedev"), text("inchannels"), number(4)},
     1,
     0,
     0,
     1,
     4},
    {"OpenByNumbers",
     sci_pa_open,
     "pa_open",
     {number(48000), number(2), number(2), number(0), number(3)},
     0,
     0,
     3,
     2,
     2},
    {"OpenByNamesWithMaps",
     sci_pa_open,
     "pa_open",
     {number(48000), number(2), number(2), text("filedev"), text("mic"), text("outchannels"), row({4, 1}),
      text("inchannels"), row({2, 1})},
     0,
     0,
     3,
     4,
     2},
    {"PlayFileByNumber", sci_pa_playfile, "pa_playfile", {text(kPlayedFile), number(2)}, 0, 2, -1, 1, 0},
    {"PlayFileByNameWithAMap",
     sci_pa_playfile,
     "pa_playfile",
     {text(kPlayedFile), text("system"), text("outchannels"), number(3)},
     0,
     2,
     -1,
     3,
     0},
    {"RecordFileByNumber",
     sci_pa_recordfile,
     "pa_recordfile",
     {text(kRecordedFile), number(48000), number(2), number(3)},
     0,
     -1,
     3,
     0,
     2},
    {"RecordFileByNameWithInchannels",
     sci_pa_recordfile,
     "pa_recordfile",
     {text(kRecordedFile), number(48000), text("inchannels"), row({2, 1})},
     0,
     -1,
     1,
     0,
     2},
    {"PlayRecFileByNumbers",
     sci_pa_playrecfile,
     "pa_playrecfile",
     {text(kPlayedFile), text(kRecordedFile), number(2), number(2), number(2)},
     0,
     2,
     2,
     1,
     2},
    {"PlayRecFileByNamesWithMaps",
     sci_pa_playrecfile,
     "pa_playrecfile",
     {text(kPlayedFile), text(kRecordedFile), number(1), text("system"), text("system"), text("outchannels"),
      number(2), text("inchannels"), number(4)},
     0,
     2,
     2,
     2,
     4},
};

// Gives the start tests, the query test and the refusal tests the same four devices, plus a folder
// holding a sound file to play. The device numbers and names written in the tables and messages
// below depend on the order and channel counts set here, so changing either means changing those
// too.
class OneStartCommands : public DoublesTest {
protected:
    void SetUp() override
    {
        // The base sets up first here and tears down last in TearDown(), so what this class adds
        // lives entirely within the base's lifetime.
        DoublesTest::SetUp();
        fakepa::Device jack = device("system", 48000.0);
        // Marks the device as JACK's, which is what the names "jack: system", "jack:" and "jack:
        // sys" in the tests select by.
        jack.hostApi = paJACK;
        fakepa::Device mic = device("Mic", 48000.0);
        // With no output side the Mic is left out when a message lists output devices (0 to 2),
        // yet it appears as number 3 in the list of input devices.
        mic.maxOutputChannels = 0;
        std::vector<std::optional<fakepa::Device>> devices = {device("filedev", 48000.0),
                                                              device("default", 48000.0), jack};
        // Widens the first three devices to 4 channels each way, so that maps up to channel 4 fit.
        // Dereferencing without a check works because these entries were all just filled.
        for (auto &d : devices) {
            d->maxInputChannels = 4;
            d->maxOutputChannels = 4;
        }
        // Added after the loop, which would otherwise give the Mic 4 channels each way. It must
        // keep fewer than 3 inputs for the refusal of map {1, 3}, and no outputs.
        devices.emplace_back(mic);
        fakepa::script().devices = devices;
        // The defaults are device 1, not 0, so a call that left the device at zero instead of
        // asking for the default would fail its case.
        fakepa::script().defaultInput = 1;
        fakepa::script().defaultOutput = 1;
        fakepa::script().buffersPerCheck = 64;

        // A folder of this test's own, named by a counter and the clock, on
        // both platforms the tests build for.
        static unsigned made = 0;
        // The clock separates runs of the program, the counter separates tests within one run,
        // even if two read the same clock value.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ =
            ::testing::TempDir() + "sono-one-start-" + std::to_string(stamp) + "-" + std::to_string(++made);
        std::error_code failed;
        // create_directory also returns false, without an error, when the folder already exists,
        // so a leftover folder fails here too instead of being shared. A fatal failure in SetUp()
        // makes GoogleTest skip the test body but still run TearDown().
        ASSERT_TRUE(std::filesystem::create_directory(folder_, failed))
            << folder_ << ": " << failed.message();
        // 480 frames of one channel at 48000 Hz last 10 ms. Being mono, the file makes the
        // play-file cases without a map expect an output width of 1.
        const std::vector<double> samples(480, 0.25);
        ASSERT_EQ(writeSoundFile(played().c_str(), samples.data(), 480, 1, 48000, SONO_BITS_FLOAT, nullptr),
                  0);
    }
    void TearDown() override
    {
        // Released before its files are removed and before the base tears down. This also runs
        // when a test has already released the stream or never started one, as in the refusal
        // tests.
        releaseBackgroundStream();
        // The overload taking an error code does not throw, and the result is dropped on purpose:
        // a folder that cannot be removed does not fail the test.
        std::error_code ignored;
        (void)std::filesystem::remove_all(folder_, ignored);
        DoublesTest::TearDown();
    }
    // Written by SetUp(), so it exists before the test body runs.
    std::string played() const { return folder_ + "/played.wav"; }
    // Only a path: SetUp() does not create this file.
    std::string recorded() const { return folder_ + "/recorded.wav"; }

    // Takes the inputs by value, so the shared case table keeps its marks while the copy gets real
    // paths. For example {"@played", "@recorded", 2, ...} comes back with the paths of played()
    // and recorded() in its first two places and the rest untouched.
    std::vector<Value> withPaths(std::vector<Value> inputs) const
    {
        for (Value &v : inputs) {
            // The whole list of strings is compared, so only a single text exactly equal to the
            // mark is replaced; device names such as "system" pass through.
            if (v.kind == Value::Kind::String && v.strings == Strings{kPlayedFile}) {
                v = Value::text(played());
            } else if (v.kind == Value::Kind::String && v.strings == Strings{kRecordedFile}) {
                v = Value::text(recorded());
            }
        }
        return inputs;
    }

private:
    std::string folder_;
};

// Joins the device fixture to the case table; GoogleTest makes a new fixture, with its own folder,
// for each row.
class OneStart : public OneStartCommands, public ::testing::WithParamInterface<StartCase> {};

TEST_P(OneStart, EachCallStartsPortAudioOnceAndOpensTheDeviceNamed)
{
    const StartCase &c = GetParam();
    // The return value is 0 for a refused call as well (see the refusal test below), so it proves
    // little alone; the empty error list on the next line is what shows success.
    EXPECT_EQ(emuhost::call(c.command, c.name, withPaths(c.inputs), c.outputs), 0);
    EXPECT_EQ(emuhost::host().errors, Strings{});
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    // Exactly one open also means that the last stream, read next, is the one this call opened.
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 1);
    const fakepa::OpenedStream &s = fakepa::lastStream();
    // Checks that the unwanted side is absent as well: a play-only row has inDevice -1, so the
    // stream must have no input.
    EXPECT_EQ(s.hasOutput, c.outDevice >= 0);
    EXPECT_EQ(s.hasInput, c.inDevice >= 0);
    if (c.outDevice >= 0) {
        EXPECT_EQ(s.output.device, c.outDevice);
        EXPECT_EQ(s.output.channelCount, c.outWidth);
    }
    if (c.inDevice >= 0) {
        EXPECT_EQ(s.input.device, c.inDevice);
        EXPECT_EQ(s.input.channelCount, c.inWidth);
    }
    // A background stream keeps the start until it is released; a blocking
    // one ended it with the call.
    releaseBackgroundStream();
    EXPECT_EQ(fakepa::openBrackets(), 0);
    // Counted after the release so that one expectation fits both kinds of command: a background
    // stream ends its start at the release, while after a blocking call the release must not add a
    // second Pa_Terminate.
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
}

// The label becomes part of the test name, so GoogleTest needs each one to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(ByNumberNameAndMap, OneStart, ::testing::ValuesIn(kCases),
                         [](const auto &p) { return std::string(p.param.label); });

// The queries that take a name answer within one start as well.
TEST_F(OneStartCommands, FormatQueryByNameStartsPortAudioOnce)
{
    // "mic" finds "Mic", number 3, regardless of case. The inchannels map of 2 overrides the
    // channel count of 1, so the query that reaches PortAudio asks for 2 channels.
    EXPECT_EQ(emuhost::call(
                  sci_pa_isformatsupported, "pa_isformatsupported",
                  {text("mic"), number(48000), number(1), text("input"), text("inchannels"), number(2)}, 1),
              0);
    EXPECT_EQ(emuhost::host().errors, Strings{});
    EXPECT_EQ(emuhost::output(1)->ints, std::vector<int>{1});
    EXPECT_EQ(fakepa::lastFormatQuery().input.device, 3);
    EXPECT_EQ(fakepa::lastFormatQuery().input.channelCount, 2);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);

    // Part of a name is enough: "sys" after the "jack:" prefix finds "system", number 2.
    EXPECT_EQ(emuhost::call(sci_pa_finddevice, "pa_finddevice", {text("jack: sys")}, 1), 0);
    EXPECT_EQ(emuhost::output(1)->real, std::vector<double>{2});
    // The log keeps counting within a test, so 2 means that this second call added one start of
    // its own.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 2);
}

// A name that matches nothing, or a map beyond the device, stops the call
// with today's message after the one start, with no stream opened.
struct RefusalCase {
    // One refused call. Its inputs go to the host as written, without withPaths(), so a row here
    // cannot use the file marks.
    const char *label;
    Command command;
    const char *name;
    std::vector<Value> inputs;
    // Compared whole, including the final newline and the device list, so renaming a device in
    // SetUp() changes these texts.
    const char *message;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.label; }

// The rows cover a name with no match, a name with several, a wrong name after a good one, and a
// map that is too wide. "e" occurs in "filedev", "default" and "system" but not in "Mic", so three
// inputs are listed. Map {1, 3} is judged by its highest channel: 3 is above the Mic's 2.
const RefusalCase kRefusals[] = {
    {"NoMatch",
     sci_pa_playwav,
     "pa_playwav",
     {mono(), number(48000), text("usb")},
     "pa_playwav: no output device matches \"usb\"; devices are: 0 \"filedev\", 1 \"default\", 2 "
     "\"system\".\n"},
    {"SeveralMatch",
     sci_pa_recordwav,
     "pa_recordwav",
     {number(4), number(48000), number(2), text("e")},
     "pa_recordwav: \"e\" matches several input devices: 0 \"filedev\", 1 \"default\", 2 \"system\".\n"},
    {"InputNameWrongAfterAGoodOutputName",
     sci_pa_playrec,
     "pa_playrec",
     {mono(), number(48000), number(2), text("system"), text("usb")},
     "pa_playrec: no input device matches \"usb\"; devices are: 0 \"filedev\", 1 \"default\", 2 \"system\", "
     "3 "
     "\"Mic\".\n"},
    {"MapBeyondTheNamedDevice",
     sci_pa_recordwav,
     "pa_recordwav",
     {number(4), number(48000), number(2), text("mic"), text("inchannels"), row({1, 3})},
     "pa_recordwav: input channel 3 is above the 2 input channels of device 3 (\"Mic\").\n"},
};

class OneStartRefusal : public OneStartCommands, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(OneStartRefusal, StopsAfterOneStartWithTheMessage)
{
    const RefusalCase &c = GetParam();
    // One output is asked for in every row, even of commands whose rows above ask for none. The
    // call still returns 0; the refusal shows only in the host's error list.
    EXPECT_EQ(emuhost::call(c.command, c.name, c.inputs, 1), 0);
    EXPECT_EQ(emuhost::host().errors, Strings{c.message});
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_OpenStream"), 0);
    // After an error the command must not go on to hand its arguments back to the host.
    EXPECT_EQ(emuhost::host().returnArgumentsCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(Each, OneStartRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &p) { return std::string(p.param.label); });

} // namespace
