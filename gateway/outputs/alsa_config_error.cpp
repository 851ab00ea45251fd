#include "alsa_config_error.hpp"

#include "host_api.hpp"
#include "sonocore.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// The version commands read PortAudio's constants without starting it, and
// the background stream's status, stop and wait use the PortAudio that the
// stream started: they work whatever the configuration, so that a stream
// can always be stopped and collected.
bool startsPortAudio(const char *fname)
{
    for (const char *name : {"pa_getversion", "pa_getversiontext", "pa_status", "pa_stop", "pa_wait"}) {
        if (std::strcmp(fname, name) == 0) {
            return false;
        }
    }
    return true;
}

} // namespace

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
