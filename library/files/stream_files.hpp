// The files of a stream between sound files and devices, opened before the
// stream starts, so that every refusal (a missing file, a format's limits,
// a folder that cannot be written) comes before anything plays.
#ifndef SONO_STREAM_FILES_HPP
#define SONO_STREAM_FILES_HPP

#include "sonocore.h"
#include "sound_file.hpp"

#include <memory>
#include <string>

namespace sono {

struct StreamFiles {
    std::unique_ptr<SoundFile> play;
    std::unique_ptr<SoundFile> record;
    std::string playPath;
    std::string recordPath;
    // The recording is made under a name of its own beside recordPath until
    // the stream runs (keep()), so that a start that fails leaves no empty
    // file behind and a file already there untouched: recordPath + ".partial",
    // or a short hidden name in the same folder where that one would pass the
    // longest name a folder entry may have. It is never the played file.
    std::string partialPath;

    StreamFiles() = default;
    // Removes the partial recording unless it was kept.
    ~StreamFiles();
    // Gives the recording its name, replacing a file of that name: true, or
    // false with "FILE: REASON".
    bool keep(std::string *failure);
    StreamFiles(const StreamFiles &) = delete;
    StreamFiles &operator=(const StreamFiles &) = delete;

    int rate(const sonoFileStreamSetup &setup) const
    {
        return play ? play->info().samplerate : setup.sampleRate;
    }
};

// Opens the played file for reading and the recording's for writing (its
// format from its extension): true, or false with "FILE: REASON". A played
// file of no frames or of a length not told (a file cut short) is refused
// where a recording's length follows from it, and one file is never both.
bool openStreamFiles(const sonoFileStreamSetup &setup, StreamFiles *files, std::string *failure);

// The frames a recording beside a play runs on after the played file's:
// setup.tailFrames and setup.tailSeconds at the played file's rate.
long long tailFramesOf(const sonoFileStreamSetup &setup, const StreamFiles &files);

// What an open sound file is (describeSoundFile's answer).
void describeSound(const SoundFile &file, sonoSoundFileInfo *info);

// "FILE: REASON" with the reason's own full stop dropped, as the messages
// end it.
std::string fileMessage(const std::string &path, const std::string &reason);

} // namespace sono

#endif
