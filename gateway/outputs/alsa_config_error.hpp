// The error a command gives instead of starting PortAudio when ALSA_CONFIG_PATH
// would make PortAudio abort the session.
#ifndef SONO_ALSA_CONFIG_ERROR_HPP
#define SONO_ALSA_CONFIG_ERROR_HPP

namespace sono {

// For a command that starts PortAudio: raises the error and answers true when
// the library reports a problem with ALSA_CONFIG_PATH; otherwise false.
bool refusedForAlsaConfig(const char *fname);

} // namespace sono

#endif
