#include "stream_files.hpp"

#include "file_format.hpp"

#include <algorithm>
#include <cstdio>

namespace sono {

StreamFiles::~StreamFiles()
{
    if (record && !keepRecording) {
        std::string ignored;
        (void)record->close(&ignored);
        (void)std::remove(recordPath.c_str());
    }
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
        FileFormat format;
        // A recording's length is known unless it runs until stopped.
        long long frames = setup.frames > 0 ? setup.frames : kFramesUnknown;
        if (files->play) {
            frames = static_cast<long long>(files->play->info().frames) + std::max(setup.tailFrames, 0LL);
        }
        if (!formatForWriting(files->recordPath, setup.bits, setup.inChannels, files->rate(setup), frames,
                              &format, &reason)) {
            *failure = fileMessage(files->recordPath, reason);
            return false;
        }
        auto record = std::make_unique<SoundFile>();
        if (!record->openForWriting(files->recordPath, format, setup.inChannels, files->rate(setup),
                                    &reason)) {
            *failure = fileMessage(files->recordPath, reason);
            return false;
        }
        files->record = std::move(record);
    }
    return true;
}

} // namespace sono
