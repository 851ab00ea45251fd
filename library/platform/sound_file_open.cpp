#include "sound_file_open.hpp"

namespace sono {

// File names are bytes here: UTF-8 goes to the system as it is.
SNDFILE *openSoundFileNamed(const char *path, int mode, SF_INFO *info) { return sf_open(path, mode, info); }

} // namespace sono
