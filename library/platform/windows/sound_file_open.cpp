// libsndfile declares sf_wchar_open only after windows.h and with this switch.
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1

#include "sound_file_open.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

namespace sono {

namespace {

// `path` as UTF-16; false for bytes that are not UTF-8.
bool wideName(const char *path, std::wstring *wide)
{
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0) {
        return false;
    }
    wide->assign(static_cast<std::size_t>(units), L'\0');
    (void)MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide->data(), units);
    return true;
}

} // namespace

SNDFILE *openSoundFileNamed(const char *path, int mode, SF_INFO *info)
{
    std::wstring wide;
    if (!wideName(path, &wide)) {
        // Not UTF-8: the bytes as the system's code page reads them.
        return sf_open(path, mode, info);
    }
    return sf_wchar_open(wide.c_str(), mode, info);
}

// libsndfile's handles let others delete (and so rename) the file, as
// scripts/build-windows builds it, so that a recording takes its own name
// while it is open.
int renameSoundFile(const char *from, const char *to)
{
    std::wstring wideFrom;
    std::wstring wideTo;
    if (!wideName(from, &wideFrom) || !wideName(to, &wideTo)) {
        return std::rename(from, to);
    }
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        const DWORD failure = GetLastError();
        errno = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return -1;
    }
    return 0;
}

} // namespace sono
