// Whole matrices to and from sound files: sono_audioread's and
// sono_audiowrite's library side.
#include "sonocore.h"

#include "file_format.hpp"
#include "host_block.hpp"
#include "sound_file.hpp"
#include "stream_files.hpp"

#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr char kSource[] = "matrix_files";

// "FILE: REASON" in a block of the host's heap, for the caller to release.
int refuse(const char *path, const std::string &reason, char **message)
{
    // A caller that passes no message pointer still gets the code. If the host's heap has no room
    // for the text, *message is null and the code is SONO_FILE_FAILED all the same, so a caller
    // has to test the pointer before printing it.
    if (message != nullptr) {
        const std::string text = sono::fileMessage(path, reason);
        *message = static_cast<char *>(MyHeapAlloc(text.size() + 1, kSource, __LINE__));
        if (*message != nullptr) {
            std::memcpy(*message, text.c_str(), text.size() + 1);
        }
    }
    return SONO_FILE_FAILED;
}

// Opens `path` for reading and describes it: 0, or the refusal.
int openDescribed(const char *path, sono::SoundFile &file, sonoSoundFileInfo *info, char **message)
{
    // Both outputs are cleared before the first check, so a refusal for a null path leaves a null
    // message and an empty description, not whatever the caller had there.
    if (message != nullptr) {
        *message = nullptr;
    }
    *info = sonoSoundFileInfo{};
    if (path == nullptr) {
        return paBadBufferPtr;
    }
    std::string reason;
    if (!file.openForReading(path, &reason)) {
        return refuse(path, reason, message);
    }
    sono::describeSound(file, info);
    return paNoError;
}

} // namespace

namespace sono {

void describeSound(const SoundFile &file, sonoSoundFileInfo *info)
{
    *info = sonoSoundFileInfo{};
    const SF_INFO &sf = file.info();
    info->frames = static_cast<long long>(sf.frames);
    info->channels = sf.channels;
    info->sampleRate = sf.samplerate;
    // integerBits() is 0 for float and compressed files alike; the subtype then tells 32-bit and
    // 64-bit floats apart, and a compressed file keeps 0.
    info->bits = file.integerBits();
    if ((sf.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT) {
        info->bits = 32;
    } else if ((sf.format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE) {
        info->bits = 64;
    }
    SF_FORMAT_INFO name{};
    name.format = sf.format & SF_FORMAT_TYPEMASK;
    // The query needs no open file, hence the null handle. strncpy stops one short of the field,
    // and since *info was zeroed above, even a truncated name stays terminated.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &name, sizeof name) == 0 && name.name != nullptr) {
        std::strncpy(info->format, name.name, sizeof info->format - 1);
    }
    name = SF_FORMAT_INFO{};
    name.format = sf.format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &name, sizeof name) == 0 && name.name != nullptr) {
        std::strncpy(info->subtype, name.name, sizeof info->subtype - 1);
    }
}

} // namespace sono

int describeSoundFile(const char *path, sonoSoundFileInfo *info, char **message)
{
    sono::SoundFile file;
    return openDescribed(path, file, info, message);
}

int readSoundFile(const char *path, long long first, long long last, sonoRecordingDestination destination,
                  void *context, sonoSoundFileInfo *info, char **message)
{
    sono::SoundFile file;
    if (const int refusal = openDescribed(path, file, info, message); refusal != paNoError) {
        return refusal;
    }
    const auto channels = static_cast<std::size_t>(info->channels);
    // A file cut short (a killed recording's FLAC) tells no length: it is
    // decoded whole first, and its length is what it held.
    std::vector<double> whole;
    // libsndfile gives a length near SF_COUNT_MAX when it cannot tell one; half of that is taken
    // as the border, far above any real count of frames.
    const bool untold = info->frames >= SF_COUNT_MAX / 2;
    if (untold) {
        try {
            (void)file.read(std::numeric_limits<std::size_t>::max(),
                            [&](const double *values, std::size_t, std::size_t n) {
                                whole.insert(whole.end(), values, values + n * channels);
                            });
        } catch (const std::bad_alloc &) {
            return paInsufficientMemory;
        }
        // The decoded length replaces the untold one, so the range check below and the caller's
        // description both use the true count.
        info->frames = static_cast<long long>(whole.size() / channels);
    }
    const long long frames = info->frames;
    const long long from = first < 1 ? 1 : first;
    const long long to = last < 0 ? frames : last;
    // An empty range is allowed just past the end. With 100 frames, first 101 and last -1 give
    // from 101 and to 100, a count of 0; first 102 is refused, and so is last 101.
    if (from > frames + 1 || to > frames || to < from - 1) {
        return refuse(path,
                      "frames " + std::to_string(first) + " to " + std::to_string(last) +
                          " are not among its " + std::to_string(frames),
                      message);
    }
    const long long count = to - from + 1;
    // The count goes to the destination as an int, and the whole matrix has to stay within
    // INT32_MAX elements too: 1.2e9 stereo frames pass the first test but make 2.4e9 values and
    // are refused. Testing the count first also keeps the product within 64 bits.
    if (count > INT32_MAX || static_cast<unsigned long long>(count) * channels > INT32_MAX) {
        return paInsufficientMemory;
    }
    // An empty range succeeds without calling the destination, so the caller has to provide the
    // empty matrix itself.
    if (count == 0) {
        return paNoError;
    }
    double *block = destination(context, static_cast<int>(count), info->channels);
    if (block == nullptr) {
        return paInsufficientMemory;
    }
    const auto rows = static_cast<std::size_t>(count);
    const auto put = [&](const double *values, std::size_t offset, std::size_t n) {
        for (std::size_t f = 0; f < n; ++f) {
            for (std::size_t k = 0; k < channels; ++k) {
                // The file interleaves channels while the matrix is stored by columns, one per
                // channel. With 10 rows, frame 3 of channel 1 (both from 0) lands at 1 * 10 + 3 =
                // 13.
                block[k * rows + offset + f] = values[f * channels + k];
            }
        }
    };
    // The decoding above has already run the file to its end, so the rows come from memory and not
    // from a second read.
    if (untold) {
        put(whole.data() + static_cast<std::size_t>(from - 1) * channels, 0, rows);
        return paNoError;
    }
    if (from > 1 && !file.seek(from - 1)) {
        return refuse(path, file.lastError(), message);
    }
    const std::size_t got = file.read(rows, put);
    // The destination's block exists by now and is only partly filled, so the caller must discard
    // it on this refusal. The message counts from the file's start: from 11 with 5 frames read
    // says 15.
    if (got != rows) {
        return refuse(path,
                      "it ends after " + std::to_string(from - 1 + static_cast<long long>(got)) +
                          " frames, before the " + std::to_string(frames) + " its header tells",
                      message);
    }
    return paNoError;
}

int writeSoundFile(const char *path, const double *samples, int frames, int channels, int sampleRate,
                   int bits, char **message)
{
    if (message != nullptr) {
        *message = nullptr;
    }
    // Null samples are accepted with 0 frames, since nothing is then read from them.
    if (path == nullptr || frames < 0 || (frames > 0 && samples == nullptr)) {
        return paBadBufferPtr;
    }
    sono::FileFormat format;
    std::string reason;
    // Checked before the open, because opening for writing empties a file already there.
    if (!sono::formatForWriting(path, bits, channels, sampleRate, frames, &format, &reason)) {
        return refuse(path, reason, message);
    }
    sono::SoundFile file;
    if (!file.openForWriting(path, format, channels, sampleRate, &reason)) {
        return refuse(path, reason, message);
    }
    const auto rows = static_cast<std::size_t>(frames);
    // The samples come by columns, so frame f of channel k is at k * rows + f. The file is closed
    // here and not left to the destructor, which would drop the reason if completing the file
    // failed.
    if (!file.write(
            rows, [&](std::size_t f, std::size_t k) { return samples[k * rows + f]; }, &reason) ||
        !file.close(&reason)) {
        return refuse(path, reason, message);
    }
    return paNoError;
}
