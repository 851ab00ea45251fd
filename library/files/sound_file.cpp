/*
 * Opens sound files through libsndfile and moves their frames in chunks, converting between the
 * toolbox's doubles and integer samples itself. An open sets the channel count and the integer
 * bits, and reserves the two buffers; the write and read templates then pass each chunk through
 * values_ to writeChunk or readChunk. Integer bits of 0 send the doubles straight to libsndfile. A
 * file has to be open before samples move, and close() is where a failure to complete it is told.
 */
#include "sound_file.hpp"

#include "sound_file_open.hpp"

#include <cmath>
#include <limits>
#include <new>

namespace sono {

namespace {

// The bits of an integer sample type libsndfile reads, or 0.
int integerBitsOf(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return 8;
    case SF_FORMAT_PCM_16:
        return 16;
    case SF_FORMAT_PCM_24:
        return 24;
    case SF_FORMAT_PCM_32:
        return 32;
    default:
        return 0;
    }
}

constexpr double kLeftAligned = 2147483648.0; // 2^31

} // namespace

std::int32_t quantised(double x, int bits)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(x)) {
        return 0;
    }
    // With 16 bits the step is 32768: 0.5 becomes 16384, and 1.0 becomes 32768, clipped to 32767,
    // while -1.0 keeps its exact -32768. The shift by 16 bits then turns 16384 into 1073741824.
    const double step = std::ldexp(1.0, bits - 1);
    // Halves away from zero, as Scilab's round() does.
    const double q = std::clamp(std::round(x * step), -step, step - 1.0);
    // Exact: |q| < 2^(bits-1), shifted into the top bits of 32.
    return static_cast<std::int32_t>(std::ldexp(q, 32 - bits));
}

// A destructor can't report a failed close, so a writer that needs to know calls close() first;
// this second call then finds no file and does nothing.
SoundFile::~SoundFile()
{
    std::string ignored;
    (void)close(&ignored);
}

bool SoundFile::openForWriting(const std::string &path, const FileFormat &format, int channels,
                               int sampleRate, std::string *reason)
{
    info_ = SF_INFO{};
    info_.samplerate = sampleRate;
    info_.channels = channels;
    info_.format = format.format;
    // Asked before the open, which would empty a file already there.
    if (sf_format_check(&info_) == 0) {
        *reason = "libsndfile cannot write this format with " + std::to_string(channels) + " channels at " +
                  std::to_string(sampleRate) + " Hz";
        return false;
    }
    file_ = openSoundFileNamed(path.c_str(), SFM_WRITE, &info_);
    if (file_ == nullptr) {
        *reason = sf_strerror(nullptr);
        return false;
    }
    integerBits_ = format.integerBits;
    headerUpdates_ = format.headerUpdates;
    // The file is already open here, so a failed reservation closes it to leave the object without
    // one. The close gets its own string, which keeps the memory reason for the caller.
    if (!reserveChunk(reason)) {
        std::string ignored;
        (void)close(&ignored);
        return false;
    }
    // Has to be set before the first samples are written, while the header's kind is still open.
    if ((format.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64) {
        (void)sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    }
    // The encoders' floats past full scale are clipped, not wrapped.
    (void)sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool SoundFile::openForReading(const std::string &path, std::string *reason)
{
    // libsndfile expects a zeroed format when it opens a file for reading, and a reused object
    // would still hold the last file's.
    info_ = SF_INFO{};
    file_ = openSoundFileNamed(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr) {
        *reason = sf_strerror(nullptr);
        return false;
    }
    integerBits_ = integerBitsOf(info_.format);
    if (!reserveChunk(reason)) {
        std::string ignored;
        (void)close(&ignored);
        return false;
    }
    return true;
}

bool SoundFile::reserveChunk(std::string *reason)
{
    // Taken once: a recorder writes its chunks from inside a queue's read,
    // where an allocation that failed could not be told.
    try {
        // Chunks never exceed kChunkFrames, so later resizes stay within this capacity and
        // allocate nothing; a stereo file reserves 8192 values in each buffer.
        const auto samples = kChunkFrames * static_cast<std::size_t>(info_.channels);
        values_.reserve(samples);
        integers_.reserve(samples);
    } catch (const std::bad_alloc &) {
        *reason = "no memory for its buffers";
        return false;
    }
    return true;
}

bool SoundFile::writeChunk(std::size_t frames, std::string *reason)
{
    const auto count = static_cast<sf_count_t>(frames);
    sf_count_t written = 0;
    if (integerBits_ != 0) {
        integers_.resize(values_.size());
        // Converts all of values_, so the caller must have sized it to exactly this chunk, as
        // write() does.
        for (std::size_t i = 0; i < values_.size(); ++i) {
            integers_[i] = quantised(values_[i], integerBits_);
        }
        written = sf_writef_int(file_, integers_.data(), count);
    } else {
        written = sf_writef_double(file_, values_.data(), count);
    }
    if (written != count) {
        *reason = lastError();
        return false;
    }
    return true;
}

std::size_t SoundFile::readChunk(std::size_t frames)
{
    const auto channels = static_cast<std::size_t>(info_.channels);
    values_.resize(frames * channels);
    sf_count_t got = 0;
    if (integerBits_ != 0) {
        integers_.resize(frames * channels);
        got = sf_readf_int(file_, integers_.data(), static_cast<sf_count_t>(frames));
        for (std::size_t i = 0; i < static_cast<std::size_t>(got) * channels; ++i) {
            // Samples arrive left-aligned, so one divisor serves every width: a 16-bit 16384
            // arrives as 1073741824 and reads back as 0.5.
            values_[i] = static_cast<double>(integers_[i]) / kLeftAligned;
        }
    } else {
        got = sf_readf_double(file_, values_.data(), static_cast<sf_count_t>(frames));
    }
    // Fewer frames than asked is no error here, and 0 makes read() stop; readSoundFile compares
    // the total with what it asked for.
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Frames count from 0. sf_seek returns the new position or -1, so the comparison catches a failed
// seek.
bool SoundFile::seek(std::int64_t frame) { return sf_seek(file_, frame, SEEK_SET) == frame; }

void SoundFile::updateHeader()
{
    if (headerUpdates_) {
        (void)sf_command(file_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    }
}

void SoundFile::setText(int field, const std::string &text)
{
    (void)sf_set_string(file_, field, text.c_str());
}

bool SoundFile::close(std::string *reason)
{
    if (file_ == nullptr) {
        return true;
    }
    const int code = sf_close(file_);
    // sf_close releases the handle even when it reports an error, so it is forgotten in both
    // cases, and the reason has to come from the code.
    file_ = nullptr;
    if (code != 0) {
        *reason = sf_error_number(code);
        return false;
    }
    return true;
}

// Ask before close(): without a handle libsndfile answers with its global error, not this file's.
std::string SoundFile::lastError() const { return sf_strerror(file_); }

} // namespace sono
