// The emulated host's gettext on Windows, where the C library has none and
// Scilab's comes from its libintl.dll: messages stay in English, as a Linux
// host with no catalogue of the toolbox's leaves them.
#include "libintl.h"

extern "C" {

char *gettext(const char *text) { return const_cast<char *>(text); }

char *dgettext(const char * /*domain*/, const char *text) { return const_cast<char *>(text); }

char *ngettext(const char *singular, const char *plural, unsigned long count)
{
    return const_cast<char *>(count == 1 ? singular : plural);
}

} // extern "C"
