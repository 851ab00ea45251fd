#include "portaudio_start.hpp"

#include "alsa_config_check.hpp"
#include "sonocore.h"

namespace sono {

bool readyForPortAudio() { return alsaConfigProblem() == SONO_ALSA_CONFIG_USABLE; }

} // namespace sono
