// Which sound file a name and a bit depth ask for: the format from the
// file's extension, its sample type from the bits, and the checks that the
// format's limits ask before a file is opened for writing.
#ifndef SONO_FILE_FORMAT_HPP
#define SONO_FILE_FORMAT_HPP

#include <string>

namespace sono {

// The bits a caller may ask for beside 8, 16, 24 and 32.
constexpr int kBitsDefault = 0; // the format's first
constexpr int kBitsFloat = -1;  // 32-bit float samples

struct FileFormat {
    int format = 0; // libsndfile's SF_FORMAT_* major | subtype
    // Bits of an integer sample type; 0 for float samples and for the
    // compressed formats, whose encoders take floats.
    int integerBits = 0;
    bool headerUpdates = false; // a header that tells the frames, brought up to date as they are written
};

// A length not known before the file is written (a recording until stopped).
constexpr long long kFramesUnknown = -1;

// The format of `path` for writing `frames` frames (or kFramesUnknown) of
// `channels` channels at `sampleRate` with `bits`; false with the reason (a
// sentence without the file's name, "unknown extension \".xyz\"; the
// extensions are ...") otherwise. A .wav is a plain WAV where its length is
// known to fit one (which every reader takes), else RF64 that stays WAV
// until it passes 4 GB.
bool formatForWriting(const std::string &path, int bits, int channels, int sampleRate, long long frames,
                      FileFormat *format, std::string *reason);

} // namespace sono

#endif
