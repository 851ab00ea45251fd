// One sound file open through libsndfile, closed with the object. Samples
// cross it as doubles or floats of the toolbox's scale: an integer sample
// type of b bits holds round(x * 2^(b-1)), clipped to its range, so that a
// value read back is the written one rounded to its step; float files hold
// the samples as they are; the compressed formats take and give libsndfile's
// normalised floats.
#ifndef SONO_SOUND_FILE_HPP
#define SONO_SOUND_FILE_HPP

#include "file_format.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sono {

class SoundFile {
public:
    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    // False with libsndfile's reason; the object then holds no file.
    bool openForWriting(const std::string &path, const FileFormat &format, int channels, int sampleRate,
                        std::string *reason);
    bool openForReading(const std::string &path, std::string *reason);

    bool isOpen() const { return file_ != nullptr; }
    const SF_INFO &info() const { return info_; }
    // The bits of an integer sample type; 0 for float and compressed files.
    int integerBits() const { return integerBits_; }

    // Writes `frames` frames whose channel k of frame f is sample(f, k).
    template <typename Sample>
    bool write(std::size_t frames, Sample &&sample, std::string *reason);

    // Reads up to `frames` frames, handing each piece to
    // take(const double *interleaved, std::size_t offsetFrames, std::size_t count);
    // returns the frames read (fewer at the file's end).
    template <typename Take>
    std::size_t read(std::size_t frames, Take &&take);

    bool seek(std::int64_t frame);
    // Brings the header up to date with the frames written so far, where the
    // format has such a header; a crash then loses only what came after.
    void updateHeader();
    // Stores a text field (SF_STR_*) where the format has text fields.
    void setText(int field, const std::string &text);
    // Closes the file: false with the reason when what was written could not
    // be completed.
    bool close(std::string *reason);

    // libsndfile's reason for the last failure of this file.
    std::string lastError() const;

private:
    bool reserveChunk(std::string *reason);
    bool writeChunk(std::size_t frames, std::string *reason);
    std::size_t readChunk(std::size_t frames);

    SNDFILE *file_ = nullptr;
    SF_INFO info_{};
    int integerBits_ = 0;
    bool headerUpdates_ = false;
    std::vector<double> values_; // one chunk, interleaved, before or after quantising
    std::vector<int> integers_;
};

constexpr std::size_t kChunkFrames = 4096;

// round(x * 2^(bits-1)) (halves away from zero), clipped to the type's range, left-aligned in 32
// bits as libsndfile's int calls take it. NaN gives 0.
std::int32_t quantised(double x, int bits);

template <typename Sample>
bool SoundFile::write(std::size_t frames, Sample &&sample, std::string *reason)
{
    const auto channels = static_cast<std::size_t>(info_.channels);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(kChunkFrames, frames - done);
        values_.resize(count * channels);
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t k = 0; k < channels; ++k) {
                values_[f * channels + k] = sample(done + f, k);
            }
        }
        if (!writeChunk(count, reason)) {
            return false;
        }
        done += count;
    }
    return true;
}

template <typename Take>
std::size_t SoundFile::read(std::size_t frames, Take &&take)
{
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t count = readChunk(std::min(kChunkFrames, frames - done));
        if (count == 0) {
            break;
        }
        take(static_cast<const double *>(values_.data()), done, count);
        done += count;
    }
    return done;
}

} // namespace sono

#endif
