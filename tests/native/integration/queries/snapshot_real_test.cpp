// The one-bracket snapshots and the format check on real PortAudio, compared
// with PortAudio's own records in the same environment.
#include "alsa_fixture.hpp"
#include "jack_fixture.hpp"
#include "sonocore.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <string>
#include <vector>

namespace {

// PortAudio's own view, read in a bracket of the test's own.
struct Expected {
    // One vector per column, as in the library's tables: the same index in the first five vectors
    // is one device, in the last five one host API.
    std::vector<std::string> names;
    std::vector<std::string> deviceHostApis;
    std::vector<int> maxIn;
    std::vector<int> maxOut;
    std::vector<double> rates;
    std::vector<std::string> apiNames;
    std::vector<int> apiTypes;
    std::vector<int> apiCounts;
    std::vector<int> apiInputs;
    std::vector<int> apiOutputs;
};

// Names are copied into strings because PortAudio's records are gone after Pa_Terminate(), and the
// library's tables are read only after that.
Expected portAudiosView()
{
    Expected e;
    EXPECT_EQ(Pa_Initialize(), paNoError);
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        e.names.emplace_back(info->name);
        // A device's record holds just the index of its host API, so the name has to be looked up.
        e.deviceHostApis.emplace_back(Pa_GetHostApiInfo(info->hostApi)->name);
        e.maxIn.push_back(info->maxInputChannels);
        e.maxOut.push_back(info->maxOutputChannels);
        e.rates.push_back(info->defaultSampleRate);
    }
    for (PaHostApiIndex i = 0; i < Pa_GetHostApiCount(); ++i) {
        const PaHostApiInfo *api = Pa_GetHostApiInfo(i);
        e.apiNames.emplace_back(api->name);
        e.apiTypes.push_back(api->type);
        e.apiCounts.push_back(api->deviceCount);
        // A host API without a default device has paNoDevice here, and the snapshot must carry the
        // same value.
        e.apiInputs.push_back(api->defaultInputDevice);
        e.apiOutputs.push_back(api->defaultOutputDevice);
    }
    Pa_Terminate();
    return e;
}

template <typename T>
std::vector<T> column(const T *values, int count)
{
    return std::vector<T>(values, values + count);
}

// Chosen over the template for a char ** argument. The template would give a vector of pointers,
// which could not be compared with the expected names by their text.
std::vector<std::string> column(char **values, int count)
{
    return std::vector<std::string>(values, values + count);
}

// Each table is filled, compared and released before the next one is fetched. The structs are not
// initialized here, so the library's calls have to set the fields that are read.
void expectSnapshotsAgreeWith(const Expected &e)
{
    sonoDeviceTable t;
    getDeviceTable(&t);
    // Must come before the columns are compared, since column() reads `count` elements from each
    // array and relies on that number.
    ASSERT_EQ(static_cast<std::size_t>(t.count), e.names.size());
    EXPECT_EQ(column(t.names, t.count), e.names);
    EXPECT_EQ(column(t.hostApiNames, t.count), e.deviceHostApis);
    EXPECT_EQ(column(t.maxInputChannels, t.count), e.maxIn);
    EXPECT_EQ(column(t.maxOutputChannels, t.count), e.maxOut);
    EXPECT_EQ(column(t.defaultSampleRates, t.count), e.rates);
    // One call gives back the whole table; the column() copies are gone by then, and `t` is not
    // read again.
    releaseDeviceTable(&t);

    sonoHostApiTable a;
    getHostApiTable(&a);
    ASSERT_EQ(static_cast<std::size_t>(a.count), e.apiNames.size());
    EXPECT_EQ(column(a.names, a.count), e.apiNames);
    EXPECT_EQ(column(a.types, a.count), e.apiTypes);
    EXPECT_EQ(column(a.deviceCounts, a.count), e.apiCounts);
    EXPECT_EQ(column(a.defaultInputDevices, a.count), e.apiInputs);
    EXPECT_EQ(column(a.defaultOutputDevices, a.count), e.apiOutputs);
    releaseHostApiTable(&a);
}

TEST(SnapshotsOnRealPortAudio, AlsaFileDevices)
{
    sonotest::AlsaFileDevice devices;
    const Expected e = portAudiosView();
    // The order matters as well as the names: it makes "default" device 1, which the format check
    // below asks about, and leaves 7 outside the list.
    ASSERT_EQ(e.names, (std::vector<std::string>{"filedev", "default"}));
    expectSnapshotsAgreeWith(e);
    // The file device takes any channel count its plug layer converts.
    EXPECT_EQ(isFormatSupported(1, 2, 44100, 0), 0);
    EXPECT_EQ(isFormatSupported(7, 2, 44100, 0), paInvalidDevice);
}

TEST(SnapshotsOnRealPortAudio, AlsaAndAJackDummyServer)
{
    sonotest::AlsaFileDevice devices;
    sonotest::JackDummyServer jack(48000, "snap");
    // Checked first, so that a server that is not running is not mistaken for a PortAudio without
    // JACK.
    ASSERT_TRUE(jack.running());
    const Expected e = portAudiosView();
    bool sawJack = false;
    for (const std::string &api : e.apiNames) {
        // The name is that of PortAudio's host API, not of a device; one match is enough.
        sawJack = sawJack || api == "JACK Audio Connection Kit";
    }
    EXPECT_TRUE(sawJack) << "PortAudio lists no JACK host API";
    expectSnapshotsAgreeWith(e);

    // JACK runs at its server's rate only.
    const int device = sonotest::jackDeviceIndex();
    ASSERT_NE(device, paNoDevice);
    EXPECT_EQ(isFormatSupported(device, 2, 48000, 0), 0);
    EXPECT_EQ(isFormatSupported(device, 2, 48000, 1), 0);
    // Each refusal changes one thing from the accepted request of two channels at 48000: here the
    // rate, next the channel count. That shows which of them PortAudio objects to.
    EXPECT_EQ(isFormatSupported(device, 2, 44100, 0), paInvalidSampleRate);
    EXPECT_EQ(isFormatSupported(device, 3, 48000, 0), paInvalidChannelCount);
}

TEST(SnapshotsOnRealPortAudio, NoDevices)
{
    sonotest::NoDevices none;
    const Expected e = portAudiosView();
    ASSERT_TRUE(e.names.empty());
    // Host APIs can be listed even without devices, so the second table is still compared with
    // what PortAudio reports.
    expectSnapshotsAgreeWith(e);
}

} // namespace
