// Recording on real PortAudio from the ALSA file device: the samples of the
// device's input file come back bit for bit, de-interleaved.
#include "alsa_fixture.hpp"
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// PortAudio's index of the device named `name`, in a bracket of the test's own.
int deviceNamed(const std::string &name)
{
    EXPECT_EQ(Pa_Initialize(), paNoError);
    int found = -1;
    for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo *info = Pa_GetDeviceInfo(i);
        if (info != nullptr && name == info->name) {
            found = i;
        }
    }
    Pa_Terminate();
    return found;
}

// Interleaved frames: channel 0 starts at 1.7, channel 1 at -3.2; every
// sample distinct, so that a shift or a swap shows.
std::vector<float> knownFrames(int frames, int channels)
{
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f) {
        samples.push_back(1.7f + static_cast<float>(f) / 1024.0f);
        if (channels > 1) {
            samples.push_back(-3.2f - static_cast<float>(f) / 1024.0f);
        }
    }
    return samples;
}

struct Recorded {
    int error = 0;
    std::vector<double> values;
};

Recorded record(int frames, int channels, int device, int rate = 44100)
{
    Recorded r;
    r.error = 12345;
    double *y = pa_recordwav(frames, channels, device, rate, &r.error);
    if (y != nullptr) {
        r.values.assign(y, y + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
        MyHeapFree(y, "test", __LINE__);
    }
    return r;
}

class RecordOnFileDevice : public ::testing::Test {
protected:
    // More frames in the file than any test records, so that nothing reads
    // the device's stale data past the end.
    sonotest::AlsaFileDevice devices{knownFrames(4096, 2)};
    int plug = deviceNamed("default");
};

TEST_F(RecordOnFileDevice, TheDefaultInputIsThePlugDevice)
{
    EXPECT_GE(plug, 0);
    EXPECT_EQ(getDefaultInputDeviceID(), plug);
}

TEST_F(RecordOnFileDevice, TwoChannelsComeBackPlanarBitForBit)
{
    const Recorded r = record(3000, 2, plug);
    ASSERT_EQ(r.error, 0);
    ASSERT_EQ(r.values.size(), 6000u);
    const std::vector<float> file = knownFrames(3000, 2);
    // No leading samples: frame 0 of the file is frame 0 of the recording.
    for (std::size_t f = 0; f < 3000; ++f) {
        ASSERT_EQ(r.values[f], static_cast<double>(file[2 * f])) << "channel 0, frame " << f;
        ASSERT_EQ(r.values[3000 + f], static_cast<double>(file[2 * f + 1])) << "channel 1, frame " << f;
    }
    EXPECT_EQ(r.values[0], static_cast<double>(1.7f));
    EXPECT_EQ(r.values[3000], static_cast<double>(-3.2f));
}

TEST_F(RecordOnFileDevice, OneChannelReadsTheFileInOrder)
{
    const Recorded r = record(3000, 1, plug);
    ASSERT_EQ(r.error, 0);
    const std::vector<float> file = knownFrames(4096, 2);
    ASSERT_EQ(r.values.size(), 3000u);
    for (std::size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(r.values[i], static_cast<double>(file[i])) << i;
    }
}

TEST_F(RecordOnFileDevice, RequestsPortAudioRefusesOrThatCannotFitEndInItsCode)
{
    struct Case {
        int frames;
        int channels;
        int device;
        int rate;
        int code;
    };
    const Case cases[] = {
        {2147483647, 2, plug, 44100, paInsufficientMemory},
        {1000000000, 8, plug, 44100, paInsufficientMemory},
        {1000, 0, plug, 44100, paInvalidChannelCount},
        {1000, -1, plug, 44100, paInvalidChannelCount},
        {1000, 2, -1, 44100, paInvalidDevice},
        {1000, 2, 99, 44100, paInvalidDevice},
        {0, 2, plug, 44100, paBadBufferPtr},
        {-5, 2, plug, 44100, paBadBufferPtr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames, " + std::to_string(c.channels) + " channels, device " +
                     std::to_string(c.device));
        const Recorded r = record(c.frames, c.channels, c.device, c.rate);
        EXPECT_EQ(r.error, c.code);
        EXPECT_TRUE(r.values.empty());
    }
    // PortAudio is left in a state where the next recording works.
    EXPECT_EQ(record(100, 2, plug).error, 0);
}

} // namespace
