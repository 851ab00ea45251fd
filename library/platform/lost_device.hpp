// What the library remembers, for the rest of the process, once a JACK
// server has gone away under a running stream, or a stream could not be
// ended in time.
//
// PortAudio's JACK layer never recovers from a lost server: stopping,
// aborting or closing such a stream waits ten minutes on a wake-up that never
// comes and then aborts the process on a failed assertion, and so does the
// Pa_Terminate that ends PortAudio's last bracket (even with no stream open).
// The engines therefore abandon a lost JACK stream to PortAudio instead of
// waiting on it, and the library keeps PortAudio initialized from then on so
// that no later bracket reaches that final Pa_Terminate. The same holds for a
// stream whose stop or close missed its deadline on any host API: a helper
// thread is still inside PortAudio with it. The cost: PortAudio no longer
// re-enumerates devices in this process (its list stays as it was), JACK
// devices are refused as unavailable, and the dead stream's few kilobytes and
// one blocked thread stay until the process ends. Other devices keep working;
// a new Scilab session sees a restarted JACK server again.
#ifndef SONO_LOST_DEVICE_HPP
#define SONO_LOST_DEVICE_HPP

#include "jack_server_probe.hpp"

#include <portaudio.h>

namespace sono {

// Whether `hostApi` is PortAudio's JACK host API (asked only inside a bracket).
bool isJackHostApi(PaHostApiIndex hostApi);

// Called inside an open bracket when a stream on `hostApi` was given up:
// takes the process-long PortAudio reference described above, and for JACK
// remembers that its server is lost.
void rememberLostStream(PaHostApiIndex hostApi);

// Ends a bracket opened when the JACK server was `atStart`: Pa_Terminate,
// unless a server that answered then is gone now, where this bracket's
// reference becomes the process-long one and the server counts as lost.
void terminateBracket(JackServer atStart);

// Whether a JACK server was lost earlier in this process.
bool jackServerWasLost();

// Whether the process-long reference has been taken: from then on no
// Pa_Terminate closes a stream that was left open.
bool portAudioIsKept();

} // namespace sono

#endif
