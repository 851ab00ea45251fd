// One PortAudio start held for several library calls (holdPortAudioStart),
// over the fake PortAudio: the first start is shared until the release, a
// failed one is not kept, holds nest, and a background stream started
// inside a hold keeps the start until it is collected.
#include "doubles_fixture.hpp"
#include "sonocore.h"

#include <vector>

namespace {

class HeldStart : public DoublesTest {
protected:
    void SetUp() override
    {
        DoublesTest::SetUp();
        fakepa::script().devices = {device("card", 8000.0)};
        fakepa::script().defaultInput = 0;
        fakepa::script().defaultOutput = 0;
    }
    void TearDown() override
    {
        releaseBackgroundStream();
        DoublesTest::TearDown();
    }
    static int starts() { return testlog::countOf("Pa_Initialize"); }
    static int ends() { return testlog::countOf("Pa_Terminate"); }
    // A query, a default, a format check and a whole playback.
    static void severalCalls()
    {
        EXPECT_EQ(getdevicecount(), 1);
        EXPECT_EQ(getDefaultOutputSampleRate(), 8000);
        EXPECT_EQ(isFormatSupported(0, 2, 8000, 0), 0);
        const std::vector<float> planar(8, 0.25f);
        EXPECT_EQ(pa_playwav(planar.data(), 8, 1, 0, 8000), 0);
    }
};

TEST_F(HeldStart, WithoutAHoldEachCallStartsAndEndsPortAudio)
{
    severalCalls();
    EXPECT_EQ(starts(), 4);
    EXPECT_EQ(ends(), 4);
}

TEST_F(HeldStart, AHoldSharesTheFirstStartUntilItsRelease)
{
    holdPortAudioStart();
    severalCalls();
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(ends(), 0);
    EXPECT_EQ(fakepa::openBrackets(), 1);
    releasePortAudioStart();
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(fakepa::openBrackets(), 0);
    // After the release, each call has its own start again.
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(ends(), 2);
}

TEST_F(HeldStart, AHoldWithoutACallStartsNothing)
{
    holdPortAudioStart();
    releasePortAudioStart();
    EXPECT_EQ(starts(), 0);
    EXPECT_EQ(ends(), 0);
}

TEST_F(HeldStart, AFailedStartIsNotKeptAndTheNextCallTriesAgain)
{
    fakepa::failCall("Pa_Initialize", paUnanticipatedHostError);
    holdPortAudioStart();
    EXPECT_EQ(getdevicecount(), paNotInitialized); // asked of PortAudio uninitialized
    // The failed query ends its own bracket, as without a hold.
    EXPECT_EQ(ends(), 1);
    EXPECT_EQ(fakepa::openBrackets(), 0);
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(getDefaultOutputDeviceID(), 0);
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(ends(), 1);
    releasePortAudioStart();
    EXPECT_EQ(ends(), 2);
}

TEST_F(HeldStart, HoldsNestAndTheOutermostReleaseEndsTheStart)
{
    holdPortAudioStart();
    holdPortAudioStart();
    EXPECT_EQ(getdevicecount(), 1);
    releasePortAudioStart();
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(fakepa::openBrackets(), 1);
    releasePortAudioStart();
    EXPECT_EQ(fakepa::openBrackets(), 0);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(ends(), 1);
    // A release without a hold changes nothing.
    releasePortAudioStart();
    EXPECT_EQ(ends(), 1);
}

TEST_F(HeldStart, ABackgroundStreamKeepsTheStartUntilItIsCollected)
{
    holdPortAudioStart();
    EXPECT_EQ(getDefaultOutputDeviceID(), 0);
    sonoStreamSetup setup{};
    setup.playSamples = static_cast<float *>(MyHeapAlloc(64 * sizeof(float), "test", __LINE__));
    std::fill_n(setup.playSamples, 64, 0.5f);
    setup.outChannels = 1;
    setup.outDevice = 0;
    setup.inDevice = paNoDevice;
    setup.frames = 64;
    setup.sampleRate = 8000;
    ASSERT_EQ(startBackgroundStream(&setup), 0);
    releasePortAudioStart();
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(ends(), 0);
    EXPECT_EQ(fakepa::openBrackets(), 1);
    // While it runs, a call outside any hold starts PortAudio within the
    // stream's start, as PortAudio's own count allows.
    EXPECT_EQ(getdevicecount(), 1);
    EXPECT_EQ(fakepa::openBrackets(), 1);
    int frames = 0;
    int channels = 0;
    int error = -1;
    sonoStreamReport report{};
    EXPECT_EQ(waitBackgroundStream(&frames, &channels, &report, &error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(fakepa::openBrackets(), 0);
    EXPECT_EQ(starts(), 2);
    EXPECT_EQ(ends(), 2);
}

} // namespace
