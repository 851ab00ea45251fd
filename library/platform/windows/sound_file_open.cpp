// libsndfile declares sf_wchar_open only after windows.h and with this switch.
#include <windows.h>
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1

#include "sound_file_open.hpp"

#include <string>

namespace sono {

SNDFILE *openSoundFileNamed(const char *path, int mode, SF_INFO *info)
{
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0) {
        // Not UTF-8: the bytes as the system's code page reads them.
        return sf_open(path, mode, info);
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    (void)MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide.data(), units);
    return sf_wchar_open(wide.c_str(), mode, info);
}

} // namespace sono
