// Which file a name and a depth ask for, what each format refuses, and the
// one scale of integer samples.
#include "file_format.hpp"
#include "sound_file.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// One row of the table. Rows fill it by position, so the order of the fields is part of every row.
// A null refusal marks a row that must be accepted; otherwise the format is not compared, and the
// refused rows leave it 0.
struct FormatCase {
    const char *path;
    int bits;
    int channels;
    int rate;
    // Zero is a real count and not the unknown one: a .flac of 0 frames is refused, while a .wav
    // of 0 frames is accepted as plain WAV.
    long long frames;    // to be written, or sono::kFramesUnknown
    int format;          // expected, when accepted
    const char *refusal; // expected reason, or null
};

class FileFormatChoice : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FileFormatChoice, FollowsTheExtensionAndTheFormatsLimits)
{
    const FormatCase &c = GetParam();
    sono::FileFormat format;
    std::string reason;
    const bool accepted =
        sono::formatForWriting(c.path, c.bits, c.channels, c.rate, c.frames, &format, &reason);
    if (c.refusal == nullptr) {
        // Stops the test here on a refusal, so that format is read only after it has been
        // accepted, and prints the reason given.
        ASSERT_TRUE(accepted) << reason;
        EXPECT_EQ(format.format, c.format);
    } else {
        EXPECT_FALSE(accepted);
        // The whole text is compared, so rewording a message means changing its rows too.
        EXPECT_EQ(reason, c.refusal);
    }
}

// The rows have no names, so a failure shows the row's index from 0, and a row put in the middle
// renumbers those after it. A .wav becomes RF64 when its length is unknown or too large for WAV's
// 32-bit sizes: 200000000 frames of 8 channels at 4 bytes are 6.4 GB. Case does not matter in an
// extension, and a dot in a directory's name does not start one: "dir.wav/take" has none.
INSTANTIATE_TEST_SUITE_P(
    Each, FileFormatChoice,
    ::testing::Values(
        FormatCase{"take.wav", sono::kBitsDefault, 2, 48000, sono::kFramesUnknown,
                   SF_FORMAT_RF64 | SF_FORMAT_PCM_24, nullptr},
        FormatCase{"take.wav", sono::kBitsDefault, 2, 48000, 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, nullptr},
        FormatCase{"take.wav", sono::kBitsFloat, 8, 48000, 200000000, SF_FORMAT_RF64 | SF_FORMAT_FLOAT,
                   nullptr},
        FormatCase{"take.flac", 16, 2, 48000, 0, 0, ".flac cannot hold a sound of no frames"},
        FormatCase{"take.wav", 16, 2, 48000, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr},
        FormatCase{"TAKE.WAV", 16, 2, 48000, sono::kFramesUnknown, SF_FORMAT_RF64 | SF_FORMAT_PCM_16,
                   nullptr},
        FormatCase{"a.b/take.aiff", sono::kBitsFloat, 1, 44100, sono::kFramesUnknown,
                   SF_FORMAT_AIFF | SF_FORMAT_FLOAT, nullptr},
        FormatCase{"take.w64", 32, 2, 48000, sono::kFramesUnknown, SF_FORMAT_W64 | SF_FORMAT_PCM_32, nullptr},
        FormatCase{"take.caf", sono::kBitsDefault, 2, 48000, sono::kFramesUnknown,
                   SF_FORMAT_CAF | SF_FORMAT_PCM_24, nullptr},
        FormatCase{"take.flac", 8, 8, 48000, sono::kFramesUnknown, SF_FORMAT_FLAC | SF_FORMAT_PCM_S8,
                   nullptr},
        FormatCase{"take.opus", sono::kBitsDefault, 2, 24000, sono::kFramesUnknown,
                   SF_FORMAT_OGG | SF_FORMAT_OPUS, nullptr},
        FormatCase{"take.wav", 8, 2, 48000, sono::kFramesUnknown, 0,
                   ".wav takes 24, 16, 32 or \"float\" bits, not 8"},
        FormatCase{"take.flac", sono::kBitsFloat, 2, 48000, sono::kFramesUnknown, 0,
                   ".flac takes 24, 16 or 8 bits, not \"float\""},
        FormatCase{"take.flac", 24, 9, 48000, sono::kFramesUnknown, 0,
                   ".flac holds at most 8 channels, not 9"},
        FormatCase{"take.ogg", 16, 2, 48000, sono::kFramesUnknown, 0,
                   ".ogg has no bit depth; leave \"bits\" out"},
        FormatCase{"take.opus", sono::kBitsDefault, 2, 44100, sono::kFramesUnknown, 0,
                   ".opus takes 8, 12, 16, 24 or 48 kHz, not 44100 Hz"},
        FormatCase{"take.wav", 24, 0, 48000, sono::kFramesUnknown, 0,
                   "a file needs 1 channel at least, not 0"},
        FormatCase{
            "take.xyz", 24, 2, 48000, sono::kFramesUnknown, 0,
            "unknown extension \".xyz\"; the extensions are .wav, .w64, .aiff, .caf, .flac, .ogg, .opus "
            "and .mp3"},
        FormatCase{"dir.wav/take", 24, 2, 48000, sono::kFramesUnknown, 0,
                   "no extension; the extensions are .wav, .w64, .aiff, .caf, .flac, .ogg, .opus and .mp3"}));

// Full scale is 2^(bits - 1) steps: at 16 bits 0.5 gives 16384, while 1.0 would give 32768 and is
// clipped to 32767. At 8 bits -3.0 would give -384 and is clipped to -128. NaN becomes 0.
TEST(IntegerSamples, AreRoundedAtOneScaleAndClippedToTheirRange)
{
    struct Case {
        double x;
        int bits;
        double step; // the expected step count
    };
    // The divisors are powers of two, so 2.5 / 32768 scales back to exactly 2.5 and the halves
    // really test the tie.
    const Case cases[] = {
        {0.5, 16, 16384},
        {-1.0, 16, -32768},
        {1.0, 16, 32767},
        {3.0, 24, 8388607},
        {-3.0, 8, -128},
        {0.4 / 32768, 16, 0},
        {0.6 / 32768, 16, 1},
        {-0.6 / 32768, 16, -1},
        {std::nan(""), 24, 0},
        {1.0, 32, 2147483647.0},
        {-1.0, 32, -2147483648.0},
        // Exact halves go away from zero, as Scilab's round() does (to even
        // would give 0, 2, 0, -2 and 2, -2).
        {0.5 / 32768, 16, 1},
        {2.5 / 32768, 16, 3},
        {-0.5 / 32768, 16, -1},
        {-2.5 / 32768, 16, -3},
        {2.5 / 8388608, 24, 3},
        {-2.5 / 2147483648.0, 32, -3},
    };
    for (const Case &c : cases) {
        // The result is expected in the top bits of a 32-bit integer, whatever the depth: step
        // 16384 at 16 bits is 16384 * 2^16 = 1073741824, and at 32 bits the factor is 1. A double
        // holds each of these values exactly, so plain equality is enough.
        EXPECT_EQ(static_cast<double>(sono::quantised(c.x, c.bits)), std::ldexp(c.step, 32 - c.bits))
            << c.x << " at " << c.bits << " bits";
    }
}

} // namespace
