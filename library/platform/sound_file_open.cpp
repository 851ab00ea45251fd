#include "sound_file_open.hpp"

#include <cstdio>

namespace sono {

// File names are bytes here: UTF-8 goes to the system as it is.
SNDFILE *openSoundFileNamed(const char *path, int mode, SF_INFO *info) { return sf_open(path, mode, info); }

// An open file keeps its contents under the new name.
int renameSoundFile(const char *from, const char *to) { return std::rename(from, to); }

} // namespace sono
