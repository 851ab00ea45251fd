// The library's snapshots of the devices and host APIs, and its format check,
// over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The column must hold at least count texts, none of them null, so the tests check the count or
// the pointer before they call this.
std::vector<std::string> texts(char **column, int count)
{
    return std::vector<std::string>(column, column + count);
}

class Snapshots : public DoublesTest {
protected:
    // The base's set-up runs first and the script is filled afterwards. Device 0 is an ALSA
    // device, device 1 has no record, and device 2 is a JACK device with 3 inputs at 48000 Hz. The
    // default input is device 0 and the default output device 2, so each host API has a default in
    // one direction only.
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::Device jack = device("system", 48000.0);
        jack.hostApi = paJACK;
        jack.maxInputChannels = 3;
        jack.defaultLowOutputLatency = 0.0053;
        fakepa::script().devices = {device("default"), std::nullopt, jack};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 2;
    }
};

// The host's allocator tracks blocks by the source and line that asked for
// them: each column of a snapshot is asked for on a line of its own in the
// snapshot's source, not on one line of a shared helper.
TEST_F(Snapshots, EachColumnIsTaggedWithTheLineThatAskedForIt)
{
    sonoDeviceTable t;
    getDeviceTable(&t);
    releaseDeviceTable(&t);
    // A set counts different lines, however many allocations each one made. Two columns asked for
    // on the same line would count once and give 8 instead of 9.
    std::set<int> columnLines;
    for (const auto &[source, line] : emuhost::heap().allocationSites) {
        if (source == "device_table") {
            columnLines.insert(line);
        }
    }
    // Nine columns; the names' copies come from strdup_windows.
    EXPECT_EQ(columnLines.size(), 9u);
}

TEST_F(Snapshots, TheDeviceTableHoldsEveryColumnOfOneEnumeration)
{
    sonoDeviceTable t;
    getDeviceTable(&t);
    ASSERT_EQ(t.count, 3);
    // Device 1 has no record but keeps its row, with "error" for texts and -1 for numbers. Row
    // numbers therefore stay equal to PortAudio's device indexes, and "system" is still row 2.
    EXPECT_EQ(texts(t.names, 3), (std::vector<std::string>{"default", "error", "system"}));
    EXPECT_EQ(texts(t.hostApiNames, 3),
              (std::vector<std::string>{"ALSA", "error", "JACK Audio Connection Kit"}));
    EXPECT_EQ(std::vector<double>(t.defaultSampleRates, t.defaultSampleRates + 3),
              (std::vector<double>{44100.0, -1.0, 48000.0}));
    EXPECT_EQ(std::vector<int>(t.maxInputChannels, t.maxInputChannels + 3), (std::vector<int>{2, -1, 3}));
    EXPECT_EQ(std::vector<int>(t.maxOutputChannels, t.maxOutputChannels + 3), (std::vector<int>{2, -1, 2}));
    EXPECT_EQ(t.defaultLowInputLatencies[0], 0.01);
    EXPECT_EQ(t.defaultLowOutputLatencies[2], 0.0053);
    EXPECT_EQ(t.defaultHighInputLatencies[1], -1.0);
    EXPECT_EQ(t.defaultHighOutputLatencies[0], 0.2);
    // One bracket and one device count serve all the columns, so the rows of different columns
    // belong to the same enumeration.
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_GetDeviceCount"), 1);
    releaseDeviceTable(&t);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.names, nullptr);
    releaseDeviceTable(&t); // a released table releases nothing again
}

TEST_F(Snapshots, AFailedEnumerationGivesNoColumnsAndEndsItsBracket)
{
    fakepa::failCall("Pa_GetDeviceCount", paInternalError);
    sonoDeviceTable t;
    // A stale count is put in beforehand, so the 0 below must have been written by getDeviceTable
    // and not just found there.
    t.count = 7;
    getDeviceTable(&t);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.names, nullptr);
    EXPECT_EQ(t.defaultSampleRates, nullptr);
    EXPECT_EQ(t.hostApiNames, nullptr);
    // The bracket is ended on the failing path as well; otherwise PortAudio would stay initialised
    // after the call.
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
    releaseDeviceTable(&t);
}

TEST_F(Snapshots, AHostApiNameThatCannotBeCopiedDropsThatColumnOnly)
{
    // Allocations: the two name arrays, the seven numeric columns, then per
    // device its name and its host API's name: the 11th is "ALSA".
    emuhost::heap().refuseNth = 11;
    sonoDeviceTable t;
    getDeviceTable(&t);
    // One missing text drops the whole column rather than leaving a null entry in it, so a reader
    // has to check only the column's pointer. The names were copied separately and stay, and the
    // release below has to cope with the missing column.
    EXPECT_EQ(t.hostApiNames, nullptr);
    ASSERT_NE(t.names, nullptr);
    EXPECT_EQ(texts(t.names, 3), (std::vector<std::string>{"default", "error", "system"}));
    releaseDeviceTable(&t);
}

TEST_F(Snapshots, TheHostApiTableIsPortAudiosRecords)
{
    sonoHostApiTable t;
    getHostApiTable(&t);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(texts(t.names, 2), (std::vector<std::string>{"ALSA", "JACK Audio Connection Kit"}));
    EXPECT_EQ(std::vector<int>(t.types, t.types + 2), (std::vector<int>{paALSA, paJACK}));
    // The script has three devices, but the one without a record counts for neither host API,
    // which leaves one each.
    EXPECT_EQ(std::vector<int>(t.deviceCounts, t.deviceCounts + 2), (std::vector<int>{1, 1}));
    // The defaults are device indexes over all host APIs, with -1 where there is none: input 0
    // belongs to ALSA and output 2 to JACK.
    EXPECT_EQ(std::vector<int>(t.defaultInputDevices, t.defaultInputDevices + 2), (std::vector<int>{0, -1}));
    EXPECT_EQ(std::vector<int>(t.defaultOutputDevices, t.defaultOutputDevices + 2),
              (std::vector<int>{-1, 2}));
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    releaseHostApiTable(&t);
    EXPECT_EQ(t.types, nullptr);
}

// --- The format check -------------------------------------------------------

struct FormatCase {
    const char *label;
    int device;
    int channels;
    int rate;
    // Any value but 0 asks about the input direction, and 0 about the output. The expected value
    // is 0 for a supported format, otherwise PortAudio's error code.
    int input;
    int expected;
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.label; }

class FormatCheck : public Snapshots, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatCheck, AsksPortAudioForThatDirectionAtTheDevicesLowLatency)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(isFormatSupported(c.device, c.channels, c.rate, c.input), c.expected);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
    // For a device without a record the answer comes without a format query, though the bracket
    // was still opened and ended once. There is no query to look at then, and the lookup in the
    // script below would find no device.
    if (c.expected == paInvalidDevice) {
        EXPECT_EQ(testlog::countOf("Pa_IsFormatSupported"), 0);
        return;
    }
    const fakepa::OpenedStream &q = fakepa::lastFormatQuery();
    // Only the direction asked about may be filled in. With both present PortAudio would judge a
    // duplex stream, and a limit of the other direction could decide the answer.
    EXPECT_EQ(q.hasInput, c.input != 0);
    EXPECT_EQ(q.hasOutput, c.input == 0);
    const PaStreamParameters &p = c.input != 0 ? q.input : q.output;
    const fakepa::Device &d = *fakepa::script().devices[static_cast<std::size_t>(c.device)];
    EXPECT_EQ(p.device, c.device);
    EXPECT_EQ(p.channelCount, c.channels);
    EXPECT_EQ(p.sampleFormat, paFloat32);
    EXPECT_EQ(p.suggestedLatency, c.input != 0 ? d.defaultLowInputLatency : d.defaultLowOutputLatency);
    EXPECT_EQ(p.hostApiSpecificStreamInfo, nullptr);
    EXPECT_EQ(q.sampleRate, c.rate);
}

// Device 2 has 3 inputs and 2 outputs at 48000 Hz. Three channels are therefore fine for input and
// too many for output, and 44100 fails on the rate alone. Device 1 exists without a record, while
// 9 lies beyond the three devices; both give the same error.
INSTANTIATE_TEST_SUITE_P(Table, FormatCheck,
                         ::testing::Values(FormatCase{"OutputSupported", 2, 2, 48000, 0, 0},
                                           FormatCase{"InputSupported", 2, 3, 48000, 1, 0},
                                           FormatCase{"OtherRate", 2, 2, 44100, 0, paInvalidSampleRate},
                                           FormatCase{"MoreChannelsThanTheDirectionHas", 2, 3, 48000, 0,
                                                      paInvalidChannelCount},
                                           FormatCase{"NoRecord", 1, 2, 44100, 0, paInvalidDevice},
                                           FormatCase{"NoSuchDevice", 9, 2, 44100, 1, paInvalidDevice}),
                         [](const auto &p) { return std::string(p.param.label); });

} // namespace
