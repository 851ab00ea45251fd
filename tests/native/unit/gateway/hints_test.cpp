// The hints that go with a refusal, on the emulated host over the fake
// PortAudio: the nearest option name, integers where numbers are meant, the
// rates a device takes, no device at all, a frame count that reads as
// seconds, a recording beyond memory. The original commands keep their error
// and say the hint on a warning line first; the newer ones say it in their
// error.
#include "closest_name.hpp"
#include "doubles_fixture.hpp"
#include "sonocore.h"
#include "sonogate.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using emuhost::Value;
using Strings = std::vector<std::string>;

// --- The nearest name ----------------------------------------------------------

struct DistanceCase {
    // The typed word and the known word. The test measures the pair in both orders, so neither
    // field has a fixed role.
    const char *a;
    const char *b;
    // The fewest single-letter edits that turn one word into the other. For "inchannels" and
    // "outchannels" it is 3: i becomes o, n becomes u, and t is inserted.
    std::size_t distance;
};

// An insertion in one direction is a deletion in the other, so measuring each pair both ways
// exercises both kinds of edit and holds the distance to be symmetric. Against an empty word the
// distance is the length of the other one. With no letter shared it is the length of the longer:
// "x" to "seconds" is one substitution and six insertions, 7.
TEST(EditDistance, CountsInsertionsDeletionsAndSubstitutionsIgnoringCase)
{
    const DistanceCase cases[] = {
        {"", "", 0},
        {"", "loop", 4},
        {"loop", "", 4},
        {"outchannel", "outchannels", 1},  // one left out
        {"OutChannels", "outchannels", 0}, // case is not a difference
        {"outchanels", "outchannels", 1},  // one left out inside
        {"latnecy", "latency", 2},         // two swapped: two substitutions
        {"blocksise", "blocksize", 1},     // one substituted
        {"kitten", "sitting", 3},          // the textbook case
        {"inchannels", "outchannels", 3},  // "in" for "out"
        {"buffers", "buffer", 1},          // one too many
        {"x", "seconds", 7},               // nothing in common
    };
    for (const DistanceCase &c : cases) {
        EXPECT_EQ(sono::editDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(sono::editDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
    }
}

// There is no limit on how far the nearest name may be: "zzzz" shares no letter with "abcd" and
// still gets it. The order of the list matters as well, because it decides between names at the
// same distance.
TEST(ClosestName, IsTheNearestAndTheFirstOfEquallyNearOnes)
{
    const std::vector<std::string> names = {"outchannels", "inchannels", "latency", "blocksize", "loop"};
    EXPECT_EQ(sono::closestName("outchannel", names), "outchannels");
    EXPECT_EQ(sono::closestName("inchanels", names), "inchannels");
    EXPECT_EQ(sono::closestName("LATENCY", names), "latency");
    // A cut-off word still finds its whole: "blocksize" is 3 insertions away, while the shorter
    // "loop" is 4 edits away.
    EXPECT_EQ(sono::closestName("blocks", names), "blocksize");
    EXPECT_EQ(sono::closestName("lop", names), "loop");
    // "channels" is 2 from "inchannels" and 3 from "outchannels".
    EXPECT_EQ(sono::closestName("channels", names), "inchannels");
    // Equally near (4 from both): the first listed.
    EXPECT_EQ(sono::closestName("zzzz", {"abcd", "efgh"}), "abcd");
    // With no names to choose from the answer is an empty string, the one case here where no
    // listed name comes back.
    EXPECT_EQ(sono::closestName("x", {}), "");
}

// --- The commands ----------------------------------------------------------------

class Hints : public DoublesTest {
protected:
    // Sets up two devices that differ in the rates they take, so that the text of a hint shows
    // which device it was made for. A device's place in the list is its number: "duplex" is 0 and
    // the default for both directions, "narrow" is 1 and is reached only when a test asks for it.
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device duplex = device("duplex", 48000.0);
        // Together with the default of 48000 these are the rates the hint for a refused rate has
        // to list for device 0. "narrow" gets no such list, so its hint names 48000 alone.
        duplex.otherSampleRates = {8000.0, 16000.0, 44100.0};
        fakepa::Device narrow = device("narrow", 48000.0);
        fakepa::script().devices = {duplex, narrow};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
    }
    void TearDown() override
    {
        // A command such as pa_play can leave its stream behind when it returns, so the stream is
        // released before the base fixture is taken down.
        releaseBackgroundStream();
        DoublesTest::TearDown();
    }
    // Calls a command directly on the emulated host. The result must be 0 even when the command
    // refuses its arguments, so a refusal shows only in errors(). The tests compare the whole of
    // errors() and console() after each run, which relies on both holding the lines of the latest
    // call alone. The inputs are taken by value, so a caller's own list is still whole for a
    // second run.
    static void run(int (*command)(char *, int), const std::string &name, std::vector<Value> inputs,
                    int outputs = 1)
    {
        EXPECT_EQ(emuhost::call(command, name, std::move(inputs), outputs), 0);
    }
    static const Strings &errors() { return emuhost::host().errors; }
    static const Strings &console() { return emuhost::host().console; }
    // Two columns of a constant 0.25. With the default 64 rows there are far more rows than
    // columns, so the warning about wide matrices stays out of the tests that expect an empty
    // console.
    static Value stereo(int frames = 64)
    {
        return Value::matrix(frames, 2, std::vector<double>(static_cast<std::size_t>(frames) * 2, 0.25));
    }
};

// A newer command takes an integer of every type as the number it holds.
TEST_F(Hints, TheNewerCommandsTakeIntegersOfEveryTypeWhereANumberIsMeant)
{
    // The three arguments are device, rate and channel count, all of the same integer type. Device
    // 1 is not the default, so a device number that was dropped on the way would show up as 0 in
    // the query.
    for (const int precision : {emuhost::kInt8, emuhost::kInt16, emuhost::kInt32, emuhost::kInt64,
                                emuhost::kUint8, emuhost::kUint16, emuhost::kUint32, emuhost::kUint64}) {
        // 16000 does not fit the 8-bit types, whose largest values are 127 and 255, so these get
        // 100. The 16-bit types and wider hold 16000 exactly.
        const double rate = precision == emuhost::kInt8 || precision == emuhost::kUint8 ? 100 : 16000;
        run(sci_pa_isformatsupported, "pa_isformatsupported",
            {Value::integer(precision, 1), Value::integer(precision, rate), Value::integer(precision, 2)});
        EXPECT_TRUE(errors().empty()) << precision;
        EXPECT_TRUE(console().empty()) << precision;
        EXPECT_EQ(fakepa::lastFormatQuery().output.device, 1) << precision;
        EXPECT_EQ(fakepa::lastFormatQuery().output.channelCount, 2) << precision;
        EXPECT_EQ(fakepa::lastFormatQuery().sampleRate, rate) << precision;
    }
    // Beyond the 32-bit range, as a double there: INT32_MIN, which PortAudio refuses.
    run(sci_pa_isformatsupported, "pa_isformatsupported",
        {Value::scalar(0), Value::integer(emuhost::kUint64, 1e12), Value::scalar(2)});
    EXPECT_TRUE(errors().empty());
    // 1e12 fits an unsigned 64-bit integer but not a 32-bit one. The command does not stop at it:
    // the converted value, -2147483648, reaches the format query as the rate.
    EXPECT_EQ(fakepa::lastFormatQuery().sampleRate, static_cast<double>(INT_MIN));
    // A channel map as int32, as pa_deviceinfo's counts come.
    run(sci_pa_play, "pa_play",
        {stereo(), Value::integer(emuhost::kInt32, 48000), Value::integer(emuhost::kInt32, 0),
         Value::text("outchannels"), Value::integers(emuhost::kInt32, 1, 2, {2, 1})});
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(fakepa::lastStream().output.channelCount, 2);
    EXPECT_EQ(fakepa::lastStream().sampleRate, 48000.0);
}

// One call that an original command refuses, with the two texts it must produce: the hint on the
// console and the error on its own.
struct OriginalCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // characters GoogleTest accepts there, such as letters and digits.
    const char *label;
    int (*command)(char *, int);
    const char *name;
    std::vector<Value> inputs;
    const char *warning; // the line before the error, "" for none
    const char *error;   // the error as it always was (the emulated host words its count checks its own way)
};

// GoogleTest finds this overload through the namespace of the type and prints the label when a
// case fails. Without it the struct would be shown as raw bytes.
void PrintTo(const OriginalCase &c, std::ostream *os) { *os << c.label; }

class OriginalCommandHints : public Hints, public ::testing::WithParamInterface<OriginalCase> {};

// Runs the same call twice, with warnings on and then off. The error must be identical both times,
// which shows that the hint is an addition and takes no part in the refusal.
TEST_P(OriginalCommandHints, WarnBeforeTheUnchangedError)
{
    const OriginalCase &c = GetParam();
    run(c.command, c.name, c.inputs);
    EXPECT_EQ(errors(), Strings{c.error});
    // An empty warning text stands for an empty console, not for one empty line.
    EXPECT_EQ(console(), std::string(c.warning).empty() ? Strings{} : Strings{c.warning});
    // Under warning("off") the error alone.
    emuhost::host().warningMode = 0;
    run(c.command, c.name, c.inputs);
    EXPECT_EQ(errors(), Strings{c.error});
    EXPECT_TRUE(console().empty());
}

// Argument numbers in the expected texts count from 1. The figures come from the inputs: 0.5 s at
// 48000 Hz is 24000 frames, and 48000 frames of 48000 channels at 8 bytes a sample are
// 18,432,000,000 bytes, told as 18.4 GB.
INSTANTIATE_TEST_SUITE_P(
    Each, OriginalCommandHints,
    ::testing::Values(
        OriginalCase{
            "Int32Channels",
            sci_pa_recordwav,
            "pa_recordwav",
            {Value::scalar(4800), Value::scalar(48000), Value::integer(emuhost::kInt32, 2), Value::scalar(0)},
            "WARNING: pa_recordwav: input argument #3 is int32(2), of an integer type, where pa_recordwav "
            "takes "
            "doubles: give double(...) of it (pa_deviceinfo gives channel counts as int32: "
            "double(maxin(k))).\n",
            "pa_recordwav: Wrong type for input argument #3: A scalar expected.\n"},
        OriginalCase{
            "Uint8Device",
            sci_pa_playwav,
            "pa_playwav",
            {Value::matrix(4, 1, {0, 0, 0, 0}), Value::scalar(48000), Value::integer(emuhost::kUint8, 0)},
            "WARNING: pa_playwav: input argument #3 is uint8(0), of an integer type, where pa_playwav takes "
            "doubles: give double(...) of it (pa_deviceinfo gives channel counts as int32: "
            "double(maxin(k))).\n",
            "pa_playwav: Wrong type for input argument #3: A matrix expected.\n"},
        OriginalCase{
            "Int32Map",
            sci_pa_playwav,
            "pa_playwav",
            {Value::matrix(4, 1, {0, 0, 0, 0}), Value::scalar(48000), Value::scalar(0),
             Value::text("outchannels"), Value::integers(emuhost::kInt32, 1, 1, {2})},
            "WARNING: pa_playwav: the value of option \"outchannels\" is int32(2), of an integer type, where "
            "pa_playwav takes doubles: give double(...) of it.\n",
            "pa_playwav: option \"outchannels\": a vector of distinct device channels (whole numbers "
            "from 1) expected; the options are \"outchannels\", \"latency\" and \"blocksize\".\n"},
        OriginalCase{
            "MisspeltOption",
            sci_pa_playwav,
            "pa_playwav",
            {Value::matrix(4, 1, {0, 0, 0, 0}), Value::scalar(48000), Value::scalar(0),
             Value::text("outchannel"), Value::scalar(2)},
            "WARNING: pa_playwav: \"outchannel\" (input argument #4) is not an option name: did you "
            "mean \"outchannels\"? The options are \"outchannels\", \"latency\" and \"blocksize\".\n",
            "wrong number of input arguments"},
        // After a device given by name, the pair's name is the one told.
        OriginalCase{"MisspeltAfterAName",
                     sci_pa_recordwav,
                     "pa_recordwav",
                     {Value::scalar(100), Value::scalar(48000), Value::scalar(2), Value::text("duplex"),
                      Value::text("latncy"), Value::text("high")},
                     "WARNING: pa_recordwav: \"latncy\" (input argument #5) is not an option name: did you "
                     "mean \"latency\"? The options are \"inchannels\", \"latency\" and \"blocksize\".\n",
                     "wrong number of input arguments"},
        OriginalCase{"SecondsForFrames",
                     sci_pa_recordwav,
                     "pa_recordwav",
                     {Value::scalar(0.5), Value::scalar(48000), Value::scalar(2), Value::scalar(0)},
                     "WARNING: pa_recordwav: 0.5 frames asked for: the first argument counts frames, not "
                     "seconds (0.5 s at 48000 Hz is 24000 frames: pa_recordwav(24000, 48000, ...)).\n",
                     "pa_recordwav: error: \"Bad buffer pointer\".\n"},
        OriginalCase{"SwappedArguments",
                     sci_pa_recordwav,
                     "pa_recordwav",
                     {Value::scalar(48000), Value::scalar(2), Value::scalar(48000), Value::scalar(0)},
                     "WARNING: pa_recordwav: 48000 frames of 48000 channels asked for, 18.4 GB as doubles, "
                     "where input device 0 (\"duplex\") has 2 input channels: the arguments are "
                     "pa_recordwav(frames, rate, channels, device).\n",
                     "pa_recordwav: error: \"Insufficient memory\".\n"}),
    [](const auto &p) { return std::string(p.param.label); });

TEST_F(Hints, ARefusedRateNamesTheDefaultAndTheStandardRatesTheDeviceTakes)
{
    // The text ends without a full stop because it is used twice: after the "WARNING: pa_playwav:
    // " prefix and at the end of pa_play's error. The rates come from what the device takes and
    // not from the failed open, so 44100, whose refusal is forced below, is listed too.
    const char rates[] =
        "44100 Hz is refused by output device 0 (\"duplex\"): its default rate is 48000 Hz, and "
        "of the standard rates (8000 to 192000 Hz) it takes 8000, 16000, 44100 and 48000 Hz; "
        "give one of those as the rate";
    fakepa::failNextCall("Pa_OpenStream", paInvalidSampleRate);
    run(sci_pa_playwav, "pa_playwav", {stereo(), Value::scalar(44100), Value::scalar(0)});
    EXPECT_EQ(console(), Strings{std::string("WARNING: pa_playwav: ") + rates + ".\n"});
    EXPECT_EQ(errors(), Strings{"pa_playwav: error: \"Invalid sample rate\".\n"});

    // The forced failure serves one call only, so it has to be set again before each run that
    // should be refused.
    fakepa::failNextCall("Pa_OpenStream", paInvalidSampleRate);
    run(sci_pa_play, "pa_play", {stereo(), Value::scalar(44100), Value::scalar(0)});
    EXPECT_TRUE(console().empty());
    EXPECT_EQ(errors(), Strings{std::string("pa_play: error: \"Invalid sample rate\": ") + rates + ".\n"});

    // A rate the device refuses: only its default among the standard ones.
    fakepa::failNextCall("Pa_OpenStream", paInvalidSampleRate);
    run(sci_pa_record, "pa_record",
        {Value::scalar(100), Value::scalar(22050), Value::scalar(2), Value::scalar(1)});
    EXPECT_EQ(errors(),
              Strings{"pa_record: error: \"Invalid sample rate\": 22050 Hz is refused by input device 1 "
                      "(\"narrow\"): its default rate is 48000 Hz, and of the standard rates (8000 to "
                      "192000 Hz) it takes 48000 Hz; give one of those as the rate.\n"});
}

// The same device serves both sides here, and still each side gets its own part, output first. The
// closing advice is given once for both. 16000 Hz would suit "duplex", so device 1 has to be named
// explicitly.
TEST_F(Hints, ARateRefusedOnBothSidesOfADuplexStreamTellsEachSide)
{
    fakepa::failNextCall("Pa_OpenStream", paInvalidSampleRate);
    run(sci_pa_playrec, "pa_playrec",
        {stereo(), Value::scalar(16000), Value::scalar(2), Value::scalar(1), Value::scalar(1)});
    EXPECT_EQ(errors(),
              Strings{"pa_playrec: error: \"Invalid sample rate\": 16000 Hz is refused by output device "
                      "1 (\"narrow\"): its default rate is 48000 Hz, and of the standard rates (8000 to "
                      "192000 Hz) it takes 48000 Hz; and by input device 1 (\"narrow\"): its default "
                      "rate is 48000 Hz, and of the standard rates (8000 to 192000 Hz) it takes 48000 "
                      "Hz; give one of those as the rate.\n"});
}

TEST_F(Hints, WithoutAnyDeviceInvalidDeviceSaysSoAndOffersTheVirtualDevice)
{
    // SetUp left both defaults at device 0, so they are set to paNoDevice along with emptying the
    // list. Otherwise they would point at a device that is gone.
    fakepa::script().devices.clear();
    fakepa::script().defaultInput = paNoDevice;
    fakepa::script().defaultOutput = paNoDevice;
    const char hint[] =
        "PortAudio sees no device at all on this machine; sono_virtualdevice(\"on\") gives one to "
        "try the toolbox with";
    run(sci_pa_playwav, "pa_playwav", {stereo()});
    EXPECT_EQ(console(), Strings{std::string("WARNING: pa_playwav: ") + hint + ".\n"});
    EXPECT_EQ(errors(), Strings{"pa_playwav: error: \"Invalid device\".\n"});
    run(sci_pa_recordwav, "pa_recordwav", {Value::scalar(100)});
    EXPECT_EQ(console(), Strings{std::string("WARNING: pa_recordwav: ") + hint + ".\n"});
    EXPECT_EQ(errors(), Strings{"pa_recordwav: error: \"Invalid device\".\n"});
    run(sci_pa_record, "pa_record", {Value::scalar(100), Value::scalar(48000)});
    EXPECT_TRUE(console().empty());
    EXPECT_EQ(errors(), Strings{std::string("pa_record: error: \"Invalid device\": ") + hint + ".\n"});
    // Where devices exist, a wrong number gets PortAudio's word alone.
    fakepa::script().devices = {device("one")};
    // Device 5 does not exist beside the single device 0, and the error is the same "Invalid
    // device". The hint therefore has to depend on the device list being empty, not on the error
    // alone.
    run(sci_pa_play, "pa_play", {stereo(), Value::scalar(44100), Value::scalar(5)});
    EXPECT_EQ(errors(), Strings{"pa_play: error: \"Invalid device\".\n"});
}

TEST_F(Hints, TheNewerCommandsSayTheHintInTheirError)
{
    // 0.25 s at 16000 Hz gives the 4000 frames that the suggested call is written with.
    run(sci_pa_record, "pa_record",
        {Value::scalar(0.25), Value::scalar(16000), Value::scalar(1), Value::scalar(0)});
    EXPECT_EQ(errors(), Strings{"pa_record: error: \"Bad buffer pointer\": 0.25 frames asked for: the first "
                                "argument counts frames, not seconds (0.25 s at 16000 Hz is 4000 frames: "
                                "pa_record(4000, 16000, ...)).\n"});
    // 100000 frames of 100000 channels at 8 bytes each make 80 GB. No device is given, so the hint
    // describes the default input, device 0.
    run(sci_pa_record, "pa_record", {Value::scalar(1e5), Value::scalar(2), Value::scalar(1e5)});
    EXPECT_EQ(errors(), Strings{"pa_record: error: \"Insufficient memory\": 100000 frames of 100000 channels "
                                "asked for, 80 GB as doubles, where input device 0 (\"duplex\") has 2 input "
                                "channels: the arguments are pa_record(frames, rate, channels, device).\n"});
    // pa_play also knows "loop", so its list of options is longer by one than that of pa_playwav.
    run(sci_pa_play, "pa_play",
        {stereo(), Value::scalar(48000), Value::scalar(0), Value::text("outchannel"), Value::scalar(2)});
    EXPECT_EQ(errors(), Strings{"pa_play: unknown option \"outchannel\": did you mean \"outchannels\"? The "
                                "options are \"outchannels\", \"latency\", \"blocksize\" and \"loop\".\n"});
    EXPECT_TRUE(console().empty());
}

// Every command that plays a matrix warns of one wider than long, played or not.
TEST_F(Hints, AMatrixWithMoreColumnsThanRowsIsWarnedAboutOnEveryPlayingCommand)
{
    // Read as given, this is 2 frames of 3 channels. Its transpose has 3 rows and 2 columns, hence
    // the "3 frames of 2 channels" in the advice.
    const Value wide = Value::matrix(2, 3, {0, 0, 0, 0, 0, 0});
    const std::string warning =
        ": the matrix has 2 rows and 3 columns, played as 3 channels: rows are frames "
        "and columns channels; for 3 frames of 2 channels, play its transpose y'.\n";
    // Gives device 0 room for the 3 channels, so that the matrix is played and the warning stands
    // without an error.
    fakepa::script().devices[0]->maxOutputChannels = 8;
    run(sci_pa_playwav, "pa_playwav", {wide, Value::scalar(48000), Value::scalar(0)});
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(console(), Strings{"WARNING: pa_playwav" + warning});
    run(sci_pa_play, "pa_play", {wide, Value::scalar(48000), Value::scalar(0)});
    EXPECT_EQ(console(), Strings{"WARNING: pa_play" + warning});
    // pa_play's stream is released before the next command needs the device.
    releaseBackgroundStream();
    run(sci_pa_playrecwav, "pa_playrecwav", {wide, Value::scalar(48000), Value::scalar(1)});
    EXPECT_EQ(console(), Strings{"WARNING: pa_playrecwav" + warning});
    // One row: the words of old.
    run(sci_pa_playwav, "pa_playwav",
        {Value::matrix(1, 3, {0, 0, 0}), Value::scalar(48000), Value::scalar(0)});
    // A single row has its own wording: "1 row" in the singular, and "one channel" for the
    // transpose.
    EXPECT_EQ(console(),
              Strings{"WARNING: pa_playwav: the matrix has 1 row and 3 columns, played as 3 channels: "
                      "rows are frames and columns channels; for 3 frames of one channel, play its "
                      "transpose y'.\n"});
    // Refused by the device: the warning, then the unchanged error.
    fakepa::script().devices[0]->maxOutputChannels = 2;
    fakepa::failNextCall("Pa_OpenStream", paInvalidChannelCount);
    run(sci_pa_playwav, "pa_playwav", {wide, Value::scalar(48000), Value::scalar(0)});
    // The warning depends on the shape of the matrix alone, so it is given even though the device
    // then refuses the 3 channels.
    EXPECT_EQ(console(), Strings{"WARNING: pa_playwav" + warning});
    EXPECT_EQ(errors(), Strings{"pa_playwav: error: \"Invalid number of channels\".\n"});
    // As many columns as rows, or fewer: not a word.
    run(sci_pa_playwav, "pa_playwav",
        {Value::matrix(2, 2, {0, 0, 0, 0}), Value::scalar(48000), Value::scalar(0)});
    // The comparison is strict: 2 columns against 2 rows is not yet wide.
    EXPECT_TRUE(console().empty());
}

} // namespace
