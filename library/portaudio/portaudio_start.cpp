/*
 * Reapplies the diagnostics choice on every call, even when the ALSA check then answers false.
 */
#include "portaudio_start.hpp"

#include "alsa_config_check.hpp"
#include "quiet_diagnostics.hpp"
#include "sonocore.h"

namespace sono {

bool readyForPortAudio()
{
    applyDiagnosticsChoice(diagnosticsWanted());
    return alsaConfigProblem() == SONO_ALSA_CONFIG_USABLE;
}

} // namespace sono
