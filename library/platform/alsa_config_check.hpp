// PortAudio 19.6 aborts the whole process inside Pa_Initialize (an assertion
// in its ALSA device list) when alsa-lib's configuration has no "default" PCM,
// which is what a mistyped ALSA_CONFIG_PATH gives. This tells such a
// configuration apart before PortAudio is started.
#ifndef SONO_ALSA_CONFIG_CHECK_HPP
#define SONO_ALSA_CONFIG_CHECK_HPP

namespace sono {

// One of the SONO_ALSA_CONFIG_* values of sonocore.h. Reading the
// configuration makes alsa-lib complain (a file of the list it cannot find, a
// syntax error): its handler is to be set first (quiet_diagnostics.hpp).
int alsaConfigProblem();

} // namespace sono

#endif
