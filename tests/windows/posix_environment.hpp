// setenv and unsetenv, which the unit tests' fixtures use, over the C
// runtime's _putenv_s: MinGW's has no POSIX forms of them.
#ifndef SONO_POSIX_ENVIRONMENT_HPP
#define SONO_POSIX_ENVIRONMENT_HPP

#include <cstdlib>

inline int setenv(const char *name, const char *value, int overwrite)
{
    if (overwrite == 0 && std::getenv(name) != nullptr) {
        return 0;
    }
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char *name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

#endif
