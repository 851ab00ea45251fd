// Version, error text and default-device queries over the fake PortAudio.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <string>

namespace {

using Queries = DoublesTest;

struct DeviceQuery {
    const char *name;
    // All five queries take nothing and return int, the sample rates too, so one pointer type
    // serves them.
    int (*query)();
};

class BracketedQueries : public DoublesTest, public ::testing::WithParamInterface<DeviceQuery> {};

TEST_P(BracketedQueries, TerminateFollowsEveryInitializeEvenAFailedOne)
{
    GetParam().query();
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    // Looks at the whole log, not just the Pa_ events, so nothing at all may be logged after
    // Pa_Terminate.
    EXPECT_EQ(testlog::events().back(), "Pa_Terminate");

    // The counts of 1 below hold only if the events of the first query are gone, so the reset has
    // to come before the failure is set and the query runs again.
    fakepa::reset();
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    GetParam().query();
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 1);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 1);
    EXPECT_EQ(testlog::events().back(), "Pa_Terminate");
}

// The version and error text queries are left out because they never initialize PortAudio, as the
// next test checks.
INSTANTIATE_TEST_SUITE_P(EveryDeviceQuery, BracketedQueries,
                         ::testing::Values(DeviceQuery{"count", getdevicecount},
                                           DeviceQuery{"defaultInput", getDefaultInputDeviceID},
                                           DeviceQuery{"defaultOutput", getDefaultOutputDeviceID},
                                           DeviceQuery{"inputRate", getDefaultInputSampleRate},
                                           DeviceQuery{"outputRate", getDefaultOutputSampleRate}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(Queries, VersionAndTextsOpenNoBracket)
{
    EXPECT_EQ(getversion(), 1246720);
    // Both texts are heap blocks that belong to the caller, hence the two MyHeapFree calls below.
    char *version = getversiontxt();
    char *error = pa_geterror(paInvalidDevice);
    ASSERT_NE(version, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(version, "PortAudio V19.6.0-devel (fake)");
    EXPECT_STREQ(error, "Invalid device");
    MyHeapFree(version, "test", __LINE__);
    MyHeapFree(error, "test", __LINE__);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 0);
    EXPECT_EQ(testlog::countOf("Pa_Terminate"), 0);
}

TEST_F(Queries, EachTextIsAFreshCopy)
{
    char *first = pa_geterror(paBadBufferPtr);
    char *second = pa_geterror(paBadBufferPtr);
    // A pointer comparison. It must stop the test on equality, since going on would release one
    // block twice and read it in between.
    ASSERT_NE(first, second);
    // Released before the second text is read, so a buffer shared by the two would show up there.
    MyHeapFree(first, "test", __LINE__);
    EXPECT_STREQ(second, "Bad buffer pointer");
    MyHeapFree(second, "test", __LINE__);
}

TEST_F(Queries, NoCopyGivesNull)
{
    emuhost::heap().refuseNth = 1;
    EXPECT_EQ(getversiontxt(), nullptr);
    // Set again so that the second query meets a refusal of its own. Each text takes a single heap
    // request, so 1 is the one that matters.
    emuhost::heap().refuseNth = 1;
    EXPECT_EQ(pa_geterror(paInvalidDevice), nullptr);
}

TEST_F(Queries, DefaultsAndCountAnswerWhatPortAudioSays)
{
    // Three devices with defaults 2 and 1 give three different answers, so a query wired to the
    // wrong PortAudio call cannot pass.
    fakepa::script().devices = {device("a"), device("b"), device("c")};
    fakepa::script().defaultInput = 2;
    fakepa::script().defaultOutput = 1;
    EXPECT_EQ(getdevicecount(), 3);
    EXPECT_EQ(getDefaultInputDeviceID(), 2);
    EXPECT_EQ(getDefaultOutputDeviceID(), 1);
}

TEST_F(Queries, WithoutDevicesDefaultsAreNoDevice)
{
    EXPECT_EQ(getdevicecount(), 0);
    EXPECT_EQ(getDefaultInputDeviceID(), paNoDevice);
    EXPECT_EQ(getDefaultOutputDeviceID(), paNoDevice);
}

TEST_F(Queries, FailedInitializeGivesPortAudiosOwnAnswers)
{
    fakepa::script().devices = {device("a")};
    // A valid default, so that paNoDevice below can come only from the failed initialization.
    fakepa::script().defaultOutput = 0;
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    // The error code is passed on as the count and not turned into 0, so callers must expect
    // negative values.
    EXPECT_EQ(getdevicecount(), paNotInitialized);
    // The last argument picks which Pa_Initialize call fails, counted over the whole test. The
    // query above made the first call, so this one is the second and the next the third.
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError, 2);
    EXPECT_EQ(getDefaultOutputDeviceID(), paNoDevice);
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError, 3);
    // Without a default device there is no record to take a rate from, and the answer is 0, not an
    // error code.
    EXPECT_EQ(getDefaultOutputSampleRate(), 0);
}

TEST_F(Queries, SampleRatesAreTruncatedNeverRounded)
{
    // Rounding would give 44101 and 48000, truncation gives 44100 and 47999. The two rates also
    // differ enough to show input and output being swapped.
    fakepa::script().devices = {device("in", 44100.9), device("out", 47999.99)};
    fakepa::script().defaultInput = 0;
    fakepa::script().defaultOutput = 1;
    EXPECT_EQ(getDefaultInputSampleRate(), 44100);
    EXPECT_EQ(getDefaultOutputSampleRate(), 47999);
}

TEST_F(Queries, RateOfADefaultWithoutRecordIsZeroAndReadsNothing)
{
    // Two ways to end up without a rate: the input default is a valid index whose record is
    // missing, the output default is no device at all. Both must give 0.
    fakepa::script().devices = {std::nullopt};
    fakepa::script().defaultInput = 0; // a default without a record
    fakepa::script().defaultOutput = paNoDevice;
    EXPECT_EQ(getDefaultInputSampleRate(), 0);
    EXPECT_EQ(getDefaultOutputSampleRate(), 0);
}

TEST_F(Queries, NothingIsCached)
{
    fakepa::script().devices = {device("a")};
    EXPECT_EQ(getdevicecount(), 1);
    // Added between the calls, so a remembered count would still say 1. The final check shows that
    // each query initialized PortAudio anew.
    fakepa::script().devices.push_back(device("plugged in"));
    EXPECT_EQ(getdevicecount(), 2);
    EXPECT_EQ(testlog::countOf("Pa_Initialize"), 2);
}

} // namespace
