// The library's queries against real PortAudio on real (virtual) devices.
#include "alsa_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <string>

namespace {

struct PortAudioView {
    int count;
    int defaultInput;
    int defaultOutput;
};

// What PortAudio itself says, in a bracket of the test's own.
PortAudioView askPortAudio()
{
    EXPECT_EQ(Pa_Initialize(), paNoError);
    // The three values are plain numbers, read left to right while PortAudio is initialized, so
    // they stay good after Pa_Terminate().
    PortAudioView view{Pa_GetDeviceCount(), Pa_GetDefaultInputDevice(), Pa_GetDefaultOutputDevice()};
    Pa_Terminate();
    return view;
}

TEST(QueriesOnAlsa, AgreeWithPortAudio)
{
    sonotest::AlsaFileDevice devices;
    const PortAudioView expected = askPortAudio();
    // Guards the comparisons below: if the fixture were not in effect, both sides could agree on
    // the wrong devices.
    EXPECT_EQ(expected.count, 2);
    EXPECT_EQ(getdevicecount(), expected.count);
    EXPECT_EQ(getDefaultInputDeviceID(), expected.defaultInput);
    EXPECT_EQ(getDefaultOutputDeviceID(), expected.defaultOutput);
    EXPECT_GE(expected.defaultOutput, 0);
    EXPECT_GT(getDefaultOutputSampleRate(), 0);
}

TEST(QueriesOnAlsa, NoDevicesAtAll)
{
    sonotest::NoDevices none;
    EXPECT_EQ(getdevicecount(), 0);
    // Having no device is an answer here and not an error: the count and the rate are 0, the
    // default devices paNoDevice.
    EXPECT_EQ(getDefaultInputDeviceID(), paNoDevice);
    EXPECT_EQ(getDefaultOutputDeviceID(), paNoDevice);
    EXPECT_EQ(getDefaultOutputSampleRate(), 0);
}

TEST(QueriesOnAlsa, VersionIsTheInstalledPortAudios)
{
    // Pa_GetVersion() and Pa_GetVersionText() need no Pa_Initialize(), so this test has no fixture
    // and no bracket.
    EXPECT_EQ(getversion(), Pa_GetVersion());
    char *text = getversiontxt();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, Pa_GetVersionText());
    // The returned text is the caller's to release, unlike the one from Pa_GetVersionText(), which
    // PortAudio keeps.
    MyHeapFree(text, "test", __LINE__);
    char *error = pa_geterror(paInvalidSampleRate);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, "Invalid sample rate");
    MyHeapFree(error, "test", __LINE__);
}

} // namespace
