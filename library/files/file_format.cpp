/*
 * Turns a path, a bit depth and the sound's dimensions into a libsndfile format, driven by a table
 * with one row for each extension. formatForWriting() finds the row, then checks bits, channels,
 * rate and length in that order; the first check to fail sets the reason and leaves the caller's
 * format untouched. Only a .wav whose length is known changes its container, from RF64 to plain
 * WAV.
 */
#include "file_format.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>

namespace sono {

namespace {

struct Container {
    const char *extension;
    int major;                       // SF_FORMAT_*, with the subtype for the compressed ones
    std::initializer_list<int> bits; // allowed, the default first; empty: compressed
    // Handed on to the caller in FileFormat; false for FLAC as well as for the compressed formats.
    bool headerUpdates;
};

const Container kContainers[] = {
    // A .wav is written as RF64 that stays WAV until it passes 4 GB.
    {".wav", SF_FORMAT_RF64, {24, 16, 32, kBitsFloat}, true},
    {".w64", SF_FORMAT_W64, {24, 16, 32, kBitsFloat}, true},
    {".aiff", SF_FORMAT_AIFF, {24, 16, 32, kBitsFloat}, true},
    {".caf", SF_FORMAT_CAF, {24, 16, 32, kBitsFloat}, true},
    {".flac", SF_FORMAT_FLAC, {24, 16, 8}, false},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, {}, false},
    {".opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, {}, false},
    {".mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, {}, false},
};

std::string extensionOf(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "a.b/take" the dot is at 1 and the
    // slash at 3, so the path has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string extension = path.substr(dot);
    // Lower case, so that "Take.WAV" finds the ".wav" row. The lambda takes unsigned char because
    // tolower is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::string bitsText(int bits) { return bits == kBitsFloat ? "\"float\"" : std::to_string(bits); }

std::string listOf(std::initializer_list<int> bits)
{
    std::string text;
    std::size_t i = 0;
    for (const int b : bits) {
        // {24, 16, 8} gives "24, 16 or 8": " or " goes before the last entry, a comma before the
        // others but the first.
        text += i == 0 ? "" : i + 1 == bits.size() ? " or " : ", ";
        text += bitsText(b);
        ++i;
    }
    return text;
}

int subtypeFor(int bits)
{
    switch (bits) {
    case 8:
        return SF_FORMAT_PCM_S8;
    case 16:
        return SF_FORMAT_PCM_16;
    case 24:
        return SF_FORMAT_PCM_24;
    case 32:
        return SF_FORMAT_PCM_32;
    // kBitsFloat ends here; formatForWriting() has by then refused a depth that the row does not
    // list.
    default:
        return SF_FORMAT_FLOAT;
    }
}

} // namespace

bool formatForWriting(const std::string &path, int bits, int channels, int sampleRate, long long frames,
                      FileFormat *format, std::string *reason)
{
    const std::string extension = extensionOf(path);
    const Container *container = nullptr;
    for (const Container &c : kContainers) {
        if (extension == c.extension) {
            container = &c;
        }
    }
    if (container == nullptr) {
        *reason =
            (extension.empty() ? std::string("no extension") : "unknown extension \"" + extension + "\"") +
            "; the extensions are .wav, .w64, .aiff, .caf, .flac, .ogg, .opus and .mp3";
        return false;
    }
    const bool compressed = container->bits.size() == 0;
    if (compressed && bits != kBitsDefault) {
        *reason = std::string(container->extension) + " has no bit depth; leave \"bits\" out";
        return false;
    }
    if (!compressed && bits != kBitsDefault &&
        std::find(container->bits.begin(), container->bits.end(), bits) == container->bits.end()) {
        *reason = std::string(container->extension) + " takes " + listOf(container->bits) + " bits, not " +
                  bitsText(bits);
        return false;
    }
    if (channels < 1) {
        *reason = "a file needs 1 channel at least, not " + std::to_string(channels);
        return false;
    }
    if (container->major == SF_FORMAT_FLAC && channels > 8) {
        *reason = ".flac holds at most 8 channels, not " + std::to_string(channels);
        return false;
    }
    static const int kOpusRates[] = {8000, 12000, 16000, 24000, 48000};
    // The row holds container and subtype in one number, so the mask is needed to compare the
    // subtype alone.
    if ((container->major & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS &&
        std::find(std::begin(kOpusRates), std::end(kOpusRates), sampleRate) == std::end(kOpusRates)) {
        *reason = ".opus takes 8, 12, 16, 24 or 48 kHz, not " + std::to_string(sampleRate) + " Hz";
        return false;
    }
    if (sampleRate < 1) {
        *reason = "a rate of " + std::to_string(sampleRate) + " Hz: a rate of 1 Hz or more expected";
        return false;
    }
    // Their encoders leave a file of no frames that no reader opens.
    if (frames == 0 && (compressed || container->major == SF_FORMAT_FLAC)) {
        *reason = std::string(container->extension) + " cannot hold a sound of no frames";
        return false;
    }
    // The default becomes the row's first depth, 24 for a .wav. Compressed rows get 0, since their
    // subtype is already part of `major`.
    const int chosen = compressed ? 0 : bits == kBitsDefault ? *container->bits.begin() : bits;
    int major = container->major;
    if (major == SF_FORMAT_RF64 && frames != kFramesUnknown) {
        const long long bytes = frames * channels * (chosen == kBitsFloat ? 4 : chosen / 8);
        // An hour of 24-bit stereo at 48 kHz is 172,800,000 * 2 * 3 = 1,036,800,000 bytes and
        // becomes WAV; five hours, 5,184,000,000 bytes, stay RF64. The limit lies 65,536 bytes
        // below 4 GiB, which leaves room for what the file holds beside its samples.
        if (bytes < 0xFFFF0000LL) {
            major = SF_FORMAT_WAV;
        }
    }
    *format = FileFormat{};
    format->format = compressed ? major : major | subtypeFor(chosen);
    format->integerBits = compressed || chosen == kBitsFloat ? 0 : chosen;
    format->headerUpdates = container->headerUpdates;
    return true;
}

} // namespace sono
