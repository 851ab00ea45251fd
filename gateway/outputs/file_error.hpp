// How a command tells that a sound file failed.
#ifndef SONO_FILE_ERROR_HPP
#define SONO_FILE_ERROR_HPP

namespace sono {

// "NAME: FILE: REASON." from the library's message (released here), or,
// for any other code, the engine's error.
void raiseFileError(const char *fname, int code, char *message, const char *source);

} // namespace sono

#endif
