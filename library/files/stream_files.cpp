#include "stream_files.hpp"

#include "file_format.hpp"
#include "sound_file_open.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

namespace sono {

StreamFiles::~StreamFiles()
{
    if (!partialPath.empty()) {
        if (record) {
            std::string ignored;
            (void)record->close(&ignored);
        }
        (void)std::remove(partialPath.c_str());
    }
}

bool StreamFiles::keep(std::string *failure)
{
    if (partialPath.empty()) {
        return true;
    }
    if (renameSoundFile(partialPath.c_str(), recordPath.c_str()) != 0) {
        *failure = fileMessage(recordPath, std::strerror(errno));
        return false;
    }
    partialPath.clear();
    return true;
}

namespace {

// Whether two names are one file (the recorded one need not exist yet).
bool sameFile(const std::string &a, const std::string &b)
{
    // Compares the files themselves, so two spellings or a link to one file are caught. A
    // recording that does not exist yet sets the error or gives false, and so counts as another
    // file.
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The longest name of one folder entry that file systems take (NAME_MAX).
constexpr std::size_t kLongestEntryName = 255;

// The name a recording is made under until it runs: FILE.partial beside it,
// or, when that name would be longer than a folder entry may be, a short
// one in the same folder (hidden, and told apart by a hash of the name), so
// that every name a file may have can be recorded into.
std::string workingName(const std::string &recordPath)
{
    const std::filesystem::path path(recordPath);
    const std::string entry = path.filename().string();
    const std::string suffix = ".partial";
    if (entry.size() + suffix.size() <= kLongestEntryName) {
        return recordPath + suffix;
    }
    char hash[32];
    std::snprintf(hash, sizeof hash, ".sono-%016zx", std::hash<std::string>{}(entry));
    return (path.parent_path() / (std::string(hash) + suffix)).string();
}

} // namespace

long long tailFramesOf(const sonoFileStreamSetup &setup, const StreamFiles &files)
{
    const double seconds =
        std::isfinite(setup.tailSeconds) && setup.tailSeconds > 0.0 ? setup.tailSeconds : 0.0;
    return std::max(setup.tailFrames, 0LL) + std::llround(seconds * files.rate(setup));
}

std::string fileMessage(const std::string &path, const std::string &reason)
{
    std::string text = path + ": " + reason;
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

bool openStreamFiles(const sonoFileStreamSetup &setup, StreamFiles *files, std::string *failure)
{
    std::string reason;
    if (setup.playPath != nullptr) {
        files->playPath = setup.playPath;
        files->play = std::make_unique<SoundFile>();
        if (!files->play->openForReading(files->playPath, &reason)) {
            *failure = fileMessage(files->playPath, reason);
            return false;
        }
    }
    if (setup.recordPath != nullptr) {
        files->recordPath = setup.recordPath;
        if (files->play) {
            const sf_count_t played = files->play->info().frames;
            if (sameFile(files->playPath, files->recordPath)) {
                *failure = fileMessage(files->recordPath, "it is the played file; record into another");
                return false;
            }
            if (played <= 0 || played >= SF_COUNT_MAX / 2) {
                *failure = fileMessage(files->playPath,
                                       played <= 0 ? "it holds no frames to play"
                                                   : "its length is not told (a file cut short?), and "
                                                     "the recording's follows from it");
                return false;
            }
        }
        FileFormat format;
        // A recording's length is known unless it runs until stopped.
        long long frames = setup.frames > 0 ? setup.frames : kFramesUnknown;
        if (files->play) {
            frames = static_cast<long long>(files->play->info().frames) + tailFramesOf(setup, *files);
        }
        if (!formatForWriting(files->recordPath, setup.bits, setup.inChannels, files->rate(setup), frames,
                              &format, &reason)) {
            *failure = fileMessage(files->recordPath, reason);
            return false;
        }
        auto record = std::make_unique<SoundFile>();
        const std::string partial = workingName(files->recordPath);
        if (files->play && sameFile(files->playPath, partial)) {
            *failure = fileMessage(files->recordPath, "the recording is made under the name " + partial +
                                                          " until it runs, which is the played file; record "
                                                          "into another");
            return false;
        }
        std::error_code error;
        const bool existed = std::filesystem::exists(std::filesystem::symlink_status(partial, error));
        if (!record->openForWriting(partial, format, setup.inChannels, files->rate(setup), &reason)) {
            // An open that failed on a full disk may have made the file: it goes.
            if (!existed) {
                (void)std::remove(partial.c_str());
            }
            *failure = fileMessage(files->recordPath, reason);
            return false;
        }
        files->partialPath = partial;
        files->record = std::move(record);
    }
    return true;
}

} // namespace sono
