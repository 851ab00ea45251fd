// Opening and renaming a sound file by a name in UTF-8, as Scilab's strings
// are: on Windows the system is handed the name as UTF-16 (sf_wchar_open,
// MoveFileExW), so that a name with characters outside the system's ANSI
// code page opens there too.
#ifndef SONO_SOUND_FILE_OPEN_HPP
#define SONO_SOUND_FILE_OPEN_HPP

#include <sndfile.h>

namespace sono {

// sf_open's contract, for a UTF-8 `path`.
SNDFILE *openSoundFileNamed(const char *path, int mode, SF_INFO *info);

// Gives the file `from`, which may be open, the name `to`, replacing a file
// of that name: std::rename's contract (0, or -1 with errno set).
int renameSoundFile(const char *from, const char *to);

} // namespace sono

#endif
