// alsa-lib and libjack print their probing ("ALSA lib ...", "Cannot connect to
// server socket ...") on the console while PortAudio initializes. This keeps
// them quiet unless SONO_VERBOSE=1 asks for them.
#ifndef SONO_QUIET_DIAGNOSTICS_HPP
#define SONO_QUIET_DIAGNOSTICS_HPP

namespace sono {

// Whether the environment asks for the libraries' diagnostics.
bool diagnosticsWanted();

// Installs or removes the silent handlers in the copies of alsa-lib and
// libjack that the process has loaded; a library not loaded is left alone.
void applyDiagnosticsChoice(bool verbose);

} // namespace sono

#endif
