/*
 * Stands between a command and PortAudio: a command for which startsPortAudio holds has its ALSA
 * configuration checked, and a problem is raised as that command's error, so a true result means
 * the error is already set.
 */
#include "alsa_config_error.hpp"

#include "dispatch.hpp"
#include "host_api.hpp"
#include "sonocore.h"

#include <cstdlib>
#include <cstring>

namespace sono {

bool refusedForAlsaConfig(const char *fname)
{
    if (!startsPortAudio(fname)) {
        return false;
    }
    const int problem = getAlsaConfigProblem();
    if (problem == SONO_ALSA_CONFIG_USABLE) {
        return false;
    }
    const char *path = std::getenv("ALSA_CONFIG_PATH");
    // Printing a null pointer through %s is undefined, so an unset variable is shown as empty
    // text.
    if (path == nullptr) {
        path = "";
    }
    switch (problem) {
    case SONO_ALSA_CONFIG_MISSING:
        Scierror(999, _("%s: ALSA_CONFIG_PATH names %s, which does not exist.\n"), fname, path);
        break;
    case SONO_ALSA_CONFIG_EMPTY:
        Scierror(999, _("%s: ALSA_CONFIG_PATH names %s, which is empty.\n"), fname, path);
        break;
    default:
        Scierror(999, _("%s: ALSA_CONFIG_PATH names %s, which defines no PCM device named default.\n"), fname,
                 path);
        break;
    }
    return true;
}

} // namespace sono
