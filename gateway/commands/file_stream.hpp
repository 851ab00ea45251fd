// What the file stream commands share: starting the stream between sound
// files and devices, and the name of a device for a recording's text fields.
#ifndef SONO_FILE_STREAM_HPP
#define SONO_FILE_STREAM_HPP

#include "engine_hints.hpp"
#include "sonocore.h"
#include "stream_options.hpp"

#include <string>

namespace sono {

// Starts the stream `setup` describes with `options`; false after raising
// the library's refusal ("NAME: FILE: REASON.", "NAME: a stream is already
// running; ...", PortAudio's error with the hint for `request`, the
// stream's devices, channels and rate; a played file's channels and rate
// are taken from the file).
// `handle`: null for the implicit stream, else where a handled stream's handle goes.
bool startFileCommand(const char *fname, const char *source, sonoFileStreamSetup setup,
                      StreamOptions &options, StreamRequest request, long long *handle);

// What a played file must fit, checked once the library has opened it (a
// FIFO can be opened only once): the channel maps against its channels and
// the devices, the queue and the block size against its rate.
struct PlayedFileFit {
    const char *fname;
    const StreamOptions *options;
    int outDevice;
    int inChannels; // 0 without a recording
    int inDevice;
    sonoSoundFileInfo played{}; // what the library found once it opened the file
};

// Has `setup` check the played file against `fit` as it opens; a refusal
// is raised there, and startFileCommand then raises nothing more.
void checkPlayedFileOnOpen(PlayedFileFit *fit, sonoFileStreamSetup *setup);

} // namespace sono

#endif
