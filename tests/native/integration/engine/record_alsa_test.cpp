// Recording on real PortAudio from the ALSA file device: the samples of the
// device's input file come back bit for bit, de-interleaved.
#include "alsa_fixture.hpp"
#include "engine_calls.hpp"
#include "sonocore.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <ostream>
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

sonotest::Recording record(int frames, int channels, int device, int rate = 44100)
{
    return sonotest::record(frames, channels, device, rate);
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
    const sonotest::Recording r = record(3000, 2, plug);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.samples.size(), 6000u);
    const std::vector<float> file = knownFrames(3000, 2);
    // No leading samples: frame 0 of the file is frame 0 of the recording.
    for (std::size_t f = 0; f < 3000; ++f) {
        ASSERT_EQ(r.samples[f], static_cast<double>(file[2 * f])) << "channel 0, frame " << f;
        ASSERT_EQ(r.samples[3000 + f], static_cast<double>(file[2 * f + 1])) << "channel 1, frame " << f;
    }
    EXPECT_EQ(r.samples[0], static_cast<double>(1.7f));
    EXPECT_EQ(r.samples[3000], static_cast<double>(-3.2f));
}

TEST_F(RecordOnFileDevice, OneChannelReadsTheFileInOrder)
{
    const sonotest::Recording r = record(3000, 1, plug);
    ASSERT_EQ(r.code, 0);
    const std::vector<float> file = knownFrames(4096, 2);
    ASSERT_EQ(r.samples.size(), 3000u);
    for (std::size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(r.samples[i], static_cast<double>(file[i])) << i;
    }
}

struct Refused {
    const char *name;
    int frames;
    int channels;
    int device; // kPlug: the plug device
    int code;
};

constexpr int kPlug = -100;

void PrintTo(const Refused &r, std::ostream *os) { *os << r.name; }

class RefusedRecording : public RecordOnFileDevice, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedRecording, EndsInItsCodeWithNoBlockAndLeavesPortAudioUsable)
{
    const Refused &c = GetParam();
    const sonotest::Recording r = record(c.frames, c.channels, c.device == kPlug ? plug : c.device);
    EXPECT_EQ(r.code, c.code);
    EXPECT_FALSE(r.gotBlock);
    // PortAudio is left in a state where the next recording works.
    EXPECT_EQ(record(100, 2, plug).code, 0);
}

// Requests PortAudio refuses, or that cannot fit in memory.
INSTANTIATE_TEST_SUITE_P(
    Requests, RefusedRecording,
    ::testing::Values(Refused{"AllFramesAnIntHolds", 2147483647, 2, kPlug, paInsufficientMemory},
                      Refused{"ABillionFramesOfEight", 1000000000, 8, kPlug, paInsufficientMemory},
                      Refused{"NoChannel", 1000, 0, kPlug, paInvalidChannelCount},
                      Refused{"MinusOneChannel", 1000, -1, kPlug, paInvalidChannelCount},
                      Refused{"NoDevice", 1000, 2, -1, paInvalidDevice},
                      Refused{"DeviceNinetyNine", 1000, 2, 99, paInvalidDevice},
                      Refused{"NoFrame", 0, 2, kPlug, paBadBufferPtr},
                      Refused{"MinusFiveFrames", -5, 2, kPlug, paBadBufferPtr}),
    [](const auto &p) { return std::string(p.param.name); });

} // namespace
