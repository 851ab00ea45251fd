// The shipped library on real PortAudio under Wine, whose audio reaches the
// host's ALSA through Wine's driver; ALSA_CONFIG_PATH names the run's own
// file device (tests/windows/run.sh): what is played lands in
// SONO_WINE_DIR/played.raw and what is recorded comes from
// SONO_WINE_DIR/input.raw, both 16-bit stereo at the device's rate. Each
// play prints a row of what Wine's path changed in the matrix.
#include "sonocore.h"
#include "sonohost.h"

#include <gtest/gtest.h>
#include <portaudio.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Wine's mixer runs at this rate: a stream at it is not resampled.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr std::size_t kStride = 2; // samples per frame, for indexing
constexpr int kFrames = 4800;
constexpr double kStep = 1.0 / 32768.0;

std::string wineDir()
{
    const char *dir = std::getenv("SONO_WINE_DIR");
    return dir != nullptr ? dir : ".";
}

std::vector<std::int16_t> readSamples(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return samples;
}

// A value on the 16-bit grid, never 0, distinct from its neighbours.
std::int16_t patternAt(int frame, int channel)
{
    const int value = (frame * 37 + channel * 1001) % 20001 - 10000;
    return static_cast<std::int16_t>(value == 0 ? 1 : value);
}

// The host API named `name` and its default device in `output` direction.
PaDeviceIndex defaultDeviceOf(const char *name, bool output)
{
    for (PaHostApiIndex h = 0; h < Pa_GetHostApiCount(); ++h) {
        const PaHostApiInfo *api = Pa_GetHostApiInfo(h);
        if (api != nullptr && std::string(api->name) == name) {
            return output ? api->defaultOutputDevice : api->defaultInputDevice;
        }
    }
    return paNoDevice;
}

class WinePortAudio : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Pa_Initialize(), paNoError); }
    void TearDown() override { Pa_Terminate(); }
};

TEST_F(WinePortAudio, ListsMmeDirectSoundAndWasapiButNoKernelStreaming)
{
    std::vector<std::string> withDevices;
    for (PaHostApiIndex h = 0; h < Pa_GetHostApiCount(); ++h) {
        const PaHostApiInfo *api = Pa_GetHostApiInfo(h);
        if (api->deviceCount > 0) {
            withDevices.emplace_back(api->name);
        }
    }
    EXPECT_EQ(withDevices, (std::vector<std::string>{"MME", "Windows DirectSound", "Windows WASAPI"}));
    // Built in, but Wine has no kernel streaming.
    EXPECT_NE(Pa_HostApiTypeIdToHostApiIndex(paWDMKS), paHostApiNotFound);
    const PaHostApiInfo *ks = Pa_GetHostApiInfo(Pa_HostApiTypeIdToHostApiIndex(paWDMKS));
    ASSERT_NE(ks, nullptr);
    EXPECT_EQ(ks->deviceCount, 0);
}

class PlayThroughWine : public WinePortAudio, public ::testing::WithParamInterface<const char *> {};

TEST_P(PlayThroughWine, TheFileHoldsTheMatrixAsSixteenBitSamples)
{
    const PaDeviceIndex device = defaultDeviceOf(GetParam(), true);
    ASSERT_NE(device, paNoDevice);
    std::vector<float> planar(static_cast<std::size_t>(kFrames * kChannels));
    for (int c = 0; c < kChannels; ++c) {
        for (int f = 0; f < kFrames; ++f) {
            planar[static_cast<std::size_t>(c * kFrames + f)] = static_cast<float>(patternAt(f, c) * kStep);
        }
    }
    ASSERT_EQ(pa_playwav(planar.data(), kFrames * kChannels, kChannels, device, kRate), paNoError);
    const std::vector<std::int16_t> played = readSamples(wineDir() + "/played.raw");
    ASSERT_EQ(played.size() % kStride, 0u);
    const std::size_t frames = played.size() / kStride;
    std::size_t first = 0;
    while (first < frames && played[first * kStride] == 0 && played[first * kStride + 1] == 0) {
        ++first;
    }
    ASSERT_LT(first, frames) << "nothing but silence reached the file";
    ASSERT_GE(frames - first, static_cast<std::size_t>(kFrames)) << "the file holds a part of the matrix";
    int worst = 0;
    int changed = 0;
    for (int f = 0; f < kFrames; ++f) {
        for (int c = 0; c < kChannels; ++c) {
            const int got = played[(first + static_cast<std::size_t>(f)) * kStride + static_cast<std::size_t>(c)];
            const int difference = std::abs(got - patternAt(f, c));
            worst = std::max(worst, difference);
            changed += difference != 0 ? 1 : 0;
        }
    }
    std::size_t trailing = 0;
    for (std::size_t f = first + static_cast<std::size_t>(kFrames); f < frames; ++f) {
        trailing += played[f * kStride] == 0 && played[f * kStride + 1] == 0 ? 1u : 0u;
    }
    std::printf("| %s | %d Hz | %zu frames of silence before | %zu frames after (%zu silent) | %d of %d samples "
                "changed, by at most %d x 2^-15 |\n",
                GetParam(), kRate, first, frames - first - static_cast<std::size_t>(kFrames), trailing, changed, kFrames * kChannels, worst);
    EXPECT_LE(worst, 1) << "beyond 2^-15";
}

INSTANTIATE_TEST_SUITE_P(EachHostApi, PlayThroughWine,
                         ::testing::Values("MME", "Windows DirectSound", "Windows WASAPI"));

class RecordThroughWine : public WinePortAudio, public ::testing::WithParamInterface<const char *> {};

TEST_P(RecordThroughWine, RecordsWhatTheFileDeviceHolds)
{
    const PaDeviceIndex device = defaultDeviceOf(GetParam(), false);
    ASSERT_NE(device, paNoDevice);
    const std::vector<std::int16_t> input = readSamples(wineDir() + "/input.raw");
    ASSERT_GT(input.size(), 0u);
    const int frames = 2400;
    int error = -1;
    double *recorded = pa_recordwav(frames, kChannels, device, kRate, &error);
    ASSERT_EQ(error, paNoError);
    ASSERT_NE(recorded, nullptr);
    // Where the recording begins in the input: its first frame that is not
    // silence (Wine may start with some).
    int start = 0;
    while (start < frames && recorded[start] == 0.0 && recorded[frames + start] == 0.0) {
        ++start;
    }
    ASSERT_LT(start, frames) << "the recording is silent";
    const auto asSample = [](double x) { return static_cast<int>(std::lround(x * 32768.0)); };
    std::size_t offset = 0;
    const std::size_t inputFrames = input.size() / kStride;
    while (offset < inputFrames && !(input[offset * kStride] == asSample(recorded[start]) &&
                                     input[offset * kStride + 1] == asSample(recorded[frames + start]))) {
        ++offset;
    }
    ASSERT_LT(offset, inputFrames) << "the recording's first frame is nowhere in the input";
    int mismatches = 0;
    for (int f = start; f < frames && offset + static_cast<std::size_t>(f - start) < inputFrames; ++f) {
        const std::size_t i = (offset + static_cast<std::size_t>(f - start)) * kStride;
        mismatches += input[i] != asSample(recorded[f]) || input[i + 1] != asSample(recorded[frames + f]) ? 1 : 0;
    }
    std::printf("| %s input | %d frames of silence first | then input frames from %zu on | %d frames differ |\n",
                GetParam(), start, offset, mismatches);
    EXPECT_EQ(mismatches, 0);
    MyHeapFree(recorded, "portaudio_wine_test", __LINE__);
}

INSTANTIATE_TEST_SUITE_P(EachHostApi, RecordThroughWine,
                         ::testing::Values("MME", "Windows DirectSound", "Windows WASAPI"));

double *intoVector(void *context, int frames, int channels)
{
    auto *block = static_cast<std::vector<double> *>(context);
    block->assign(static_cast<std::size_t>(frames * channels), 0.0);
    return block->data();
}

struct FileCase {
    const char *name; // UTF-8, with characters outside any ANSI code page
    int bits;
    double tolerance;
};

class SoundFileOnWindows : public ::testing::TestWithParam<FileCase> {};

TEST_P(SoundFileOnWindows, RoundTripsUnderItsUnicodeName)
{
    const FileCase &c = GetParam();
    const std::string path = wineDir() + "/" + c.name;
    std::vector<double> planar(2 * 1000);
    for (std::size_t i = 0; i < planar.size(); ++i) {
        planar[i] = static_cast<double>(patternAt(static_cast<int>(i), 0)) * kStep;
    }
    char *message = nullptr;
    ASSERT_EQ(writeSoundFile(path.c_str(), planar.data(), 1000, 2, kRate, c.bits, &message), 0)
        << (message != nullptr ? message : "");
    std::vector<double> back;
    sonoSoundFileInfo info{};
    ASSERT_EQ(readSoundFile(path.c_str(), 1, -1, intoVector, &back, &info, &message), 0)
        << (message != nullptr ? message : "");
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, kRate);
    ASSERT_GE(back.size(), planar.size());
    if (c.tolerance == 0.0) {
        ASSERT_EQ(info.frames, 1000);
        for (std::size_t i = 0; i < planar.size(); ++i) {
            ASSERT_EQ(back[i], planar[i]) << i;
        }
    }
    // The name on disk is the Unicode one, not a code page's approximation.
    const std::wstring wide = [&] {
        std::wstring w;
        for (std::size_t i = 0; i < path.size();) {
            const auto b = static_cast<unsigned char>(path[i]);
            if (b < 0x80) {
                w.push_back(static_cast<wchar_t>(b));
                i += 1;
            } else {
                w.push_back(static_cast<wchar_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(path[i + 1]) & 0x3F)));
                i += 2;
            }
        }
        return w;
    }();
    FILE *file = _wfopen(wide.c_str(), L"rb");
    EXPECT_NE(file, nullptr) << "no file under the Unicode name";
    if (file != nullptr) {
        std::fclose(file);
    }
    std::printf("| %s | %s, %s |\n", c.name, info.format, info.subtype);
}

INSTANTIATE_TEST_SUITE_P(EachFormat, SoundFileOnWindows,
                         ::testing::Values(FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.wav", 16, 0.0},
                                           FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.flac", 16, 0.0},
                                           FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.ogg", SONO_BITS_DEFAULT, 1.0},
                                           FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.opus", SONO_BITS_DEFAULT, 1.0},
                                           FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.mp3", SONO_BITS_DEFAULT, 1.0}));

} // namespace
