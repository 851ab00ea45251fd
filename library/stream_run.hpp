// One callback stream run to its end, shared by the playback and recording
// engines: open, start, wait while PortAudio reports the stream active, stop,
// close. Runs inside a bracket that the engine has opened.
#ifndef SONO_STREAM_RUN_HPP
#define SONO_STREAM_RUN_HPP

#include <portaudio.h>

namespace sono {

struct StreamRequest {
    const PaStreamParameters *input;  // null for an output-only stream
    const PaStreamParameters *output; // null for an input-only stream
    double sampleRate;
    unsigned long framesPerBuffer;
    PaStreamFlags flags;
    PaStreamCallback *callback;
    void *userData;
    long pollMilliseconds; // sleep between two activity checks
};

// Returns 0, or the code of the first PortAudio call that failed. A stream
// whose start or stop failed is left open for Pa_Terminate to dispose of; a
// negative answer from Pa_IsStreamActive only ends the wait.
PaError runStreamToEnd(const StreamRequest &request);

} // namespace sono

#endif
