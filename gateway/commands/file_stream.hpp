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
// stream's devices, channels and rate).
bool startFileCommand(const char *fname, const char *source, sonoFileStreamSetup setup,
                      StreamOptions &options, StreamRequest request);

// What a file to be played is, or false after raising its failure.
bool describePlayedFile(const char *fname, const char *source, const std::string &path,
                        sonoSoundFileInfo *info);

} // namespace sono

#endif
