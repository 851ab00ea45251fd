// What every PortAudio bracket does before its Pa_Initialize.
#ifndef SONO_PORTAUDIO_START_HPP
#define SONO_PORTAUDIO_START_HPP

namespace sono {

// Quiets (or, with SONO_VERBOSE=1, lets through) the diagnostics of the
// libraries PortAudio probes with, then answers whether Pa_Initialize may be
// called: false when the ALSA configuration would make PortAudio abort the
// process (getAlsaConfigProblem says why).
bool readyForPortAudio();

} // namespace sono

#endif
