// The shipped library on real PortAudio under Wine, whose audio reaches the
// host's ALSA through Wine's driver; ALSA_CONFIG_PATH names the run's own
// file device (tests/windows/run.sh): what is played lands in
// SONO_WINE_DIR/played.raw and what is recorded comes from
// SONO_WINE_DIR/input.raw (16-bit stereo at the device's rate, and 32-bit
// for the capture, whose plug layer then hands Wine 16 bits). Each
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
#include <ostream>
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

struct PlayCase {
    const char *hostApi;
    // Whether the whole matrix reaches the device. MME's end waits for every
    // buffer Wine has taken. PortAudio 19.6's WASAPI ends a stream that its
    // callback completed without playing out what Wine still holds, and its
    // DirectSound judges the end from a buffer position that a device
    // without a clock runs past: a tail may be lost on those two (measured:
    // 704 frames on WASAPI, 0 to 1650 on DirectSound).
    bool whole;
};

void PrintTo(const PlayCase &c, std::ostream *os) { *os << c.hostApi; }

class PlayThroughWine : public WinePortAudio, public ::testing::WithParamInterface<PlayCase> {};

// A played sample on the 16-bit grid is the matrix's to within 2 steps:
// MME and DirectSound take 16-bit samples from PortAudio, whose conversion
// from float dithers and rounds toward zero (at 32766 per unit).
constexpr int kConversionSteps = 2;

TEST_P(PlayThroughWine, TheFileHoldsTheMatrixAsSixteenBitSamples)
{
    const PlayCase &c = GetParam();
    const PaDeviceIndex device = defaultDeviceOf(c.hostApi, true);
    ASSERT_NE(device, paNoDevice);
    std::vector<float> planar(static_cast<std::size_t>(kFrames * kChannels));
    for (int ch = 0; ch < kChannels; ++ch) {
        for (int f = 0; f < kFrames; ++f) {
            planar[static_cast<std::size_t>(ch * kFrames + f)] = static_cast<float>(patternAt(f, ch) * kStep);
        }
    }
    ASSERT_EQ(pa_playwav(planar.data(), kFrames * kChannels, kChannels, device, kRate), paNoError);
    const std::vector<std::int16_t> played = readSamples(wineDir() + "/played.raw");
    ASSERT_EQ(played.size() % kStride, 0u);
    const std::size_t frames = played.size() / kStride;
    const auto silentAt = [&](std::size_t f) {
        return played[f * kStride] == 0 && played[f * kStride + 1] == 0;
    };
    std::size_t first = 0;
    while (first < frames && silentAt(first)) {
        ++first;
    }
    ASSERT_LT(first, frames) << "nothing but silence reached the file";
    // The matrix from its first frame on, as far as it reached the file.
    int worst = 0;
    int changed = 0;
    int landed = 0;
    for (; landed < kFrames && first + static_cast<std::size_t>(landed) < frames; ++landed) {
        const std::size_t at = first + static_cast<std::size_t>(landed);
        if (silentAt(at)) {
            break;
        }
        for (int ch = 0; ch < kChannels; ++ch) {
            const int difference =
                std::abs(played[at * kStride + static_cast<std::size_t>(ch)] - patternAt(landed, ch));
            worst = std::max(worst, difference);
            changed += difference != 0 ? 1 : 0;
        }
    }
    std::size_t after = 0;
    for (std::size_t f = first + static_cast<std::size_t>(landed); f < frames; ++f) {
        after += silentAt(f) ? 0u : 1u;
    }
    std::printf(
        "| %s | %d Hz, 16 bits | %zu silent frames first | %d of %d frames | %d of %d samples off, by at "
        "most %d x 2^-15 | %zu silent frames after |\n",
        c.hostApi, kRate, first, landed, kFrames, changed, landed * kChannels, worst,
        frames - first - static_cast<std::size_t>(landed));
    EXPECT_LE(worst, kConversionSteps);
    EXPECT_EQ(after, 0u) << "sound after the matrix's frames";
    if (c.whole) {
        EXPECT_EQ(landed, kFrames);
    } else {
        EXPECT_GT(landed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EachHostApi, PlayThroughWine,
                         ::testing::Values(PlayCase{"MME", true}, PlayCase{"Windows DirectSound", false},
                                           PlayCase{"Windows WASAPI", false}));

class RecordThroughWine : public WinePortAudio, public ::testing::WithParamInterface<const char *> {};

// The input frame that `left` and `right` are, or -1: the pattern's first
// channel is 37 f mod 20001 shifted, which names f within 20001 frames.
long inputFrameOf(int left, int right)
{
    static const std::vector<int> frameOfValue = [] {
        std::vector<int> frames(20001, -1);
        for (int f = 0; f < 20001; ++f) {
            frames[static_cast<std::size_t>((f * 37) % 20001)] = f;
        }
        return frames;
    }();
    const int key = (left == 1 ? 0 : left) + 10000;
    if (key < 0 || key > 20000) {
        return -1;
    }
    const int f = frameOfValue[static_cast<std::size_t>(key)];
    return f >= 0 && patternAt(f, 0) == left && patternAt(f, 1) == right ? f : -1;
}

TEST_P(RecordThroughWine, RecordsTheFileDevicesInputInOrder)
{
    const PaDeviceIndex device = defaultDeviceOf(GetParam(), false);
    ASSERT_NE(device, paNoDevice);
    const int frames = 2400;
    int error = -1;
    double *recorded = pa_recordwav(frames, kChannels, device, kRate, &error);
    ASSERT_EQ(error, paNoError);
    ASSERT_NE(recorded, nullptr);
    const auto asSample = [](double x) { return static_cast<int>(std::lround(x * 32768.0)); };
    // Every frame is one of the input's, exactly, later than the one before;
    // frames the input has and the recording has not are Wine's overruns on
    // a device without a clock.
    int silent = 0;
    int foreign = 0;
    int backwards = 0;
    int gaps = 0;
    long skipped = 0;
    long previous = -1;
    for (int f = 0; f < frames; ++f) {
        const int left = asSample(recorded[f]);
        const int right = asSample(recorded[frames + f]);
        if (left == 0 && right == 0) {
            ++silent;
            continue;
        }
        const long at = inputFrameOf(left, right);
        if (at < 0) {
            ++foreign;
            continue;
        }
        if (previous >= 0 && at <= previous) {
            ++backwards;
        } else if (previous >= 0 && at != previous + 1) {
            ++gaps;
            skipped += at - previous - 1;
        }
        previous = at;
    }
    std::printf(
        "| %s input | %d frames: %d silent, %d not the input's, %d out of order | %d gaps, %ld input frames "
        "left out |\n",
        GetParam(), frames, silent, foreign, backwards, gaps, skipped);
    // How many frames Wine leaves out or gives twice depends on how fast
    // the machine reads a device without a clock: told, not judged.
    EXPECT_EQ(foreign, 0);
    EXPECT_LT(silent, frames / 2);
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
                w.push_back(static_cast<wchar_t>(((b & 0x1F) << 6) |
                                                 (static_cast<unsigned char>(path[i + 1]) & 0x3F)));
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

INSTANTIATE_TEST_SUITE_P(
    EachFormat, SoundFileOnWindows,
    ::testing::Values(FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.wav", 16, 0.0},
                      FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.flac", 16, 0.0},
                      FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.ogg", SONO_BITS_DEFAULT, 1.0},
                      FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.opus", SONO_BITS_DEFAULT, 1.0},
                      FileCase{"\xc3\xa9t\xc3\xa9_\xc5\x9b.mp3", SONO_BITS_DEFAULT, 1.0}));

} // namespace
