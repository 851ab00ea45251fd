// Windows has no ALSA: there is no configuration of it to check.
#include "alsa_config_check.hpp"

#include "sonocore.h"

namespace sono {

int alsaConfigProblem() { return SONO_ALSA_CONFIG_USABLE; }

} // namespace sono

int getAlsaConfigProblem(void) { return sono::alsaConfigProblem(); }
